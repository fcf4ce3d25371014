// Costs of the emulated controller, measured in one run:
//  - one configuration page read through the driver face, in-process;
//  - the same through the preload shim in a real process (launcher + probe);
//  - a full pass over the default topology's pages and SCSI identity, the
//    requests a DISPLAY issues, which must stay under 10 ms in-process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emu/emu.h"
#include "emu/layouts/wire.h"
#include "tests/support/firmware_frames.h"

namespace {

using emu::Bytes;
using emu::Get16;
using Clock = std::chrono::steady_clock;

constexpr double kPassBudgetUs = 10000.0;

// One command ioctl through the driver face; `data` keeps what came back.
struct Exchange {
    Bytes data;
    uint16_t Run(emu::Emulator& e, uint32_t ioc, const Bytes& frame, uint32_t dataIn) {
        testframes::Command c(ioc, frame, dataIn);
        if (e.Ioctl("/dev/qvs3ctl", testframes::kCommandIoctl, c.record.data()) != 0) return 0xFFFF;
        data = c.dataIn;
        return c.ReplyStatus();
    }
};

Bytes Config(uint8_t action, uint8_t type, uint8_t number, uint8_t ext, uint32_t address) {
    return testframes::ConfigFrame(action, type, number, ext, address);
}

Bytes Scsi(uint8_t function, uint16_t handle, Bytes cdb, uint32_t length) {
    return testframes::ScsiFrame(function, handle, cdb, length);
}

// Header and read of a page, as the library does.
uint16_t ReadPage(emu::Emulator& e, Exchange& x, uint32_t ioc, uint8_t type, uint8_t number, uint8_t ext,
                  uint32_t address) {
    uint16_t s = x.Run(e, ioc, Config(0, type, number, ext, address), 0);
    if (s) return s;
    return x.Run(e, ioc, Config(1, type, number, ext, address), 512);
}

void Identity(emu::Emulator& e, Exchange& x, uint32_t ioc, uint8_t function, uint16_t handle) {
    x.Run(e, ioc, Scsi(function, handle, {0x12, 0, 0, 0, 0xFF, 0}, 255), 255);
    x.Run(e, ioc, Scsi(function, handle, {0x12, 1, 0x80, 0, 0xFF, 0}, 255), 255);
    x.Run(e, ioc, Scsi(function, handle, {0x12, 1, 0x83, 0, 0xFF, 0}, 255), 255);
    x.Run(e, ioc, Scsi(function, handle, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8), 8);
    x.Run(e, ioc, Scsi(function, handle, {0x12, 1, 0x00, 0, 0xFF, 0}, 255), 255);
    x.Run(e, ioc, Scsi(function, handle, {0x12, 1, 0xB1, 0, 0xFF, 0}, 255), 255);
}

// What a DISPLAY of every adapter asks: settings pages, the device walk with
// each device's identity, volumes, physical disks with their identity, and
// the enclosure walk.
int FullPass(emu::Emulator& e) {
    Exchange x;
    int requests = 0;
    for (uint32_t ioc = 0; ioc < 2; ++ioc) {
        for (auto p : {std::make_pair(0x09, 10), {0x01, 6}, {0x01, 1}, {0x02, 2}, {0x00, 1}, {0x00, 7}})
            requests += 2, ReadPage(e, x, ioc, static_cast<uint8_t>(p.first), static_cast<uint8_t>(p.second), 0, 0);
        // Each walk continues from the key of the page it read; the guard
        // ends a walk that would not (a firmware fault must not hang the bench).
        uint32_t key = 0xFFFF;
        for (int guard = 0; guard < 1024; ++guard) {
            requests += 2;
            if (ReadPage(e, x, ioc, 0x0F, 0, 0x12, key)) break;
            key = Get16(x.data, 24);
            Identity(e, x, ioc, 0x00, static_cast<uint16_t>(key));
            requests += 6;
        }
        key = 0xFFFF;
        for (int guard = 0; guard < 1024; ++guard) {
            requests += 4;
            if (ReadPage(e, x, ioc, 0x08, 0, 0, key)) break;
            key = Get16(x.data, 4);
            ReadPage(e, x, ioc, 0x08, 1, 0, 0x10000000 | key);
        }
        key = 0xFF;
        for (int guard = 0; guard < 256; ++guard) {
            requests += 2;
            if (ReadPage(e, x, ioc, 0x0A, 0, 0, key)) break;
            key = x.data[7];
            Identity(e, x, ioc, 0x16, Get16(x.data, 4));
            requests += 6;
        }
        key = 0xFFFF;
        for (int guard = 0; guard < 1024; ++guard) {
            requests += 2;
            if (ReadPage(e, x, ioc, 0x0F, 0, 0x15, key)) break;
            key = Get16(x.data, 22);
        }
    }
    return requests;
}

double ShimMicrosecondsPerRead(long reads) {
    char pattern[] = "/tmp/quillarc-emu-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string command = std::string(QUILLARC_EMU_BIN) + " --state " + dir + "/state.json -- " + EMU_PROBE_BIN +
                          " bench " + std::to_string(reads);
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    double us = -1;
    if (std::fscanf(p, "%lf", &us) != 1) us = -1;
    pclose(p);
    return us;
}

}  // namespace

int main() {
    auto e = emu::Emulator::FromDefaultTopology();
    Exchange x;
    const int reads = 20000;
    auto start = Clock::now();
    for (int i = 0; i < reads; ++i) x.Run(*e, 0, Config(1, 0x01, 6, 0, 0), 60);
    double inProcess = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / reads;

    // The fastest pass is the emulator's own cost; slower ones only measure
    // what else the machine was doing, which must not fail the budget.
    const int passes = 20;
    int requests = FullPass(*e);
    double pass = 1e300;
    for (int i = 0; i < passes; ++i) {
        start = Clock::now();
        FullPass(*e);
        pass = std::min(pass, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    double shim = ShimMicrosecondsPerRead(5000);

    std::printf("config page read, driver face in-process:        %8.2f us/request\n", inProcess);
    std::printf("config page read, shim in a real process:        %8.2f us/request\n", shim);
    std::printf("shim / in-process:                               %8.2f\n", shim / inProcess);
    std::printf("fastest full pages + SCSI identity pass (%d requests): %8.1f us (budget %.0f us)\n", requests, pass,
                kPassBudgetUs);
    if (shim < 0) return 1;
    return pass < kPassBudgetUs ? 0 : 1;
}
