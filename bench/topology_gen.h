// Topologies of a given number of drives for the benchmarks: one adapter,
// drives behind an expander in enclosures of 64 bays, a RAID1 on the first
// two drives and a hot spare on the third. logEntries fills the IR event log
// as on a controller that has been running a while (the driver hands on the
// newest 50 of them).
#pragma once

#include <string>

namespace benchtopo {

inline std::string Drives(int drives, int logEntries = 0) {
    std::string devices, enclosures, log;
    const int enclosureCount = (drives + 63) / 64;
    for (int e = 0; e < enclosureCount; ++e) {
        enclosures += std::string(e ? "," : "") + "{\"handle\": " + std::to_string(2 + e) +
                      ", \"slots\": 64, \"firstSlot\": 0}";
    }
    for (int i = 0; i < drives; ++i) {
        devices += std::string(i ? "," : "") + "{\"handle\": " + std::to_string(100 + i) +
                   ", \"enclosure\": " + std::to_string(2 + i / 64) + ", \"slot\": " + std::to_string(i % 64) +
                   ", \"blocks\": 2344225968, \"serial\": \"BN" + std::to_string(10000 + i) + "\"}";
    }
    // Each entry: the hot spare's pool set again (physical disk 2, device handle 0x66, pool 1).
    for (int i = 0; i < logEntries; ++i) {
        log += std::string(i ? "," : "") + "{\"timestamp\": " + std::to_string(10 + i) +
               ", \"sequence\": " + std::to_string(1 + i) +
               ", \"locale\": \"0x0003\", \"code\": \"0x0011\", \"data\": \"0000020066000100\"}";
    }
    return "{\"adapters\": [{\"iocNumber\": 0, \"node\": \"/dev/qvs3ctl\", \"irFirmware\": true,"
           " \"pci\": {\"deviceId\": \"0x0C21\", \"bus\": 3}, \"enclosures\": [" + enclosures + "],"
           " \"devices\": [" + devices + "]," + (logEntries > 0 ? " \"log\": [" + log + "]," : "") +
           " \"physDisks\": [{\"number\": 0, \"handle\": 100, \"state\": \"OPTIMAL\"},"
           " {\"number\": 1, \"handle\": 101, \"state\": \"OPTIMAL\"},"
           " {\"number\": 2, \"handle\": 102, \"state\": \"HOT_SPARE\", \"hotSparePool\": 1}],"
           " \"volumes\": [{\"handle\": 4000, \"type\": \"RAID1\", \"state\": \"OPTIMAL\", \"statusFlags\": \"0x21\","
           " \"members\": [{\"physDisk\": 0, \"map\": 1}, {\"physDisk\": 1, \"map\": 2}]}]}]}";
}

}  // namespace benchtopo
