// IOC-level messages: facts, initialisation, ports.
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {
// Capability bits reported by IOC facts; integrated RAID is added only for IR firmware.
constexpr uint32_t kCapIntegratedRaid = 0x00001000;
constexpr uint32_t kCapEventReplay = 0x00002000;
constexpr uint32_t kCapTlr = 0x00000040;
constexpr uint32_t kCapMultiQueue = 0x00008000;
// HandleIocInit refuses a host that asks for more request-frame words than this.
constexpr uint16_t kRequestFrameWords = 32;  // 128-byte request frames
constexpr uint8_t kReplyFrameWords = 32;
}  // namespace

void HandleIocFacts(Adapter& a, const Request&, Reply& r) {
    namespace F = layout::ioc_facts;
    Bytes& f = r.frame;
    Put16(f, F::kMessageVersion, a.messageVersion);
    Put16(f, F::kHeaderVersion, 0x3000);
    Put8(f, F::kIocNumber, a.iocNumber);
    Put8(f, F::kMaxChainDepth, 128);
    Put8(f, F::kWhoInit, 0x03);  // the host driver
    Put8(f, F::kNumberOfPorts, 1);
    Put8(f, F::kMsixVectors, 16);
    Put16(f, F::kRequestCredit, a.requestCredit);
    Put16(f, F::kProductId, a.productId);
    uint32_t caps = kCapEventReplay | kCapTlr | kCapMultiQueue;
    // Without IR firmware the facts also report zero volumes.
    if (a.irFirmware) caps |= kCapIntegratedRaid;
    Put32(f, F::kCapabilities, caps);
    Put32(f, F::kFirmwareVersion, a.firmwareVersion);
    Put16(f, F::kRequestFrameWords, kRequestFrameWords);
    Put16(f, F::kMaxInitiators, 32);
    Put16(f, F::kMaxTargets, a.maxTargets);
    Put16(f, F::kMaxExpanders, a.maxExpanders);
    Put16(f, F::kMaxEnclosures, a.maxEnclosures);
    Put16(f, F::kProtocolFlags, 0x0003);  // SCSI initiator and target
    Put16(f, F::kHighPriorityCredit, 128);
    Put16(f, F::kReplyPostQueueDepth, 0xFFF0);
    Put8(f, F::kReplyFrameWords, kReplyFrameWords);
    Put8(f, F::kMaxVolumes, a.irFirmware ? a.maxVolumes : 0);
    Put16(f, F::kMaxDevHandle, 0x0200);
    Put16(f, F::kMaxPersistentEntries, 128);
    Put16(f, F::kMinDevHandle, 1);
}

void HandleIocInit(Adapter& a, const Request& req, Reply& r) {
    namespace I = layout::ioc_init;
    uint16_t version = Get16(req.frame, I::kMessageVersion);
    uint16_t frameWords = Get16(req.frame, I::kRequestFrameWords);
    // Refuses a message version below 0x0200, a frame size of 0 or above 32 words, or either queue
    // depth 0; the IOC state is left as it was.
    if (version < 0x0200 || frameWords == 0 || frameWords > kRequestFrameWords ||
        Get16(req.frame, I::kReplyDescriptorDepth) == 0 || Get16(req.frame, I::kReplyFreeDepth) == 0) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    // The reply is marked changed only on the transition, so a repeated init reports no change.
    if (a.iocState != IocState::Operational) {
        a.iocState = IocState::Operational;
        r.changed = true;
    }
}

void HandlePortFacts(Adapter& a, const Request& req, Reply& r) {
    namespace P = layout::port_facts;
    uint8_t port = Get8(req.frame, P::kPortNumber);
    Put8(r.frame, P::kPortNumber, port);
    // Only port 0 exists, matching the one port IOC facts reports.
    if (port != 0) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    Put8(r.frame, P::kPortType, P::kPortTypeSas);
    // Posted buffers mirror the adapter's request credit.
    Put16(r.frame, P::kMaxPostedBuffers, a.requestCredit);
}

// Accepted with success and no effect.
void HandlePortEnable(Adapter&, const Request&, Reply&) {}

}  // namespace emu
