// IOC-level messages: facts, initialisation, ports.
#include "emu/firmware_status.h"
#include "emu/functions/handlers.h"

namespace emu {

namespace {
constexpr uint32_t kCapIntegratedRaid = 0x00001000;
constexpr uint32_t kCapEventReplay = 0x00002000;
constexpr uint32_t kCapTlr = 0x00000040;
constexpr uint32_t kCapMultiQueue = 0x00008000;
constexpr uint16_t kRequestFrameWords = 32;  // 128-byte request frames
constexpr uint8_t kReplyFrameWords = 32;
}  // namespace

void HandleIocFacts(Adapter& a, const Request&, Reply& r) {
    Bytes& f = r.frame;
    Put16(f, 0, a.messageVersion);
    Put16(f, 4, 0x3000);  // header version
    Put8(f, 6, a.iocNumber);
    Put8(f, 20, 128);  // max chain depth
    Put8(f, 21, 0x03); // initialised by the host driver
    Put8(f, 22, 1);    // one port
    Put8(f, 23, 16);   // MSI-X vectors
    Put16(f, 24, a.requestCredit);
    Put16(f, 26, a.productId);
    uint32_t caps = kCapEventReplay | kCapTlr | kCapMultiQueue;
    if (a.irFirmware) caps |= kCapIntegratedRaid;
    Put32(f, 28, caps);
    Put32(f, 32, a.firmwareVersion);
    Put16(f, 36, kRequestFrameWords);
    Put16(f, 40, 32);  // max initiators
    Put16(f, 42, a.maxTargets);
    Put16(f, 44, a.maxExpanders);
    Put16(f, 46, a.maxEnclosures);
    Put16(f, 48, 0x0003);  // SCSI initiator and target protocols
    Put16(f, 50, 128);     // high-priority credit
    Put16(f, 52, 0xFFF0);  // reply descriptor post queue depth
    Put8(f, 54, kReplyFrameWords);
    Put8(f, 55, a.irFirmware ? a.maxVolumes : 0);
    Put16(f, 56, 0x0200);  // max device handle
    Put16(f, 58, 128);     // persistent entries
    Put16(f, 60, 1);       // min device handle
}

void HandleIocInit(Adapter& a, const Request& req, Reply& r) {
    uint16_t version = Get16(req.frame, 12);
    uint16_t frameWords = Get16(req.frame, 26);
    if (version < 0x0200 || frameWords == 0 || frameWords > kRequestFrameWords || Get16(req.frame, 28) == 0 ||
        Get16(req.frame, 30) == 0) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    if (a.iocState != IocState::Operational) {
        a.iocState = IocState::Operational;
        r.changed = true;
    }
}

void HandlePortFacts(Adapter& a, const Request& req, Reply& r) {
    uint8_t port = Get8(req.frame, 6);
    Put8(r.frame, 6, port);
    if (port != 0) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    Put8(r.frame, 21, 0x30);  // SAS port
    Put16(r.frame, 22, a.requestCredit);
}

void HandlePortEnable(Adapter&, const Request&, Reply&) {}

}  // namespace emu
