/*
 * Emulates the driver's ioctl interface over the model. DriverIoctl dispatches each request code
 * to a handler that reads a record from user memory and finds the adapter by node and the record's
 * IOC number. The handler then fills or applies fields and copies the record back. Command hands a
 * frame to the firmware through ProcessRequest and returns reply, data-in and sense; the event
 * handlers read or set the driver event types and report the log as events. HostAddressOfHandle
 * and HandleOfHostAddress share one bus and target numbering, which HostView also uses to name
 * disks.
 */
#include "emu/driver/linux_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "emu/driver/driver_events.h"
#include "emu/driver/linux_ioctl.h"
#include "emu/driver/user_memory.h"
#include "emu/firmware/fault_rules.h"
#include "emu/firmware/firmware.h"

namespace emu {

namespace li = linux_ioctl;

namespace {

constexpr uint32_t kDeviceBus = 0;
constexpr uint32_t kVolumeBus = 1;

// A volume with status flag 0x04 set takes no target number, so the visible volumes after it move
// up.
bool VolumeVisible(const Volume& v) { return !(v.statusFlags & 0x04); }

// Targets on the device bus: the devices in handle order, then the RAID
// physical disks whose drive left. The driver holds on to those until the
// firmware lets go of the disk, since hosts still ask for them by handle.
std::vector<uint16_t> DeviceBusHandles(const Adapter& a) {
    // Target numbers are positions in this list, so adding or removing a device renumbers every
    // target after it.
    std::vector<uint16_t> handles;
    for (const auto& d : a.devices) handles.push_back(d.handle);
    for (const auto& pd : a.physDisks)
        if (pd.missingDrive) handles.push_back(pd.handle);
    return handles;
}

uint64_t Address(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The errno is returned negated, and changed is false, as the model was not touched.
DriverOutcome Fail(int err) { return DriverOutcome{-err, false, 0}; }

// The fixed part of a record: readable in full, written back in full.
struct Record {
    uint64_t address;
    Bytes bytes;
};

// Copies the record's fixed part from user memory. If the max data size in its header is smaller
// than that part, the record is refused with EINVAL before anything else is read.
int ReadRecord(void* arg, size_t size, Record& r) {
    r.address = Address(arg);
    if (!CopyFromUser(r.address, size, r.bytes)) return EFAULT;
    if (Get32(r.bytes, li::kMaxDataSizeAt) < size) return EINVAL;
    return 0;
}

// Both the node and the IOC number must match, and an adapter that has vanished counts as none;
// callers answer ENODEV.
Adapter* AdapterOf(Model& model, const std::string& node, const Bytes& record) {
    Adapter* a = FindAdapter(model, node, Get32(record, li::kIocNumberAt));
    return a != nullptr && !AdapterVanished(*a) ? a : nullptr;
}

DriverOutcome AdapterInformation(Model& model, const std::string& node, void* arg) {
    Record r;
    if (int err = ReadRecord(arg, li::kAdapterInfoSize, r)) return Fail(err);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    Bytes& b = r.bytes;
    Put32(b, li::kAdapterTypeAt, a->adapterType);
    Put32(b, li::kAdapterPortAt, 0);
    Put32(b, li::kPciDeviceIdAt, a->pci.deviceId);
    Put32(b, li::kHardwareRevisionAt, a->pci.revision);
    Put32(b, li::kSubsystemDeviceAt, a->pci.subsystemDeviceId);
    Put32(b, li::kSubsystemVendorAt, a->pci.subsystemVendorId);
    // Offsets 36, 80 and 82 are written as zero whatever the caller passed.
    Put32(b, 36, 0);
    Put32(b, li::kFirmwareVersionAt, a->firmwareVersion);
    Put32(b, li::kBiosVersionAt, a->biosVersion);
    // Cut to one byte less than the field, leaving room for a terminating NUL.
    PutText(b, li::kDriverVersionAt, li::kDriverVersionSize, a->driverVersion.substr(0, li::kDriverVersionSize - 1), '\0');
    Put8(b, 80, 0);
    Put8(b, li::kScsiIdAt, a->scsiId);
    Put16(b, 82, 0);
    // Bus is shifted above bit 8, function sits in bits 5-7 and device in bits 0-4: bus 3, device
    // 0, function 1 gives 0x320.
    Put32(b, li::kPciLocationAt, (a->pci.bus << 8) | ((a->pci.function & 7u) << 5) | (a->pci.device & 0x1Fu));
    Put32(b, li::kPciSegmentAt, a->pci.segment);
    if (!CopyToUser(r.address, b)) return Fail(EFAULT);
    return {};
}

DriverOutcome Mapping(Model& model, const std::string& node, void* arg) {
    Record r;
    if (int err = ReadRecord(arg, li::kMappingSize, r)) return Fail(err);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    uint32_t target = Get32(r.bytes, li::kTargetAt);
    uint32_t bus = Get32(r.bytes, li::kBusAt);
    uint16_t handle = Get16(r.bytes, li::kHandleAt);
    // Only one direction per call: all-ones bus and target with a real handle ask for the address;
    // an all-ones handle with a real bus and target asks for the handle. Anything else is EINVAL.
    if (bus == 0xFFFFFFFF && target == 0xFFFFFFFF && handle != 0xFFFF) {
        if (!HostAddressOfHandle(*a, handle, bus, target)) return Fail(ENXIO);
        Put32(r.bytes, li::kTargetAt, target);
        Put32(r.bytes, li::kBusAt, bus);
    } else if (handle == 0xFFFF && bus != 0xFFFFFFFF && target != 0xFFFFFFFF) {
        if (!HandleOfHostAddress(*a, bus, target, handle)) return Fail(ENXIO);
        Put16(r.bytes, li::kHandleAt, handle);
    } else {
        return Fail(EINVAL);
    }
    if (!CopyToUser(r.address, r.bytes)) return Fail(EFAULT);
    return {};
}

// Sense is passed on only for reply function 0x00 or 0x16 with bit 0 of byte 13 set.
bool HasSense(const Bytes& reply) {
    uint8_t function = Get8(reply, 3);
    return (function == 0x00 || function == 0x16) && (Get8(reply, 13) & 0x01);
}

DriverOutcome Command(Model& model, const std::string& node, void* arg) {
    Record r;
    // Only the header up to the frame is read here, because the frame's length comes from the
    // header.
    if (int err = ReadRecord(arg, li::kFrameAt, r)) return Fail(err);
    // The size check uses the whole header, first frame word included.
    if (Get32(r.bytes, li::kMaxDataSizeAt) < li::kCommandSize) return Fail(EINVAL);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    const Bytes& h = r.bytes;
    // The SGE offset counts 4-byte words: 6 gives a 24-byte frame.
    size_t frameBytes = static_cast<size_t>(Get32(h, li::kSgeOffsetAt)) * 4;
    uint32_t dataInLength = Get32(h, li::kDataInLengthAt);
    uint32_t dataOutLength = Get32(h, li::kDataOutLengthAt);
    uint32_t maxReply = Get32(h, li::kMaxReplyAt);
    uint32_t maxSense = Get32(h, li::kMaxSenseAt);
    if (frameBytes < 4 || frameBytes > li::kMaxFrameBytes) return Fail(EINVAL);
    if (dataInLength > li::kMaxDataBytes || dataOutLength > li::kMaxDataBytes || maxReply > li::kMaxFrameBytes ||
        maxSense > 4096)
        return Fail(EINVAL);
    uint64_t replyPtr = Get64(h, li::kReplyPtrAt);
    uint64_t dataInPtr = Get64(h, li::kDataInPtrAt);
    uint64_t dataOutPtr = Get64(h, li::kDataOutPtrAt);
    uint64_t sensePtr = Get64(h, li::kSensePtrAt);

    Request req;
    // The frame, the data going out, and every buffer the answer goes to are
    // read before the firmware sees the request, so an unreadable buffer is
    // refused before it has any effect.
    Bytes probeIn, probeReply, probeSense;
    if (!CopyFromUser({{r.address + li::kFrameAt, frameBytes, &req.frame},
                       {dataOutPtr, dataOutLength, &req.dataOut},
                       {dataInPtr, dataInLength, &probeIn},
                       {replyPtr, maxReply, &probeReply},
                       {sensePtr, maxSense, &probeSense}}))
        return Fail(EFAULT);
    req.dataInCapacity = dataInLength;
    req.senseCapacity = maxSense;

    // From here on the firmware may have acted, so changed is reported even on failure.
    Reply reply = ProcessRequest(*a, req);
    DriverOutcome out;
    out.changed = reply.changed;
    if (reply.failErrno) {
        out.result = -reply.failErrno;
        return out;
    }
    // With no reply the caller waits the request's timeout, or 10 seconds when it is 0, and then
    // gets ETIMEDOUT.
    if (reply.noReply) {
        uint32_t timeout = Get32(h, li::kTimeoutAt);
        out.waitSeconds = timeout ? timeout : 10;
        out.result = -ETIMEDOUT;
        return out;
    }
    Bytes frame = reply.frame;
    // The frame is cut to maxReply, but HasSense reads the uncut frame, so a short reply buffer
    // still gets sense.
    if (frame.size() > maxReply) frame.resize(maxReply);
    Bytes sense = HasSense(reply.frame) ? reply.sense : Bytes();
    // A failed copy gives EFAULT, but changed keeps its value, since the firmware has already
    // acted.
    if (!CopyToUser({{replyPtr, frame.size(), &frame}, {dataInPtr, reply.dataIn.size(), &reply.dataIn},
                     {sensePtr, sense.size(), &sense}}))
        out.result = -EFAULT;
    return out;
}

DriverOutcome EventQuery(Model& model, const std::string& node, void* arg) {
    Record r;
    if (int err = ReadRecord(arg, li::kEventQuerySize, r)) return Fail(err);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    Put16(r.bytes, li::kEventCapacityAt, static_cast<uint16_t>(kDriverEventCapacity));
    // Reports the count DriverEvents would deliver now, already capped at the capacity.
    Put16(r.bytes, li::kEventEntriesHeldAt, static_cast<uint16_t>(DriverEvents(*a).size()));
    for (size_t w = 0; w < li::kEventTypeWords; ++w) Put32(r.bytes, li::kEventQueryTypesAt + 4 * w, a->driverEventTypes[w]);
    if (!CopyToUser(r.address, r.bytes)) return Fail(EFAULT);
    return {};
}

DriverOutcome EventEnable(Model& model, const std::string& node, void* arg) {
    Record r;
    if (int err = ReadRecord(arg, li::kEventEnableSize, r)) return Fail(err);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    // Every type word is replaced; the new mask filters the next event query or report, and
    // nothing is copied back.
    for (size_t w = 0; w < li::kEventTypeWords; ++w) a->driverEventTypes[w] = Get32(r.bytes, li::kEventEnableTypesAt + 4 * w);
    return {};
}

// Fills as many events as the caller's record has room for, oldest first,
// and leaves the rest of the record as it was.
DriverOutcome EventReport(Model& model, const std::string& node, void* arg) {
    Record r;
    if (int err = ReadRecord(arg, li::kEventReportSize, r)) return Fail(err);
    Adapter* a = AdapterOf(model, node, r.bytes);
    if (!a) return Fail(ENODEV);
    // ReadRecord has already required the max data size to reach the fixed record size, and the
    // count of entries is what fits after the first entry's offset.
    const size_t room = (Get32(r.bytes, li::kMaxDataSizeAt) - li::kEventReportFirstAt) / li::kEventEntrySize;
    const std::vector<DriverEvent> events = DriverEvents(*a);
    const size_t n = std::min(room, events.size());
    // Only the header and n entries are written back, so the caller's bytes past them stay as they
    // were.
    Bytes out(r.bytes.begin(), r.bytes.begin() + li::kEventReportFirstAt);
    out.resize(li::kEventReportFirstAt + n * li::kEventEntrySize, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = li::kEventReportFirstAt + i * li::kEventEntrySize;
        Put32(out, at + li::kEventCodeAt, events[i].code);
        Put32(out, at + li::kEventContextAt, events[i].context);
        for (size_t k = 0; k < events[i].data.size() && k < li::kEventDataSize; ++k)
            Put8(out, at + li::kEventDataAt + k, events[i].data[k]);
    }
    if (!CopyToUser(r.address, out)) return Fail(EFAULT);
    return {};
}

}  // namespace

// The device bus is searched first, and volume targets count only visible volumes. For volumes
// [visible A, hidden B, visible C], C is target 1 on bus 1.
bool HostAddressOfHandle(const Adapter& a, uint16_t handle, uint32_t& bus, uint32_t& target) {
    const std::vector<uint16_t> onDeviceBus = DeviceBusHandles(a);
    for (size_t i = 0; i < onDeviceBus.size(); ++i)
        if (onDeviceBus[i] == handle) {
            bus = kDeviceBus;
            target = static_cast<uint32_t>(i);
            return true;
        }
    uint32_t index = 0;
    for (const auto& v : a.volumes) {
        if (!VolumeVisible(v)) continue;
        if (v.handle == handle) {
            bus = kVolumeBus;
            target = index;
            return true;
        }
        ++index;
    }
    return false;
}

// The inverse of HostAddressOfHandle over the same lists; a bus other than 0 or 1 has no targets.
bool HandleOfHostAddress(const Adapter& a, uint32_t bus, uint32_t target, uint16_t& handle) {
    if (bus == kDeviceBus) {
        const std::vector<uint16_t> onDeviceBus = DeviceBusHandles(a);
        if (target >= onDeviceBus.size()) return false;
        handle = onDeviceBus[target];
        return true;
    }
    if (bus != kVolumeBus) return false;
    uint32_t index = 0;
    for (const auto& v : a.volumes) {
        if (!VolumeVisible(v)) continue;
        if (index++ == target) {
            handle = v.handle;
            return true;
        }
    }
    return false;
}

// A node counts as served when any adapter names it, even one that has vanished.
bool NodeServed(const Model& model, const std::string& node) {
    for (const auto& a : model.adapters)
        if (a.node == node) return true;
    return false;
}

DriverOutcome DriverIoctl(Model& model, const std::string& node, unsigned long request, void* record) {
    switch (request) {
    case li::kAdapterInfo:
        return AdapterInformation(model, node, record);
    case li::kCommand:
        return Command(model, node, record);
    case li::kMapping:
        return Mapping(model, node, record);
    case li::kEventQuery:
        return EventQuery(model, node, record);
    case li::kEventEnable:
        return EventEnable(model, node, record);
    case li::kEventReport:
        return EventReport(model, node, record);
    default:
        // A request code the driver does not know gets ENOTTY, as an ioctl on the wrong device
        // would.
        return Fail(ENOTTY);
    }
}

}  // namespace emu
