/*
 * Builds an in-memory tree of host files from the OS descriptions of each adapter's drives and
 * volumes: sysfs host and device entries, /sys/block, by-id links, mountinfo and swaps. The
 * constructor adds the root directories first, then each adapter's host link and disks. AddDisk,
 * AddBlock and AddUse create entries and also collect mounts, swaps and exclusive-open claims.
 * AddTables must run last because it renders what was collected into file contents. Find looks
 * paths up and follows links by normalising each target against the link's directory.
 */
#include "emu/driver/host_view.h"

#include <algorithm>
#include <cstdio>

#include "emu/driver/linux_driver.h"

namespace emu {

namespace {

constexpr const char* kScsiHosts = "/sys/class/scsi_host";
constexpr const char* kScsiDevices = "/sys/bus/scsi/devices";
constexpr const char* kBlock = "/sys/block";
constexpr const char* kById = "/dev/disk/by-id";
constexpr const char* kMountInfo = "/proc/self/mountinfo";
constexpr const char* kSwaps = "/proc/swaps";
constexpr const char* kRoots[] = {kScsiHosts, kScsiDevices, kBlock, kById, kMountInfo, kSwaps};

constexpr const char* kSwapsHeader = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
// Mount identifiers start past those of the mounts a booted system makes first.
constexpr int kFirstMountId = 22;
constexpr int kOutsideMountId = 1;

// Device is masked to 5 bits and function to 3: segment 0, bus 3, device 0, function 0 gives
// "0000:03:00.0".
std::string PciAddress(const PciIdentity& pci) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", pci.segment, pci.bus, pci.device & 0x1Fu,
                  pci.function & 7u);
    return text;
}

// A relative target from /sys/class/scsi_host/hostN, under a root bridge at 00:01.0 of the same
// segment, e.g. "../../devices/pci0000:00/0000:00:01.0/0000:03:00.0/host2/scsi_host/host2".
std::string ScsiHostTarget(const PciIdentity& pci, const std::string& host) {
    char bridge[40];
    std::snprintf(bridge, sizeof bridge, "pci%04x:00/%04x:00:01.0", pci.segment, pci.segment);
    return std::string("../../devices/") + bridge + "/" + PciAddress(pci) + "/" + host + "/scsi_host/" + host;
}

// The kernel writes a blank or a backslash as an octal escape, so a mount
// point stays one field of its line (control characters never get this far).
std::string EscapedMountPoint(const std::string& point) {
    std::string out;
    for (char c : point) {
        if (c == ' ') out += "\\040";
        else if (c == '\\') out += "\\134";
        else out += c;
    }
    return out;
}

std::string SwapLine(const std::string& path, int priority) {
    // Pads the path to 40 columns; a longer path still gets one blank, so the fields stay apart.
    // "/dev/sdb2" (9 characters) gets 31 blanks.
    const size_t pad = path.size() < 40 ? 40 - path.size() : 1;
    return path + std::string(pad, ' ') + "partition\t0\t\t0\t\t" + std::to_string(priority) + "\n";
}

// udev names a partition after its disk: "wwn-0x...-part2" for "sda2".
std::string PartitionNumber(const std::string& name) {
    // Walks back over trailing digits: "sda2" gives "2", "nvme0n1p3" gives "3", and a name with no
    // trailing digits gives "".
    size_t at = name.size();
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    return name.substr(at);
}

}  // namespace

// Empty words and "." are dropped, and ".." pops a word but never climbs above the root. The "<="
// makes the loop also visit the text after the last slash. "/dev/../dev/./x" gives "/dev/x", and
// "" gives "/".
std::string NormalisedPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// With an empty model only the four root directories exist, mountinfo is empty and swaps holds
// just its header.
HostView::HostView() : HostView(Model{}) {}

HostView::HostView(const Model& model) {
    // These must come first: Add links a child into its parent only when the parent entry already
    // exists as a directory.
    for (const char* dir : {kScsiHosts, kScsiDevices, kBlock, kById}) Add(dir, Kind::Directory);
    for (const Adapter& a : model.adapters) {
        // An adapter with no OS description contributes neither a host link nor disks.
        if (!a.os) continue;
        const std::string host = "host" + std::to_string(a.os->scsiHost);
        Add(std::string(kScsiHosts) + "/" + host, Kind::Link, ScsiHostTarget(a.pci, host));
        auto disk = [&](uint16_t handle, const std::optional<OsDisk>& os) {
            uint32_t bus = 0;
            uint32_t target = 0;
            // A disk is skipped without an OS description or a host address. Otherwise it is named
            // host:bus:target with LUN always 0, e.g. "2:1:0:0".
            if (!os || !HostAddressOfHandle(a, handle, bus, target)) return;
            AddDisk(std::to_string(a.os->scsiHost) + ":" + std::to_string(bus) + ":" + std::to_string(target) + ":0",
                    *os);
        };
        // A drive the RAID firmware holds never reaches the host's disk list.
        for (const Device& d : a.devices)
            if (!HiddenFromHost(a, d.handle)) disk(d.handle, d.os);
        // Volumes follow drives; a volume hidden from host addressing fails HostAddressOfHandle
        // and is skipped.
        for (const Volume& v : a.volumes) disk(v.handle, v.os);
    }
    // Runs only after every disk has been added, since it renders mounts_ and swaps_ as they
    // stand.
    AddTables();
}

// Matches only at a word boundary: "/sys/block" and "/sys/block/sda" are covered, "/sys/blockx" is
// not.
bool HostView::Covers(const std::string& path) {
    for (const char* root : kRoots) {
        const size_t n = std::char_traits<char>::length(root);
        if (path.compare(0, n, root) == 0 && (path.size() == n || path[n] == '/')) return true;
    }
    return false;
}

// A relative target is resolved against the directory of the link that holds it. A target that is
// not an entry yields null, as does a chain still unresolved after 8 hops.
const HostView::Entry* HostView::Find(const std::string& path, bool follow) const {
    std::string at = path;
    // Links here lead to at most one more link; more than a few is a loop.
    for (int hops = 0; hops < 8; ++hops) {
        auto it = entries_.find(at);
        if (it == entries_.end()) return nullptr;
        // Without follow, a link is returned as itself rather than its target.
        if (!follow || it->second.kind != Kind::Link) return &it->second;
        const std::string& target = it->second.text;
        at = NormalisedPath(target[0] == '/' ? target : at.substr(0, at.rfind('/')) + "/" + target);
    }
    return nullptr;
}

// A path no disk registered gives NotDescribed, distinct from Free.
HostView::Claim HostView::Exclusive(const std::string& path) const {
    auto it = claims_.find(path);
    return it == claims_.end() ? Claim::NotDescribed : it->second;
}

HostView::Entry& HostView::Add(const std::string& path, Kind kind, std::string text) {
    // emplace keeps an existing entry: a second Add of the same path changes nothing and returns
    // the first entry, and the parent's listing gains no duplicate.
    auto [it, fresh] = entries_.emplace(path, Entry{kind, std::move(text), {}});
    if (fresh) {
        const size_t slash = path.rfind('/');
        // The parent is the text before the last slash; the roots' parents, such as "/sys", are no
        // entries, so the roots appear in no listing.
        auto parent = entries_.find(path.substr(0, slash));
        if (parent != entries_.end() && parent->second.kind == Kind::Directory)
            parent->second.children.push_back(path.substr(slash + 1));
    }
    return it->second;
}

void HostView::AddDisk(const std::string& scsiAddress, const OsDisk& disk) {
    const std::string device = std::string(kScsiDevices) + "/" + scsiAddress;
    Add(device, Kind::Directory);
    Add(device + "/block", Kind::Directory);
    Add(device + "/block/" + disk.block, Kind::Directory);
    Add(device + "/block/" + disk.block + "/dev", Kind::File, disk.dev + "\n");

    const std::string dir = std::string(kBlock) + "/" + disk.block;
    // holderUp is the climb from a holders link to /sys/block. "../.." from
    // /sys/block/sda/holders; a partition's holders sit one level deeper and need "../../..".
    AddBlock(dir, disk.block, disk.dev, disk.use, "../..");
    // The whole disk's claim follows its busy flag, and each partition's claim follows whether it
    // is in use.
    claims_["/dev/" + disk.block] = disk.busy ? Claim::Busy : Claim::Free;
    for (const OsPartition& p : disk.partitions) {
        AddBlock(dir + "/" + p.name, p.name, p.dev, p.use, "../../..");
        // A mounted or stacked partition is claimed by what uses it.
        claims_["/dev/" + p.name] = p.use.InUse() ? Claim::Busy : Claim::Free;
    }
    for (const std::string& name : disk.byId) {
        // Each by-id name links to the disk and, for every partition whose name ends in digits,
        // gets a "-partN" link, e.g. "wwn-0x5-part2" to "../../sda2".
        Add(std::string(kById) + "/" + name, Kind::Link, "../../" + disk.block);
        for (const OsPartition& p : disk.partitions) {
            const std::string number = PartitionNumber(p.name);
            if (!number.empty()) Add(std::string(kById) + "/" + name + "-part" + number, Kind::Link, "../../" + p.name);
        }
    }
}

void HostView::AddBlock(const std::string& dir, const std::string& name, const std::string& dev, const OsUse& use,
                        const char* holderUp) {
    Add(dir, Kind::Directory);
    Add(dir + "/dev", Kind::File, dev + "\n");
    Add(dir + "/holders", Kind::Directory);
    for (const std::string& holder : use.holders)
        Add(dir + "/holders/" + holder, Kind::Link, std::string(holderUp) + "/" + holder);
    AddUse(name, dev, use);
}

void HostView::AddUse(const std::string& name, const std::string& dev, const OsUse& use) {
    // Only a mounted use enters the mount table, with "/dev/<name>" as its source.
    if (!use.mount.empty()) mounts_.push_back(Mount{use.mount, dev, use.fstype, "/dev/" + name});
    if (use.swap) swaps_.push_back("/dev/" + name);
}

void HostView::AddTables() {
    // Parents are mounted before what is mounted on them.
    std::stable_sort(mounts_.begin(), mounts_.end(), [](const Mount& x, const Mount& y) { return x.point < y.point; });
    int rootId = kOutsideMountId;
    std::string mountinfo;
    for (size_t i = 0; i < mounts_.size(); ++i) {
        const Mount& m = mounts_[i];
        const int id = kFirstMountId + static_cast<int>(i);
        // Any mount before a "/" mount names kOutsideMountId as its parent, and every one after it
        // names the root's id. With "/" and "/data": ids 22 and 23, parents 1 and 22.
        const int parent = m.point == "/" ? kOutsideMountId : rootId;
        if (m.point == "/") rootId = id;
        mountinfo += std::to_string(id) + " " + std::to_string(parent) + " " + m.dev + " / " +
                     EscapedMountPoint(m.point) + " rw,relatime - " + m.fstype + " " + m.source + " rw\n";
    }
    Add(kMountInfo, Kind::File, mountinfo);

    std::string swaps = kSwapsHeader;
    // Priorities follow collection order: -2, -3, -4 and so on.
    for (size_t i = 0; i < swaps_.size(); ++i) swaps += SwapLine(swaps_[i], -2 - static_cast<int>(i));
    Add(kSwaps, Kind::File, swaps);
}

}  // namespace emu
