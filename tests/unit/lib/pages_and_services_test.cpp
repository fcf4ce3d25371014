// Configuration pages, pass-through and adapter services against the
// emulated controller.
#include <cstring>
#include <string>

#include "lib/api/wire/pages.h"
#include "lib/bios_image.h"
#include "lib/config_page.h"
#include "lib/scsi_passthrough.h"
#include "tests/unit/lib/emu_fixture.h"

namespace {

using libtest::g_counter;

// Each test starts the default emulated topology; the counting transport records request functions
// from the end of Start onward.
class PagesTest : public libtest::EmulatedLibraryTest {
protected:
    void SetUp() override { Start(); }
};

// Get-next from 0xFFFF finds the first SAS device page. The 20-byte buffer receives only its first
// 20 bytes, but size reports the full 56: an extended length of 14 four-byte words.
TEST_F(PagesTest, ShortCallerBufferGetsThePrefixAndTheFullSize) {
    const uint32_t key = Adapter(0)->id.key;
    uint8_t buffer[20];
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t size = sizeof buffer;
    ASSERT_EQ(QvsLib2ReadConfigPage(&key, page::kFormGetNext | 0xFFFF, page::kTypeExtended, 0, page::kExtSasDevice,
                                    kPageModeCurrent, buffer, &size),
              kQvsOk);
    EXPECT_EQ(size, 56u);
    EXPECT_EQ(buffer[page::kType], page::kTypeExtended);
    EXPECT_EQ(wire::Get16(buffer, page::kExtLength), 14);
}

// SizeOnly reports the 60-byte size without a buffer. A current read with size 0 returns
// BufferTooSmall plus the 60 needed, after only the header request, so the caller can allocate and
// retry.
TEST_F(PagesTest, SizeQueriesReadNoPage) {
    const uint32_t key = Adapter(0)->id.key;
    uint32_t size = 0;
    EXPECT_EQ(QvsLib2ReadConfigPage(&key, 0, page::kTypeIoc, 6, 0, kPageModeSizeOnly, nullptr, &size), kQvsOk);
    EXPECT_EQ(size, 60u);
    g_counter.functions.clear();
    size = 0;
    uint8_t buffer[60];
    EXPECT_EQ(QvsLib2ReadConfigPage(&key, 0, page::kTypeIoc, 6, 0, kPageModeCurrent, buffer, &size), kQvsBufferTooSmall);
    EXPECT_EQ(size, 60u);
    EXPECT_EQ(g_counter.functions.size(), 1u);  // the header request only
}

TEST_F(PagesTest, InvalidModesAndForms) {
    const uint32_t key = Adapter(0)->id.key;
    uint8_t buffer[60] = {};
    uint32_t size = sizeof buffer;
    // Writing in SizeOnly mode is refused, though one request has already gone out by then.
    EXPECT_EQ(QvsLib2WriteConfigPage(&key, 0, page::kTypeIoc, 6, 0, kPageModeSizeOnly, buffer, &size),
              kQvsInvalidArgument);
    EXPECT_EQ(g_counter.functions.size(), 1u);
    // Mode 7 is refused, an extended page read with extended type 0 is refused, and page type 0x33
    // is answered InvalidType.
    EXPECT_EQ(QvsLib2ReadConfigPage(&key, 0, page::kTypeIoc, 6, 0, 7, buffer, &size), kQvsInvalidArgument);
    EXPECT_EQ(QvsLib2ReadConfigPage(&key, 0, page::kTypeExtended, 0, 0, kPageModeCurrent, buffer, &size),
              kQvsInvalidArgument);
    EXPECT_EQ(QvsLib2ReadConfigPage(&key, 0, 0x33, 0, 0, kPageModeCurrent, buffer, &size), kQvsConfigInvalidType);
}

// Walks SAS device pages with get-next, each time from the last handle, starting at 0xFFFF and
// ending at NoSuchPage. Handles must rise strictly; the default topology gives 17 (16 drives and
// the enclosure processor), the lowest at 10.
TEST_F(PagesTest, GetNextWalkStartsAtTheLowestHandleAndEnds) {
    const uint32_t key = Adapter(0)->id.key;
    uint8_t dev0[56];
    uint32_t previous = 0xFFFF;
    uint32_t lowest = 0xFFFF;
    int devices = 0;
    for (;;) {
        const QvsLib2Status status = ReadPage(&key, page::kTypeExtended, 0, page::kExtSasDevice,
                                              page::kFormGetNext | previous, dev0, sizeof dev0);
        if (status == kQvsConfigNoSuchPage) break;
        ASSERT_EQ(status, kQvsOk);
        const uint16_t handle = wire::Get16(dev0, page::sasdev0::kDevHandle);
        if (devices == 0) lowest = handle;
        EXPECT_TRUE(devices == 0 || handle > previous);
        previous = handle;
        ++devices;
    }
    EXPECT_EQ(lowest, 10u);
    EXPECT_EQ(devices, 17);
}

TEST_F(PagesTest, CurrentAndNvramCopiesAreWrittenApart) {
    const uint32_t key = Adapter(0)->id.key;
    uint8_t bios2[page::bios2::kSize];
    ASSERT_EQ(ReadPage(&key, page::kTypeBios, 2, 0, 0, bios2, sizeof bios2), kQvsOk);
    bios2[page::bios2::kBootDeviceForm] = page::bios2::kFormNone;
    std::memset(bios2 + page::bios2::kBootDevice, 0, page::bios2::kDeviceAreaSize);
    uint32_t size = sizeof bios2;
    // Clears the boot device in the NVRAM copy only, then reads the NVRAM copy back to confirm it
    // was written.
    ASSERT_EQ(QvsLib2WriteConfigPage(&key, 0, page::kTypeBios, 2, 0, kPageModeNvram, bios2, &size), kQvsOk);
    uint8_t nvram[page::bios2::kSize];
    ASSERT_EQ(ReadPage(&key, page::kTypeBios, 2, 0, 0, nvram, sizeof nvram, nullptr, kPageModeNvram), kQvsOk);
    EXPECT_EQ(nvram[page::bios2::kBootDeviceForm], page::bios2::kFormNone);
}

TEST_F(PagesTest, BiosImageOfTwoPiecesAndABitComesInThree) {
    g_counter.functions.clear();
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    // Reading adapter info fetches the BIOS image: one size query, then pieces of at most 65536
    // bytes, so 65536 + 65536 + 8192 = 139264 bytes take three.
    EXPECT_EQ(g_counter.Count(0x12), 4u);  // size query, 65536, 65536, 8192
    EXPECT_EQ(info.biosVersion, 0x08250000u);
}

TEST(BiosVersion, ComesFromTheOptionRomDataStructure) {
    uint8_t rom[0x80] = {};
    wire::Put16(rom, 0, 0xAA55);
    // The word at 0x18 points to the data structure at 0x40. The version is the code revision in
    // the top 16 bits, then two bytes from 0x1C of a long structure: 0x0822, 0x11 and 0x05 give
    // 0x08221105.
    wire::Put16(rom, 0x18, 0x40);
    wire::Put8(rom, 0x40 + 0x0C, 3);          // long data structure
    wire::Put16(rom, 0x40 + 0x12, 0x0822);    // code revision
    wire::Put8(rom, 0x40 + 0x1C, 0x11);
    wire::Put8(rom, 0x40 + 0x1D, 0x05);
    EXPECT_EQ(BiosVersionFromImage(rom, sizeof rom), 0x08221105u);
    wire::Put8(rom, 0x40 + 0x0C, 2);          // short one: the bytes follow at 0x18
    wire::Put8(rom, 0x40 + 0x18, 0x01);
    wire::Put8(rom, 0x40 + 0x19, 0x02);
    EXPECT_EQ(BiosVersionFromImage(rom, sizeof rom), 0x08220102u);
    wire::Put8(rom, 0x40 + 0x14, 3);          // not an x86 image
    EXPECT_EQ(BiosVersionFromImage(rom, sizeof rom), 0u);
    wire::Put16(rom, 0x18, 0x7F);             // structure past the image
    // The code type is reset, so only the bad pointer can account for the zero: 0x7F leaves too
    // few bytes of the 128-byte image for the structure.
    wire::Put8(rom, 0x40 + 0x14, 0);
    EXPECT_EQ(BiosVersionFromImage(rom, sizeof rom), 0u);
}

// Vendor opcode 0xC7 draws a check condition on every try. The pass-through sends it three times,
// then returns with the illegal-request sense in the record.
TEST_F(PagesTest, UnsupportedCommandIsTriedThreeTimes) {
    uint32_t count = 0;
    ASSERT_EQ(QvsLib2GetDeviceCount(&Adapter(0)->id.key, &count), kQvsOk);
    DeviceInfo device{};
    uint32_t size = sizeof device;
    ASSERT_EQ(QvsLib2GetDeviceInfo(&Adapter(0)->id.key, 1, nullptr, &device, &size), kQvsOk);
    ScsiPassthrough rec{};
    rec.recordSize = sizeof rec;
    rec.cdbLength = 6;
    rec.cdb[0] = 0xC7;  // vendor specific: no drive here knows it
    g_counter.functions.clear();
    QvsLib2ScsiPassthrough(&device.deviceKey, &rec);
    EXPECT_EQ(g_counter.Count(0x00), 3u);
    EXPECT_EQ(rec.scsiStatus, kScsiStatusCheckCondition);
    EXPECT_EQ(SenseKey(rec.sense), 5);  // illegal request
}

// Keeps the IOCStatus of the last reply.
uint16_t g_lastReplyStatus = 0;
// The transport beneath a wrapper, saved by each test before it swaps the wrapper in.
const QvsLib2Transport* g_below = nullptr;
// Passes the request down, then keeps the reply's IOCStatus from offset 14 for the test to check.
QvsLib2Status KeepReplyStatus(const TransportAdapter& a, QvsLib2Request& r) {
    const QvsLib2Status s = g_below->issueRequest(a, r);
    g_lastReplyStatus = wire::Get16(r.reply, 14);
    return s;
}

// INQUIRY asks for 255 bytes and the drive returns fewer. The reply status says so, with its top
// bit masked off in the check, yet the pass-through still returns Ok.
TEST_F(PagesTest, ShortInquiryAnswerIsAccepted) {
    g_below = g_transport;
    QvsLib2Transport keeping = *g_transport;
    keeping.issueRequest = KeepReplyStatus;
    g_transport = &keeping;
    DeviceInfo device{};
    uint32_t size = sizeof device;
    ASSERT_EQ(QvsLib2GetDeviceInfo(&Adapter(0)->id.key, 1, nullptr, &device, &size), kQvsOk);
    uint8_t data[255] = {};
    ScsiPassthrough rec{};
    rec.recordSize = sizeof rec;
    rec.cdbLength = 6;
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 0xFF, 0};
    std::memcpy(rec.cdb, inquiry, sizeof inquiry);
    rec.dataLength = sizeof data;
    rec.data = data;
    EXPECT_EQ(QvsLib2ScsiPassthrough(&device.deviceKey, &rec), kQvsOk);
    // Puts the transport back at once so later library calls in the test go unwrapped.
    g_transport = g_below;
    EXPECT_EQ(g_lastReplyStatus & 0x7FFF, 0x0045);  // fewer bytes than asked for
    EXPECT_NE(data[4], 0);  // additional length: a real answer came back
}

TEST_F(PagesTest, SataRecordOfTheWrongSizeIsRefused) {
    SataPassthrough rec{};
    rec.recordSize = sizeof rec - 1;
    EXPECT_EQ(QvsLib2SataPassthrough(&Adapter(0)->id.key, &rec), kQvsBadRecordSize);
}

// Replaces the IOCStatus of SATA pass-through replies (0xFFFF: leaves it).
uint16_t g_sataReplyStatus = 0xFFFF;
// Rewrites the IOCStatus of SATA pass-through replies (function 0x1C) only, and only when the test
// has set one.
QvsLib2Status RewriteSataStatus(const TransportAdapter& a, QvsLib2Request& r) {
    const QvsLib2Status s = g_below->issueRequest(a, r);
    if (static_cast<const uint8_t*>(r.requestFrame)[3] == 0x1C && g_sataReplyStatus != 0xFFFF) {
        wire::Put16(r.reply, 14, g_sataReplyStatus);
    }
    return s;
}

TEST_F(PagesTest, SataIdentifyOutcomeFollowsTheReplyStatus) {
    uint32_t count = 0;
    ASSERT_EQ(QvsLib2GetDeviceCount(&Adapter(0)->id.key, &count), kQvsOk);
    DeviceInfo sata{};
    // Scans devices in order until it finds the SATA drive at handle 19.
    for (uint32_t i = 0; i < count && sata.identity.devHandle != 19; ++i) {
        uint32_t size = sizeof sata;
        ASSERT_EQ(QvsLib2GetDeviceInfo(&Adapter(0)->id.key, i, nullptr, &sata, &size), kQvsOk);
    }
    ASSERT_EQ(sata.identity.devHandle, 19);
    g_below = g_transport;
    QvsLib2Transport rewriting = *g_transport;
    rewriting.issueRequest = RewriteSataStatus;
    // Each case gives the status written into the reply, the return expected, and the IOCStatus
    // the record should hold. 0x0045 succeeds like the unaltered 0x0044, 0x0043 fails, and 0x8004
    // fails and is recorded with its top bit removed.
    const struct {
        uint16_t replyStatus;
        QvsLib2Status expected;
        uint16_t recorded;
    } cases[] = {
        {0xFFFF, kQvsOk, 0x0044},  // the drive's own answer: 512 bytes for a 256-byte buffer
        {0x0000, kQvsOk, 0},
        {0x0045, kQvsOk, 0x0045},
        {0x0043, kQvsFailed, 0x0043},
        {0x8004, kQvsFailed, 0x0004},
    };
    for (const auto& c : cases) {
        g_sataReplyStatus = c.replyStatus;
        uint8_t identify[256] = {};
        SataPassthrough rec{};
        rec.recordSize = sizeof rec;
        rec.objectKey = sata.deviceKey;
        rec.pio = rec.dataTransfer = rec.read = 1;
        rec.dataInLength = sizeof identify;
        rec.dataIn = identify;
        // A register host-to-device FIS with the command bit set, carrying IDENTIFY DEVICE (0xEC)
        // as a PIO read into the 256-byte buffer.
        rec.commandFis[0] = 0x27;
        rec.commandFis[1] = 0x80;
        rec.commandFis[2] = 0xEC;
        g_transport = &rewriting;
        EXPECT_EQ(QvsLib2SataPassthrough(&Adapter(0)->id.key, &rec), c.expected) << std::hex << c.replyStatus;
        g_transport = g_below;
        EXPECT_EQ(rec.status.iocStatus, c.recorded) << std::hex << c.replyStatus;
        if (c.expected == kQvsOk) {
            EXPECT_EQ(rec.dataOutLength, 256u);  // the transfer count
            EXPECT_EQ(std::string(reinterpret_cast<char*>(identify) + 90, 4), "ZQ N");
        }
    }
    // Resets the override so the wrapper, if installed again, leaves replies alone.
    g_sataReplyStatus = 0xFFFF;
}

// Discovery already ran in Start. Asking again returns the count of 2 with no node opened and no
// request sent, and index 2 is out of range.
TEST_F(PagesTest, DiscoveryRunsOnce) {
    uint32_t count = 0;
    EXPECT_EQ(QvsLib2GetAdapterCount(&count, kDiscoveryOptions), kQvsOk);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(g_counter.opens, 0);
    EXPECT_TRUE(g_counter.functions.empty());
    AdapterInfo info{};
    EXPECT_EQ(QvsLib2GetAdapterInfo(2, nullptr, &info, sizeof info), kQvsIndexOutOfRange);
    EXPECT_EQ(std::string(AdapterAt(1)->info.hostName), "SAS Host 1");
}

class IrSwitchTest : public libtest::EmulatedLibraryTest {};

// A one-adapter topology whose IO Unit page 1 image carries the IR-disabled flag. The scan must
// read it and leave irEnabled at 0 even though irFirmware is true.
TEST_F(IrSwitchTest, IoUnitPage1CanSwitchIntegratedRaidOff) {
    // IO Unit page 1 with the IR-disabled flag.
    Start(R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
              "pci": {"deviceId": "0x0C20", "bus": 3},
              "pageImages": [{"type": 0, "number": 1, "current": "0002010040000000"}]}]})");
    ASSERT_EQ(adapterCount_, 1u);
    EXPECT_EQ(Adapter(0)->irEnabled, 0u);
}

}  // namespace
