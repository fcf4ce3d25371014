// Firmware upload: pieces of a flash image at any offset.
#include <algorithm>

#include "emu/flash/option_rom.h"
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {
constexpr uint8_t kImageBootBios = 0x02;

// Same device-ID set as the firmware download check: these adapters take offset and size in the
// transaction-element layout.
bool PreviousGeneration(const Adapter& a) {
    uint16_t id = a.pci.deviceId;
    return (id >= 0x0A10 && id <= 0x0A1C) || id == 0x0A1F || id == 0x0B70;
}
}  // namespace

void HandleFirmwareUpload(Adapter& a, const Request& req, Reply& r) {
    const Bytes& m = req.frame;
    namespace L = layout::image_transfer;
    uint8_t imageType = Get8(m, L::kImageType);
    Put8(r.frame, L::kImageType, imageType);
    uint32_t offset, size;
    if (PreviousGeneration(a)) {
        // Older firmware takes offset and size in a transaction element.
        if (m.size() < L::kPreviousSize || Get8(m, L::kPreviousDetailsLength) != L::kDetailsLength) {
            SetStatus(r.frame, ioc_status::kInvalidField);
            return;
        }
        offset = Get32(m, L::kPreviousOffset);
        size = Get32(m, L::kPreviousLength);
    } else {
        offset = Get32(m, L::kCurrentOffset);
        size = Get32(m, L::kCurrentLength);
    }
    // Only the boot BIOS image can be uploaded.
    if (imageType != kImageBootBios) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    // With no BIOS version the flash is empty: success with actual size 0 and no data.
    if (!a.biosVersion) {
        Put32(r.frame, layout::image_transfer::kReplyActualSize, 0);  // no image in flash
        return;
    }
    // The image is rebuilt from adapter fields on every request, so pieces read at different
    // offsets fit together.
    Bytes image = BuildOptionRom(a.biosVersion, a.biosImageSize, a.pci.vendorId, a.pci.deviceId);
    Put32(r.frame, layout::image_transfer::kReplyActualSize, static_cast<uint32_t>(image.size()));
    // Size 0 asks only for the actual size.
    if (size == 0) return;
    if (offset >= image.size()) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    // Returns the least of requested, remaining and host buffer size: image 1024, offset 1000,
    // size 512 and capacity 4096 give 24 bytes.
    size_t n = std::min<size_t>({size, image.size() - offset, req.dataInCapacity});
    r.dataIn.assign(image.begin() + offset, image.begin() + static_cast<long>(offset + n));
}

}  // namespace emu
