// The OEM's FRU/CRU part number of a drive, shown with the QZNFRU keyword.
#include "commands/controller.h"
#include "commands/display.h"
#include "commands/report.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"

namespace {

constexpr uint32_t kIdentifySize = 256;
constexpr uint32_t kIdentifyTimeoutSeconds = 100;
constexpr uint8_t kFisTypeHostToDevice = 0x27;
constexpr uint8_t kFisCommandBit = 0x80;
constexpr uint8_t kAtaIdentifyDevice = 0xEC;
constexpr uint8_t kFisDevice = 0x10;

// Words 45 and 46 of the model number, bytes swapped within each word.
bool SataDriveIsOems(Controller* c, uint32_t key) {
    uint8_t identify[kIdentifySize] = {};
    SataPassthrough sata{};
    sata.recordSize = sizeof sata;
    sata.objectKey = key;
    sata.pio = 1;
    sata.dataTransfer = 1;
    sata.read = 1;
    sata.dataInLength = sizeof identify;
    sata.dataIn = identify;
    sata.timeoutSeconds = kIdentifyTimeoutSeconds;
    sata.commandFis[0] = kFisTypeHostToDevice;
    sata.commandFis[1] = kFisCommandBit;
    sata.commandFis[2] = kAtaIdentifyDevice;
    sata.commandFis[7] = kFisDevice;
    if (QvsLib2SataPassthrough(&c->adapter.adapterKey, &sata) != kQvsOk) return false;
    const char tag[4] = {static_cast<char>(identify[91]), static_cast<char>(identify[90]),
                         static_cast<char>(identify[93]), static_cast<char>(identify[92])};
    return tag[0] == 'Q' && tag[1] == 'Z' && tag[2] == 'N' && tag[3] == ' ';
}

}  // namespace

// Learns whether the drive is SATA from the SAS device page, read by device handle. A failed read
// zeroes the page, so the drive counts as non-SATA. The result becomes 0, but the vendor check
// still runs.
int DisplayFruInfo(Controller* c, uint32_t key, const DeviceIdentity* id, PalFile* file) {
    int result = 1;
    auto* dev0 = static_cast<uint8_t*>(PalMalloc(page::sasdev0::kSize));
    // If allocation fails, nothing is printed and 1 is returned.
    if (dev0 == nullptr) return 1;
    if (ReadCurrentPage(&c->adapter.adapterKey, page::kTypeExtended, 0, page::kExtSasDevice,
                 page::kFormDeviceByHandle | id->devHandle, dev0, page::sasdev0::kSize) != kQvsOk) {
        PalMemSet(dev0, 0, page::sasdev0::kSize);
        result = 0;
    }
    const bool sata = wire::Get32(dev0, page::sasdev0::kDeviceInfo) & page::sasdev0::kInfoSataDevice;
    PalFree(dev0);
    const uint8_t* inquiry = id->inquiry;
    if (sata) {
        if (!SataDriveIsOems(c, key)) return result;
    } else if (!(inquiry[8] == 'Q' && inquiry[9] == 'Z' && inquiry[10] == 'N')) {
        return result;
    }
    // A first inquiry byte of 0x0D gets only a newline in place of a part number.
    if (inquiry[0] == 0x0D) {
        ReportText(file, "\n");
        return result;
    }
    LineBuilder line;
    line.Append("  QZN FRU/CRU                              : ");
    // The part number is inquiry bytes 74 to 81 for SATA and 114 to 125 otherwise, with NUL bytes
    // skipped.
    const uint32_t first = sata ? 74 : 114;
    const uint32_t count = sata ? 8 : 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (inquiry[first + i] != '\0') line.AppendChar(static_cast<char>(inquiry[first + i]));
    }
    line.Append("\n");
    ReportText(file, line.Text());
    return result;
}
