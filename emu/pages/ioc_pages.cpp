// IO unit status and the IR event log.
#include <algorithm>

#include "emu/layouts/firmware_status.h"
#include "emu/layouts/page_layouts.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace L = layout::log0;

PageResult BuildIoUnitPage7(const Adapter& a, uint32_t address) {
    if (address != 0) return NoSuchPage();
    namespace P = layout::io_unit7;
    Bytes p = StandardPage(0x00, 7, 4, P::kSize);
    Put8(p, P::kPcieLinkWidth, a.pci.linkWidth);
    Put8(p, P::kPcieLinkSpeed, a.pci.linkSpeed);
    Put32(p, P::kProcessorState, a.processorState);
    Put16(p, P::kTemperature, a.temperature);
    Put8(p, P::kTemperatureUnits, P::kCelsius);
    Put8(p, P::kIocSpeed, a.iocSpeedMhz);
    return {ioc_status::kSuccess, p};
}

PageResult BuildLogPage0(const Adapter& a, uint32_t address) {
    if (address != 0) return NoSuchPage();
    Bytes p = ExtendedPage(0x14, 0, 2, L::kEntries + L::kEntrySize * a.log.size());
    Put16(p, L::kEntryCount, static_cast<uint16_t>(a.log.size()));
    for (size_t i = 0; i < a.log.size(); ++i) {
        const LogEntry& e = a.log[i];
        size_t at = L::kEntries + i * L::kEntrySize;
        Put32(p, at + L::kEntryTimestamp, e.timestamp);
        Put16(p, at + L::kEntrySequence, e.sequence);
        Put16(p, at + L::kEntryLocale, e.locale);
        Put16(p, at + L::kEntryCode, e.code);
        for (size_t k = 0; k < e.data.size() && k < L::kEntryDataSize; ++k) Put8(p, at + L::kEntryData + k, e.data[k]);
    }
    return {ioc_status::kSuccess, p};
}

// The host may only shorten the log (clearing writes a count of 0); entries
// themselves are the firmware's record: the ones a write keeps must come
// back as they were read.
uint16_t WriteLogPage0(Adapter& a, uint32_t address, const Bytes& data) {
    if (address != 0) return ioc_status::kConfigInvalidPage;
    if (data.size() < L::kEntries) return ioc_status::kConfigInvalidData;
    uint16_t count = Get16(data, L::kEntryCount);
    if (count > a.log.size()) return ioc_status::kConfigInvalidData;
    const size_t kept = L::kEntries + L::kEntrySize * count;
    const Bytes current = BuildLogPage0(a, 0).page;
    if (data.size() < kept || !std::equal(data.begin() + L::kEntries, data.begin() + static_cast<long>(kept),
                                          current.begin() + L::kEntries))
        return ioc_status::kConfigInvalidData;
    // The numbers of the entries dropped stay taken: the next event is
    // numbered on from the newest one, also when that came with the topology.
    for (const LogEntry& e : a.log) a.logSequence = std::max(a.logSequence, e.sequence);
    a.log.resize(count);
    return ioc_status::kSuccess;
}

}  // namespace emu
