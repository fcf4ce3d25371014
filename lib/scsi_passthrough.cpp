/*
 * Sends SCSI commands to a device through SCSI IO or to a RAID physical disk through RAID
 * passthrough. Callers reach it through QvsLib2ScsiPassthrough and the scan through ScsiRead. Both
 * build a Target and a ScsiPassthrough record and call Send, which repeats SendOnce. SendOnce
 * builds the frame, attaches sense and data buffers, exchanges it and copies results into the
 * record as the adapter generation allows.
 */
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/scsi_io.h"
#include "lib/answer_cache.h"
#include "lib/request.h"
#include "lib/scsi_passthrough.h"
#include "platform/pal.h"

namespace {

namespace frame = scsiio;

// Where one command goes: function picks device IO or RAID physical-disk passthrough, and lun goes
// into the frame only for device IO.
struct Target {
    AdapterObject* adapter;
    uint8_t function;
    uint16_t devHandle;
    uint8_t lun;
    // The scan's reads are identity reads: a drive answers them alike within
    // a command, so a second reader gets the first answer.
    bool identityRead = false;
};

// One attempt; fills the record's result fields as the adapter generation
// has them.
QvsLib2Status SendOnce(const Target& t, ScsiPassthrough& rec, Answer answer, bool* recalled) {
    uint8_t request[frame::kRequestSize] = {};
    uint8_t replyFrame[frame::kReplySize] = {};
    const bool toDisk = t.function == function::kRaidScsiPassthrough;
    const bool dataOut = rec.direction == kScsiDataOut;
    wire::Put16(request, frame::kDevHandle, t.devHandle);
    wire::Put8(request, message::kFunction, t.function);
    wire::Put32(request, frame::kSenseAddress, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec.sense)));
    wire::Put8(request, frame::kSenseLength, kSenseSize);
    // The scatter-gather list is placed right after the request, with its offset counted in
    // four-byte units.
    wire::Put8(request, frame::kSglOffset, static_cast<uint8_t>(frame::kRequestSize / 4));
    wire::Put32(request, frame::kDataLength, rec.dataLength);
    // A length beyond the cdb array is cut to the array's size, so the copy below stays inside it.
    const uint8_t cdbLength = rec.cdbLength <= sizeof rec.cdb ? rec.cdbLength : sizeof rec.cdb;
    wire::Put16(request, frame::kCdbLength, cdbLength);
    if (!toDisk) wire::Put8(request, frame::kLun, t.lun);
    uint32_t control = dataOut ? frame::kControlWrite : frame::kControlRead;
    // Device IO without data sends control 0, while physical-disk passthrough always carries a
    // direction.
    if (!toDisk && rec.dataLength == 0) control = 0;
    wire::Put32(request, frame::kControl, control);
    PalMemCpy(request + frame::kCdb, rec.cdb, cdbLength);
    // Sense from an earlier attempt must not decide about this one.
    PalMemSet(rec.sense, 0, sizeof rec.sense);

    QvsLib2Request r = MakeRequest(t.adapter->id.key, request, frame::kRequestSize, replyFrame, frame::kReplySize,
                                   frame::kRequestSize);
    r.senseLength = kSenseSize;
    r.sense = rec.sense;
    if (rec.dataLength != 0) {
        if (dataOut) {
            r.dataOut = rec.data;
            r.dataOutLength = rec.dataLength;
        } else {
            r.dataIn = rec.data;
            r.dataInLength = rec.dataLength;
        }
    }
    const bool previous = !t.adapter->currentGeneration;
    // Current-generation device IO sends timeout 0; the record's timeout is used for disk
    // passthrough and on previous-generation adapters.
    r.timeoutSeconds = (toDisk || previous) ? rec.timeoutSeconds : 0;

    QvsLib2Status status = Exchange(&r, answer, recalled);
    if (status != kQvsOk) return status;
    const uint16_t iocStatus = wire::Get16(replyFrame, message::kIocStatus);
    status = PassthroughIocStatusAccepted(iocStatus) ? kQvsOk : kQvsFailed;
    const uint8_t scsiStatus = wire::Get8(replyFrame, frame::kReplyScsiStatus);
    // IOC status and log info reach the record only on previous-generation adapters, and for disk
    // passthrough only when the status was accepted.
    const bool storeIoc = previous && (!toDisk || status == kQvsOk);
    if (storeIoc) {
        rec.iocStatus = iocStatus;
        rec.iocLogInfo = wire::Get32(replyFrame, message::kIocLogInfo);
    }
    // Device IO keeps the SCSI status on previous-generation adapters or when the status was
    // accepted.
    if (!toDisk) {
        if (previous || status == kQvsOk) rec.scsiStatus = scsiStatus;
    } else if (status == kQvsOk && wire::Get8(replyFrame, message::kFunction) == function::kRaidScsiPassthrough) {
        rec.scsiStatus = scsiStatus;
    }
    return status;
}

// Makes up to kScsiMaxAttempts tries and returns the last attempt's status.
QvsLib2Status Send(const Target& t, ScsiPassthrough& rec) {
    QvsLib2Status status = kQvsFailed;
    for (uint32_t attempt = 0; attempt < kScsiMaxAttempts; ++attempt) {
        // Reset on each attempt so a status left from the previous one cannot cause another retry.
        rec.scsiStatus = 0;
        // A kept answer is where an earlier reader's attempts ended: asking
        // it again would only give it again. A retry goes to the drive, and
        // its answer is the one kept.
        Answer answer = Answer::Fresh;
        if (t.identityRead) answer = attempt == 0 ? Answer::MayStand : Answer::Renewed;
        bool recalled = false;
        status = SendOnce(t, rec, answer, &recalled);
        if (recalled) break;
        // Another attempt follows only on check condition or sense key 6. Cleared sense reads as
        // key 0, so an attempt that wrote no sense does not count.
        if (rec.scsiStatus != kScsiStatusCheckCondition && SenseKey(rec.sense) != 6) break;
    }
    return status;
}

}  // namespace

// The top bit of the response code is masked off, so sense beginning 0xF0, 0x00, 0x06 gives
// response code 0x70 and key 6.
uint8_t SenseKey(const uint8_t* sense) {
    const uint8_t responseCode = sense[0] & 0x7F;
    if (responseCode == 0x70 || responseCode == 0x71) return sense[2] & 0x0F;
    if (responseCode == 0x72 || responseCode == 0x73) return sense[1] & 0x0F;
    return 0;
}

QvsLib2Status ScsiRead(AdapterObject& adapter, bool physDisk, uint16_t devHandle, uint8_t lun, const uint8_t* cdb,
                       uint8_t cdbLength, void* data, uint32_t length, uint32_t timeoutSeconds) {
    ScsiPassthrough rec{};
    rec.recordSize = sizeof rec;
    rec.cdbLength = cdbLength;
    PalMemCpy(rec.cdb, cdb, cdbLength);
    rec.direction = kScsiDataIn;
    rec.dataLength = length;
    rec.data = data;
    rec.timeoutSeconds = timeoutSeconds;
    const uint8_t function = physDisk ? function::kRaidScsiPassthrough : function::kScsiIo;
    // Marked as an identity read, with the caller's buffer used directly.
    return Send({&adapter, function, devHandle, lun, true}, rec);
}

QvsLib2Status QvsLib2ScsiPassthrough(const uint32_t* objectKey, ScsiPassthrough* record) {
    if (objectKey == nullptr || record == nullptr) return kQvsInvalidKey;
    Target target{};
    const uint32_t cls = KeyClass(*objectKey);
    if (cls == kClassDevice) {
        DeviceObject* d = nullptr;
        if (FindDevice(objectKey, &d) != kQvsOk) return kQvsInvalidKey;
        // Caller commands keep identityRead false, so every attempt goes fresh to the drive.
        target = {d->adapter, function::kScsiIo, d->info.identity.devHandle, d->lun};
    } else if (cls == kClassPhysDisk) {
        PhysDiskObject* p = nullptr;
        if (FindPhysDisk(objectKey, &p) != kQvsOk) return kQvsInvalidKey;
        target = {p->adapter, function::kRaidScsiPassthrough, p->info.raid.devHandle, 0};
    } else {
        return kQvsInvalidKey;
    }
    // Data travels through the library's own buffer: data-out is copied in before sending, data-in
    // is copied back only on success, and the caller's pointer is put back in the record before
    // returning.
    void* callerData = record->data;
    void* staging = nullptr;
    if (record->dataLength != 0) {
        staging = PalMalloc(record->dataLength);
        if (staging == nullptr) return kQvsNoMemory;
        if (record->direction == kScsiDataOut && callerData != nullptr) {
            PalMemCpy(staging, callerData, record->dataLength);
        }
    }
    record->data = staging;
    const QvsLib2Status status = Send(target, *record);
    record->data = callerData;
    if (status == kQvsOk && staging != nullptr && callerData != nullptr && record->direction == kScsiDataIn) {
        PalMemCpy(callerData, staging, record->dataLength);
    }
    PalFree(staging);
    return status;
}
