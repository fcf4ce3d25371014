// The controller model: what the firmware of each adapter knows about
// itself and about the SAS domain behind it. Everything that can change at
// run time lives here and is written to the state file; page images and
// replies are built from it on demand.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emu/layouts/wire.h"
#include "emu/model/os_view.h"

namespace emu {

enum class IocState : uint8_t { Reset, Ready, Operational, Fault };

enum class Protocol : uint8_t { Sas, Sata };

enum class Medium : uint8_t { Hdd, Ssd };

// Where the firmware keeps a copy of a configuration page.
enum class PageCopy : uint8_t { Current, Default, Nvram };

struct PciIdentity {
    uint16_t vendorId = 0xF0C1;
    // A controller the program drives (current generation, IR firmware's
    // board) unless the topology says otherwise: no ID at all would be
    // silently passed over by discovery.
    uint16_t deviceId = 0x0C21;
    uint8_t revision = 0;
    uint16_t subsystemVendorId = 0xF0C1;
    uint16_t subsystemDeviceId = 0;
    uint16_t segment = 0;
    uint32_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint8_t slot = 0xFF;  // physical slot; 0xFF = unknown
    uint8_t linkWidth = 8;
    uint8_t linkSpeed = 3;
};

// A SAS end device: a drive or an enclosure processor.
struct Device {
    uint16_t handle = 0;
    bool enclosureProcessor = false;
    uint16_t enclosureHandle = 0;
    uint16_t slot = 0;
    uint16_t parentHandle = 0;  // expander handle; 0 = attached to the IOC's own phy
    uint8_t phy = 0;            // phy of the parent (or the IOC) the device is attached to
    uint64_t sasAddress = 0;
    uint64_t deviceName = 0;
    uint8_t accessStatus = 0;
    Protocol protocol = Protocol::Sas;
    Medium medium = Medium::Hdd;
    uint32_t blockSize = 512;
    uint64_t blocks = 0;  // logical blocks
    uint8_t physicalBlockExponent = 0;  // logical blocks per physical block, as a power of 2
    bool piCapable = false;
    uint8_t piType = 0;  // formatted protection type; 0 = not formatted with PI
    bool zoned = false;
    bool removable = false;
    uint8_t lun = 0;
    bool writeCache = true;
    bool partialCapable = false;
    bool slumberCapable = false;
    uint16_t rotationRate = 7200;  // 1 = non-rotating
    uint8_t formFactor = 3;        // 2 = 3.5 inch, 3 = 2.5 inch
    std::string vendor;            // INQUIRY vendor (8 characters)
    std::string product;           // INQUIRY product (16)
    std::string revision;          // INQUIRY revision (4)
    std::string serial;            // serial as the drive reports it (INQUIRY bytes 36-55, VPD 0x80)
    std::string unitSerial;        // VPD 0x80 text when it differs from `serial` (blanks kept)
    uint64_t wwn = 0;              // logical unit name (NAA 5, or EUI-64 below)
    std::string designator = "NAA";  // logical unit designator: NAA, EUI64 or T10 (vendor text only)
    std::string fruPartNumber;     // OEM part number carried in INQUIRY
    std::string ataModel;          // SATA drives: IDENTIFY model (40)
    std::string ataFirmware;       // SATA drives: IDENTIFY firmware (8)
    // Whether the volume deletion that last released this drive cleared its
    // first block (a drive that never left a volume keeps false).
    bool firstBlockZeroed = false;
    std::optional<OsDisk> os;  // the host's block device while the driver maps the drive
};

struct Expander {
    uint16_t handle = 0;
    uint16_t parentHandle = 0;
    uint16_t enclosureHandle = 0;
    uint64_t sasAddress = 0;
    uint8_t phyCount = 24;
    uint8_t uplinkPhy = 0;  // first IOC phy of the wide port
    uint8_t uplinkWidth = 4;
};

struct Enclosure {
    uint16_t handle = 0;
    uint64_t logicalId = 0;
    uint16_t slotCount = 0;
    uint16_t firstSlot = 0;
    uint16_t sepHandle = 0;  // 0 = no enclosure processor
    // Per-slot controls last written through the enclosure processor.
    std::map<uint16_t, uint32_t> slotControl;
};

struct VolumeMember {
    uint8_t physDiskNumber = 0;
    uint8_t map = 0;
    uint8_t raidSet = 0;
};

// Background operation of a volume (resync, rebuild, init, consistency check).
// `remainingBlocks` is what was left at clock time `since`; the operation
// moves on by `rate` blocks per second from there (0 = held where it is).
struct BackgroundOperation {
    uint8_t kind = 0;  // 0 = none; raid::OperationKind otherwise
    uint64_t totalBlocks = 0;
    uint64_t remainingBlocks = 0;
    uint32_t rate = 0;
    uint64_t since = 0;  // milliseconds since the adapter's reset
};

struct Volume {
    uint16_t handle = 0;
    uint8_t type = 2;   // 0 RAID0, 1 RAID1E, 2 RAID1, 5 RAID10
    uint8_t state = 5;  // 0 missing .. 5 optimal
    uint32_t statusFlags = 0x00000001;
    uint16_t settings = 0;
    uint8_t hotSparePool = 0;
    uint64_t maxLba = 0;
    uint32_t stripeSize = 0;  // in blocks
    uint8_t supportedPhysDisks = 0;
    uint8_t resyncRate = 0;
    uint16_t scrubDuration = 0;
    uint8_t inactiveStatus = 0;
    bool foreign = false;  // not part of this controller's active configuration
    bool piEnabled = false;  // created with protection information (RAID action data word bit 31)
    std::string name;
    uint64_t wwid = 0;
    Bytes guid;  // 24 bytes
    std::vector<VolumeMember> members;
    BackgroundOperation operation;
    std::optional<OsDisk> os;  // the host's block device while the driver maps the volume
};

// A drive the RAID firmware tracks: a volume member or a hot spare.
struct PhysDisk {
    uint8_t number = 0;
    uint16_t handle = 0;
    uint8_t state = 0;  // 0 not configured .. 7 optimal, 4 hot spare
    uint8_t offlineReason = 0;
    uint8_t incompatibleReason = 0;
    uint8_t attributes = 0;
    uint32_t statusFlags = 0;
    uint8_t hotSparePool = 0;
    uint64_t coercedMaxLba = 0;  // 0 = derived from the drive
    // A member whose drive left the domain: the drive as the volume's
    // metadata still describes it, so the disk's pages go on saying which
    // drive the volume misses. Empty while the drive is present.
    std::optional<Device> missingDrive;
};

struct LogEntry {
    uint32_t timestamp = 0;
    uint16_t sequence = 0;
    uint16_t locale = 0;
    uint16_t code = 0;
    Bytes data;  // up to 32 bytes
};

// A rule that makes matching requests misbehave.
struct FaultRule {
    int function = -1;  // -1 = any
    int action = -1;    // configuration action / RAID action / SEP action (byte 0 or 4)
    int pageType = -1;
    int pageNumber = -1;
    int extPageType = -1;
    int64_t pageAddress = -1;
    int handle = -1;  // device handle of SCSI IO, passthrough and SATA requests
    int cdbOpcode = -1;
    // Effects; the first nonzero one wins in this order.
    int errnoValue = 0;     // the ioctl fails with this errno
    bool noReply = false;   // the request is never answered
    uint16_t iocStatus = 0; // reply with this status (no data)
    uint32_t iocLogInfo = 0;
    int truncateReply = -1;  // deliver only this many reply bytes
    bool halfReply = false;  // deliver the status words and half of the data after them
    int64_t asPageAddress = -1;  // a configuration request answered as if it named this page address
    bool vanish = false;     // the adapter is gone from this request on
    // The message unit posts the reply only after the host has read its
    // interrupt status this many times (0: when the next request is
    // posted); -1: on time.
    int lateReply = -1;
    uint32_t count = 0;      // fire this many times (0 = always)
    uint32_t skip = 0;       // let this many matches pass first
    uint32_t seen = 0;       // matches so far (state)
};

// Configuration pages the firmware stores (settings), keyed by page identity.
struct StoredPage {
    Bytes current;
    Bytes defaults;
    Bytes nvram;
};

struct PageId {
    uint8_t type = 0;
    uint8_t number = 0;
    uint8_t extType = 0;
    bool operator<(const PageId& o) const {
        return type != o.type ? type < o.type : number != o.number ? number < o.number : extType < o.extType;
    }
};

struct Adapter {
    uint8_t iocNumber = 0;
    std::string node;  // control node path the driver serves the adapter through
    PciIdentity pci;
    IocState iocState = IocState::Operational;
    uint16_t faultCode = 0;
    bool irFirmware = true;
    uint32_t firmwareVersion = 0;
    uint16_t productId = 0;  // 0 = from the firmware kind
    uint16_t messageVersion = 0x0205;
    uint16_t requestCredit = 3072;
    uint16_t maxTargets = 1024;
    uint16_t maxEnclosures = 64;
    uint16_t maxExpanders = 16;
    uint8_t maxVolumes = 2;
    uint8_t scsiId = 0;
    uint8_t phyCount = 8;
    uint64_t sasAddress = 0;
    std::string chipName;
    std::string boardName;
    std::string driverVersion;
    uint32_t adapterType = 7;
    uint32_t biosVersion = 0;  // 0 = no boot-BIOS image
    uint32_t biosImageSize = 0;
    uint16_t temperature = 45;
    uint8_t iocSpeedMhz = 0;
    uint32_t processorState = 0;
    // Reads of the interrupt status the message unit lets pass before it
    // takes a Doorbell write; a write before then replaces the word.
    uint32_t doorbellAckPolls = 0;

    std::vector<Device> devices;  // kept in handle order
    std::vector<Expander> expanders;
    std::vector<Enclosure> enclosures;  // kept in handle order
    std::vector<Volume> volumes;        // kept in handle order
    std::vector<PhysDisk> physDisks;    // kept in number order
    std::vector<LogEntry> log;
    std::map<PageId, StoredPage> pages;
    std::vector<FaultRule> faults;
    uint32_t uptimeSeconds = 0;  // seconds since reset when the emulation starts
    // Wall-clock second (Unix time) of the adapter's reset; 0 until the
    // first change that needs a time, so a run that only reads saves nothing.
    uint64_t resetTime = 0;
    uint32_t operationRate = 4194304;  // blocks per second of a background operation the firmware starts
    uint16_t logSequence = 0;          // sequence number of the newest event ever logged
    uint32_t volumesCreated = 0;       // makes every volume's world-wide identifier unique
    std::optional<AdapterOs> os;       // absent: the host has no SCSI host for the adapter

    // Not saved: the clock this process runs the adapter on (-1 = wall
    // clock), and the clock reading of the request being answered.
    int64_t fixedClockMs = -1;
    uint64_t clockMs = 0;
    // Not saved either: the driver's event filter (event enable ioctl); bit
    // n of word n/32 lets event n through.
    uint32_t driverEventTypes[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

struct Model {
    std::vector<Adapter> adapters;
};

// Lookups shared by the request handlers.
const Device* FindDevice(const Adapter& a, uint16_t handle);
Device* FindDevice(Adapter& a, uint16_t handle);
const Enclosure* FindEnclosure(const Adapter& a, uint16_t handle);
Enclosure* FindEnclosure(Adapter& a, uint16_t handle);
const Expander* FindExpander(const Adapter& a, uint16_t handle);
const Volume* FindVolume(const Adapter& a, uint16_t handle);
Volume* FindVolume(Adapter& a, uint16_t handle);
const PhysDisk* FindPhysDiskByNumber(const Adapter& a, uint8_t number);
PhysDisk* FindPhysDiskByNumber(Adapter& a, uint8_t number);
const PhysDisk* FindPhysDiskByHandle(const Adapter& a, uint16_t handle);
PhysDisk* FindPhysDiskByHandle(Adapter& a, uint16_t handle);
// The drive behind a physical disk: the device at its handle, or the one it
// remembers after the drive left. Null when neither is there.
const Device* DriveOfDisk(const Adapter& a, const PhysDisk& pd);
Adapter* FindAdapter(Model& m, const std::string& node, uint32_t iocNumber);
const Adapter* FindAdapter(const Model& m, const std::string& node, uint32_t iocNumber);

// The firmware hides RAID physical disks from host I/O while the adapter runs IR.
bool HiddenFromHost(const Adapter& a, uint16_t handle);

}  // namespace emu
