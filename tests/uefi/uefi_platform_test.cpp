// The UEFI program's platform layer on the stand-in firmware: discovery's
// BAR choice and attributes, the controllers' own driver set aside and
// handed back, controller-visible buffers, the shell's arguments and files,
// and the formatter, number conversion and sort that replace a C runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <random>

#include "emu/uefi/stand_in_firmware.h"
#include "platform/pal.h"
#include "platform/uefi/entry.h"
#include "platform/uefi/pci_adapter.h"
#include "platform/uefi/text_format.h"
#include "tests/support/emu_run.h"
#include "transport/direct/platform_ops.h"

namespace {

using emu::uefi::FirmwareQuirks;
using emu::uefi::StandInFirmware;

// The exact texts the program prints around detaching and reattaching a controller's driver. The
// tests count how often each appears in the captured output.
const char kDisconnect[] = "\nDisconnecting the EFI Driver.\n";
const char kReconnect[] = "\n\nQUILLARC: Reconnecting the EFI Driver. Please wait...\n";

// Counts occurrences, overlapping ones included, because each search restarts one character after
// the previous match.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One run of the program, in this process, on a fresh emulated machine.
struct ProgramRun {
    // Output goes to out, and input is not taken from the host, so a test supplies keys through
    // firmware.input. Because emulator is declared before firmware, it exists when firmware is
    // built from *emulator.
    explicit ProgramRun(const std::vector<std::string>& args, const FirmwareQuirks& quirks = {})
        : emulator(emu::Emulator::FromDefaultTopology()), firmware(*emulator, Args(args), quirks) {
        firmware.captureOutput = &out;
        firmware.inputFromHost = false;
    }
    // Prepends the image name as argv[0], so callers list only the command's own arguments.
    static std::vector<std::string> Args(std::vector<std::string> args) {
        args.insert(args.begin(), "quillarc.efi");
        return args;
    }
    int Go() { return uefi::RunProgram(firmware.image(), firmware.system()); }

    std::string out;
    std::unique_ptr<emu::Emulator> emulator;
    StandInFirmware firmware;
};

// ---- Discovery --------------------------------------------------------------

TEST(UefiDiscovery, RegisterBarIsTheFirst64BitOneElseTheLast32BitOne) {
    struct Case {
        uint32_t bars[6];
        uint8_t expected;
    };
    const Case cases[] = {
        {{0, 0xFE000000, 0xFD000004, 0, 0, 0}, 2},           // 32-bit at 1, 64-bit at 2
        {{0, 0xFE000000, 0, 0xFD000000, 0, 0}, 3},           // 32-bit at 1 and 3
        {{0xE001, 0xFE000004, 0, 0xFD000004, 0, 0}, 1},      // I/O first, then two 64-bit
        {{0xFE000000, 0xE001, 0, 0, 0, 0}, 0},               // 32-bit then I/O
        {{0xE001, 0, 0, 0, 0, 0}, 0},                        // no memory BAR
    };
    // A low bit of 1 marks an I/O BAR, and type bits 10b mark a 64-bit memory BAR whose upper half
    // is the next slot. In the third case the 64-bit BAR at index 1 is chosen over the later one
    // at 3, and with no memory BAR at all the result is 0.
    for (const Case& c : cases) EXPECT_EQ(uefi::ChooseMemoryBar(c.bars), c.expected) << c.bars[1] << " " << c.bars[2];

    // The program reaches the registers through the BAR it chose.
    FirmwareQuirks quirks;
    const uint32_t bars[6] = {0, 0xFE000000, 0xFD000004, 0, 0, 0};
    std::copy(bars, bars + 6, quirks.bars);
    quirks.registerBar = 2;
    ProgramRun run({"list"}, quirks);
    EXPECT_EQ(run.Go(), 0) << run.out;
    EXPECT_NE(run.out.find("QV3216"), std::string::npos) << run.out;
}

TEST(UefiDiscovery, DualAddressCycleRefusedFallsBackAndOtherErrorsEndDiscovery) {
    struct Case {
        bool refuseDac;
        EFI_STATUS enableFailure;
        int status;
        uint64_t attributes;
        const char* seen;
    };
    // The two successful attribute sets differ only by 0x8000, the attribute whose refusal is the
    // sole difference between those cases. When enabling fails, discovery ends with exit status 1
    // and nothing enabled.
    const Case cases[] = {
        {false, EFI_SUCCESS, 0, 0x8700, "QV3216"},
        {true, EFI_SUCCESS, 0, 0x0700, "QV3216"},
        {false, EFI_DEVICE_ERROR, 1, 0, "QUILLARC: Discovery Error.\n"},
        {false, EFI_UNSUPPORTED, 1, 0, "QUILLARC: Discovery Error.\n"},
    };
    for (const Case& c : cases) {
        FirmwareQuirks quirks;
        quirks.refuseDualAddressCycle = c.refuseDac;
        quirks.enableFailure = c.enableFailure;
        ProgramRun run({"list"}, quirks);
        EXPECT_EQ(run.Go(), c.status) << run.out;
        EXPECT_EQ(run.firmware.EnabledAttributes(0), c.attributes);
        EXPECT_NE(run.out.find(c.seen), std::string::npos) << run.out;
    }
}

// ---- The controllers' own driver ----------------------------------------------

TEST(UefiDrivers, EachControllerOfOneDriverIsDetachedAndHandedBack) {
    ProgramRun run({"list"});
    EXPECT_EQ(run.Go(), 0) << run.out;
    // Both controllers of the default machine are managed by one driver.
    EXPECT_EQ(Count(run.out, kDisconnect), 2u) << run.out;
    EXPECT_EQ(Count(run.out, kReconnect), 2u) << run.out;
    // The last thing printed is a reconnect message, so drivers are handed back after the
    // command's own output.
    EXPECT_EQ(run.out.rfind(kReconnect), run.out.size() - std::string(kReconnect).size());
    EXPECT_EQ(run.firmware.ConnectCalls(), 2u);
    EXPECT_TRUE(run.firmware.DriverAttached(0));
    EXPECT_TRUE(run.firmware.DriverAttached(1));
}

TEST(UefiDrivers, OnlyOurDriverInItsLanguageAndFailuresAreReportedNotFatal) {
    struct Case {
        const char* name;
        const char* language;
        EFI_STATUS disconnect;
        EFI_STATUS connect;
        size_t disconnects, reconnects;
        const char* seen;
    };
    // A driver is matched only by its name in en-US, and containing the company word is enough. A
    // failed disconnect prints its error and skips the reconnect. A failed reconnect prints its
    // error once per controller. In every case the run still exits with 0.
    const Case cases[] = {
        // Named right, but only in another language: left alone.
        {"Kelmar Corporation QVS SAS2 Driver", "fr-FR", EFI_SUCCESS, EFI_SUCCESS, 0, 0, ""},
        // Another maker's driver.
        {"Other Corporation SAS Driver", "en-US", EFI_SUCCESS, EFI_SUCCESS, 0, 0, ""},
        // The company word is enough.
        {"Kelmar SAS2 Driver 2.0", "en-US", EFI_SUCCESS, EFI_SUCCESS, 2, 2, ""},
        {"Kelmar Corporation QVS SAS2 Driver", "en-US", EFI_ACCESS_DENIED, EFI_SUCCESS, 2, 0,
         "QUILLARC: Failed Disconnecting the EFI Driver. (EFI Error: Access Denied)\n"},
        {"Kelmar Corporation QVS SAS2 Driver", "en-US", EFI_SUCCESS, EFI_DEVICE_ERROR, 2, 2,
         "QUILLARC: Failed Reconnecting the EFI Driver. (EFI Error: Device Error)\n"},
    };
    for (const Case& c : cases) {
        FirmwareQuirks quirks;
        quirks.driverName = c.name;
        quirks.driverLanguage = c.language;
        quirks.disconnectFailure = c.disconnect;
        quirks.connectFailure = c.connect;
        ProgramRun run({"list"}, quirks);
        EXPECT_EQ(run.Go(), 0) << run.out;
        EXPECT_EQ(Count(run.out, kDisconnect), c.disconnects) << c.name << "\n" << run.out;
        EXPECT_EQ(Count(run.out, kReconnect), c.reconnects) << c.name << "\n" << run.out;
        // An empty seen text is found at position 0, so the cases with nothing to report pass this
        // check.
        EXPECT_NE(run.out.find(c.seen), std::string::npos) << run.out;
        if (c.connect != EFI_SUCCESS) {
            EXPECT_EQ(Count(run.out, c.seen), 2u) << run.out;
        }
    }
}

// ---- Controller-visible buffers -------------------------------------------------

struct Buffers {
    explicit Buffers(const FirmwareQuirks& quirks = {}) : run({"list"}, quirks) {
        EFI_HANDLE controller = run.firmware.ControllerHandles().at(0);
        uefi::g_firmware = uefi::Firmware{run.firmware.image(), run.firmware.system(),
                                          run.firmware.system()->BootServices};
        EFI_PCI_IO_PROTOCOL* io = nullptr;
        EFI_GUID guid = EFI_PCI_IO_PROTOCOL_GUID;
        EXPECT_EQ(run.firmware.system()->BootServices->OpenProtocol(controller, &guid, reinterpret_cast<void**>(&io),
                                                                    run.firmware.image(), controller,
                                                                    EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL),
                  EFI_SUCCESS);
        adapter.pciIo = io;
        adapter.controller = controller;
    }
    ProgramRun run;
    PalAdapter adapter{};
};

TEST(UefiBuffers, WholePagesMappedInFullAndGivenBack) {
    struct Case {
        uint32_t size;
        bool noAllocateBuffer;
        bool noMap;
        size_t pages;
    };
    // Page counts round up to whole 4096-byte pages: 4097 bytes take 2 and 1 byte takes 1. With
    // noAllocateBuffer set, the pages come from outside PCI I/O, as throughPciIo shows.
    const Case cases[] = {
        {4096, false, false, 1}, {4097, false, false, 2}, {1, false, false, 1},
        {4097, true, false, 2},  {8192, false, true, 2},
    };
    for (const Case& c : cases) {
        FirmwareQuirks quirks;
        quirks.noAllocateBuffer = c.noAllocateBuffer;
        quirks.noMap = c.noMap;
        Buffers b(quirks);
        DmaBuffer buffer{};
        ASSERT_TRUE(PalDmaAlloc(&b.adapter, c.size, &buffer)) << c.size;
        ASSERT_EQ(b.run.firmware.pageAllocations.size(), 1u);
        EXPECT_EQ(b.run.firmware.pageAllocations[0].pages, c.pages) << c.size;
        EXPECT_EQ(b.run.firmware.pageAllocations[0].throughPciIo, !c.noAllocateBuffer);
        const auto* bytes = static_cast<const uint8_t*>(buffer.host);
        // Every byte of every page, not just the requested size, must be zero.
        EXPECT_TRUE(std::all_of(bytes, bytes + c.pages * 4096, [](uint8_t v) { return v == 0; }));
        // The controller's address is the host's only without a mapping service.
        EXPECT_EQ(buffer.device == reinterpret_cast<uintptr_t>(buffer.host), c.noMap) << c.size;
        EXPECT_EQ(b.run.firmware.LiveMappings(), c.noMap ? 0u : 1u);
        // Freeing must null the host pointer and leave no page area or mapping alive.
        PalDmaFree(&b.adapter, &buffer);
        EXPECT_EQ(buffer.host, nullptr);
        EXPECT_EQ(b.run.firmware.LivePageAreas(), 0u);
        EXPECT_EQ(b.run.firmware.LiveMappings(), 0u);
    }
}

TEST(UefiBuffers, AShortMappingIsRefusedAndItsPagesReleased) {
    FirmwareQuirks quirks;
    // Each mapping covers one byte less than requested, so 4097 bytes map as 4096.
    quirks.mapShortBy = 1;
    {
        Buffers b(quirks);
        DmaBuffer buffer{};
        // The short mapping fails the allocation, and the pages already taken are released rather
        // than kept.
        EXPECT_FALSE(PalDmaAlloc(&b.adapter, 4097, &buffer));
        EXPECT_EQ(buffer.host, nullptr);
        EXPECT_EQ(b.run.firmware.LivePageAreas(), 0u);
        EXPECT_EQ(b.run.firmware.LiveMappings(), 0u);
    }

    // The whole program then cannot start the controller's queues.
    ProgramRun run({"0", "display"}, quirks);
    EXPECT_EQ(run.Go(), 1);
}

// ---- Shell: arguments, files, keys ----------------------------------------------

TEST(UefiShell, ArgumentsFromEitherShellOrAMessage) {
    {
        FirmwareQuirks older;
        // Without the newer shell parameters the program still gets its arguments: help list
        // prints the LIST usage.
        older.noShellParameters = true;
        ProgramRun viaOlder({"help", "list"}, older);
        EXPECT_EQ(viaOlder.Go(), 0);
        EXPECT_NE(viaOlder.out.find("quillarc LIST"), std::string::npos) << viaOlder.out;
    }

    FirmwareQuirks none;
    none.noShellAtAll = true;
    ProgramRun without({"list"}, none);
    // With no shell at all, the program returns -1 after printing exactly this line, with an empty
    // reason.
    EXPECT_EQ(without.Go(), -1);
    EXPECT_EQ(without.out, "\nGetting Shell params did NOT work: \n");
}

TEST(UefiShell, FilesEndLinesWithCarriageReturnAndAreReplacedWhole) {
    testsupport::ScratchDir dir;
    const std::string path = dir.File("out.txt");
    testsupport::WriteFile(path, std::string(300, 'x'));
    ProgramRun run({"list"});
    uefi::g_firmware = uefi::Firmware{run.firmware.image(), run.firmware.system(), run.firmware.system()->BootServices};
    PalFile* file = PalFileOpen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Tabs become five spaces and newlines become carriage return plus newline. Mode w replaced
    // the 300 x characters entirely, as the read-back shows.
    PalFilePrintf(file, "%02X|%x|a\tb\n", 10, 0xab);
    // The argument's own % signs are copied as text, not read as conversions.
    PalFilePrintf(file, "%s", "100%dd\n");
    EXPECT_EQ(PalFileClose(file), 1);
    EXPECT_EQ(testsupport::ReadFile(path), "0A|ab|a     b\r\n100%dd\r\n");

    file = PalFileOpen(path.c_str(), "a");
    ASSERT_NE(file, nullptr);
    PalFilePrintf(file, "more\n");
    EXPECT_EQ(PalFileClose(file), 1);
    EXPECT_EQ(testsupport::ReadFile(path), "0A|ab|a     b\r\n100%dd\r\nmore\r\n");
    EXPECT_EQ(PalFileOpen(dir.File("no/such/dir").c_str(), "w"), nullptr);
    // A name the firmware cannot take whole is refused, not cut to another.
    const std::string longName = std::string(256, 'n');
    // 256 characters is refused while 255 is accepted, so names are never shortened to fit.
    EXPECT_EQ(PalFileOpen(longName.c_str(), "w"), nullptr);
    PalFile* longest = PalFileOpen(longName.substr(1).c_str(), "w");
    EXPECT_NE(longest, nullptr);
    PalFileClose(longest);
    std::remove(longName.substr(1).c_str());
    // A null file must simply be ignored.
    PalFilePrintf(nullptr, "nothing\n");
}

// A volume that fills up refuses a write or cuts it short; a file system
// that holds data until the flush reports there. Either way the file is not
// whole, and closing it says so.
TEST(UefiShell, AFileThatDidNotGetEverythingFailsToClose) {
    testsupport::ScratchDir dir;
    const std::string path = dir.File("out.txt");
    ProgramRun run({"list"});
    uefi::g_firmware = uefi::Firmware{run.firmware.image(), run.firmware.system(), run.firmware.system()->BootServices};
    // first\n grows to seven bytes, first\r\n, but only six fit, so the file keeps first\r and
    // second is lost.
    run.firmware.volumeFree = 6;
    PalFile* file = PalFileOpen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    PalFilePrintf(file, "first\n");
    PalFilePrintf(file, "second\n");
    EXPECT_EQ(PalFileClose(file), 0);
    EXPECT_EQ(testsupport::ReadFile(path), "first\r");
    run.firmware.volumeFree = -1;
    // Appending opens without deleting first: /dev/full stays as it is.
    file = PalFileOpen("/dev/full", "a");
    ASSERT_NE(file, nullptr);
    // Writes to /dev/full are accepted until the flush, where they fail, and the close must report
    // that.
    PalFilePrintf(file, "buffered, then lost at the flush\n");
    EXPECT_EQ(PalFileClose(file), 0);
    // Closing a null file counts as success.
    EXPECT_EQ(PalFileClose(nullptr), 1);
}

TEST(UefiShell, LineInputEchoesAndTakesBackspace) {
    struct Case {
        const char* keys;
        uint32_t capacity;
        const char* line;
        const char* echo;
    };
    // A backspace erases the last character on screen with backspace, space, backspace. On an
    // empty line it is ignored and not echoed. Carriage return ends a line like newline, and other
    // control characters are dropped. With capacity 4 only three characters are kept but all keys
    // are echoed. Running out of keys ends the line.
    const Case cases[] = {
        {"YEX\bS\n", 80, "YES", "YEX\b \bS\n"},
        {"\b\bno\r", 80, "no", "no\n"},
        {"a\x01" "b\n", 80, "ab", "ab\n"},
        {"abcdef\n", 4, "abc", "abcdef\n"},
        {"abc", 80, "abc", "abc\n"},  // the keys run out
    };
    for (const Case& c : cases) {
        ProgramRun run({"list"});
        uefi::g_firmware = uefi::Firmware{run.firmware.image(), run.firmware.system(),
                                          run.firmware.system()->BootServices};
        run.firmware.input = c.keys;
        char line[80];
        EXPECT_STREQ(PalReadLine(line, c.capacity), c.line);
        EXPECT_EQ(run.out, c.echo);
    }
}

// ---- Formatting, numbers, sorting -----------------------------------------------

std::string Ours(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Formats with the program's own formatter into the same 256-byte size that Runtime uses, so
    // the two outputs are compared like for like.
    uefi::FormatText(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Runtime(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Evaluates the arguments twice, once for each formatter, and reports the argument text on a
// mismatch.
#define SAME_AS_RUNTIME(...) EXPECT_EQ(Ours(__VA_ARGS__), Runtime(__VA_ARGS__)) << #__VA_ARGS__

TEST(UefiFormat, EveryFormatOfTheProgramPrintsAsTheCRuntimeDoes) {
    SAME_AS_RUNTIME("%#010x", 0x1Fu);
    // Zero gets no 0x prefix under #, so the output is ten zeros.
    SAME_AS_RUNTIME("%#010x", 0u);
    SAME_AS_RUNTIME("%#x", 0x8000000Fu);
    SAME_AS_RUNTIME("%x %X %01x %07x", 0xabcdefu, 0xabcdefu, 0u, 0x123u);
    SAME_AS_RUNTIME("%02X %02x %04x %08X %08x", 10u, 0x5u, 0xBEEu, 0xDEADBEEFu, 1u);
    SAME_AS_RUNTIME("%d %d %d %2d %02d", 0, -1, 2147483647, 5, 7);
    SAME_AS_RUNTIME("%d", -2147483647 - 1);
    SAME_AS_RUNTIME("%u %02u %04u", 4294967295u, 3u, 2018u);
    SAME_AS_RUNTIME("%lld %lld", -9223372036854775807LL - 1, 1234567890123LL);
    SAME_AS_RUNTIME("%016llx %llx", 0x5000c50012345678ULL, 0ULL);
    SAME_AS_RUNTIME("%s|%10s|%-10s|", "a", "right", "left");
    SAME_AS_RUNTIME("%.16s|%.*s|", "0123456789abcdefXYZ", 3, "abcdef");
    // A precision ends a piece of a longer text that has no NUL of its own
    // (the JSON document goes out in such pieces): nothing past it is read.
    const char piece[3] = {'{', '"', 'q'};
    // Only one byte and then three bytes of piece may be read. With no NUL in piece, both
    // formatters depend on that bound.
    SAME_AS_RUNTIME("%.*s|%.3s|", 1, piece, piece);
    SAME_AS_RUNTIME("100%% %c%c", 'o', 'k');
    SAME_AS_RUNTIME("%5d|%-5d|%+d|% d", 42, 42, 42, 42);
    SAME_AS_RUNTIME("%*d|%-*d|", 6, 1, 6, 2);
    // A precision cancels the 0 flag, so %08.3d prints five spaces and 007.
    SAME_AS_RUNTIME("%.3d|%8.3d|%08.3d", 7, 7, 7);
    // The length modifiers truncate: 300 becomes 300 - 256 = 44 and 70000 becomes 70000 - 65536 =
    // 4464.
    SAME_AS_RUNTIME("%lu %zu %hhu %hu", 12UL, size_t{34}, 300u, 70000u);

    // Output that does not fit is cut, and still terminated.
    char tiny[4];
    // The return value is the count actually stored, 3, not the full length of 6 that vsnprintf
    // would return.
    EXPECT_EQ(PalSprintf(tiny, sizeof tiny, "%s", "abcdef"), 3);
    EXPECT_STREQ(tiny, "abc");
}

TEST(UefiFormat, FileTextEndsLinesWithCarriageReturnAndExpandsTabs) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\tb\n", "a     b\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"no line end", "no line end"},
        {"%d\t%s", "%d     %s"},
    };
    for (const auto& c : cases) {
        char out[64];
        size_t taken = 0;
        // n is the count of bytes produced, and taken is the count of input bytes consumed.
        const size_t n = uefi::FileText(c.in.data(), c.in.size(), &taken, out, sizeof out);
        EXPECT_EQ(std::string(out, n), c.out);
        EXPECT_EQ(taken, c.in.size());
    }
    // A piece that does not fit whole is left for the next call.
    char out[6];
    size_t taken = 0;
    // ab fits, but the tab needs five bytes and only four are left, so the call stops after 2
    // bytes out and 2 taken.
    EXPECT_EQ(uefi::FileText("ab\tc", 4, &taken, out, sizeof out), 2u);
    EXPECT_EQ(taken, 2u);
}

TEST(UefiNumbers, DecimalDigitsOnly) {
    const struct {
        const char* text;
        int result;
        uint32_t value;
    } cases[] = {
        {"12", 1, 12},         {"0", 1, 0},        {"", 1, 0},
        {"010", 1, 10},        {"255", 1, 255},    {"4294967295", 1, 0xFFFFFFFFu},
        {"99999999999", 1, 0xFFFFFFFFu},
        {"0x10", 0, 0},        {" 5", 0, 0},       {"-1", 0, 0},
        {"+1", 0, 0},          {"12abc", 0, 12},   {"1a", 0, 1},
    };
    for (const auto& c : cases) {
        // The value 77 never survives, so every outcome, failure included, must write the value.
        uint32_t value = 77;
        EXPECT_EQ(PalStrToNum(c.text, &value), c.result) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(UefiSort, SortsAnyOrderOfItems) {
    // A fixed seed makes the 1000-item input the same on every run.
    std::mt19937 random(7);
    const std::vector<std::vector<int>> inputs = {
        {},      {1},        {2, 1},          {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1},
        {3, 3, 3, 3}, {5, 1, 5, 1, 5, 1, 2},
    };
    // Returns -1, 0 or 1 in qsort style. Comparing instead of subtracting leaves no room for
    // overflow.
    auto byValue = [](const void* a, const void* b) {
        const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    };
    std::vector<std::vector<int>> all = inputs;
    std::vector<int> big(1000);
    for (int& v : big) v = static_cast<int>(random() % 50);
    all.push_back(big);
    for (std::vector<int> items : all) {
        std::vector<int> expected = items;
        std::sort(expected.begin(), expected.end());
        PalQSort(items.data(), items.size(), sizeof(int), byValue);
        EXPECT_EQ(items, expected);
    }
}

}  // namespace
