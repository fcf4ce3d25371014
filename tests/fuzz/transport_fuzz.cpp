// The message-unit transport against a controller that lies: the emulated
// message unit answers, and the fuzz input decides which register reads
// (doorbell handshake words, interrupt status, queue indexes) and which of
// the controller's writes into host memory (reply descriptors, reply frames,
// sense and data) come back changed. The program prints its full report of
// the first controller, so discovery, the handshake, queue set-up and the
// reply paths of every request it makes run. When the input is used up the
// controller tells the truth again, so each run ends.
#include <cstdio>
#include <cstring>
#include <memory>

#include "emu/emu.h"
#include "frontend/entry.h"
#include "lib/api/teardown.h"
#include "tests/direct/host_machine.h"
#include "tests/fuzz/fuzz_platform.h"

namespace {

emu::Emulator* g_emulator = nullptr;

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Dword() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
};

// Most accesses pass untouched, so runs get past the handshake and into
// the queues before something goes wrong.
void AlterRegister(Input& in, uint32_t* value) {
    if (in.Empty()) return;
    const uint8_t op = in.Byte();
    if (op < 0xA0) return;
    if (op < 0xD0) {
        *value ^= in.Dword();
    } else {
        *value = in.Dword();
    }
}

void AlterMemory(Input& in, uint8_t* bytes, size_t length) {
    if (in.Empty() || length == 0) return;
    const uint8_t op = in.Byte();
    if (op < 0x90) return;
    const size_t offset = (in.Byte() | static_cast<size_t>(in.Byte()) << 8) % length;
    const size_t count = 1 + in.Byte() % 16;
    for (size_t i = 0; i < count && offset + i < length; ++i) bytes[offset + i] = in.Byte();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_emulator = emu::Emulator::FromDefaultTopology().release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    g_emulator->Reset();
    g_emulator->FixClock(3600);
    directhost::HostMachine machine(*g_emulator, directhost::kUefiDeviceBase);
    machine.alterRead = [&in](const directhost::RegisterAccess&, uint32_t* value) { AlterRegister(in, value); };
    machine.alterDeviceWrite = [&in](uint64_t, uint8_t* bytes, size_t length) { AlterMemory(in, bytes, length); };
    fuzzplatform::SetConsoleInput("", 0);
    char program[] = "quillarc", index[] = "0", display[] = "display";
    char* argv[] = {program, index, display, nullptr};
    QuillarcMain(3, argv);
    QvsLib2Teardown();
    return 0;
}
