// How many controller requests each command costs as the shelf grows, and
// how long it would take on hardware-like latencies: the real binary runs
// against the emulated controller, which logs every request it takes with
// its modelled cost. Fails when a command's requests per drive at the
// largest shelf pass its budget or grow with the drive count.
#include <stdio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/topology_gen.h"
#include "tests/support/emu_run.h"

namespace {

// A configuration request is answered by the IOC itself; a drive command
// crosses an expander to a drive; a RAID action writes metadata.
constexpr const char* kLatency = "config=300,drive=1500,raid=20000";

struct Step {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    double budget;  // requests per drive at the largest shelf
};

// In the order run on one machine: CREATE and HOTSPARE change it. The drives
// used are past the bench topology's mirror and hot spare. The budgets sit
// just above what each command needs per drive: the SAS device page (its
// header once per command), INQUIRY, VPD pages 0x80, 0x83, 0x00 and 0xB1,
// READ CAPACITY, and for DISPLAY on a controller with PI the compatibility
// check that gives each drive's PI lines.
const Step kSteps[] = {
    {"LIST", {"list"}, "", 7.2},
    {"DISPLAY", {"0", "display"}, "", 8.2},
    {"STATUS", {"0", "status"}, "", 7.2},
    {"CREATE", {"0", "create", "raid1", "max", "2:3", "2:4", "noprompt"}, "", 7.3},
    {"HOTSPARE", {"0", "hotspare", "2:5"}, "YES\nNO\n", 7.3},
};

struct Tally {
    long requests = 0;
    double modelledUs = 0;
    std::map<std::string, long> byKind;

    void Add(const std::string& kind, double costUs) {
        ++requests;
        modelledUs += costUs;
        ++byKind[kind];
    }
};

// CREATE's tally is split where its commit begins (its first RAID action).
struct Run {
    Tally whole, checks, commit;
};

Run ReadLog(const std::string& path) {
    Run run;
    std::ifstream in(path);
    std::string line;
    bool committing = false;
    while (std::getline(in, line)) {
        // "<ioc> <kind words...> <cost>"
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        if (first == std::string::npos || last <= first) continue;
        const std::string kind = line.substr(first + 1, last - first - 1);
        const double cost = std::stod(line.substr(last + 1));
        if (kind.rfind("raid-action", 0) == 0) committing = true;
        run.whole.Add(kind, cost);
        (committing ? run.commit : run.checks).Add(kind, cost);
    }
    return run;
}

struct Row {
    std::string name;
    int drives;
    Tally tally;
};

void PrintKinds(const Row& row) {
    std::vector<std::pair<long, std::string>> kinds;
    for (const auto& k : row.tally.byKind) kinds.emplace_back(k.second, k.first);
    std::sort(kinds.rbegin(), kinds.rend());
    for (const auto& k : kinds) {
        printf("    %-40s %7ld %8.3f/drive\n", k.second.c_str(), k.first, static_cast<double>(k.first) / row.drives);
    }
}

}  // namespace

int main() {
    const int kShelves[] = {8, 64, 512};
    std::vector<Row> rows;
    for (int drives : kShelves) {
        testsupport::EmulatedMachine machine(benchtopo::Drives(drives));
        const std::string log = machine.dir().File("requests.log");
        for (const Step& step : kSteps) {
            std::remove(log.c_str());
            const auto r = machine.Run(step.args, step.input,
                                       {{"QUILLARC_EMU_REQUEST_LOG", log, false}, {"QUILLARC_EMU_LATENCY", kLatency, false}});
            if (r.exitStatus != 0) {
                fprintf(stderr, "%s failed on %d drives (exit %d):\n%s%s", step.name, drives, r.exitStatus,
                        r.out.c_str(), r.err.c_str());
                return 1;
            }
            const Run run = ReadLog(log);
            if (std::string(step.name) == "CREATE") {
                rows.push_back({"CREATE checks", drives, run.checks});
                rows.push_back({"CREATE commit", drives, run.commit});
            }
            rows.push_back({step.name, drives, run.whole});
        }
    }

    printf("modelled latency (us): %s\n\n", kLatency);
    printf("%-14s %7s %9s %10s %13s\n", "command", "drives", "requests", "req/drive", "modelled ms");
    for (const Row& row : rows) {
        printf("%-14s %7d %9ld %10.2f %13.1f\n", row.name.c_str(), row.drives, row.tally.requests,
               static_cast<double>(row.tally.requests) / row.drives, row.tally.modelledUs / 1000.0);
    }
    printf("\nrequests by kind\n");
    for (const Row& row : rows) {
        printf("  %s, %d drives\n", row.name.c_str(), row.drives);
        PrintKinds(row);
    }

    bool ok = true;
    for (const Step& step : kSteps) {
        const Row* middle = nullptr;
        const Row* largest = nullptr;
        for (const Row& row : rows) {
            if (row.name != step.name) continue;
            if (row.drives == 64) middle = &row;
            if (row.drives == 512) largest = &row;
        }
        if (middle == nullptr || largest == nullptr) continue;
        const double perDrive = static_cast<double>(largest->tally.requests) / 512;
        // Flat: the drives past the middle shelf cost no more each than the average at the middle.
        const double marginal = static_cast<double>(largest->tally.requests - middle->tally.requests) / (512 - 64);
        const double middlePerDrive = static_cast<double>(middle->tally.requests) / 64;
        if (perDrive > step.budget) {
            printf("FAIL: %s costs %.2f requests per drive at 512 drives (budget %.2f)\n", step.name, perDrive,
                   step.budget);
            ok = false;
        }
        if (marginal > middlePerDrive + 0.01) {
            printf("FAIL: %s grows with the shelf: %.2f requests per added drive past 64, %.2f per drive at 64\n",
                   step.name, marginal, middlePerDrive);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
