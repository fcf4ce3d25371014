/*
 * Reads the boot BIOS image out of a controller with firmware upload requests, and takes a version
 * number out of such an image. ReadBootBiosImage first sends an upload with no data to learn the
 * whole image's size. It then fetches the image in pieces of at most kBiosPieceSize into one block
 * and hands that block to the caller. BiosVersionFromImage works on an image already in memory and
 * needs no controller.
 */
#include "lib/bios_image.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/service_frames.h"
#include "lib/image_piece.h"
#include "lib/ioc_facts.h"
#include "lib/request.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

namespace up = svc::upload;

constexpr uint32_t kTimeoutSeconds = 60;
constexpr uint32_t kCurrentGenerationPauseUs = 10000;
// A PCI expansion ROM cannot exceed 16 MiB; a firmware that claims more is
// not believed (it would cost gigabytes and thousands of requests).
constexpr uint32_t kMaxBiosImageSize = 16u << 20;

namespace rom {
constexpr uint16_t kSignature = 0xAA55;
constexpr uint32_t kDataStructurePointer = 0x18;
constexpr uint32_t kDsRevision = 0x0C;
constexpr uint32_t kDsCodeRevision = 0x12;
constexpr uint32_t kDsCodeType = 0x14;
constexpr uint32_t kDsShortLength = 0x18;
constexpr uint32_t kDsLongLength = 0x1C;
}  // namespace rom

QvsLib2Status Upload(const AdapterObject& adapter, uint32_t offset, uint32_t length, uint8_t* data,
                     uint32_t* actualImageSize) {
    // On current-generation adapters each upload that moves data waits 10 ms first; the size query
    // (length 0) does not wait.
    if (adapter.currentGeneration && length > 0) PalStallUs(kCurrentGenerationPauseUs);
    uint8_t request[svc::image::kPreviousSize] = {};
    uint8_t replyFrame[up::kReplySize] = {};
    wire::Put8(request, svc::image::kImageType, up::kImageTypeBootBios);
    wire::Put8(request, message::kFunction, up::kFunction);
    // PlaceImagePiece puts the offset and length where this adapter's generation expects them and
    // returns how many frame bytes to send.
    const uint32_t requestSize = PlaceImagePiece(request, adapter.currentGeneration, offset, length);
    QvsLib2Request r = MakeRequest(adapter.id.key, request, requestSize, replyFrame, up::kReplySize);
    r.dataInLength = length;
    r.dataIn = length > 0 ? data : nullptr;
    r.timeoutSeconds = kTimeoutSeconds;
    r.frameLength = requestSize;
    const QvsLib2Status status = QvsLib2IssueRequest(&r);
    // Any nonzero IOCStatus fails, even one with only the log-info-valid bit set.
    if (status != kQvsOk || wire::Get16(replyFrame, message::kIocStatus) != 0) return kQvsFailed;
    // The whole-image size is taken only from a reply long enough to hold its four bytes at offset
    // 20.
    if (actualImageSize != nullptr && !ReplyHolds(r, up::kReplyActualImageSize + 4)) return kQvsFailed;
    if (actualImageSize != nullptr) *actualImageSize = wire::Get32(replyFrame, up::kReplyActualImageSize);
    return kQvsOk;
}

}  // namespace

QvsLib2Status ReadBootBiosImage(const AdapterObject& adapter, uint8_t** image, uint32_t* size) {
    *image = nullptr;
    *size = 0;
    if (wire::Get16(adapter.iocFacts, facts::kMessageVersion) < facts::kMinimumMessageVersion) {
        return kQvsOldMessageVersion;
    }
    uint32_t total = 0;
    // A size of zero or more than 16 MiB ends the read before any memory is taken.
    if (Upload(adapter, 0, 0, nullptr, &total) != kQvsOk || total == 0 || total > kMaxBiosImageSize) {
        return kQvsFailed;
    }
    PalBlock<uint8_t> buffer(total);
    if (!buffer) return kQvsNoMemory;
    for (uint32_t offset = 0; offset < total;) {
        // Every piece is kBiosPieceSize long except the last, which is whatever remains.
        const uint32_t piece = (total - offset) < kBiosPieceSize ? (total - offset) : kBiosPieceSize;
        // One failed piece abandons the whole read, and *image and *size stay null and zero.
        if (Upload(adapter, offset, piece, buffer.get() + offset, nullptr) != kQvsOk) return kQvsFailed;
        offset += piece;
    }
    *image = buffer.Release();
    *size = total;
    return kQvsOk;
}

uint32_t BiosVersionFromImage(const uint8_t* image, uint32_t size) {
    // The image must at least reach past the two-byte data-structure pointer at 0x18, or the
    // result is 0.
    if (image == nullptr || size < rom::kDataStructurePointer + 2) return 0;
    if (wire::Get16(image, 0) != rom::kSignature) return 0;
    const uint32_t ds = wire::Get16(image, rom::kDataStructurePointer);
    // This bounds the code-type byte, and only code type 0 goes on.
    if (ds + rom::kDsCodeType + 1 > size) return 0;
    if (wire::Get8(image, ds + rom::kDsCodeType) != 0) return 0;
    // Data-structure revisions up to 2 use a 0x18-byte structure and later ones a 0x1C-byte one,
    // so the version bytes move with the revision.
    const uint32_t length = wire::Get8(image, ds + rom::kDsRevision) <= 2 ? rom::kDsShortLength : rom::kDsLongLength;
    // The two version bytes follow the data structure.
    if (ds + length + 2 > size) return 0;
    // Code revision 0x0007 followed by the bytes 0x12 and 0x34 gives 0x00071234.
    return (static_cast<uint32_t>(wire::Get16(image, ds + rom::kDsCodeRevision)) << 16) |
           (static_cast<uint32_t>(wire::Get8(image, ds + length)) << 8) | wire::Get8(image, ds + length + 1);
}
