// The settings pages the firmware stores in three copies, captured as the
// images themselves: whatever a host or the factory put there comes back
// byte for byte.
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "tools/capture/capture.h"
#include "tools/capture/library_reads.h"

namespace capture {

namespace {

struct StoredPage {
    uint8_t type;
    uint8_t number;
    uint8_t extType;
};

constexpr StoredPage kStoredPages[] = {
    {page::kTypeIoUnit, 1, 0},        {page::kTypeIoc, 1, 0},           {page::kTypeIoc, 6, 0},
    {page::kTypeBios, 2, 0},          {page::kTypeManufacturing, 0, 0}, {page::kTypeManufacturing, 4, 0},
    {page::kTypeManufacturing, 10, 0}, {page::kTypeExtended, 5, page::kExtSasIoUnit},
};

}  // namespace

void CaptureSettingsPages(uint32_t adapterKey, Json& adapter) {
    Json images = Json::array();
    for (const StoredPage& p : kStoredPages) {
        Bytes current, defaults, nvram;
        if (!ReadPage(adapterKey, p.type, p.number, p.extType, 0, kPageModeCurrent, current)) {
            // Firmware without the SAS IO unit's page 5 must stay without it.
            if (p.type == page::kTypeExtended) adapter["settings"] = Json{{"sasIoUnitPage5", false}};
            continue;
        }
        // A copy the firmware does not give stays empty: the copy has none either.
        ReadPage(adapterKey, p.type, p.number, p.extType, 0, kPageModeDefault, defaults);
        ReadPage(adapterKey, p.type, p.number, p.extType, 0, kPageModeNvram, nvram);
        images.push_back(Json{{"type", p.type},
                              {"number", p.number},
                              {"extType", p.extType},
                              {"current", HexBytes(current)},
                              {"default", HexBytes(defaults)},
                              {"nvram", HexBytes(nvram)}});
    }
    adapter["pageImages"] = std::move(images);
}

}  // namespace capture
