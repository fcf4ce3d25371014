// The general usage text and the HELP table, in search order.
#pragma once

#include <stddef.h>

struct HelpEntry {
    const char* keyword;
    const char* text;
};

constexpr size_t kUsageTextCount = 4;
extern const char* const kUsageTexts[kUsageTextCount];
// Ended by a row whose keyword is null.
extern const HelpEntry kHelpTable[];
