// quillarc-capture: writes a topology file of the emulated controller's
// format from live controllers, so that a change can be rehearsed under
// quillarc-emu on a copy of the very machine it is meant for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "lib/api/qvslib2.h"
#include "tools/capture/anonymize.h"
#include "tools/capture/capture.h"

namespace {

const char kUsage[] =
    "Usage: quillarc-capture [--anonymize] [-o FILE] [<controller #>...]\n"
    "Writes the chosen controllers (all without a number) as a quillarc-emu topology.\n"
    "  --anonymize  replace serial numbers, SAS addresses, WWIDs and logical IDs\n"
    "  -o FILE      write to FILE instead of standard output\n";

struct Options {
    bool anonymize = false;
    std::string output;
    std::vector<uint32_t> controllers;
};

bool ParseNumber(const char* text, uint32_t& value) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || v > 0xFFFF) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// 0 when the options are usable; else the exit status.
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint32_t number = 0;
        if (arg == "--anonymize") {
            o.anonymize = true;
        } else if (arg == "-o" && i + 1 < argc) {
            o.output = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (ParseNumber(argv[i], number)) {
            o.controllers.push_back(number);
        } else {
            std::fprintf(stderr, "quillarc-capture: unknown argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    return 0;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "quillarc-capture: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = ParseOptions(argc, argv, options)) return status < 0 ? 0 : status;

    if (QvsLib2Init() != kQvsOk) return Fail("the controller library cannot start");
    // A capture only looks: the library refuses anything that could change a
    // controller before it reaches the driver.
    QvsLib2SetWriteProtect(1);
    uint32_t count = 0;
    QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
    if (count == 0) return Fail("no controller found");
    // Each controller once, in the order the machine numbers them.
    std::set<uint32_t> chosen(options.controllers.begin(), options.controllers.end());
    if (chosen.empty())
        for (uint32_t i = 0; i < count; ++i) chosen.insert(i);
    const uint32_t last = *chosen.rbegin();
    if (last >= count) return Fail("no controller " + std::to_string(last));

    capture::Json topology = capture::Json::object();
    std::string comment = "Captured by quillarc-capture from controller";
    comment += chosen.size() > 1 ? "s" : "";
    for (uint32_t c : chosen) comment += " " + std::to_string(c);
    if (chosen.size() <= last) comment += "; lower-numbered controllers only as stand-ins that keep the numbering";
    if (options.anonymize) comment += ", anonymized";
    topology["comment"] = comment;
    topology["adapters"] = capture::Json::array();
    QvsLib2BeginCommand();
    try {
        // A rehearsal of "quillarc 1 ..." must reach the copy of controller 1:
        // every controller numbered before a chosen one is written too, as
        // its identity alone.
        for (uint32_t c = 0; c <= last; ++c)
            topology["adapters"].push_back(chosen.count(c) ? capture::CaptureAdapter(c)
                                                            : capture::CaptureAdapterIdentity(c));
    } catch (const capture::CaptureError& e) {
        QvsLib2EndCommand();
        return Fail(e.what());
    }
    QvsLib2EndCommand();
    if (options.anonymize) capture::Anonymize(topology);

    const std::string text = topology.dump(2) + "\n";
    if (options.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : Fail("standard output cannot be written");
    }
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return Fail("cannot write " + options.output + ": " + std::strerror(errno));
    return 0;
}
