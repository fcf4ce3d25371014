// SCSI IO to device handles and RAID SCSI IO passthrough to physical disks.
#include <algorithm>

#include "emu/drive/scsi_commands.h"
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {

// Request frame fields.
constexpr size_t kHandleAt = 0;
constexpr size_t kSenseLengthAt = 18;
constexpr size_t kDataLengthAt = 28;
constexpr size_t kCdbLengthAt = 36;
constexpr size_t kLunAt = 52;
constexpr size_t kCdbAt = 64;
constexpr size_t kMaxCdb = 32;
// Reply frame fields.
constexpr size_t kScsiStatusAt = 12;
constexpr size_t kScsiStateAt = 13;
constexpr size_t kTransferCountAt = 20;
constexpr size_t kSenseCountAt = 24;
constexpr uint8_t kAutosenseValid = 0x01;

void Execute(const LogicalUnit& unit, const Request& req, Reply& r) {
    size_t cdbLength = Get16(req.frame, kCdbLengthAt) & 0x3F;
    if (cdbLength == 0 || cdbLength > kMaxCdb) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    Bytes cdb(req.frame.begin() + kCdbAt, req.frame.begin() + static_cast<long>(kCdbAt + cdbLength));
    uint8_t lun = Get8(req.frame, kLunAt);
    ScsiResult result = ExecuteCdb(unit, cdb, lun);

    // The drive sends what the CDB's allocation length lets it; the frame's
    // data length and the host buffer are only what the host prepared for.
    // More than that is an overrun (what fits arrives), less an underrun.
    const size_t dataRoom = std::min<size_t>(Get32(req.frame, kDataLengthAt), req.dataInCapacity);
    uint16_t status = ioc_status::kSuccess;
    size_t transferred = result.data.size();
    if (transferred > dataRoom) {
        transferred = dataRoom;
        status = ioc_status::kScsiDataOverrun;
    } else if (transferred < Get32(req.frame, kDataLengthAt)) {
        status = ioc_status::kScsiDataUnderrun;
    }
    result.data.resize(transferred);
    r.dataIn = std::move(result.data);
    Put8(r.frame, kScsiStatusAt, result.status);
    Put32(r.frame, kTransferCountAt, static_cast<uint32_t>(transferred));
    if (!result.sense.empty()) {
        size_t room = std::min<size_t>(Get8(req.frame, kSenseLengthAt), req.senseCapacity);
        result.sense.resize(std::min(result.sense.size(), room));
        Put8(r.frame, kScsiStateAt, kAutosenseValid);
        Put32(r.frame, kSenseCountAt, static_cast<uint32_t>(result.sense.size()));
        r.sense = std::move(result.sense);
    }
    SetStatus(r.frame, status);
}

}  // namespace

void HandleScsiIo(Adapter& a, const Request& req, Reply& r) {
    uint16_t handle = Get16(req.frame, kHandleAt);
    Put16(r.frame, 0, handle);
    if (const Device* d = FindDevice(a, handle)) {
        // Members and hot spares are the RAID firmware's; the host reaches
        // them only through the passthrough function.
        if (HiddenFromHost(a, handle)) {
            SetStatus(r.frame, ioc_status::kScsiDeviceNotThere);
            return;
        }
        Execute(UnitOfDevice(*d), req, r);
        return;
    }
    if (const Volume* v = FindVolume(a, handle)) {
        bool exposed = (v->statusFlags & 0x01) && !(v->statusFlags & 0x04) && v->state != 0 && v->state != 1;
        if (!exposed) {
            SetStatus(r.frame, ioc_status::kScsiDeviceNotThere);
            return;
        }
        Execute(UnitOfVolume(a, *v), req, r);
        return;
    }
    SetStatus(r.frame, ioc_status::kScsiInvalidDevHandle);
}

void HandleRaidScsiPassthrough(Adapter& a, const Request& req, Reply& r) {
    uint16_t handle = Get16(req.frame, kHandleAt);
    Put16(r.frame, 0, handle);
    if (!a.irFirmware) {
        SetStatus(r.frame, ioc_status::kInvalidFunction);
        return;
    }
    const Device* d = FindDevice(a, handle);
    if (!d || !FindPhysDiskByHandle(a, handle)) {
        SetStatus(r.frame, ioc_status::kScsiInvalidDevHandle);
        return;
    }
    Execute(UnitOfDevice(*d), req, r);
}

}  // namespace emu
