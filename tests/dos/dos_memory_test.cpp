// Buffers the controller reaches, and waits on the DOS clock.
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/dos/dma_memory.h"
#include "platform/pal.h"
#include "tests/dos/dos_fixture.h"
#include "transport/direct/platform_ops.h"

namespace {

using dostest::DosTest;

// The physical address of a byte of the program's memory, as the page
// tables give it.
uint32_t Physical(emu::DosMachine& machine, const void* host) {
    // The linear address is the segment base plus the pointer's offset. Page-table entries are
    // read from 0xFFC00000, four bytes per page, indexed by page number (linear >> 12). Example:
    // linear 0x12345 is page 0x12, so its entry is read at 0xFFC00048; an entry of 0x00ABC007
    // keeps frame 0x00ABC000 and adds offset 0x345, giving 0x00ABC345.
    const uint32_t linear = emu::DosMachine::kSegmentBase + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host));
    const uint32_t entry = machine.Read32(0xFFC00000 + (linear >> 12) * 4);
    return (entry & ~0xFFFu) + (linear & 0xFFF);
}

// The parameter is the requested buffer size in bytes.
class Allocation : public DosTest, public ::testing::WithParamInterface<uint32_t> {};

// The heap's pages are scattered in chunks of 64 KB: a buffer must still be
// one physically contiguous block, aligned, zero-filled and locked.
TEST_P(Allocation, IsOnePhysicalRunFromAnAlignedStart) {
    Start();
    const uint32_t size = GetParam();
    // Four buffers stay allocated at once, so each later one must find its own run among the
    // scattered pages while the earlier ones remain locked.
    std::vector<DmaBuffer> buffers(4);
    for (DmaBuffer& b : buffers) {
        ASSERT_TRUE(PalDmaAlloc(nullptr, size, &b));
        ASSERT_NE(b.host, nullptr);
        EXPECT_EQ(b.device % 16, 0u);
        const auto* bytes = static_cast<const uint8_t*>(b.host);
        // Every 512th byte is checked, and then the last one, so any break in the physical run
        // makes a sampled address differ from device + offset. For a size of 100 this samples byte
        // 0 and byte 99.
        for (uint32_t at = 0; at < size; at += 512) {
            ASSERT_EQ(Physical(*machine_, bytes + at), b.device + at) << "byte " << at;
            ASSERT_EQ(bytes[at], 0);
        }
        EXPECT_EQ(Physical(*machine_, bytes + size - 1), b.device + size - 1);
    }
    // Each live buffer accounts for exactly one locked region.
    EXPECT_EQ(machine_->LockedRegions(), buffers.size());
    for (DmaBuffer& b : buffers) {
        PalDmaFree(nullptr, &b);
        EXPECT_EQ(b.host, nullptr);
        PalDmaFree(nullptr, &b);  // a second release does nothing
    }
    EXPECT_EQ(machine_->LockedRegions(), 0u);
}

// The sizes run from below the 16-byte alignment up to a whole 64 KB chunk.
INSTANTIATE_TEST_SUITE_P(Sizes, Allocation, ::testing::Values(8u, 100u, 4096u, 40000u, 65536u));

// areas lists the size of every region locked across the failed attempts, in the order they were
// locked.
struct TriesCase {
    const char* name;
    bool pagingOff;
    uint32_t request;
    std::vector<uint32_t> areas;
};
void PrintTo(const TriesCase& c, std::ostream* os) { *os << c.name; }

const TriesCase kTries[] = {
    // Below 16 bytes an area gets 16 more, room to align in.
    {"PagingOffEightBytes", true, 8, {24, 16, 24}},
    {"PageNotPresentEightBytes", false, 8, {24, 16, 24}},
    {"PageNotPresentHundredBytes", false, 100, {100, 200, 300}},
};

class Tries : public DosTest, public ::testing::WithParamInterface<TriesCase> {};

TEST_P(Tries, ThreeAreasThenFailureWithNothingLeftLocked) {
    emu::DosFaults faults;
    faults.pagingOff = GetParam().pagingOff;
    faults.pageNotPresent = !GetParam().pagingOff;
    Start("", faults);
    DmaBuffer b{};
    // host starts non-null so the test can see a failed allocation clear it.
    b.host = &b;
    EXPECT_FALSE(PalDmaAlloc(nullptr, GetParam().request, &b));
    EXPECT_EQ(b.host, nullptr);
    // The machine keeps the sizes of every locked region, even after release. For 100 bytes the
    // three tries lock 100, 200 and 300 bytes before giving up.
    EXPECT_EQ(machine_->lockedSizes, GetParam().areas);
    EXPECT_EQ(machine_->LockedRegions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, Tries, ::testing::ValuesIn(kTries),
                         [](const ::testing::TestParamInfo<TriesCase>& info) { return std::string(info.param.name); });

// physical and areaOffset are compared only when found is true.
struct RunCase {
    const char* name;
    std::vector<dosdma::Run> runs;
    uint32_t request;
    bool found;
    uint32_t physical;
    uint32_t areaOffset;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const RunCase kRuns[] = {
    // 256 bytes from 8 past a 16-byte boundary hold 248 from the next one.
    {"MisalignedRunHoldsItsAlignedPart", {{0x10008, 256, 0}}, 248, true, 0x10010, 8},
    {"MisalignedRunOneByteShort", {{0x10008, 256, 0}}, 249, false, 0, 0},
    {"LaterRunWhenTheFirstIsShort", {{0x10008, 256, 0}, {0x7F000, 4096, 256}}, 249, true, 0x7F000, 256},
    {"FirstFittingRunWins", {{0x20000, 64, 0}, {0x30000, 64, 64}}, 64, true, 0x20000, 0},
    {"RunShorterThanItsAlignment", {{0x10001, 10, 0}}, 0, false, 0, 0},
};

// FindRun is tested on plain data, with no emulated machine started.
class RunSearch : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunSearch, FirstRunThatHoldsTheRequestAligned) {
    const RunCase& c = GetParam();
    uint32_t physical = 0, offset = 0;
    EXPECT_EQ(dosdma::FindRun(c.runs.data(), static_cast<uint32_t>(c.runs.size()), c.request, &physical, &offset),
              c.found);
    if (!c.found) return;
    EXPECT_EQ(physical, c.physical);
    EXPECT_EQ(offset, c.areaOffset);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunSearch, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

struct StallCase {
    const char* name;
    uint32_t startMs;  // time of day
    uint32_t microseconds;
    uint64_t leastUs;  // machine time the wait took
    uint64_t mostUs;
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

// kTick is a tick of the DOS clock in microseconds, and kReading is extra slack on top. Together
// they set how far a wait may stray from the request.
constexpr uint64_t kTick = 54925;
constexpr uint64_t kReading = 1000;

// Example: 999 µs is below a millisecond, so the wait must take 0. A request of 1000 waits at
// least kReading and at most one tick plus kReading. A 200000 µs wait may be a tick short or a
// tick plus kReading long. 86399990 ms is 10 ms before 86400000 ms (24 hours), so the time of day
// wraps during the wait.
const StallCase kStalls[] = {
    {"BelowAMillisecondIsNoWait", 36000000, 999, 0, 0},
    {"OneMillisecondWaitsForTheNextTick", 36000000, 1000, kReading, kTick + kReading},
    {"TenMilliseconds", 36000000, 10000, kReading, kTick + kReading},
    {"LongerThanATick", 36000000, 200000, 200000 - kTick, 200000 + kTick + kReading},
    {"AcrossMidnight", 86399990, 100000, 100000 - kTick, 100000 + kTick + kReading},
};

class Stall : public DosTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stall, WaitsOnTheDosClock) {
    Start();
    // The time of day is set before the first reading so each wait starts at the case's point on
    // the clock.
    machine_->SetTimeOfDay(GetParam().startMs);
    const uint64_t before = machine_->NowUs();
    PalStallUs(GetParam().microseconds);
    const uint64_t took = machine_->NowUs() - before;
    EXPECT_GE(took, GetParam().leastUs);
    EXPECT_LE(took, GetParam().mostUs);
}

INSTANTIATE_TEST_SUITE_P(Waits, Stall, ::testing::ValuesIn(kStalls),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

}  // namespace
