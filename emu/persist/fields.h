// One list of fields per model struct, walked by a visitor: the topology
// reader and the state writer use the same lists, so a field can never be
// saved without being loaded again (or the other way round).
#pragma once

#include "emu/model/model.h"

namespace emu {

// Pairs a JSON name with its numeric code. The tables below feed the Enum visitor calls, so a
// field is written by name and read back by name or by number.
struct NamedValue {
    const char* name;
    uint32_t value;
};

// Codes are not contiguous: RAID10 is 5, and a stored type with no entry here, such as 3, is
// written as a bare number.
inline constexpr NamedValue kVolumeTypes[] = {{"RAID0", 0}, {"RAID1E", 1}, {"RAID1", 2}, {"RAID10", 5}};
inline constexpr NamedValue kVolumeStates[] = {{"MISSING", 0}, {"FAILED", 1},   {"INITIALIZING", 2},
                                               {"ONLINE", 3},  {"DEGRADED", 4}, {"OPTIMAL", 5}};
inline constexpr NamedValue kPhysDiskStates[] = {{"NOT_CONFIGURED", 0}, {"NOT_COMPATIBLE", 1}, {"OFFLINE", 2},
                                                 {"ONLINE", 3},         {"HOT_SPARE", 4},      {"DEGRADED", 5},
                                                 {"REBUILDING", 6},     {"OPTIMAL", 7}};
inline constexpr NamedValue kIocStates[] = {{"RESET", 0}, {"READY", 1}, {"OPERATIONAL", 2}, {"FAULT", 3}};
inline constexpr NamedValue kProtocols[] = {{"SAS", 0}, {"SATA", 1}};
inline constexpr NamedValue kMedia[] = {{"HDD", 0}, {"SSD", 1}};

// Each VisitFields overload names a struct's JSON members and the visitor call that decides their
// form. Hex members are written as "0x..." strings and Num members as numbers, but Reader::Hex
// reads exactly as Reader::Num. The JSON name is the saved key, so renaming one (e.g. "phys" for
// phyCount) breaks reading files already written.
template <typename V>
void VisitFields(V& v, PciIdentity& p) {
    v.Hex("vendorId", p.vendorId);
    v.Hex("deviceId", p.deviceId);
    v.Num("revision", p.revision);
    v.Hex("subsystemVendorId", p.subsystemVendorId);
    v.Hex("subsystemDeviceId", p.subsystemDeviceId);
    v.Num("segment", p.segment);
    v.Num("bus", p.bus);
    v.Num("device", p.device);
    v.Num("function", p.function);
    v.Num("slot", p.slot);
    v.Num("linkWidth", p.linkWidth);
    v.Num("linkSpeed", p.linkSpeed);
}

// A disk and its partitions carry the same uses, under the same names.
template <typename V>
void VisitUse(V& v, OsUse& u) {
    // These members share the enclosing object with the disk's or partition's own members, so none
    // of these names may also be used by OsDisk or OsPartition.
    v.NullableText("mount", u.mount);
    v.Text("fstype", u.fstype);
    v.Bool("swap", u.swap);
    v.Strings("holders", u.holders);
}

template <typename V>
void VisitFields(V& v, OsPartition& p) {
    v.Text("name", p.name);
    v.Text("dev", p.dev);
    VisitUse(v, p.use);
}

template <typename V>
void VisitFields(V& v, OsDisk& d) {
    v.Text("block", d.block);
    v.Text("dev", d.dev);
    v.Strings("byId", d.byId);
    // Partitions are a nested list of objects; on read, a present list replaces the old one
    // entirely.
    v.List("partitions", d.partitions);
    VisitUse(v, d.use);
    v.Bool("busy", d.busy);
}

template <typename V>
void VisitFields(V& v, AdapterOs& o) {
    v.Num("scsiHost", o.scsiHost);
}

template <typename V>
void VisitFields(V& v, Device& d) {
    v.Num("handle", d.handle);
    v.Bool("enclosureProcessor", d.enclosureProcessor);
    // JSON names drop the "Handle" suffix: "enclosure" and "parent" hold the handles of the
    // device's enclosure and parent.
    v.Num("enclosure", d.enclosureHandle);
    v.Num("slot", d.slot);
    v.Num("parent", d.parentHandle);
    v.Num("phy", d.phy);
    v.Hex("sasAddress", d.sasAddress);
    v.Hex("deviceName", d.deviceName);
    v.Num("accessStatus", d.accessStatus);
    // Protocol and medium are written by name through kProtocols and kMedia; on read, a number is
    // accepted as well.
    v.Enum("protocol", d.protocol, kProtocols);
    v.Enum("medium", d.medium, kMedia);
    v.Num("blockSize", d.blockSize);
    v.Num("blocks", d.blocks);
    v.Num("physicalBlockExponent", d.physicalBlockExponent);
    v.Bool("piCapable", d.piCapable);
    v.Num("piType", d.piType);
    v.Bool("zoned", d.zoned);
    v.Bool("removable", d.removable);
    v.Num("lun", d.lun);
    v.Bool("writeCache", d.writeCache);
    v.Bool("partialCapable", d.partialCapable);
    v.Bool("slumberCapable", d.slumberCapable);
    v.Num("rotationRate", d.rotationRate);
    v.Num("formFactor", d.formFactor);
    v.Text("vendor", d.vendor);
    v.Text("product", d.product);
    v.Text("revision", d.revision);
    v.Text("serial", d.serial);
    v.Text("unitSerial", d.unitSerial);
    v.Hex("wwn", d.wwn);
    v.Text("designator", d.designator);
    v.Text("fruPartNumber", d.fruPartNumber);
    v.Text("ataModel", d.ataModel);
    v.Text("ataFirmware", d.ataFirmware);
    v.Bool("firstBlockZeroed", d.firstBlockZeroed);
    // An absent "os" leaves the field as it was, null clears it, and the Writer omits the member
    // when it is empty.
    v.Optional("os", d.os);
}

template <typename V>
void VisitFields(V& v, Expander& e) {
    v.Num("handle", e.handle);
    v.Num("parent", e.parentHandle);
    v.Num("enclosure", e.enclosureHandle);
    v.Hex("sasAddress", e.sasAddress);
    v.Num("phys", e.phyCount);
    v.Num("uplinkPhy", e.uplinkPhy);
    v.Num("uplinkWidth", e.uplinkWidth);
}

template <typename V>
void VisitFields(V& v, Enclosure& e) {
    v.Num("handle", e.handle);
    v.Hex("logicalId", e.logicalId);
    v.Num("slots", e.slotCount);
    v.Num("firstSlot", e.firstSlot);
    v.Num("sep", e.sepHandle);
    // Slot control maps slot number to a 32-bit value and is saved as an object whose keys are
    // decimal slot numbers.
    v.SlotMap("slotControl", e.slotControl);
}

template <typename V>
void VisitFields(V& v, VolumeMember& m) {
    v.Num("physDisk", m.physDiskNumber);
    v.Num("map", m.map);
    v.Num("raidSet", m.raidSet);
}

template <typename V>
void VisitFields(V& v, BackgroundOperation& o) {
    v.Num("kind", o.kind);
    v.Num("totalBlocks", o.totalBlocks);
    v.Num("remainingBlocks", o.remainingBlocks);
    v.Num("rate", o.rate);
    v.Num("since", o.since);
}

template <typename V>
void VisitFields(V& v, Volume& vol) {
    v.Num("handle", vol.handle);
    v.Enum("type", vol.type, kVolumeTypes);
    v.Enum("state", vol.state, kVolumeStates);
    v.Hex("statusFlags", vol.statusFlags);
    v.Hex("settings", vol.settings);
    v.Num("hotSparePool", vol.hotSparePool);
    v.Num("maxLba", vol.maxLba);
    v.Num("stripeSize", vol.stripeSize);
    v.Num("supportedPhysDisks", vol.supportedPhysDisks);
    v.Num("resyncRate", vol.resyncRate);
    v.Num("scrubDuration", vol.scrubDuration);
    v.Num("inactiveStatus", vol.inactiveStatus);
    v.Bool("foreign", vol.foreign);
    v.Bool("piEnabled", vol.piEnabled);
    v.Text("name", vol.name);
    v.Hex("wwid", vol.wwid);
    v.Blob("guid", vol.guid);
    // Members are a list of VolumeMember objects; "physDisk" in each holds a phys-disk number, not
    // a device handle.
    v.List("members", vol.members);
    // The operation is a nested object that is always written; on read, an absent member leaves
    // the existing struct unchanged.
    v.Object("operation", vol.operation);
    v.Optional("os", vol.os);
}

template <typename V>
void VisitFields(V& v, PhysDisk& pd) {
    v.Num("number", pd.number);
    v.Num("handle", pd.handle);
    v.Enum("state", pd.state, kPhysDiskStates);
    v.Num("offlineReason", pd.offlineReason);
    v.Num("incompatibleReason", pd.incompatibleReason);
    v.Hex("attributes", pd.attributes);
    v.Hex("statusFlags", pd.statusFlags);
    v.Num("hotSparePool", pd.hotSparePool);
    v.Num("coercedMaxLba", pd.coercedMaxLba);
    // missingDrive behaves like os: a present object is read, null resets it, absence keeps it.
    v.Optional("missingDrive", pd.missingDrive);
}

template <typename V>
void VisitFields(V& v, LogEntry& e) {
    v.Num("timestamp", e.timestamp);
    v.Num("sequence", e.sequence);
    v.Hex("locale", e.locale);
    v.Hex("code", e.code);
    // Log data is a byte blob, written as lowercase hex and read back from hex with optional
    // separators.
    v.Blob("data", e.data);
}

template <typename V>
void VisitFields(V& v, FaultRule& f) {
    v.Int("function", f.function);
    v.Int("action", f.action);
    v.Int("pageType", f.pageType);
    v.Int("pageNumber", f.pageNumber);
    v.Int("extPageType", f.extPageType);
    v.Int("pageAddress", f.pageAddress);
    v.Int("handle", f.handle);
    v.Int("cdbOpcode", f.cdbOpcode);
    v.Int("errno", f.errnoValue);
    v.Bool("noReply", f.noReply);
    v.Hex("iocStatus", f.iocStatus);
    v.Hex("iocLogInfo", f.iocLogInfo);
    v.Int("truncateReply", f.truncateReply);
    v.Bool("halfReply", f.halfReply);
    v.Int("asPageAddress", f.asPageAddress);
    v.Bool("vanish", f.vanish);
    v.Int("lateReply", f.lateReply);
    v.Num("count", f.count);
    v.Num("skip", f.skip);
    v.Num("seen", f.seen);
}

template <typename V>
void VisitFields(V& v, Adapter& a) {
    // The adapter's top-level members; "settings" and "comment" are not listed here and pass
    // Finish only because ModelFromJson marks them with Skip.
    v.Num("iocNumber", a.iocNumber);
    v.Text("node", a.node);
    v.Object("pci", a.pci);
    v.Enum("iocState", a.iocState, kIocStates);
    v.Hex("faultCode", a.faultCode);
    v.Bool("irFirmware", a.irFirmware);
    v.Hex("firmwareVersion", a.firmwareVersion);
    v.Hex("productId", a.productId);
    v.Hex("messageVersion", a.messageVersion);
    v.Num("requestCredit", a.requestCredit);
    v.Num("maxTargets", a.maxTargets);
    v.Num("maxEnclosures", a.maxEnclosures);
    v.Num("maxExpanders", a.maxExpanders);
    v.Num("maxVolumes", a.maxVolumes);
    v.Num("scsiId", a.scsiId);
    v.Num("phys", a.phyCount);
    v.Hex("sasAddress", a.sasAddress);
    v.Text("chipName", a.chipName);
    v.Text("boardName", a.boardName);
    v.Text("driverVersion", a.driverVersion);
    v.Num("adapterType", a.adapterType);
    v.Hex("biosVersion", a.biosVersion);
    v.Num("biosImageSize", a.biosImageSize);
    v.Num("temperature", a.temperature);
    v.Num("iocSpeedMhz", a.iocSpeedMhz);
    v.Hex("processorState", a.processorState);
    v.Num("doorbellAckPolls", a.doorbellAckPolls);
    v.Num("uptimeSeconds", a.uptimeSeconds);
    v.Num("resetTime", a.resetTime);
    v.Num("operationRate", a.operationRate);
    v.Num("logSequence", a.logSequence);
    v.Num("volumesCreated", a.volumesCreated);
    v.Optional("os", a.os);
    v.List("expanders", a.expanders);
    v.List("enclosures", a.enclosures);
    v.List("devices", a.devices);
    v.List("volumes", a.volumes);
    v.List("physDisks", a.physDisks);
    v.List("log", a.log);
    v.List("faults", a.faults);
    // Stored pages are saved as a list of entries with all three images; on load, these entries
    // replace the pages rebuilt from settings.
    v.Pages("pageImages", a.pages);
}

}  // namespace emu
