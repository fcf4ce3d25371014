// Texts of the general usage message and of the HELP command, byte for byte.
#include "frontend/help_texts.h"

#include "platform/common/build_profile.h"

const char* const kUsageTexts[kUsageTextCount] = {
    "  quillarc <controller #> <command> <parameters> ...\n    where <controller #> is:\n      Number between 0 and 255\n    where <command> is:\n      DISPLAY    - display controller, volume and physical device info\n      LIST       - Lists all available Orvanta adapters (does not need ctlr #>\n      CREATE     - create an IR volume\n      DELETE     - Delete entire RAID configuration on the selected controller\n      DELETEVOLUME  - Delete a specific RAID Volume on the selected controller\n",
    "      HOTSPARE   - make drive a hot spare\n      STATUS     - display current volume status info\n      SETOFFLINE - set the physical disk to OFFLINE state\n      SETONLINE  - set the physical disk to ONLINE state\n      CONSTCHK   - Start Consistency Check operation on the specified IR Volume\n      ACTIVATE   - Activate an Inactive IR volume\n      LOCATE     - Locate a disk drive on an enclosure\n",
    "      LOGIR      - Upload or Clear IR Log data\n      BOOTIR     - Select an IR Boot Volume as primary boot device\n      BOOTENCL   - Select an Enclosure/Bay as primary boot device\n      ALTBOOTIR     - Select an IR Boot Volume as alternate boot device\n      ALTBOOTENCL   - Select an Enclosure/Bay as alternate boot device\n      HELP       - Display help information\n",
    "    where <parameters> are:\n      Command specific values; enter \"quillarc <controller #> <command>\"\n      to get command specific help\n",
};

const HelpEntry kHelpTable[] = {
    {"list",
     "quillarc LIST \n    Displays all supported controllers present in the system. \n\nExamples: quillarc list\n\n"},
    {"display",
     "quillarc <controller #> DISPLAY [filename] \n    where <controller #> is:\n      Number between 0 and 255\n      and optional argument [filename] is any valid filename \n      to store output of DISPLAY cmd. \n\nExamples: quillarc 0 display \n          quillarc 0 display disp.txt \n\n"},
    {"create",
     "quillarc <controller #> CREATE <volume type> <size>\n   <Encl:Bay> [Volume Name] [noprompt]\n        where <controller #> is:\n        A controller number between 0 and 255.\n        where <volume type> is:\n        The type of the volume to create and is either RAID1 (or)\n           RAID1E (or) RAID0 (or) RAID10.\n        where <size> is:\n            The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n            Size other than 'MAX' is not supported.\n        where <Encl:Bay> is:\n            A list of Encl:Bay pairs identifying the disk drives you\n            wish to include in the volume being created. If the volume type is\n            'RAID1', the first drive will be selected as the primary and the\n            second as the secondary drive.\n            For a type 'RAID1' volume exactly 2 disks must be specified.\n            For a type 'RAID1E' volume min of 3 disks must be specified.\n            For a type 'RAID0' volume min of 2 disks must be specified.\n            For a type 'RAID10' volume min of 4 disks must be specified.\n        where [Volume Name] is an optional argument that can be used\n            to identify a Volume with a user specified Alpha-numeric string\n        where noprompt is an optional argument that eliminates\n            warnings and prompts\n\nExamples: quillarc 0 create RAID0 MAX  1:0 1:1 testVol\n          quillarc 1 create RAID1E 300 1:4 1:5 1:8 noprompt\n\n"},
    {"delete",
     "quillarc <controller #> DELETE [noprompt]\n    where <controller #> is:\n      Number between 0 and 255 \n    where noprompt is an optional argument that eliminates \n     warnings and prompts. \n\nExamples: quillarc 2 delete \n          quillarc 0 delete noprompt\n\n"},
    {"deletevolume",
     "quillarc <controller #> DELETEVOLUME  [volumeID][noprompt]\n    where <controller #> is:\n      Number between 0 and 255\n      VolumeId of specific volume to be deleted\n    where noprompt is an optional argument that eliminates\n      warnings and prompts\n\nExamples: quillarc 2 deletevolume 123 \n          quillarc 0 deletevolume 324 noprompt\n\n"},
    {"hotspare",
     "quillarc <controller #> HOTSPARE [delete] <Encl:Bay>\n    where <controller #> is:\n      Number between 0 and 255\n    where <Encl:Bay> is:\n      Enclosure and Bay # of drive that will become the hot spare disk.\n\nExamples: quillarc 0 hotspare 1:6\n          quillarc 1 hotspare delete 1:8\n\n"},
    {"status",
     "quillarc <controller #> STATUS\n    where <controller #> is:\n      Number between 0 and 255\n\nExamples: quillarc 0 status\n\n"},
    {"setoffline",
     "  quillarc <controller #> SETOFFLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\nExamples: quillarc 0 setoffline 1:2 \n\n"},
    {"setonline",
     "  quillarc <controller #> SETONLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\nExamples: quillarc 0 setonline 1:2 \n\n"},
    {"constchk",
     "quillarc <controller #> CONSTCHK <volume id> [noprompt]\n    where <controller #> is:\n      Number between 0 and 255\n    where <volume id> is:\n      Volume Id as shown in the DISPLAY command\n    where noprompt is an optional argument that eliminates\n      warnings and prompts\n\nExamples: quillarc 0 constchk 323\n          quillarc 2 constchk 121 noprompt\n\n"},
    {"activate",
     "quillarc <controller #> ACTIVATE <volume id>\n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <volume id> is:\n      A valid Volume Id of an Inactive IR volume \n\nExamples: quillarc 0 activate 211 \n\n"},
    {"locate",
     "quillarc <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n    where <controller #> is:\n      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify\n      the drive\n    where <Action> is:\n      ON   -  turn ON the drives LED \n      OFF  -  turn OFF the drives LED \n    where [Wait [Time]] is: \n      Minimum time location indicator blink for a particular drive\n\t   optional option, valid only for ON action\n      Time -  Waiting time between 1 to 60 seconds\n\nExamples: quillarc 1 locate 1:3 ON \n\t\t   quillarc 1 locate 1:3 ON WAIT 10\n          quillarc 1 locate 1:3 OFF \n\n"},
    {"logir",
     "quillarc <controller #> LOGIR <action> [<filename>] [noprompt] \n        where <controller #> is: \n            A controller number between 0 and 255. \n        where <action> is: \n            upload - Uploads IR log entries to a file (default logir.log)\n            clear  - Erases IR log entries in the controller \n        where <filename> is: \n            An optional valid filename used with 'upload' action. If no \n            filename is specified, default of logir.log is used. \n        where noprompt is an optional argument that eliminates \n            warnings and prompts \n\nExample: quillarc 0 logir upload noprompt \n         quillarc 0 logir upload log.txt \n         quillarc 0 logir clear noprompt\n\n"},
    {"bootir",
     "quillarc <controller #> BOOTIR <Volume ID>\n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Volume Id> is:\n            The Volume ID identifying the RAID Volume you\n            wish to make as primary boot device.\n\nExample: quillarc 0 bootir 232 \n\n"},
    {"bootencl",
     "quillarc <controller #> BOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n            an Enclosure and a Bay pair identifying the disk drive you\n            wish to make as primary boot device.\n\nExample: quillarc 0 bootencl 1:4 \n\n"},
    {"altbootir",
     "quillarc <controller #> ALTBOOTIR <Volume ID>\n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Volume Id> is:\n            The Volume ID identifying the RAID Volume you\n            wish to make as alternate boot device.\n\nExample: quillarc 0 altbootir 232 \n\n"},
    {"altbootencl",
     "quillarc <controller #> ALTBOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n            an Enclosure and a Bay pair identifying the disk drive you\n            wish to make as alternate boot device.\n\nExample: quillarc 0 altbootencl 1:4 \n\n"},
#if QUILLARC_PROFILE == QUILLARC_PROFILE_DOS
    {"mfgpage",
     "quillarc <controller #> MFGPAGE <passcode> <page#> <offset> <value>\n    where <controller #> is:\n      Number between 0 and 255\n    where <passcode> is:\n      Passcode to use this command\n    where <page#> is:\n      Manufacturing Page 4 or 10 that needs to be modified\n    where <offset> is:\n      Byte offset that needs to be modified\n    where <value> is:\n      Value that will be written to the specified offset\n\nExamples: quillarc 0 mfgpage <passcode> 4 0x04 0x45 \n\n"},
#endif
    // Beyond the commands: the option that runs any of them without changing anything.
    {"dry-run",
     "quillarc --dry-run <controller #> <command> <parameters>\n    Runs the command's look-ups and checks without changing the controller:\n    nothing is written to it, and no question is asked. A command that would\n    change the controller prints one line saying what it would do, or every\n    reason it would fail (CREATE and HOTSPARE run the firmware's checks and\n    report all findings). The exit status is what a real run's would be.\n\nExample: quillarc --dry-run 0 create raid1 max 2:3 2:5\n\n"},
    {"json",
     "quillarc --json LIST\nquillarc --json <controller #> <command> <parameters>\n    Prints exactly one JSON document on standard output and nothing else:\n    the program's version and arguments, the exit status, the messages the\n    command printed, and the data of LIST, DISPLAY and STATUS as typed values\n    with a health summary. -j is the short form. A command that would ask a\n    question runs only with noprompt. The exit status is as without it.\n\nExample: quillarc --json 0 status\n\n"},
    {"help",
     "quillarc HELP <commandname> \n    where <commandname> is: \n        Command name of the supported quillarc command.\n\nExample: quillarc help create\n\n"},
    {nullptr, nullptr},
};
