// What quillarc-monitor costs the controller as the shelf grows: the library
// exchanges its metrics report for a cycle (requests, handle mappings and
// event-log calls) and the requests the emulated firmware logs. A daemon
// spends most of its life in quiet cycles, which must stay a glance at the
// driver's event queue whatever the shelf holds; the full reading it repeats
// every --delay must cost the same per drive on any shelf.
#include <stdio.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/topology_gen.h"
#include "tests/support/emu_run.h"

namespace {

// One controller, as topology_gen builds it.
constexpr int kControllers = 1;

// More than the driver keeps, so that it holds its fill: what each quiet
// cycle finds there on a controller that has run for a while.
constexpr int kDriverKeeps = 50;
constexpr int kLogEntries = kDriverKeeps + 10;

// The quiet cycle asks the driver whether anything is queued and reads the
// queue: two exchanges. Four leaves room for one more without letting a
// per-volume or per-drive read in.
constexpr double kQuietExchangesPerController = 4;

// Firmware requests per drive at 512 drives. Each drive costs its SAS device
// page and six drive commands (INQUIRY, VPD pages 0x00, 0x80, 0x83 and 0xB1,
// READ CAPACITY): 7 on a re-read, plus the controller's own pages spread over
// the shelf (7.07 measured). Start-up discovers the drives before the first
// reading and reads each device page twice with its header: 10 per drive
// (10.24 measured). Each budget sits just above its measured figure.
constexpr double kRereadBudget = 7.2;
constexpr double kStartBudget = 10.3;

struct Shelf {
    int drives = 0;
    long startFirmware = 0;    // start-up discovery and the first reading
    long rereadExchanges = 0;  // a full reading of a running monitor
    long rereadFirmware = 0;
    long quietExchanges = 0;  // the last of five quiet cycles
    long quietFirmware = 0;   // all five quiet cycles
};

struct Outcome {
    bool ran = false;
    long lastCycleExchanges = 0;
    long firmware = 0;
};

long CountLines(const std::string& path) {
    std::ifstream in(path);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// -1 when the metrics file lacks the figure.
long Metric(const std::string& text, const std::string& name) {
    const std::string key = "\n" + name + " ";
    const size_t at = ("\n" + text).find(key);
    if (at == std::string::npos) return -1;
    return std::stol(text.substr(at + key.size() - 1));
}

class Machine {
public:
    explicit Machine(int drives) : drives_(drives) {
        testsupport::WriteFile(dir_.File("topology.json"), benchtopo::Drives(drives, kLogEntries));
        mkdir(dir_.File("state").c_str(), 0700);
        mkdir(dir_.File("metrics").c_str(), 0700);
    }

    // The monitor's state and the emulated controller's carry from one run
    // to the next, as across restarts of the daemon.
    Outcome Run(const std::vector<std::string>& monitorArgs) const {
        const std::string log = dir_.File("requests.log");
        const std::string metrics = dir_.File("metrics/quillarc.prom");
        std::remove(log.c_str());
        std::remove(metrics.c_str());
        std::vector<std::string> argv{
            QUILLARC_EMU_BIN, "--topology", dir_.File("topology.json"), "--state", dir_.File("emu.json"), "--",
            QUILLARC_MONITOR_BIN, "--quiet", "--poll", "0", "--state-dir", dir_.File("state"),
            "--textfile", dir_.File("metrics")};
        argv.insert(argv.end(), monitorArgs.begin(), monitorArgs.end());
        const auto r = testsupport::RunProgram(
            argv, "", {{"QUILLARC_EMU_CLOCK", "100"}, {"QUILLARC_EMU_REQUEST_LOG", log}, {"QUILLARC_DEBUG", "", true}},
            dir_.path(), 120);
        Outcome o;
        o.lastCycleExchanges = Metric(testsupport::ReadFile(metrics), "quillarc_monitor_cycle_requests");
        o.firmware = CountLines(log);
        o.ran = r.exitStatus == 0 && o.lastCycleExchanges >= 0;
        if (!o.ran) {
            fprintf(stderr, "FAIL: %s on %d drives: exit %d, no cycle figure in its metrics\n%s",
                    testsupport::CommandLine(argv).c_str(), drives_, r.exitStatus, r.err.c_str());
        }
        return o;
    }

private:
    testsupport::ScratchDir dir_;
    int drives_;
};

bool Measure(int drives, Shelf& shelf) {
    Machine machine(drives);
    shelf.drives = drives;
    // A fresh state has seen none of the driver's old events: they count as
    // new once and bring a second full reading, which would blur the figures.
    if (!machine.Run({"--cycles", "2"}).ran) return false;
    const Outcome start = machine.Run({"--cycles", "1"});
    const Outcome reread = machine.Run({"--cycles", "2", "--delay", "0"});
    // The first quiet cycle of a process reads the driver's queue through
    // once to find its place; the last one shows the steady cost.
    const Outcome quiet = machine.Run({"--cycles", "6", "--delay", "3600"});
    if (!start.ran || !reread.ran || !quiet.ran) return false;
    // Every run starts alike, so what a longer run logs past the one-cycle
    // run belongs to its later cycles.
    shelf.startFirmware = start.firmware;
    shelf.rereadExchanges = reread.lastCycleExchanges;
    shelf.rereadFirmware = reread.firmware - start.firmware;
    shelf.quietExchanges = quiet.lastCycleExchanges;
    shelf.quietFirmware = quiet.firmware - start.firmware;
    return true;
}

double PerDrive(long count, int drives) { return static_cast<double>(count) / drives; }

struct FirmwareFigure {
    const char* name;
    long Shelf::*count;
    double budget;
};

const FirmwareFigure kFirmwareFigures[] = {
    {"full re-read", &Shelf::rereadFirmware, kRereadBudget},
    {"start-up", &Shelf::startFirmware, kStartBudget},
};

// Flat: the drives past the middle shelf cost no more each than the average
// at the middle one, and the largest stays inside its budget.
bool FirmwareWithinBudget(const FirmwareFigure& f, const Shelf& middle, const Shelf& largest) {
    bool ok = true;
    const double perDrive = PerDrive(largest.*f.count, largest.drives);
    const double middlePerDrive = PerDrive(middle.*f.count, middle.drives);
    const double marginal =
        static_cast<double>(largest.*f.count - middle.*f.count) / (largest.drives - middle.drives);
    printf("%s firmware requests per drive: %.2f at %d drives, %.2f at %d, %.2f per drive added between\n", f.name,
           middlePerDrive, middle.drives, perDrive, largest.drives, marginal);
    if (perDrive > f.budget) {
        printf("FAIL: the %s costs %.2f firmware requests per drive at %d drives (budget %.2f)\n", f.name, perDrive,
               largest.drives, f.budget);
        ok = false;
    }
    if (marginal > middlePerDrive + 0.01) {
        printf("FAIL: the %s grows with the shelf: %.2f requests per added drive past %d, %.2f per drive at %d\n",
               f.name, marginal, middle.drives, middlePerDrive, middle.drives);
        ok = false;
    }
    return ok;
}

bool QuietCycleFlat(const std::vector<Shelf>& shelves) {
    bool ok = true;
    const Shelf& smallest = shelves.front();
    const Shelf& largest = shelves.back();
    printf("quiet-cycle exchanges: %ld at %d drives, %ld at %d (x%.2f)\n", smallest.quietExchanges,
           smallest.drives, largest.quietExchanges, largest.drives,
           smallest.quietExchanges > 0
               ? static_cast<double>(largest.quietExchanges) / static_cast<double>(smallest.quietExchanges)
               : 0.0);
    if (largest.quietExchanges > smallest.quietExchanges) {
        printf("FAIL: a quiet cycle grows with the shelf: %ld exchanges at %d drives, %ld at %d\n",
               smallest.quietExchanges, smallest.drives, largest.quietExchanges, largest.drives);
        ok = false;
    }
    for (const Shelf& s : shelves) {
        if (static_cast<double>(s.quietExchanges) / kControllers > kQuietExchangesPerController) {
            printf("FAIL: a quiet cycle on %d drives costs %ld exchanges per controller (at most %.0f)\n", s.drives,
                   s.quietExchanges / kControllers, kQuietExchangesPerController);
            ok = false;
        }
        // The event queue is the driver's: nothing in a quiet cycle needs the firmware.
        if (s.quietFirmware != 0) {
            printf("FAIL: five quiet cycles on %d drives sent %ld requests to the firmware\n", s.drives,
                   s.quietFirmware);
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main() {
    std::vector<Shelf> shelves;
    for (int drives : {8, 64, 512}) {
        Shelf shelf;
        if (!Measure(drives, shelf)) return 1;
        shelves.push_back(shelf);
    }

    printf("quillarc-monitor, one controller whose driver holds %d old events\n", kDriverKeeps);
    printf("%7s | %-33s | %-22s | %-23s\n", "", "full re-read", "quiet cycle", "start-up");
    printf("%7s | %9s %6s %9s %6s | %9s %12s | %9s %6s\n", "drives", "exchanges", "/drive", "firmware", "/drive",
           "exchanges", "firmware(x5)", "firmware", "/drive");
    for (const Shelf& s : shelves) {
        printf("%7d | %9ld %6.2f %9ld %6.2f | %9ld %12ld | %9ld %6.2f\n", s.drives, s.rereadExchanges,
               PerDrive(s.rereadExchanges, s.drives), s.rereadFirmware, PerDrive(s.rereadFirmware, s.drives),
               s.quietExchanges, s.quietFirmware, s.startFirmware, PerDrive(s.startFirmware, s.drives));
    }
    printf("\n");

    bool ok = QuietCycleFlat(shelves);
    for (const FirmwareFigure& f : kFirmwareFigures) ok = FirmwareWithinBudget(f, shelves[1], shelves[2]) && ok;
    return ok ? 0 : 1;
}
