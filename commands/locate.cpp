#include "commands/locate.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/device_lists.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/enclosure_processor.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr uint32_t kMaxWaitSeconds = 60;

int Refuse(const char* message) {
    PalPrintf("%s: %s", "QUILLARC", message);
    PrintUsage("LOCATE");
    return 0;
}

enum class Outcome { Done, ExchangeFailed, Refused };

// One exchange with the enclosure processor; the slot status read back is
// stored in *slotStatus for a read.
Outcome Exchange(Controller* c, uint8_t action, uint32_t enclosure, uint32_t bay, uint32_t writeStatus,
                 uint32_t* slotStatus) {
    uint8_t request[sep::kRequestSize] = {};
    uint8_t reply[sep::kReplySize] = {};
    request[message::kFunction] = function::kEnclosureProcessor;
    request[sep::kAction] = action;
    request[sep::kFlags] = sep::kFlagAddressBySlot;
    wire::Put32(request, sep::kSlotStatus, writeStatus);
    wire::Put16(request, sep::kSlot, static_cast<uint16_t>(bay));
    wire::Put16(request, sep::kEnclosureHandle, static_cast<uint16_t>(enclosure));

    // The transport's default time-out; no data moves, so no data element.
    QvsLib2LastStatus status{};
    if (IssueOwnFrame(c, request, sizeof request, reply, sizeof reply, 0, 0, &status) != kQvsOk)
        return Outcome::ExchangeFailed;
    if (status.iocStatus != 0) return Outcome::Refused;
    if (slotStatus != nullptr) *slotStatus = wire::Get32(reply, sep::kReplySlotStatus);
    return Outcome::Done;
}

void PrintLastStatusDecimal() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    PalPrintf("%s: IocStatus = %d IocLogInfo = %d\n", "QUILLARC", last.iocStatus, static_cast<int>(last.iocLogInfo));
}

}  // namespace

int SetSlotIdentify(Controller* c, uint32_t enclosure, uint32_t bay, int on) {
    uint32_t status = 0;
    const Outcome read = Exchange(c, sep::kActionReadStatus, enclosure, bay, 0, &status);
    if (read == Outcome::ExchangeFailed) {
        PalPrintf("%s: QVI passthru failed for SEP read request. Cannot perform LOCATE.\n", "QUILLARC");
        return 0;
    }
    if (read == Outcome::Refused) {
        PrintLastStatusDecimal();
        PalPrintf("%s: SEP read request failed. Cannot perform LOCATE.\n", "QUILLARC");
        return 0;
    }
    PalDebugPrintf(1, "SlotStatus from SEP read = 0x%X.\n", status);
    // Every other bit goes back as it was read. OFF clears the identify
    // request explicitly: an enclosure processor that reports its controls
    // in the status would otherwise keep the indicator lit.
    const uint32_t written = on ? (status | sep::kStatusIdentifyRequest) : (status & ~sep::kStatusIdentifyRequest);
    if (IsDryRun()) {
        char what[128];
        PalSprintf(what, sizeof what, "the locate indicator of bay %u:%u would be turned %s (slot status 0x%X to 0x%X)",
                   static_cast<unsigned>(enclosure), static_cast<unsigned>(bay), on ? "on" : "off",
                   static_cast<unsigned>(status), static_cast<unsigned>(written));
        return ReportDryRun(what);
    }
    const Outcome write = Exchange(c, sep::kActionWriteStatus, enclosure, bay, written, nullptr);
    if (write == Outcome::ExchangeFailed) {
        PalPrintf("%s: QVI passthru failed for SEP write request. Cannot perform LOCATE.\n", "QUILLARC");
        // The write may have reached the enclosure: what the slot says now.
        uint32_t now = 0;
        const bool reread = Exchange(c, sep::kActionReadStatus, enclosure, bay, 0, &now) == Outcome::Done;
        const bool lit = (now & sep::kStatusIdentifyRequest) != 0;
        ReportUnconfirmed("the locate request", !reread ? Seen::Unknown : lit == (on != 0) ? Seen::Found : Seen::Absent,
                          on ? "the indicator is now on" : "the indicator is now off",
                          on ? "the indicator is off" : "the indicator is still on");
        return 0;
    }
    if (write == Outcome::Refused) {
        PrintLastStatusDecimal();
        PalPrintf("%s: SEP write request failed. Cannot perform LOCATE.\n", "QUILLARC");
        return 0;
    }
    PalPrintf("%s: LOCATE command completed successfully.\n", "QUILLARC");
    return 1;
}

// WAIT without a time waits for Enter; in JSON mode a last word noprompt
// leaves the LED lit without waiting, as the key would.
int CmndLocate(Controller* c, uint32_t argc, char** argv, int noprompt) {
    const bool waitForKey = !TakeJsonNoPrompt(&argc, argv, noprompt);
    if (argc < 5 || argc > 7) {
        PrintUsage("LOCATE");
        return 0;
    }
    uint32_t encl = 0, bay = 0;
    if (!ParseDriveArgument(c, argv[3], UsageOf("LOCATE"), "Exiting CmndLocate \n", &encl, &bay)) return 0;
    const bool on = PalStrIEqual(argv[4], "ON");
    if (!on && !PalStrIEqual(argv[4], "OFF")) return Refuse("Invalid value for Action parameter. \n");
    PalBlock<DeviceInfo> device;
    PalBlock<PhysDiskInfo> disk;
    if (!device || !disk) {
        PalPrintf("%s: Insufficient resources, couldn't complete command!\n", "QUILLARC");
        return 0;
    }
    // A bay is worth lighting when it holds a drive in any role.
    Seen seen = GetDeviceInfoFromEncBayNum(c, argv[3], device.get());
    if (seen == Seen::Absent) seen = GetPhysDiskInfoFromEncBayNum(c, argv[3], disk.get());
    if (seen == Seen::Absent) seen = GetHotSpareInfoFromEncBayNum(c, argv[3], disk.get());
    if (seen == Seen::Unknown) return 0;
    if (seen == Seen::Absent) {
        PalPrintf("%s: Drive specified by %s is not available.\n", "QUILLARC", argv[3]);
        return 0;
    }
    uint32_t wait = 0;
    if (argc >= 6) {
        if (!on || !PalStrIEqual(argv[5], "WAIT")) return Refuse("Invalid parameter. \n");
        // A time that is no number is refused like one out of range.
        if (argc == 7 && (!PalStrToNum(argv[6], &wait) || wait > kMaxWaitSeconds))
            return Refuse("Invalid value for Time parameter, should be 1 to 60 seconds. \n");
    }
    // Waiting for a key press is a prompt: refused before any LED is lit.
    if (argc >= 6 && wait == 0 && waitForKey && !IsDryRun() && RefusePromptInJsonMode()) return 0;
    const int result = SetSlotIdentify(c, encl, bay, on ? 1 : 0);
    if (result != 1) return result;
    // A dry run lit nothing, so there is nothing to wait for or turn off.
    if (argc == 5 || IsDryRun()) return 1;
    if (wait == 0) {
        if (!waitForKey) return 1;
        PalPrintf("Press enter to continue... \n");
        PalGetChar();
        return 1;
    }
    PalSleep(wait);
    return SetSlotIdentify(c, encl, bay, 0);
}
