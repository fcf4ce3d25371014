// The cost of the adapter scan and of a whole DISPLAY as the drive count
// grows: controller requests per drive (which must stay flat) and time, in
// process against the emulated controller and through the real binary.
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/topology_gen.h"
#include "commands/controller.h"
#include "commands/display.h"
#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "lib/api/qvslib2.h"
#include "lib/transport.h"
#include "tests/support/emu_run.h"

namespace {

// Set by main to the transport in place before kCounting replaces it. CountIssue and Map forward
// through it, so it must be set before any library call.
const QvsLib2Transport* g_real = nullptr;
// Requests issued since the last reset. InProcess zeroes it before the scan and again before the
// display, so each figure holds only its own phase.
long g_requests = 0;

// Counts each request and passes it on unchanged to the saved transport, so the library behaves as
// it would without counting.
QvsLib2Status CountIssue(const TransportAdapter& a, QvsLib2Request& r) {
    ++g_requests;
    return g_real->issueRequest(a, r);
}
// Handle mappings are forwarded but not counted, so only issued requests enter the figures.
QvsLib2Status Map(const TransportAdapter& a, uint32_t* b, uint32_t* t, uint16_t* h) {
    return g_real->mapHandle(a, b, t, h);
}
const QvsLib2Transport kCounting = {CountIssue, Map};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Measure {
    long scanRequests;
    double scanMs;
    long displayRequests;
    double displayMs;
};

// Installs a fresh emulator with the given drive count and times the adapter scan. It then opens
// controller 0 and times a DISPLAY with stdout sent to /dev/null, so terminal output does not
// weigh in the time. Before returning, it restores stdout and uninstalls the emulator.
Measure InProcess(int drives) {
    std::shared_ptr<emu::Emulator> e(emu::Emulator::FromTopologyText(benchtopo::Drives(drives)));
    emu::InstallEmulator(e);
    Measure m{};
    QvsLib2Init();
    g_requests = 0;
    auto start = std::chrono::steady_clock::now();
    uint32_t count = 0;
    QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
    m.scanMs = Ms(std::chrono::steady_clock::now() - start);
    m.scanRequests = g_requests;

    Controller* c = nullptr;
    fflush(stdout);
    // The duplicate keeps the original descriptor 1 so that dup2 can put it back after the
    // display. If freopen fails, the bench aborts rather than printing display text into the
    // table.
    const int saved = dup(1);
    if (freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    OpenController(0, &c);
    // OpenController's own requests are left out because the counter restarts after it.
    g_requests = 0;
    start = std::chrono::steady_clock::now();
    char* argv[] = {const_cast<char*>("quillarc"), const_cast<char*>("0"), const_cast<char*>("display"), nullptr};
    CmndDisplay(c, 3, argv, 0);
    // The flush happens inside the timed span, so writing the display's buffered output counts in
    // displayMs and finishes before stdout is restored.
    fflush(stdout);
    m.displayMs = Ms(std::chrono::steady_clock::now() - start);
    m.displayRequests = g_requests;
    dup2(saved, 1);
    close(saved);
    CloseController(c);
    emu::InstallEmulator(nullptr);
    return m;
}

// Returns the fastest of `runs` whole-process DISPLAYs through the real binary, so delays from
// other load drop out. A failed run ends the bench with exit status 1.
double RealBinaryMs(int drives, int runs) {
    testsupport::EmulatedMachine machine(benchtopo::Drives(drives));
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = machine.Run({"0", "display"});
        const double ms = Ms(std::chrono::steady_clock::now() - start);
        if (r.exitStatus != 0) {
            fprintf(stderr, "display failed on %d drives\n", drives);
            std::exit(1);
        }
        if (ms < best) best = ms;
    }
    return best;
}

}  // namespace

int main() {
    // This swap happens before InProcess runs, so every in-process library request passes through
    // CountIssue. RealBinaryMs runs a separate process, so its requests are not counted here.
    g_real = g_transport;
    g_transport = &kCounting;
    printf("%8s %14s %12s %16s %14s %16s\n", "drives", "scan req/drive", "scan ms", "display req/drive",
           "display ms", "binary ms (min)");
    double perDrive8 = 0, perDrive512 = 0, binary512 = 0;
    for (int drives : {8, 64, 512}) {
        const Measure m = InProcess(drives);
        const double binary = RealBinaryMs(drives, 3);
        const double perDrive = static_cast<double>(m.displayRequests) / drives;
        printf("%8d %14.2f %12.2f %16.2f %14.2f %16.2f\n", drives, static_cast<double>(m.scanRequests) / drives,
               m.scanMs, perDrive, m.displayMs, binary);
        // Only the scan's per-drive figure enters the flatness check. The display's per-drive
        // figure is only printed.
        if (drives == 8) perDrive8 = static_cast<double>(m.scanRequests) / drives;
        if (drives == 512) {
            perDrive512 = static_cast<double>(m.scanRequests) / drives;
            binary512 = binary;
        }
    }
    printf("scan requests per drive, 512 vs 8 drives: %.2f\n", perDrive512 / perDrive8);
    // The check allows 10% growth. For example, 3.00 requests per drive at 8 drives passes up to
    // 3.30 at 512.
    const bool flat = perDrive512 <= perDrive8 * 1.1;
    const bool fast = binary512 < 1000.0;
    if (!flat) printf("FAIL: the scan's requests per drive grow with the drive count\n");
    if (!fast) printf("FAIL: DISPLAY of 512 drives took %.0f ms\n", binary512);
    return flat && fast ? 0 : 1;
}
