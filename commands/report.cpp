/*
 * Formats each report line once into a buffer of kReportLineSize bytes in ReportLine, then passes
 * the finished text to ReportText, which prints it to the console and then to the file.
 * LineBuilder, section headers and the PI lines all end in ReportText.
 */
#include "commands/report.h"

#include "commands/controller.h"
#include "lib/api/qvslib2.h"

int FruDisplayEnabled = 0;

void ReportText(PalFile* file, const char* text) {
    PalPrintf("%s", text);
    PalFilePrintf(file, "%s", text);
}

void ReportLine(PalFile* file, const char* format, ...) {
    char line[kReportLineSize];
    va_list args;
    va_start(args, format);
    PalVSprintf(line, sizeof line, format, args);
    va_end(args);
    ReportText(file, line);
}

void LineBuilder::AppendChar(char c) {
    // The character becomes a one-character string so that it goes through Append's concatenation,
    // which is bounded by the buffer size.
    const char piece[2] = {c, '\0'};
    Append(piece);
}

void ReportSectionHeader(PalFile* file, const char* title) { ReportLine(file, "%s%s\n%s", kRule, title, kRule); }

void ReportPiLines(Controller* c, const uint32_t* key, PalFile* file) {
    const CompatibilityRequest request{key, nullptr, 1};
    CompatibilityResult result{};
    // If the compatibility check fails, no PI line is printed at all.
    if (QvsLib2CheckCompatibility(&c->adapter.adapterKey, &request, &result) != kQvsOk) return;
    if (result.protectionAttributes & kCompatPiCapable) {
        ReportText(file, "  PI Supported                            : Yes\n");
        // The PI Enabled line is printed only when the object is PI capable.
        ReportText(file, (result.protectionAttributes & kCompatPiEnabled)
                             ? "  PI Enabled                              : Yes\n"
                             : "  PI Enabled                              : No\n");
    } else {
        ReportText(file, "  PI Supported                            : No\n");
    }
}
