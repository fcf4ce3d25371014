#include "commands/report.h"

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
    const char piece[2] = {c, '\0'};
    Append(piece);
}

void ReportSectionHeader(PalFile* file, const char* title) { ReportLine(file, "%s%s\n%s", kRule, title, kRule); }
