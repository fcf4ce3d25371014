// The sentences of the creation error list that volume and hot-spare
// creation fill when the library or the controller refuses them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "lib/api/qvslib2.h"

constexpr size_t kCreateErrorTextSize = 256;

// The sentence for one entry: a constant text, or the text formatted into
// buffer (kCreateErrorTextSize bytes) when it carries the entry's value.
const char* CreateErrorText(uint32_t code, uint64_t value, char* buffer);

// Whether an entry only repeats what the entry before it said; such an
// entry is left out of the printed list.
using RepeatRule = bool (*)(const CreateErrorEntry& before, const CreateErrorEntry& entry);
bool RepeatsForVolume(const CreateErrorEntry& before, const CreateErrorEntry& entry);
bool RepeatsForHotSpare(const CreateErrorEntry& before, const CreateErrorEntry& entry);

// One "QUILLARC: <sentence>" line per entry; entry 0 always, later entries
// unless the rule says they repeat the one before.
void PrintCreateErrors(const CreateErrorList& list, RepeatRule repeats);
