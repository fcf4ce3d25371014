// Firmware download: a piece of an image written into the flash region of
// its type. The emulated flash keeps the images the topology describes; a
// download is checked and acknowledged like the real thing, not kept.
#include "emu/functions/service_handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {

namespace dl = layout::image_transfer;

constexpr uint8_t kImageFirmware = 0x01;
constexpr uint8_t kImageBootBios = 0x02;

struct FlashRegion {
    uint8_t imageType;
    uint32_t size;
};

const FlashRegion kRegions[] = {
    {kImageFirmware, 4u << 20},
    {kImageBootBios, 1u << 20},
};

// Earlier adapters carry offset and size in a transaction element.
bool TakesTransactionElement(const Adapter& a) {
    uint16_t id = a.pci.deviceId;
    return (id >= 0x0A10 && id <= 0x0A1C) || id == 0x0A1F || id == 0x0B70;
}

const FlashRegion* RegionOf(uint8_t imageType) {
    for (const auto& r : kRegions)
        if (r.imageType == imageType) return &r;
    return nullptr;
}

}  // namespace

void HandleFirmwareDownload(Adapter& a, const Request& req, Reply& r) {
    const Bytes& m = req.frame;
    const uint8_t imageType = Get8(m, dl::kImageType);
    Put8(r.frame, dl::kImageType, imageType);
    uint32_t offset, length;
    if (TakesTransactionElement(a)) {
        if (m.size() < dl::kPreviousSize || Get8(m, dl::kPreviousDetailsLength) != dl::kDetailsLength) {
            SetStatus(r.frame, ioc_status::kInvalidField);
            return;
        }
        offset = Get32(m, dl::kPreviousOffset);
        length = Get32(m, dl::kPreviousLength);
    } else {
        offset = Get32(m, dl::kCurrentOffset);
        length = Get32(m, dl::kCurrentLength);
    }
    const FlashRegion* region = RegionOf(imageType);
    const bool fits = region && length != 0 && length == req.dataOut.size() && offset <= region->size &&
                      length <= region->size - offset;
    // A boot image that does not start like an option ROM would leave the
    // adapter without a BIOS; the firmware refuses it before erasing.
    const bool romStart = imageType != kImageBootBios || offset != 0 ||
                          (Get8(req.dataOut, 0) == 0x55 && Get8(req.dataOut, 1) == 0xAA);
    if (!fits || !romStart) SetStatus(r.frame, ioc_status::kInvalidField);
}

}  // namespace emu
