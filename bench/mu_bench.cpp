// Requests per second through the two faces of the emulated controller,
// measured in one run on one model: the Linux driver face (one command
// ioctl record decoded, the firmware model, the reply copied out) against
// the message-unit face driven by the direct programs' transport (request
// frame and data element in host memory, descriptor posted through the
// registers, reply frame and descriptor written back and polled for).
// Fails when the message unit costs more than kMaxRatio times the driver
// face per request, which would make the direct programs' suites crawl.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "emu/emu.h"
#include "emu/layouts/wire.h"
#include "lib/api/wire/bytes.h"
#include "tests/direct/host_machine.h"
#include "transport/direct/message_unit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kCommand = 0xC0484C14UL;
constexpr int kRequests = 20000;
constexpr double kMaxRatio = 20.0;

// IO Unit page 1, read header-first the way the library reads every page.
void PageFrame(uint8_t* f, uint8_t action) {
    std::memset(f, 0, 28);
    f[0] = action;
    f[3] = 0x04;
    f[22] = 1;     // page number
    f[23] = 0x00;  // IO Unit
}

double DriverFace(emu::Emulator& e) {
    emu::Bytes reply(64, 0), data(512, 0), sense(32, 0), record;
    uint8_t frame[28];
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        PageFrame(frame, static_cast<uint8_t>(i & 1));
        record.assign(72 + sizeof frame, 0);
        emu::Put32(record, 8, 72);
        emu::Put64(record, 16, reinterpret_cast<uintptr_t>(reply.data()));
        emu::Put64(record, 24, reinterpret_cast<uintptr_t>(data.data()));
        emu::Put64(record, 40, reinterpret_cast<uintptr_t>(sense.data()));
        emu::Put32(record, 48, 64);
        emu::Put32(record, 52, 512);
        emu::Put32(record, 60, 32);
        emu::Put32(record, 64, sizeof frame / 4);
        std::memcpy(record.data() + 68, frame, sizeof frame);
        if (e.Ioctl("/dev/qvs3ctl", kCommand, record.data()) != 0 || emu::Get16(reply, 14) != 0) {
            std::fprintf(stderr, "driver face refused request %d\n", i);
            return -1;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MessageUnitFace(directhost::HostMachine& machine) {
    MuAdapter mu{};
    mu.window = machine.Window(0);
    mu.currentGeneration = true;
    if (MuProbe(mu) != kQvsOk || MuInitialize(mu, 0) != kQvsOk) {
        std::fprintf(stderr, "message unit did not start\n");
        return -1;
    }
    uint8_t frame[28], reply[24], data[512];
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        PageFrame(frame, static_cast<uint8_t>(i & 1));
        QvsLib2Request r{};
        r.requestLength = sizeof frame;
        r.requestFrame = frame;
        r.replyCapacity = sizeof reply;
        r.reply = reply;
        r.dataInLength = (i & 1) ? sizeof data : 0;
        r.dataIn = data;
        r.frameLength = sizeof frame;
        if (MuIssueRequest(mu, r) != kQvsOk || wire::Get16(reply, 14) != 0) {
            std::fprintf(stderr, "message unit refused request %d\n", i);
            return -1;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    MuRelease(mu);
    return seconds;
}

}  // namespace

int main() {
    auto emulator = emu::Emulator::FromDefaultTopology();
    emulator->FixClock(100);
    directhost::HostMachine machine(*emulator, directhost::kUefiDeviceBase);
    const double driver = DriverFace(*emulator);
    const double unit = MessageUnitFace(machine);
    if (driver <= 0 || unit <= 0) return 1;
    const double ratio = unit / driver;
    std::printf("driver face:       %9.0f requests/s\n", kRequests / driver);
    std::printf("message-unit face: %9.0f requests/s\n", kRequests / unit);
    std::printf("message unit / driver face, time per request: %.2f\n", ratio);
    if (ratio > kMaxRatio) {
        std::fprintf(stderr, "the message unit costs more than %.0f times the driver face\n", kMaxRatio);
        return 1;
    }
    return 0;
}
