/*
 * Changes one byte of manufacturing page 4 or 10 in the controller's NVRAM. CmndMfgPage checks the
 * argument count, the passcode, the page number and a 0x-prefixed offset and value. It then reads
 * the page's size and its NVRAM image and refuses a page without the persistent attribute bits.
 * Finally it either reports the change in a dry run or patches the byte and writes the whole image
 * back.
 */
#include "commands/mfg_page.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/run_options.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr const char* kProgram = "QUILLARC";

constexpr uint32_t kArgumentCount = 7;
constexpr uint32_t kPasscodeArg = 3;
constexpr uint32_t kPageArg = 4;
constexpr uint32_t kOffsetArg = 5;
constexpr uint32_t kValueArg = 6;
// Only pages the firmware marks as persistent manufacturing settings are
// written (attribute bits of header byte 3).
constexpr uint8_t kAttributeMask = 0xF0;
constexpr uint8_t kPersistentAttribute = 0x20;

// "Invalid <what> specified" with the argument as typed (lowered for the
// hexadecimal ones), then the usage text.
int Refuse(const char* what, const char* argument) {
    PalPrintf("%s: Invalid %s specified \"%s\"!\n", kProgram, what, argument);
    PrintUsage("MFGPAGE");
    return 0;
}

// Compared without regard to case, in a time that does not depend on how
// much of the passcode a guess gets right.
bool PasscodeMatches(const char* typed) {
    // The loop always runs the passcode's full length; once typed has ended it compares NUL bytes
    // instead of reading past its end, so the time depends only on the passcode.
    uint32_t difference = 0;
    bool typedEnded = false;
    size_t i = 0;
    for (; kMfgPagePasscode[i] != '\0'; ++i) {
        const char c = typedEnded ? '\0' : typed[i];
        typedEnded = typedEnded || c == '\0';
        difference |= static_cast<uint32_t>(PalToLower(c) ^ PalToLower(kMfgPagePasscode[i]));
    }
    // A typed string that ended early or goes on past the passcode fails: with a four-character
    // passcode, "abc" sets typedEnded and "abcde" leaves typed[4] non-NUL.
    difference |= typedEnded || typed[i] != '\0' ? 1u : 0u;
    return difference == 0;
}

// Lower case only, since ParseHexArgument lowers the argument before this is used.
bool IsHexDigit(char c) { return PalIsDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool ParseHexArgument(char* argument, uint32_t* value) {
    // Lowers the caller's argv string in place, so "0X1F" is accepted as "0x1f" and Refuse later
    // shows the lowered text.
    for (char* c = argument; *c != '\0'; ++c) *c = static_cast<char>(PalToLower(*c));
    if (argument[0] != '0') {
        PalDebugPrintf(3, "The InputString[0] is not in hex(0xABCD)format %s.\n", argument);
        return false;
    }
    if (argument[1] != 'x') {
        PalDebugPrintf(3, "The string is not in hex(0xABCD)format %s.\n", argument);
        return false;
    }
    const bool whole = PalStrToNum(argument, value) == 1;
    if (!whole) {
        // Skips the hex digits only so the debug line shows where the text stops being
        // hexadecimal, e.g. "0x1g" leaves "g".
        const char* rest = argument + 2;
        while (IsHexDigit(*rest)) ++rest;
        PalDebugPrintf(3, "The string is %s %s and %d\n", argument, rest, static_cast<int>(*value));
    }
    return whole;
}

int CmndMfgPage(Controller* c, uint32_t argc, char** argv, int) {
    if (argc != kArgumentCount) {
        PrintUsage("MFGPAGE");
        return 0;
    }
    if (!PasscodeMatches(argv[kPasscodeArg])) {
        PalPrintf("%s: Invalide Passcode.\n", kProgram);
        return 0;
    }
    uint32_t pageNumber = 0;
    if (!PalStrToNum(argv[kPageArg], &pageNumber) || (pageNumber != 4 && pageNumber != 10))
        return Refuse("Manufacturing Page Number", argv[kPageArg]);
    uint32_t offset = 0;
    // Offsets up to and including the header byte that holds the attribute bits are refused, so
    // the bits checked below cannot be changed.
    if (!ParseHexArgument(argv[kOffsetArg], &offset) || offset <= page::kType)
        return Refuse("Offset", argv[kOffsetArg]);
    uint32_t value = 0;
    if (!ParseHexArgument(argv[kValueArg], &value))
        return Refuse("Value", argv[kValueArg]);

    const uint8_t number = static_cast<uint8_t>(pageNumber);
    uint32_t size = 0;
    if (QvsLib2ReadConfigPage(&c->adapter.adapterKey, 0, page::kTypeManufacturing, number, 0, kPageModeSizeOnly,
                              nullptr, &size) != kQvsOk)
        return 0;
    // The byte must lie inside the page: past its end is the firmware's
    // memory, not ours to write.
    if (offset >= size) {
        PalPrintf("%s: Invalid Offset specified \"%s\"! Manufacturing Page %u is %u bytes long.\n", kProgram,
                  argv[kOffsetArg], static_cast<unsigned>(pageNumber), static_cast<unsigned>(size));
        return 0;
    }
    PalBlock<uint8_t> buffer(size);
    uint8_t* image = buffer.get();
    if (image == nullptr) return 0;
    uint32_t read = size;
    // The NVRAM image must come back whole: a read shorter than the reported size is refused.
    if (QvsLib2ReadConfigPage(&c->adapter.adapterKey, 0, page::kTypeManufacturing, number, 0, kPageModeNvram, image,
                              &read) != kQvsOk ||
        read != size)
        return 0;
    // E.g. a header byte 0x25 passes (0x25 & 0xF0 = 0x20) and 0x35 does not; such a page returns 0
    // without a message.
    if ((image[page::kType] & kAttributeMask) != kPersistentAttribute) return 0;

    if (IsDryRun()) {
        char what[128];
        // Only the low byte of value is stored, so 0x1234 is shown and written as 0x34.
        PalSprintf(what, sizeof what, "byte %#x of Manufacturing Page %u would change from %#04x to %#04x", offset,
                   static_cast<unsigned>(pageNumber), image[offset], value & 0xFFu);
        return ReportDryRun(what);
    }
    image[offset] = static_cast<uint8_t>(value);
    // The whole page image, with one byte changed, goes back to NVRAM; the result is 1 only when
    // the library returns kQvsOk.
    return QvsLib2WriteConfigPage(&c->adapter.adapterKey, 0, page::kTypeManufacturing, number, 0, kPageModeNvram,
                                  image, &size) == kQvsOk
               ? 1
               : 0;
}
