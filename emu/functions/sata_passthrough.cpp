// SATA passthrough: one ATA command in a host-to-device register FIS.
#include <algorithm>

#include "emu/drive/ata_identify.h"
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {
constexpr size_t kHandleAt = 0;
constexpr size_t kDataLengthAt = 24;
constexpr size_t kFisAt = 28;
// Reply fields.
constexpr size_t kSasStatusAt = 13;
constexpr size_t kStatusFisAt = 20;
constexpr size_t kStatusControlAt = 40;
constexpr size_t kTransferCountAt = 44;

constexpr uint8_t kRegisterHostToDevice = 0x27;
constexpr uint8_t kRegisterDeviceToHost = 0x34;
constexpr uint8_t kStatusReady = 0x50;
constexpr uint8_t kStatusError = 0x51;
constexpr uint8_t kErrorAborted = 0x04;

void StatusFis(Bytes& reply, uint8_t status, uint8_t error, uint8_t count = 0) {
    Put8(reply, kStatusFisAt + 0, kRegisterDeviceToHost);
    Put8(reply, kStatusFisAt + 1, 0x40);  // interrupt
    Put8(reply, kStatusFisAt + 2, status);
    Put8(reply, kStatusFisAt + 3, error);
    Put8(reply, kStatusFisAt + 12, count);
    Put32(reply, kStatusControlAt, 0x00000123);  // link up at 6 Gb/s
}
}  // namespace

void HandleSataPassthrough(Adapter& a, const Request& req, Reply& r) {
    uint16_t handle = Get16(req.frame, kHandleAt);
    Put16(r.frame, 0, handle);
    const Device* d = FindDevice(a, handle);
    if (!d || d->protocol != Protocol::Sata || d->enclosureProcessor) {
        SetStatus(r.frame, ioc_status::kScsiInvalidDevHandle);
        return;
    }
    if (Get8(req.frame, kFisAt) != kRegisterHostToDevice || !(Get8(req.frame, kFisAt + 1) & 0x80)) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    uint8_t command = Get8(req.frame, kFisAt + 2);
    Bytes data;
    uint8_t count = 0;
    switch (command) {
    case 0xEC:  // IDENTIFY DEVICE
        data = AtaIdentify(*d);
        break;
    case 0xE7:  // FLUSH CACHE
    case 0xEA:  // FLUSH CACHE EXT
        break;
    case 0xE5:  // CHECK POWER MODE: the count register says active or idle
        count = 0xFF;
        break;
    default:
        StatusFis(r.frame, kStatusError, kErrorAborted);
        return;
    }
    uint32_t wanted = Get32(req.frame, kDataLengthAt);
    uint16_t status = ioc_status::kSuccess;
    size_t n = data.size();
    // The drive sends all it has; what does not fit the host's buffer is
    // lost, and a buffer the drive does not fill is an underrun.
    if (n > wanted || n > req.dataInCapacity) {
        n = std::min<size_t>(wanted, req.dataInCapacity);
        status = ioc_status::kScsiDataOverrun;
    } else if (n < wanted) {
        status = ioc_status::kScsiDataUnderrun;
    }
    data.resize(n);
    r.dataIn = std::move(data);
    Put8(r.frame, kSasStatusAt, 0);
    StatusFis(r.frame, kStatusReady, 0, count);
    Put32(r.frame, kTransferCountAt, static_cast<uint32_t>(n));
    SetStatus(r.frame, status);
}

}  // namespace emu
