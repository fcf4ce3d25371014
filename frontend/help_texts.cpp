// Texts of the general usage message and of the HELP topics that are no
// commands, byte for byte.
#include "frontend/help_texts.h"

// PrintUsage prints these pieces in order, each through "%s", so their text goes out verbatim and
// a percent sign in it is not read as a format. The array is sized by kUsageTextCount: a new piece
// needs the count raised with it, and the count should not exceed the pieces given. The dispatcher
// calls PrintUsage after a missing or unknown command, so this is the text a user sees then.
const char* const kUsageTexts[kUsageTextCount] = {
    "  quillarc <controller #> <command> <parameters> ...\n    where <controller #> is:\n      Number between 0 and 255\n    where <command> is:\n      DISPLAY    - display controller, volume and physical device info\n      LIST       - Lists all available Orvanta adapters (does not need ctlr #>\n      CREATE     - create an IR volume\n      DELETE     - Delete entire RAID configuration on the selected controller\n      DELETEVOLUME  - Delete a specific RAID Volume on the selected controller\n",
    "      HOTSPARE   - make drive a hot spare\n      STATUS     - display current volume status info\n      SETOFFLINE - set the physical disk to OFFLINE state\n      SETONLINE  - set the physical disk to ONLINE state\n      CONSTCHK   - Start Consistency Check operation on the specified IR Volume\n      ACTIVATE   - Activate an Inactive IR volume\n      LOCATE     - Locate a disk drive on an enclosure\n",
    "      LOGIR      - Upload or Clear IR Log data\n      BOOTIR     - Select an IR Boot Volume as primary boot device\n      BOOTENCL   - Select an Enclosure/Bay as primary boot device\n      ALTBOOTIR     - Select an IR Boot Volume as alternate boot device\n      ALTBOOTENCL   - Select an Enclosure/Bay as alternate boot device\n      HELP       - Display help information\n",
    "    where <parameters> are:\n      Command specific values; enter \"quillarc <controller #> <command>\"\n      to get command specific help\n",
};

// HelpTextFor walks these rows only when FindCommand knows no command of the keyword, comparing
// with PalStrIEqual, so "HELP Dry-Run" finds the dry-run row; the null row stops the walk and must
// stay last. LIST has its row here because the dispatcher runs it before any command-table lookup.
// The option topics describe words given before the controller index. The help row must remain:
// RefuseHelpParameter prints its text on every refused HELP call, and HelpTextFor returns null
// when no keyword matches.
const HelpEntry kHelpTopics[] = {
    {"list",
     "quillarc LIST \n    Displays all supported controllers present in the system. \n\nExamples: quillarc list\n\n"},
    // The option that runs any command without changing anything.
    {"dry-run",
     "quillarc --dry-run <controller #> <command> <parameters>\n    Runs the command's look-ups and checks without changing the controller:\n    nothing is written to it, and no question is asked. A command that would\n    change the controller prints one line saying what it would do, or every\n    reason it would fail (CREATE and HOTSPARE run the firmware's checks and\n    report all findings). The exit status is what a real run's would be.\n\nExample: quillarc --dry-run 0 create raid1 max 2:3 2:5\n\n"},
    // The option that lets a command destroy a disk the host uses.
    {"force",
     "quillarc --force <controller #> <command> <parameters>\n    Lets DELETE, DELETEVOLUME, CREATE, HOTSPARE and SETOFFLINE go on with a\n    volume or drive the operating system uses (mounted, swap, held by another\n    device or open by another program), which they otherwise refuse without\n    changing anything. The usual questions still come; noprompt does not\n    stand for this option. Only the Linux program checks for such use.\n\nExample: quillarc --force 0 deletevolume 286\n\n"},
    {"json",
     "quillarc --json LIST\nquillarc --json <controller #> <command> <parameters>\n    Prints exactly one JSON document on standard output and nothing else:\n    the program's version and arguments, the exit status, the messages the\n    command printed, and the data of LIST, DISPLAY and STATUS as typed values\n    with a health summary. -j is the short form. A command that would ask a\n    question runs only with noprompt. The exit status is as without it.\n\nExample: quillarc --json 0 status\n\n"},
    {"help",
     "quillarc HELP <commandname> \n    where <commandname> is: \n        Command name of the supported quillarc command.\n\nExample: quillarc help create\n\n"},
    {nullptr, nullptr},
};
