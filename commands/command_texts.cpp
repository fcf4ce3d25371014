/*
 * Holds each command's text in two sets. The usage strings are printed by PrintUsage when a
 * handler gets wrong arguments; the help strings are what HELP <word> prints. Each row of the
 * command table points to one of each. Usage texts are short syntax summaries, while help texts
 * add examples and end with a blank line.
 */
#include "commands/command_texts.h"

namespace usage {

// CmndActivate prints this through PrintUsage when the argument count is not four. It also passes
// it, through UsageOf, to ParseVolumeIdArgument for a volume id that does not parse.
const char kActivate[] =
    "  quillarc <controller #> ACTIVATE <volume id>\n    where <controller #> is:\n      A controller number between 0 "
    "and 255.\n    where <volume id> is:\n      A valid Volume Id of an Inactive IR volume \n";
// It lists noprompt because CONSTCHK's row sets takesNoPrompt, so the dispatcher removes that word
// before the handler counts its arguments.
const char kConstChk[] =
    "  quillarc <controller #> CONSTCHK <volume id> [noprompt]\n    where <controller #> is:\n      Number between 0 "
    "and 255\n    where <volume id> is:\n      Volume Id as shown in the DISPLAY command\n    where noprompt is an "
    "optional argument that eliminates\n      warnings and prompts\n";
// Built from adjacent literals, which the compiler joins into one string. It documents [EnablePI],
// which help::kCreate below does not; a change to CREATE's arguments needs both edited.
const char kCreate[] =
    "  The format of the CREATE command is\n"
    "    quillarc <controller #> create <volume type> <size>\n"
    "    <Encl:Bay> [Volume Name] [EnablePI][noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <volume type> is:\n"
    "          The type of the volume to create and is either RAID1 (or)\n"
    "          RAID1E (or) RAID0 (or) RAID10.\n"
    "      where <size> is:\n"
    "          The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n"
    "      where <Encl:Bay> is:\n"
    "          A list of Encl:Bay pairs identifying the disk drives you\n"
    "          wish to include in the volume being created. If the volume type is\n"
    "          'RAID1', the first drive will be selected as the primary and the\n"
    "          second as the secondary drive.\n"
    "          For a type 'RAID1' volume exactly 2 disks must be specified.\n"
    "          For a type 'RAID1E' volume min of 3 disks must be specified.\n"
    "          For a type 'RAID0' volume min of 2 disks must be specified.\n"
    "          For a type 'RAID10' volume min of 4 disks must be specified.\n"
    "      where [Volume Name] is an optional argument that can be used\n"
    "          to identify a Volume with a user specified Alpha-numeric string\n"
    "      where [EnablePI] is an optional argument that can be used\n"
    "          to create a PI enabled volume\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n";
// DELETE's row also takes noprompt, so the only other argument this names is the controller
// number.
const char kDelete[] =
    "  quillarc <controller #> DELETE [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n";
// The volume id is shown in brackets here, as in help::kDeleteVolume. Any change to how the
// handler reads it should be made in both texts.
const char kDeleteVolume[] =
    "  quillarc <controller #> DELETEVOLUME  [volumeID][noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      VolumeId of specific volume to be deleted\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n";
// The optional file name is where DISPLAY stores its output, as the text says.
const char kDisplay[] =
    "  quillarc <controller #> DISPLAY [filename]\n    where <controller #> is:\n      Number between 0 and 255\n"
    "    and optional argument [filename] is any valid filename\n      to store output of DISPLAY cmd. Eg.dispData.txt\n";
// The optional delete word comes before the Encl:Bay pair, in the same order as in
// help::kHotSpare.
const char kHotSpare[] =
    "  quillarc <controller #> HOTSPARE [delete] <Encl:Bay>\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <Encl:Bay> is:\n"
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n";
// Contains a tab before "optional option", so how that line lines up depends on the terminal's tab
// width. The 1 to 60 second range is only text here and is not checked in this file.
const char kLocate[] =
    "  quillarc <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n    where <controller #> is:\n      A "
    "controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify "
    "\n      the drive\n    where <Action> is:\n      ON   -  turn ON the drives LED \n      OFF  -  turn OFF the "
    "drives LED \n    where [Wait [Time]] is: \n      Minimum time location indicator blink for a particular drive\n\t "
    "  optional option, valid only for ON action\n      Time -  Waiting time between 1 to 60 seconds\n      \n";
// The default file name logir.log is stated both here and in help::kLogIr, so the two must change
// together.
const char kLogIr[] =
    "  The format of the LOGIR command is\n"
    "    quillarc <controller #> logir <action> [<filename>] [noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <action> is:\n"
    "          upload - Uploads IR log entries to a file (default logir.log)\n"
    "          clear  - Erases IR log entries in the controller\n"
    "      where <filename> is:\n"
    "          An optional valid filename used with 'upload' action. If no\n"
    "          filename is specified, default of logir.log is used.\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n";
// Differs from usage::kSetOnline only in the command word, so an edit to one usually belongs in
// the other.
const char kSetOffline[] =
    "  quillarc <controller #> SETOFFLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number "
    "between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\n";
// The same layout as usage::kSetOffline, with only the word changed.
const char kSetOnline[] =
    "  quillarc <controller #> SETONLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number "
    "between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\n";
// Unlike the others, no blank line follows it.
const char kStatus[] = "  quillarc <controller #> STATUS\n    where <controller #> is:\n      Number between 0 and 255";
// MFGPAGE's row exists only in the DOS program. In every other build FindCommand does not find the
// word, so UsageOf("MFGPAGE") gives "" and this text is never printed.
const char kMfgPage[] =
    "  quillarc <controller #> MFGPAGE <passcode> <page#> <offset> <value>\n    where <controller #> is:\n      Number "
    "between 0 and 255\n    where <passcode> is:\n      Passcode to use this command\n    where <page#> is:\n      "
    "Manufacturing Page 4 or 10 that needs to be modified\n    where <offset> is:\n      Byte offset that needs to be "
    "modified\n    where <value> is:\n      Value that will be written to the specified offset\n";
// BootVolume prints this for BOOTIR after its line about the wrong number of parameters, through
// PrintUsage(command.word).
const char kBootIr[] =
    "  The format of the BOOTIR command is\n"
    "    quillarc <controller #> bootir <Volume ID>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n"
    "          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as primary boot device.\n";
// The mixed case "Altbootir" is accepted as typed, because FindCommand compares words without
// regard to case.
const char kAltBootIr[] =
    "  The format of the ALTBOOTIR command is\n"
    "    quillarc <controller #> Altbootir <Volume ID>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n"
    "          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as alternate boot device.\n";
// BootDrive prints this when the count is wrong or the argument has no colon. In both cases a line
// naming the command comes first.
const char kBootEncl[] =
    "  The format of the BOOTENCL command is\n"
    "    quillarc <controller #> BOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n"
    "          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as primary boot device.\n";
// The same layout as usage::kBootEncl for the alternate slot; BootDrive reaches it through the
// kAltBootEncl command record.
const char kAltBootEncl[] =
    "  The format of the ALTBOOTENCL command is\n"
    "    quillarc <controller #> ALTBOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n"
    "          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as alternate boot device.\n";

}  // namespace usage

namespace help {

// Unlike the usage texts, the help texts start without leading spaces (SETOFFLINE and SETONLINE
// excepted) and end with examples followed by a blank line.
const char kDisplay[] =
    "quillarc <controller #> DISPLAY [filename] \n    where <controller #> is:\n      Number between 0 and 255\n      and optional argument [filename] is any valid filename \n      to store output of DISPLAY cmd. \n\nExamples: quillarc 0 display \n          quillarc 0 display disp.txt \n\n";
// Compared with usage::kCreate, this adds a line saying only MAX is supported as a size and leaves
// out [EnablePI]; its examples show both a MAX size and a numeric one.
const char kCreate[] =
    "quillarc <controller #> CREATE <volume type> <size>\n   <Encl:Bay> [Volume Name] [noprompt]\n        where <controller #> is:\n        A controller number between 0 and 255.\n        where <volume type> is:\n        The type of the volume to create and is either RAID1 (or)\n           RAID1E (or) RAID0 (or) RAID10.\n        where <size> is:\n            The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n            Size other than 'MAX' is not supported.\n        where <Encl:Bay> is:\n            A list of Encl:Bay pairs identifying the disk drives you\n            wish to include in the volume being created. If the volume type is\n            'RAID1', the first drive will be selected as the primary and the\n            second as the secondary drive.\n            For a type 'RAID1' volume exactly 2 disks must be specified.\n            For a type 'RAID1E' volume min of 3 disks must be specified.\n            For a type 'RAID0' volume min of 2 disks must be specified.\n            For a type 'RAID10' volume min of 4 disks must be specified.\n        where [Volume Name] is an optional argument that can be used\n            to identify a Volume with a user specified Alpha-numeric string\n        where noprompt is an optional argument that eliminates\n            warnings and prompts\n\nExamples: quillarc 0 create RAID0 MAX  1:0 1:1 testVol\n          quillarc 1 create RAID1E 300 1:4 1:5 1:8 noprompt\n\n";
// The examples show DELETE both with and without noprompt.
const char kDelete[] =
    "quillarc <controller #> DELETE [noprompt]\n    where <controller #> is:\n      Number between 0 and 255 \n    where noprompt is an optional argument that eliminates \n     warnings and prompts. \n\nExamples: quillarc 2 delete \n          quillarc 0 delete noprompt\n\n";
// The examples put a volume id before noprompt, matching the order in usage::kDeleteVolume.
const char kDeleteVolume[] =
    "quillarc <controller #> DELETEVOLUME  [volumeID][noprompt]\n    where <controller #> is:\n      Number between 0 and 255\n      VolumeId of specific volume to be deleted\n    where noprompt is an optional argument that eliminates\n      warnings and prompts\n\nExamples: quillarc 2 deletevolume 123 \n          quillarc 0 deletevolume 324 noprompt\n\n";
// The examples show adding a hot spare and removing one with the delete word.
const char kHotSpare[] =
    "quillarc <controller #> HOTSPARE [delete] <Encl:Bay>\n    where <controller #> is:\n      Number between 0 and 255\n    where <Encl:Bay> is:\n      Enclosure and Bay # of drive that will become the hot spare disk.\n\nExamples: quillarc 0 hotspare 1:6\n          quillarc 1 hotspare delete 1:8\n\n";
// Unlike usage::kStatus, this ends with an example and a blank line.
const char kStatus[] =
    "quillarc <controller #> STATUS\n    where <controller #> is:\n      Number between 0 and 255\n\nExamples: quillarc 0 status\n\n";
// Starts with two spaces like its usage text, and has no blank line before its example, unlike
// most help texts.
const char kSetOffline[] =
    "  quillarc <controller #> SETOFFLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\nExamples: quillarc 0 setoffline 1:2 \n\n";
// Laid out the same as help::kSetOffline, with only the command word changed.
const char kSetOnline[] =
    "  quillarc <controller #> SETONLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\nExamples: quillarc 0 setonline 1:2 \n\n";
// The examples use volume ids as DISPLAY shows them, once with noprompt.
const char kConstChk[] =
    "quillarc <controller #> CONSTCHK <volume id> [noprompt]\n    where <controller #> is:\n      Number between 0 and 255\n    where <volume id> is:\n      Volume Id as shown in the DISPLAY command\n    where noprompt is an optional argument that eliminates\n      warnings and prompts\n\nExamples: quillarc 0 constchk 323\n          quillarc 2 constchk 121 noprompt\n\n";
// The single example names one volume id, the only argument ACTIVATE takes.
const char kActivate[] =
    "quillarc <controller #> ACTIVATE <volume id>\n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <volume id> is:\n      A valid Volume Id of an Inactive IR volume \n\nExamples: quillarc 0 activate 211 \n\n";
// The second example line starts with tabs while the others use spaces, so the examples line up
// only at some tab widths.
const char kLocate[] =
    "quillarc <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify\n      the drive\n    where <Action> is:\n      ON   -  turn ON the drives LED \n      OFF  -  turn OFF the drives LED \n    where [Wait [Time]] is: \n      Minimum time location indicator blink for a particular drive\n\t   optional option, valid only for ON action\n      Time -  Waiting time between 1 to 60 seconds\n\nExamples: quillarc 1 locate 1:3 ON \n\t\t   quillarc 1 locate 1:3 ON WAIT 10\n          quillarc 1 locate 1:3 OFF \n\n";
// The examples cover upload with the default file, upload to a named file, and clear with
// noprompt.
const char kLogIr[] =
    "quillarc <controller #> LOGIR <action> [<filename>] [noprompt] \n        where <controller #> is: \n            A controller number between 0 and 255. \n        where <action> is: \n            upload - Uploads IR log entries to a file (default logir.log)\n            clear  - Erases IR log entries in the controller \n        where <filename> is: \n            An optional valid filename used with 'upload' action. If no \n            filename is specified, default of logir.log is used. \n        where noprompt is an optional argument that eliminates \n            warnings and prompts \n\nExample: quillarc 0 logir upload noprompt \n         quillarc 0 logir upload log.txt \n         quillarc 0 logir clear noprompt\n\n";
// The example names a volume id, the one argument BOOTIR takes.
const char kBootIr[] =
    "quillarc <controller #> BOOTIR <Volume ID>\n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Volume Id> is:\n            The Volume ID identifying the RAID Volume you\n            wish to make as primary boot device.\n\nExample: quillarc 0 bootir 232 \n\n";
// The example gives an Encl:Bay pair, the form BootDrive requires through its colon check.
const char kBootEncl[] =
    "quillarc <controller #> BOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n            an Enclosure and a Bay pair identifying the disk drive you\n            wish to make as primary boot device.\n\nExample: quillarc 0 bootencl 1:4 \n\n";
// Matches help::kBootIr except for the word and the alternate boot slot.
const char kAltBootIr[] =
    "quillarc <controller #> ALTBOOTIR <Volume ID>\n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Volume Id> is:\n            The Volume ID identifying the RAID Volume you\n            wish to make as alternate boot device.\n\nExample: quillarc 0 altbootir 232 \n\n";
// Matches help::kBootEncl except for the word and the alternate boot slot.
const char kAltBootEncl[] =
    "quillarc <controller #> ALTBOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n            an Enclosure and a Bay pair identifying the disk drive you\n            wish to make as alternate boot device.\n\nExample: quillarc 0 altbootencl 1:4 \n\n";
// The example keeps the passcode as a placeholder. The page, offset and value are given in
// hexadecimal or decimal form as shown.
const char kMfgPage[] =
    "quillarc <controller #> MFGPAGE <passcode> <page#> <offset> <value>\n    where <controller #> is:\n      Number between 0 and 255\n    where <passcode> is:\n      Passcode to use this command\n    where <page#> is:\n      Manufacturing Page 4 or 10 that needs to be modified\n    where <offset> is:\n      Byte offset that needs to be modified\n    where <value> is:\n      Value that will be written to the specified offset\n\nExamples: quillarc 0 mfgpage <passcode> 4 0x04 0x45 \n\n";

}  // namespace help
