/*
 * Sends one SATA passthrough frame to a device or RAID physical disk and copies the reply's
 * results into the caller's record. The adapter comes from the record's object key; the adapterKey
 * argument is ignored. ResolveHandle supplies the adapter and device handle, PassthroughFlags
 * supplies the frame flags, and the caller's buffers travel with the request.
 */
#include "lib/api/qvslib2.h"
#include "lib/api/sata_passthrough.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/sata_passthrough.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "platform/pal.h"

namespace {

namespace frame = satapassthrough;

// The read and write bits go out only with a data transfer; without one the frame carries the
// no-data flag, whatever read and write say.
uint16_t PassthroughFlags(const SataPassthrough& rec) {
    uint16_t flags = 0;
    if (rec.executeDiagnostic) flags |= frame::kFlagExecuteDiagnostic;
    if (rec.dma) flags |= frame::kFlagDma;
    if (rec.pio) flags |= frame::kFlagPio;
    if (rec.dataTransfer) {
        if (rec.write) flags |= frame::kFlagWrite;
        if (rec.read) flags |= frame::kFlagRead;
    } else {
        flags |= frame::kFlagNoData;
    }
    return flags;
}

// A physical-disk key resolves to the RAID disk's handle. Any other key class is tried as a
// device, and a failed lookup either way becomes kQvsInvalidKey.
QvsLib2Status ResolveHandle(uint32_t key, AdapterObject** adapter, uint16_t* handle) {
    if (KeyClass(key) == kClassPhysDisk) {
        PhysDiskObject* p = nullptr;
        if (FindPhysDisk(&key, &p) != kQvsOk) return kQvsInvalidKey;
        *adapter = p->adapter;
        *handle = p->info.raid.devHandle;
        return kQvsOk;
    }
    DeviceObject* d = nullptr;
    if (FindDevice(&key, &d) != kQvsOk) return kQvsInvalidKey;
    *adapter = d->adapter;
    *handle = d->info.identity.devHandle;
    return kQvsOk;
}

}  // namespace

QvsLib2Status QvsLib2SataPassthrough(const uint32_t* /*adapterKey*/, SataPassthrough* rec) {
    if (rec == nullptr || rec->recordSize != sizeof(SataPassthrough)) return kQvsBadRecordSize;
    AdapterObject* adapter = nullptr;
    uint16_t handle = 0;
    QvsLib2Status status = ResolveHandle(rec->objectKey, &adapter, &handle);
    if (status != kQvsOk) return status;

    uint8_t request[frame::kSize] = {};
    uint8_t replyFrame[frame::kSize] = {};
    wire::Put16(request, frame::kDevHandle, handle);
    wire::Put8(request, message::kFunction, function::kSataPassthrough);
    wire::Put16(request, frame::kFlags, PassthroughFlags(*rec));
    // One length covers both directions and takes the larger of the two, so 512 bytes out and 0 in
    // send 512.
    const uint32_t length = rec->dataOutLength > rec->dataInLength ? rec->dataOutLength : rec->dataInLength;
    wire::Put32(request, frame::kDataLength, length);
    PalMemCpy(request + frame::kCommandFis, rec->commandFis, sizeof rec->commandFis);

    QvsLib2Request r = MakeRequest(adapter->id.key, request, frame::kSize, replyFrame, frame::kSize, frame::kSize);
    // A null buffer is passed with length zero, whatever length the record gives.
    r.dataOutLength = rec->dataOut != nullptr ? rec->dataOutLength : 0;
    r.dataOut = rec->dataOut;
    r.dataInLength = rec->dataIn != nullptr ? rec->dataInLength : 0;
    r.dataIn = rec->dataIn;
    r.timeoutSeconds = rec->timeoutSeconds;
    status = QvsLib2IssueRequest(&r);
    // The status block is copied before any check, so the caller has it on failure too.
    rec->status = r.status;
    if (status != kQvsOk) return status;
    if (!PassthroughIocStatusAccepted(wire::Get16(replyFrame, message::kIocStatus))) return kQvsFailed;
    // The reply must reach the end of the four-byte transfer count before the result fields are
    // read.
    if (!ReplyHolds(r, frame::kReplyTransferCount + 4)) return kQvsReplyCutShort;
    rec->sasStatus = wire::Get8(replyFrame, frame::kReplySasStatus);
    rec->statusControl = wire::Get32(replyFrame, frame::kReplyStatusControl);
    // The reported transfer count overwrites dataOutLength.
    rec->dataOutLength = wire::Get32(replyFrame, frame::kReplyTransferCount);
    PalMemCpy(rec->statusFis, replyFrame + frame::kReplyStatusFis, sizeof rec->statusFis);
    return kQvsOk;
}
