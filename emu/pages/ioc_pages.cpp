// IO unit status and the IR event log.
#include <algorithm>

#include "emu/firmware_status.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {
constexpr size_t kLogEntryBase = 20;
constexpr size_t kLogEntrySize = 48;
}  // namespace

PageResult BuildIoUnitPage7(const Adapter& a, uint32_t address) {
    if (address != 0) return NoSuchPage();
    Bytes p = StandardPage(0x00, 7, 4, 28);
    Put8(p, 6, a.pci.linkWidth);
    Put8(p, 7, a.pci.linkSpeed);
    Put32(p, 8, a.processorState);
    Put16(p, 16, a.temperature);
    Put8(p, 18, 2);  // degrees Celsius
    Put8(p, 19, a.iocSpeedMhz);
    return {ioc_status::kSuccess, p};
}

PageResult BuildLogPage0(const Adapter& a, uint32_t address) {
    if (address != 0) return NoSuchPage();
    Bytes p = ExtendedPage(0x14, 0, 2, kLogEntryBase + kLogEntrySize * a.log.size());
    Put16(p, 16, static_cast<uint16_t>(a.log.size()));
    for (size_t i = 0; i < a.log.size(); ++i) {
        const LogEntry& e = a.log[i];
        size_t at = kLogEntryBase + i * kLogEntrySize;
        Put32(p, at + 0, e.timestamp);
        Put16(p, at + 8, e.sequence);
        Put16(p, at + 10, e.locale);
        Put16(p, at + 12, e.code);
        for (size_t k = 0; k < e.data.size() && k < 32; ++k) Put8(p, at + 16 + k, e.data[k]);
    }
    return {ioc_status::kSuccess, p};
}

// The host may only shorten the log (clearing writes a count of 0); entries
// themselves are the firmware's record and cannot be rewritten.
uint16_t WriteLogPage0(Adapter& a, uint32_t address, const Bytes& data) {
    if (address != 0) return ioc_status::kConfigInvalidPage;
    if (data.size() < kLogEntryBase) return ioc_status::kConfigInvalidData;
    uint16_t count = Get16(data, 16);
    if (count > a.log.size()) return ioc_status::kConfigInvalidData;
    // The numbers of the entries dropped stay taken: the next event is
    // numbered on from the newest one, also when that came with the topology.
    for (const LogEntry& e : a.log) a.logSequence = std::max(a.logSequence, e.sequence);
    a.log.resize(count);
    return ioc_status::kSuccess;
}

}  // namespace emu
