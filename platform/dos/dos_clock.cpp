// Waits and key input of the DOS program, over DOS itself. The time of day
// advances in timer ticks of about 55 ms, so a wait of a few milliseconds
// lasts up to one tick; shorter than a millisecond is no wait at all.

#include "platform/dos/machine.h"
#include "platform/pal.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint32_t kGetTime = 0x2C00;
constexpr uint32_t kReadKeyWithoutEcho = 0x0800;
constexpr uint32_t kMsPerDay = 24u * 60 * 60 * 1000;

uint32_t MillisecondsSinceMidnight() {
    MachineRegisters r{};
    r.eax = kGetTime;
    MachineInterrupt(kDos, &r);
    const uint32_t hours = (r.ecx >> 8) & 0xFF;
    const uint32_t minutes = r.ecx & 0xFF;
    const uint32_t seconds = (r.edx >> 8) & 0xFF;
    const uint32_t hundredths = r.edx & 0xFF;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + hundredths * 10;
}

void WaitMilliseconds(uint32_t ms) {
    if (ms == 0) return;
    const uint32_t start = MillisecondsSinceMidnight();
    for (;;) {
        const uint32_t now = MillisecondsSinceMidnight();
        const uint32_t passed = now >= start ? now - start : now + kMsPerDay - start;
        if (passed >= ms) return;
    }
}

}  // namespace

void PalStallUs(uint32_t microseconds) { WaitMilliseconds(microseconds / 1000); }

void PalSleep(uint32_t seconds) {
    PalFlushOutput();
    // A day at most: the clock cannot tell longer waits apart.
    WaitMilliseconds(seconds < kMsPerDay / 1000 ? seconds * 1000 : kMsPerDay - 1);
}

int PalGetChar(void) {
    // Whatever the runtime still holds belongs on the screen before the wait.
    PalFlushOutput();
    MachineRegisters r{};
    r.eax = kReadKeyWithoutEcho;
    MachineInterrupt(kDos, &r);
    return static_cast<int>(r.eax & 0xFF);
}
