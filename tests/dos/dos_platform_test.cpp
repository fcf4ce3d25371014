// Finding the controllers through the PCI BIOS, and mapping their registers.
#include <ostream>
#include <string>
#include <vector>

#include "lib/api/context.h"
#include "lib/api/discovery.h"
#include "lib/api/records.h"
#include "platform/dos/pci_bios.h"
#include "platform/dos/register_window.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DosTest;

// This builds one adapter's JSON entry; only the controller number, PCI device ID and bus vary.
std::string Adapter(int ioc, const std::string& deviceId, int bus) {
    return "{\"iocNumber\": " + std::to_string(ioc) + ", \"node\": \"/dev/qvs3ctl\", \"pci\": {\"deviceId\": \"" +
           deviceId + "\", \"bus\": " + std::to_string(bus) + "}}";
}

// Topology order, bus order and search-table order all differ.
const std::string kMixed = "{\"adapters\": [" + Adapter(0, "0x0C41", 1) + "," + Adapter(1, "0x0C21", 7) + "," +
                           Adapter(2, "0x0C21", 4) + "," + Adapter(3, "0x0A11", 9) + "]}";

struct Found {
    uint32_t deviceId;
    uint32_t bus;
};

// adapters is listed in the order the library is expected to number them.
struct NumberingCase {
    const char* name;
    uint32_t flags;
    std::vector<Found> adapters;  // by adapter index
};
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

// In CurrentFamily the two 0x0C21 controllers come first, bus 4 before bus 7 although the topology
// lists bus 7 first, then 0x0C41; 0x0A11 is left out. Adding 0x02000000 brings 0x0A11 in, numbered
// ahead of the others.
const NumberingCase kNumbering[] = {
    {"CurrentFamily", kDiscoveryOptions, {{0x0C21, 4}, {0x0C21, 7}, {0x0C41, 1}}},
    {"BothFamilies", kDiscoveryOptions | 0x02000000, {{0x0A11, 9}, {0x0C21, 4}, {0x0C21, 7}, {0x0C41, 1}}},
    // The flash family's ID is not searched at all.
    {"FlashOnly", 0xA0000000, {}},
};

class Numbering : public DosTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(Numbering, ByTableOrderThenPciBiosIndex) {
    Start(kMixed);
    ASSERT_EQ(QvsLib2Init(), kQvsOk);
    // count starts at 99 so a call that never writes it fails the size check.
    uint32_t count = 99;
    ASSERT_EQ(QvsLib2GetAdapterCount(&count, GetParam().flags), kQvsOk);
    ASSERT_EQ(count, GetParam().adapters.size());
    for (uint32_t i = 0; i < count; ++i) {
        AdapterInfo info{};
        ASSERT_EQ(QvsLib2GetAdapterInfo(i, nullptr, &info, sizeof info), kQvsOk) << i;
        EXPECT_EQ(info.pciDeviceId, GetParam().adapters[i].deviceId) << i;
        // The bus is read from pciLocation above its low 8 bits.
        EXPECT_EQ(info.pciLocation >> 8, GetParam().adapters[i].bus) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, Numbering, ::testing::ValuesIn(kNumbering),
                         [](const ::testing::TestParamInfo<NumberingCase>& info) { return std::string(info.param.name); });

struct BarCase {
    const char* name;
    uint32_t low;
    uint32_t high;
    bool found;
    uint32_t mappedPhysical;
    uint32_t mappedSize;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

// 0xD000000C loses its low four flag bits, so 0xD0000000 is mapped with size 0x100000. 0xD0000804
// becomes 0xD0000800; the window starts at page 0xD0000000 and grows by the 0x800 offset to
// 0x100800. A nonzero high half makes discovery skip the controller.
const BarCase kBars[] = {
    // Flag bits (64-bit, prefetchable) are not part of the address.
    {"FlagBitsDropped", 0xD000000C, 0, true, 0xD0000000, 0x100000},
    {"OffsetWithinPage", 0xD0000804, 0, true, 0xD0000000, 0x100800},
    // A 32-bit window cannot reach registers above 4 GB.
    {"AboveFourGigabytes", 0xD0000004, 0x1, false, 0, 0},
};

class RegisterBar : public DosTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(RegisterBar, MapsThePageAndReachesTheRegisters) {
    const BarCase& c = GetParam();
    Start("{\"adapters\": [" + Adapter(0, "0x0C21", 3) + "]}");
    // The BAR of adapter 0 is set before Init so discovery sees these values.
    machine_->SetRegisterBar(0, c.low, c.high);
    ASSERT_EQ(QvsLib2Init(), kQvsOk);
    uint32_t count = 0;
    ASSERT_EQ(QvsLib2GetAdapterCount(&count, kDiscoveryOptions), kQvsOk);
    ASSERT_EQ(count, c.found ? 1u : 0u);
    if (!c.found) {
        // When the registers are out of reach, no window is mapped and the controller is not
        // counted.
        EXPECT_TRUE(machine_->Windows().empty());
        return;
    }
    ASSERT_EQ(machine_->Windows().size(), 1u);
    EXPECT_EQ(machine_->Windows()[0].physical, c.mappedPhysical);
    EXPECT_EQ(machine_->Windows()[0].size, c.mappedSize);
    // A window off by the flags or the page offset would miss the doorbell.
    AdapterInfo info{};
    EXPECT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
}

INSTANTIATE_TEST_SUITE_P(Bars, RegisterBar, ::testing::ValuesIn(kBars),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST_F(DosTest, WindowPointerIsTheMappedAddressPlusThePageOffset) {
    Start();
    // This maps 0x300 bytes starting 0x800 into a page.
    PalAdapter* window = MapRegisterWindow(0xD0000800, 0x300);
    ASSERT_NE(window, nullptr);
    // The mapping itself is page-aligned, so the returned pointer adds the 0x800 back. registerBar
    // keeps the address as it was passed.
    EXPECT_EQ(window->window, machine_->Windows().back().linear + 0x800);
    EXPECT_EQ(window->registerBar, 0xD0000800u);
}

// Without its registers a controller must not be touched at all; the next
// one takes its number.
TEST_F(DosTest, ControllerWhoseWindowCannotBeMappedIsNeverProbed) {
    emu::DosFaults faults;
    // Only the first mapping attempt (index 0) fails.
    faults.mapFailures = {0};
    Start("", faults);
    ASSERT_EQ(QvsLib2Init(), kQvsOk);
    uint32_t count = 0;
    ASSERT_EQ(QvsLib2GetAdapterCount(&count, kDiscoveryOptions), kQvsOk);
    EXPECT_EQ(count, 1u);
    // Unit 0 never saw a handshake. Unit 1 did, and it becomes adapter 0 with device 0x0C41.
    EXPECT_EQ(machine_->Unit(0).HandshakesServed(), 0u);
    EXPECT_GT(machine_->Unit(1).HandshakesServed(), 0u);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    EXPECT_EQ(info.pciDeviceId, 0x0C41u);
}

struct DirectoryCase {
    const char* name;
    emu::DosFaults faults;
    uint8_t status;
    uint32_t entry;
};
void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }

// This builds a DosFaults with only the two directory faults set.
emu::DosFaults Faults(bool noDirectory, bool badChecksum) {
    emu::DosFaults f;
    f.noDirectory = noDirectory;
    f.badChecksum = badChecksum;
    return f;
}

// The BIOS area holds a stray signature 16 bytes before the directory: the
// scan must go on right behind it.
const DirectoryCase kDirectories[] = {
    {"Found", Faults(false, false), pcibios::kSuccessful, 0xF2010},
    {"NoDirectory", Faults(true, false), pcibios::kNoBios, 0},
    {"BadChecksum", Faults(false, true), pcibios::kNoBios, 0},
};

class Directory : public DosTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(Directory, FindsThePciBiosOrForgetsIt) {
    Start("", GetParam().faults);
    pcibios::InstallationCheck check{};
    EXPECT_EQ(pcibios::FindPciBios(&check), GetParam().status);
    // An entry of 0 is what later PCI BIOS calls check before answering kNoBios.
    EXPECT_EQ(pcibios::Entry(), GetParam().entry);
    uint8_t bus = 0, devFn = 0;
    // Index 0 asks for the first controller with this ID.
    const uint8_t find = pcibios::FindDevice(0xF0C1, 0x0C21, 0, &bus, &devFn);
    // Without a PCI BIOS, Init still succeeds, but counting adapters fails and leaves count at 0.
    if (GetParam().entry == 0) {
        EXPECT_EQ(find, pcibios::kNoBios);
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        uint32_t count = 0;
        EXPECT_EQ(QvsLib2GetAdapterCount(&count, kDiscoveryOptions), kQvsFailed);
        EXPECT_EQ(count, 0u);
        return;
    }
    EXPECT_EQ(check.major, 2);
    EXPECT_EQ(find, pcibios::kSuccessful);
    EXPECT_EQ(bus, 3);
    // Index 1 is not found because the default topology holds only one controller with this ID.
    EXPECT_EQ(pcibios::FindDevice(0xF0C1, 0x0C21, 1, &bus, &devFn), pcibios::kDeviceNotFound);
    uint16_t subsystem = 0;
    // Offset 0x2E of PCI configuration space is the subsystem ID, read here from bus 3, devFn 0.
    EXPECT_EQ(pcibios::ReadConfig16(3, 0, 0x2E, &subsystem), pcibios::kSuccessful);
    EXPECT_EQ(subsystem, 0x3101);
}

INSTANTIATE_TEST_SUITE_P(Bios, Directory, ::testing::ValuesIn(kDirectories),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

}  // namespace
