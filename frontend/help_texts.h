// The general usage text and the HELP topics that are no commands (the
// commands' own HELP texts are in their rows).
#pragma once

#include <stddef.h>

struct HelpEntry {
    const char* keyword;
    const char* text;
};

// Printed in these pieces, each of which is one message in a JSON document.
constexpr size_t kUsageTextCount = 4;
extern const char* const kUsageTexts[kUsageTextCount];
// Ended by a row whose keyword is null.
extern const HelpEntry kHelpTopics[];
