// Firmware download: one piece of an image written to the controller's flash.
#include "lib/api/firmware_download.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/image_piece.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"

namespace dl = svc::download;

QvsLib2Status QvsLib2DownloadFirmware(const uint32_t* adapterKey, uint8_t imageType, uint32_t offset,
                                      const void* data, uint32_t length, uint32_t lastSegment,
                                      QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    const QvsLib2Status found = FindAdapter(adapterKey, &adapter);
    if (found != kQvsOk) return found;
    // Zero length may come with null data; any other length needs a buffer.
    if (length != 0 && data == nullptr) return kQvsInvalidArgument;

    // Both frames start zeroed, so every request field not written below goes out as zero.
    uint8_t request[svc::image::kPreviousSize] = {};
    uint8_t replyFrame[dl::kReplySize] = {};
    wire::Put8(request, svc::image::kImageType, imageType);
    wire::Put8(request, svc::kFunctionAt, dl::kFunction);
    if (lastSegment) wire::Put8(request, svc::kMessageFlagsAt, dl::kFlagLastSegment);
    // PlaceImagePiece writes offset and length in the layout of the adapter's generation and
    // returns how many request bytes that layout takes; that count sizes the frame sent here.
    const uint32_t requestSize = PlaceImagePiece(request, adapter->currentGeneration, offset, length);
    QvsLib2Request r = MakeRequest(adapter->id.key, request, requestSize, replyFrame, dl::kReplySize, requestSize);
    // The transport only reads the data going out.
    r.dataOut = length != 0 ? const_cast<void*>(data) : nullptr;
    r.dataOutLength = length;
    // The return value is IssueServiceRequest's; the controller's own reply status reaches the
    // caller through status.
    r.timeoutSeconds = dl::kTimeoutSeconds;
    return IssueServiceRequest(r, status);
}
