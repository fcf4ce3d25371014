// The sentences of the creation error list and which entries get printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/create_errors.h"

namespace {

// One row of the sentence table: code and value are passed to CreateErrorText, and text is the
// exact string expected back, compared byte for byte, so every space and letter in it matters.
struct TextCase {
    uint32_t code;
    // The rows show how some codes read this value: for code 1, 0x0B00FFFF prints Bus:255
    // Target:255, so bus and target come from the two low bytes and the top byte picks the reason;
    // for codes 4 and 25, 0x0002000B prints Encl:Slot <2:11>, with enclosure in the upper half and
    // slot in the lower half.
    uint64_t value;
    std::string text;
};

// gtest calls this to label a failing row, so a failure reads as code/value in decimal, for
// example 26/31 for the five-bit mix row, instead of a byte dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.code << "/" << c.value; }

class CreateErrorTextTest : public ::testing::TestWithParam<TextCase> {};

// Each row of the instantiation below runs as its own test.
TEST_P(CreateErrorTextTest, IsTheSentenceOfItsCode) {
    const TextCase& c = GetParam();
    // The return value is compared to a std::string, so it has to be a NUL-terminated character
    // pointer whose text fits the kCreateErrorTextSize buffer handed in.
    char buffer[kCreateErrorTextSize];
    EXPECT_EQ(CreateErrorText(c.code, c.value, buffer), c.text);
}

// Shared opening of most code 26 sentences; the sector-size and PI/non-PI rows word their
// sentences differently and are written out in full.
const std::string kMixOf = "Drives specified cannot be used as RAID member as they are a mix of ";

// Rows cover codes 0 to 28, then 29 and 0xFFFFFFFF, which give "Unknown Error". Code 1 reason 0x0C
// has no reason text, leaving a trailing space; code 11 value 3 gives an empty string. Code 26
// reads its value as bits: one bit gives one sentence, several bits are joined with commas and end
// in ". ", 0x20 alone is unknown, and 0x22 prints only the 0x02 sentence. Sizes above 32 bits are
// printed whole.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, CreateErrorTextTest,
    ::testing::Values(
        TextCase{0, 0, "No Errors returned"},
        TextCase{1, 0x01000203, "Invalid drive specified at Bus:2 Target:3. The device is not a disk drive."},
        TextCase{1, 0x02000000, "Invalid drive specified at Bus:0 Target:0. The drive does not have 512 bytes block size."},
        TextCase{1, 0x03000001, "Invalid drive specified at Bus:0 Target:1. The drive must be at LUN 0."},
        TextCase{1, 0x04000001, "Invalid drive specified at Bus:0 Target:1. The device is a removable media."},
        TextCase{1, 0x05000001, "Invalid drive specified at Bus:0 Target:1. The device is of Unknown device type."},
        TextCase{1, 0x06000001, "Invalid drive specified at Bus:0 Target:1. The drive has one or more valid partitions."},
        TextCase{1, 0x07000001, "Invalid drive specified at Bus:0 Target:1. The drive is not attached to the current adapter."},
        TextCase{1, 0x08000000, "Invalid drive specified at Bus:0 Target:0. The drive could not be found."},
        TextCase{1, 0x09000001, "Invalid drive specified at Bus:0 Target:1. The drive block size is invalid."},
        TextCase{1, 0x0A000001, "Invalid drive specified at Bus:0 Target:1. The drive does not have 4K bytes block size."},
        TextCase{1, 0x0B00FFFF, "Invalid drive specified at Bus:255 Target:255. The drive type is invalid."},
        TextCase{1, 0x0C000105, "Invalid drive specified at Bus:1 Target:5. "},
        TextCase{2, 0, "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives"},
        TextCase{3, 0, "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives"},
        TextCase{4, 0x0002000B, "Cannot create volume using Muliported Drives. The targets at Encl:Slot <2:11> are dual "
                                "ports of same drive."},
        TextCase{5, 2, "Maximum number of Volumes (2) reached."},
        TextCase{6, 10, "The number of drives specified exceeds the maximum allowed for the requested volume type"},
        TextCase{7, 3, "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter."},
        TextCase{8, 3, "The number of drives specified does not meet the minimum required to create a RAID volume of "
                       "requested type"},
        TextCase{9, 4096, "The size of secondary drive is smaller than the primary. The minimum required size is 4096 Bytes."},
        TextCase{10, 3000000000u, "The size of primary partition in the primary drive is 3000000000 Bytes and is less "
                                  "than requested volume size."},
        TextCase{11, 1, "Cannot migrate data. The volume must be allowed to synchronize to enable migrating data."},
        TextCase{11, 2, "Cannot migrate data. Migration can be done only for RAID 1 (IM) volume type"},
        TextCase{11, 3, ""},
        TextCase{12, 2287864, "One or more drives do not have the capacity to hold the size of volume requested. The "
                              "maximum volume size that can be created is 2287864 MB."},
        TextCase{13, 0, "The current firmware does not support 64 Bit addressing, so volume size greater than 2TB cannot "
                        "be created"},
        TextCase{14, 0, "The current controller has initiator-only firmware and does not support RAID. Please flash "
                        "RAID0, RAID1, RAID1E or RAID10 enabled firmware to create a RAID volume"},
        TextCase{15, 1, "Requested volume type cannot be supported by current controller firmware"},
        TextCase{16, 0x01000000, "The drive specified as HotSpare is not on the same controller where the RAID volume resides"},
        TextCase{17, 4294967295u, "Cannot add HotSpare as the size of the drive is smaller than the size of exising "
                                  "volumes. The minimum required HotSpare drive size is 4294967295 Bytes."},
        // Sizes beyond 32 bits are printed whole.
        TextCase{17, 1199706209792ull, "Cannot add HotSpare as the size of the drive is smaller than the size of "
                                       "exising volumes. The minimum required HotSpare drive size is 1199706209792 "
                                       "Bytes."},
        TextCase{9, 4000787030016ull, "The size of secondary drive is smaller than the primary. The minimum required "
                                      "size is 4000787030016 Bytes."},
        TextCase{12, 4398046511104ull, "One or more drives do not have the capacity to hold the size of volume "
                                       "requested. The maximum volume size that can be created is 4398046511104 MB."},
        TextCase{18, 0, "There are no existing volumes on the controller to allow adding a HotSpare."},
        TextCase{19, 0, "There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare."},
        TextCase{20, 2, "Limit on Maximum Global HotSpares (2) reached."},
        TextCase{21, 5, "The controller firmware supports only even number of drives for a RAID10 volume."},
        TextCase{22, 4, "The controller firmware supports only odd number of drives for a RAID1E volume."},
        TextCase{23, 5, "The controller firmware supports only even number of drives for a RAID1E volume."},
        TextCase{24, 0, "RAID10 Volume type is not supported by current controller firmware."},
        TextCase{25, 0x00020003, "Cannot use a drive with the same or alternate path in volume creation. Drive "
                                 "specified at Encl:Slot <2:3> is either same or alternate path to another drive "
                                 "specified as part of volume creation."},
        TextCase{26, 1, kMixOf + "SAS and SATA type drives"},
        TextCase{26, 2, kMixOf + "SSD and Non-SSD type drives"},
        TextCase{26, 4, "Drives specified cannot be used as RAID members as they are a mix of different sector sizes"},
        TextCase{26, 8, "Drives specified cannot be used as RAID member as they are mixture of PI and non PI drives"},
        TextCase{26, 16, kMixOf + "PI enabled and PI disabled drives"},
        TextCase{26, 3, kMixOf + "SAS and SATA type drives, SSD and Non-SSD type drives. "},
        TextCase{26, 0x1F, kMixOf + "SAS and SATA type drives, SSD and Non-SSD type drives, different sector sizes, "
                                    "PI and non PI drives, PI enabled and PI disabled drives. "},
        TextCase{26, 0x20, "Unknown Error"},
        TextCase{26, 0x22, kMixOf + "SSD and Non-SSD type drives"},
        TextCase{27, 0, "Creation of PI enabled volume is not supported by current controller firmware."},
        TextCase{28, 0, "The number of drives specified exceeds the maximum configurable drives on the controller."},
        TextCase{29, 0, "Unknown Error"},
        TextCase{0xFFFFFFFF, 0, "Unknown Error"}));

// Which entries of a list get printed, by the codes of what was printed.
struct ListCase {
    // Becomes the gtest test name through the lambda at the end of the instantiation, so it has to
    // be unique and made only of letters, digits and underscores.
    const char* name;
    // Loaded into the fixed list in order; the copy loop drops any past
    // kCreateErrorListMaxEntries, while count still reports the full vector size.
    std::vector<CreateErrorEntry> entries;
    // The repeat rule handed to PrintCreateErrors; the rows show that the volume and hot-spare
    // rules drop different entries from the same input.
    RepeatRule rule;
    // Entries expected in the output, in order; their sentences come from CreateErrorText, so
    // these rows check which entries are printed, not their wording.
    std::vector<CreateErrorEntry> printed;
};

// Prints the row name, which matches the generated test name.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PrintCreateErrorsTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PrintCreateErrorsTest, LeavesOutRepeats) {
    const ListCase& c = GetParam();
    // Value-initialised, so every slot past the loaded entries holds code 0 and value 0.
    CreateErrorList list{};
    // The list carries its own size in bytes; it is set to the whole struct, as a full list would
    // carry.
    list.listBytes = sizeof list;
    // For the empty row count is 0, which the expected output shows still prints the code 0
    // sentence.
    list.count = static_cast<uint32_t>(c.entries.size());
    for (size_t i = 0; i < c.entries.size() && i < kCreateErrorListMaxEntries; ++i) list.entries[i] = c.entries[i];
    std::string expected;
    char buffer[kCreateErrorTextSize];
    // One line per expected entry with the fixed prefix; the shared buffer is reused safely
    // because each sentence is copied into expected before the next call.
    for (const CreateErrorEntry& e : c.printed) expected += std::string("QUILLARC: ") + CreateErrorText(e.code, e.value, buffer) + "\n";
    // Capture has to begin before PrintCreateErrors runs, since it writes straight to standard
    // output.
    testing::internal::CaptureStdout();
    PrintCreateErrors(list, c.rule);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// Volume rule: an entry is skipped if its code already appeared, whatever the value; a code 26
// entry prints only when it comes first and nothing follows it; an empty list prints code 0.
// Hot-spare rule: each entry is compared with the one just before it, printed or not. It is
// dropped on the same code, or when code 2 meets a code 26 with value exactly 1, or code 3 meets
// one with value exactly 2, in either order. Value 3 is not treated as a repeat of code 2.
INSTANTIATE_TEST_SUITE_P(
    Lists, PrintCreateErrorsTest,
    ::testing::Values(
        ListCase{"VolumeSameCodeOnce", {{6, 10}, {6, 10}, {8, 3}}, RepeatsForVolume, {{6, 10}, {8, 3}}},
        ListCase{"VolumeSameCodeOtherValue", {{1, 0x01000001}, {1, 0x01000002}}, RepeatsForVolume, {{1, 0x01000001}}},
        ListCase{"VolumeMixOnlyFirst", {{26, 1}, {26, 2}}, RepeatsForVolume, {{26, 1}}},
        ListCase{"VolumeNothingAfterAMix", {{26, 4}, {12, 100}}, RepeatsForVolume, {{26, 4}}},
        ListCase{"VolumeNoMixAfterOthers", {{2, 0}, {26, 2}}, RepeatsForVolume, {{2, 0}}},
        ListCase{"EmptyListPrintsEntryZero", {}, RepeatsForVolume, {{0, 0}}},
        ListCase{"HotSpareSasSataThenTheSameMix", {{2, 0}, {26, 1}}, RepeatsForHotSpare, {{2, 0}}},
        ListCase{"HotSpareSasSataThenMediumMix", {{2, 0}, {26, 2}}, RepeatsForHotSpare, {{2, 0}, {26, 2}}},
        ListCase{"HotSpareSsdThenTheSameMix", {{3, 0}, {26, 2}}, RepeatsForHotSpare, {{3, 0}}},
        ListCase{"HotSpareMixThenSasSata", {{26, 1}, {2, 0}}, RepeatsForHotSpare, {{26, 1}}},
        ListCase{"HotSpareMixThenSsd", {{26, 2}, {3, 0}}, RepeatsForHotSpare, {{26, 2}}},
        ListCase{"HotSpareTwoKindsThenSasSata", {{26, 3}, {2, 0}}, RepeatsForHotSpare, {{26, 3}, {2, 0}}},
        ListCase{"HotSpareEqualMixes", {{26, 1}, {26, 1}, {26, 4}}, RepeatsForHotSpare, {{26, 1}, {26, 4}}},
        ListCase{"HotSpareSameCode", {{17, 100}, {17, 200}, {20, 2}}, RepeatsForHotSpare, {{17, 100}, {20, 2}}},
        // Judged against the entry just before, printed or not.
        ListCase{"HotSpareAlternating", {{26, 1}, {2, 0}, {26, 1}, {2, 0}, {17, 5}}, RepeatsForHotSpare,
                 {{26, 1}, {17, 5}}},
        ListCase{"AtMostEightEntries", std::vector<CreateErrorEntry>(8, {5, 1}), RepeatsForHotSpare, {{5, 1}}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// count is far beyond the list, so exactly kCreateErrorListMaxEntries output lines show that
// reading stopped at the last slot.
TEST(PrintCreateErrors, ACountBeyondTheListReadsOnlyItsEightEntries) {
    CreateErrorList list{};
    list.listBytes = sizeof list;
    list.count = 1000;
    // Even slots get {26, 3} and odd slots {2, 0}. Under the hot-spare rule neither pair counts as
    // a repeat, so each slot read prints one line.
    for (uint32_t i = 0; i < kCreateErrorListMaxEntries; ++i) list.entries[i] = {i % 2 ? 2u : 26u, i % 2 ? 0u : 3u};
    testing::internal::CaptureStdout();
    PrintCreateErrors(list, RepeatsForHotSpare);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    // Every printed entry ends in one newline, so the newline count equals the number of entries
    // printed.
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, kCreateErrorListMaxEntries);
}

}  // namespace
