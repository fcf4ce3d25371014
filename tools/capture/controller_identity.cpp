// The adapter itself: the driver's record of it, IOC Facts, the library's
// adapter record and the pages that name the chip and board.
#include <cstring>

#include "lib/api/qvslib2.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/pages.h"
#include "lib/api/wire/pci_location.h"
#include "lib/api/wire/service_frames.h"
#include "tools/capture/capture.h"
#include "tools/capture/library_reads.h"

namespace capture {

namespace {

Json PciFunction(const AdapterInfo& info, const DriverRecord& driver) {
    const pciloc::Parts at = pciloc::Decode(info.pciLocation);
    return Json{{"deviceId", HexNumber(info.pciDeviceId)},
                {"revision", info.hardwareRevision},
                {"subsystemVendorId", HexNumber(info.subsystemVendorId)},
                {"subsystemDeviceId", HexNumber(info.subsystemDeviceId)},
                {"segment", driver.pciSegment},
                {"bus", at.bus},
                {"device", at.device},
                {"function", at.function}};
}

std::string DriverVersion(const DriverRecord& driver) {
    char text[sizeof driver.driverVersion + 1] = {};
    std::memcpy(text, driver.driverVersion, sizeof driver.driverVersion);
    return text;
}

// Size of the boot-BIOS image in flash: a firmware upload of nothing asks
// only for it. The longer frame serves every generation when the piece is
// empty.
uint32_t BiosImageSize(uint32_t adapterKey) {
    namespace up = svc::upload;
    constexpr uint32_t kRequestSize = svc::image::kPreviousSize;
    uint8_t request[kRequestSize] = {};
    uint8_t replyFrame[up::kReplySize] = {};
    request[svc::image::kImageType] = up::kImageTypeBootBios;
    request[message::kFunction] = up::kFunction;
    QvsLib2Request r = MakeRequest(adapterKey, request, kRequestSize, replyFrame, up::kReplySize, kRequestSize);
    if (QvsLib2IssueRequest(&r) != kQvsOk || (r.status.iocStatus & message::kStatusMask) != 0) return 0;
    return static_cast<uint32_t>(Le(Bytes(replyFrame, replyFrame + up::kReplySize), up::kReplyActualImageSize, 4));
}

}  // namespace

ControllerIdentity CaptureControllerIdentity(uint32_t index, Json& a) {
    AdapterInfo info{};
    // An adapter discovery could not read, or one that stopped answering,
    // still has its driver's record; whether it answers at all is for its
    // facts to say below.
    const QvsLib2Status found = QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info);
    if (found != kQvsOk && found != kQvsAdapterUnreadable && found != kQvsAdapterDown)
        throw CaptureError("controller " + std::to_string(index) + " cannot be read");
    const uint32_t key = info.adapterKey;
    DriverRecord driver{};
    if (QvsLib2GetDriverRecord(&key, &driver) != kQvsOk)
        throw CaptureError("controller " + std::to_string(index) + ": the driver does not list it");
    a["iocNumber"] = driver.iocNumber;
    a["node"] = std::string(driver.node);
    a["pci"] = PciFunction(info, driver);
    Bytes facts(kIocFactsSize, 0);
    uint32_t factsSize = kIocFactsSize;
    QvsLib2LastStatus last{};
    if (QvsLib2GetIocFacts(&key, facts.data(), &factsSize, &last) != kQvsOk || factsSize == 0) {
        // A controller that does not answer is captured as one in FAULT,
        // with what the driver knows of it.
        a["iocState"] = "FAULT";
        a["firmwareVersion"] = HexNumber(driver.firmwareVersion);
        a["scsiId"] = driver.scsiId;
        a["driverVersion"] = DriverVersion(driver);
        a["adapterType"] = driver.adapterType;
        a["biosVersion"] = HexNumber(driver.biosVersion);
        return {key, false};
    }

    Bytes ioc1, ioUnit7;
    ReadPage(key, page::kTypeIoc, 1, 0, 0, kPageModeCurrent, ioc1);
    ReadPage(key, page::kTypeIoUnit, 7, 0, 0, kPageModeCurrent, ioUnit7);
    a["pci"]["slot"] = ioc1.empty() ? page::ioc1::kSlotUnknown : Le(ioc1, page::ioc1::kPciSlotNumber, 1);
    a["pci"]["linkWidth"] = Le(ioUnit7, page::iounit7::kPcieLinkWidth, 1);
    a["pci"]["linkSpeed"] = Le(ioUnit7, page::iounit7::kPcieLinkSpeed, 1);
    const bool ir = (Le(facts, facts::kCapabilities, 4) & facts::kCapIntegratedRaid) != 0;
    a["irFirmware"] = ir;
    a["iocState"] = "OPERATIONAL";
    a["firmwareVersion"] = HexNumber(Le(facts, facts::kFirmwareVersion, 4));
    a["productId"] = HexNumber(Le(facts, facts::kProductId, 2));
    a["messageVersion"] = HexNumber(Le(facts, facts::kMessageVersion, 2));
    a["requestCredit"] = Le(facts, facts::kRequestCredit, 2);
    a["maxTargets"] = Le(facts, facts::kMaxTargets, 2);
    a["maxEnclosures"] = Le(facts, facts::kMaxEnclosures, 2);
    a["maxExpanders"] = Le(facts, facts::kMaxExpanders, 2);
    // Initiator-only firmware reports no volume limit; the adapter keeps the
    // emulator's own.
    if (ir) a["maxVolumes"] = Le(facts, facts::kMaxVolumes, 1);
    a["scsiId"] = info.scsiId;
    Bytes sasIoUnit;
    ReadPage(key, page::kTypeExtended, 0, page::kExtSasIoUnit, 0, kPageModeCurrent, sasIoUnit);
    a["phys"] = Le(sasIoUnit, page::sasiounit0::kNumPhys, 1);
    // Only IR firmware reports its own SAS address (as the RAID
    // configuration's owner); the emulator derives it alike otherwise.
    Bytes raidConfig;
    if (ir && ReadPage(key, page::kTypeExtended, 0, page::kExtRaidConfig, page::kFormActiveConfig, kPageModeCurrent,
                       raidConfig))
        a["sasAddress"] = HexNumber(Le(raidConfig, page::raidcfg0::kOwnerSasAddress, 8));
    Bytes mfg0;
    ReadPage(key, page::kTypeManufacturing, 0, 0, 0, kPageModeCurrent, mfg0);
    a["chipName"] = FieldText(mfg0, page::mfg0::kChipName, page::mfg0::kNameSize);
    a["boardName"] = FieldText(mfg0, page::mfg0::kBoardName, page::mfg0::kNameSize);
    a["driverVersion"] = DriverVersion(driver);
    a["adapterType"] = driver.adapterType;
    a["biosVersion"] = HexNumber(driver.biosVersion);
    if (driver.biosVersion != 0) a["biosImageSize"] = BiosImageSize(key);
    a["temperature"] = Le(ioUnit7, page::iounit7::kIocTemperature, 2);
    a["iocSpeedMhz"] = Le(ioUnit7, page::iounit7::kIocSpeed, 1);
    a["processorState"] = HexNumber(Le(ioUnit7, page::iounit7::kProcessorState, 4));
    return {key, true};
}

}  // namespace capture
