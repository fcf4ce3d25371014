// Report lines that go to the console and, when one is open, to a file:
// each line is formatted once and then written unchanged to both, so text
// from the controller (a volume name with a percent sign) is never taken for
// a format a second time.
#pragma once

#include <stdint.h>

#include "platform/pal.h"

struct Controller;

constexpr size_t kReportLineSize = 256;

void ReportLine(PalFile* file, const char* format, ...) PAL_PRINTF_LIKE(2, 3);
// Writes text that is already formatted.
void ReportText(PalFile* file, const char* text);

// A line assembled piece by piece, written out with ReportText.
class LineBuilder {
public:
    LineBuilder() { text_[0] = '\0'; }
    void Append(const char* text) { PalStrCat(text_, sizeof text_, text); }
    void AppendChar(char c);
    const char* Text() const { return text_; }

private:
    char text_[kReportLineSize];
};

constexpr const char* kRule = "------------------------------------------------------------------------\n";
void ReportSectionHeader(PalFile* file, const char* title);

// The PI lines of a volume or drive, from the compatibility check.
void ReportPiLines(Controller* controller, const uint32_t* key, PalFile* file);

// Set by DISPLAY's QZNFRU keyword; the physical-device section then adds the
// OEM's FRU lines.
extern int FruDisplayEnabled;
