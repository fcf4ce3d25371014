/*
 * Validates the host-side view that a topology attaches to adapters, drives and volumes. On the
 * first element that fails it throws TopologyError with a path such as
 * adapters[0].devices[2].os.block. CheckOsView walks the adapters in order, checks each adapter's
 * SCSI host number and hands every present drive or volume disk to a single Checker. That Checker
 * keeps its name, device-number and by-id sets for the whole run, so uniqueness holds across all
 * adapters, not per adapter. The free helpers each check one kind of string: path words, kernel
 * names, major:minor numbers and mount/use records.
 */
#include "emu/model/os_view_check.h"

#include <set>

#include "emu/model/topology_values.h"

namespace emu {

namespace {

[[noreturn]] void Fail(const std::string& msg) { throw TopologyError(msg); }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Names become words of served paths: one word, never "." or "..".
void CheckWord(const std::string& name, size_t longest, const std::string& where) {
    if (name.empty()) Fail(where + ": needed");
    if (name.size() > longest) Fail(where + ": \"" + name + "\" is longer than " + std::to_string(longest));
    // A leading '.' is refused, which also rules out "." and ".." and hidden names.
    if (name[0] == '.') Fail(where + ": \"" + name + "\" may not start with '.'");
    for (char c : name)
        if (c == '/' || c == ' ' || IsControl(c)) Fail(where + ": \"" + name + "\" is not a single file name");
}

// Device and file system names: the kernel keeps them in 32 bytes with the
// terminator.
void CheckKernelName(const std::string& name, const std::string& where) {
    // 31 characters leave room for the terminator. CheckWord runs first, so the empty and too-long
    // messages come before the character-class one.
    CheckWord(name, 31, where);
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) Fail(where + ": \"" + name + "\" is not a plain name (letters, digits, '-', '_', '.')");
    }
}

void CheckDevNumber(const std::string& dev, const std::string& where) {
    // Splits at the first colon. A second colon lands in the minor part and fails the digit test.
    const size_t colon = dev.find(':');
    auto digits = [](const std::string& s) {
        if (s.empty() || s.size() > 9) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // Each side needs 1 to 9 digits: "8:1" and "259:0" pass, while "8:", ":1" and "8:1:2" fail.
    if (colon == std::string::npos || !digits(dev.substr(0, colon)) || !digits(dev.substr(colon + 1)))
        Fail(where + ": \"" + dev + "\" is not major:minor");
}

void CheckUse(const OsUse& use, const std::string& where) {
    // A mount point and its file system type must come together; either one alone fails.
    if (!use.mount.empty()) {
        if (use.mount[0] != '/') Fail(where + ".mount: \"" + use.mount + "\" is not an absolute path");
        if (use.mount.size() > 4095) Fail(where + ".mount: longer than 4095");
        for (char c : use.mount)
            if (IsControl(c)) Fail(where + ".mount: holds a control character");
        if (use.fstype.empty()) Fail(where + ".fstype: needed with mount");
    } else if (!use.fstype.empty()) {
        Fail(where + ".fstype: given without mount");
    }
    if (!use.fstype.empty()) CheckKernelName(use.fstype, where + ".fstype");
    // Holders are checked only as names. Nothing here ties them to another described disk.
    for (size_t i = 0; i < use.holders.size(); ++i)
        CheckKernelName(use.holders[i], where + ".holders[" + std::to_string(i) + "]");
}

class Checker {
public:
    void Disk(const OsDisk& disk, const std::string& where) {
        Name(disk.block, disk.dev, where, ".block");
        for (size_t i = 0; i < disk.byId.size(); ++i) {
            const std::string at = where + ".byId[" + std::to_string(i) + "]";
            CheckWord(disk.byId[i], 255, at);
            // By-id names must be unique across every disk of the model, not just within this
            // disk.
            if (!byId_.insert(disk.byId[i]).second) Fail(at + ": \"" + disk.byId[i] + "\" is used twice");
        }
        CheckUse(disk.use, where);
        for (size_t i = 0; i < disk.partitions.size(); ++i) {
            const OsPartition& p = disk.partitions[i];
            const std::string at = where + ".partitions[" + std::to_string(i) + "]";
            // Partitions share the name and device-number sets with disks, so a partition cannot
            // reuse any disk's name or major:minor. Its name must also be strictly longer than the
            // disk's: "sda1" passes for disk "sda", but "sda" and "sdb1" fail.
            Name(p.name, p.dev, at, ".name");
            // The host tells a partition from other entries of the disk's
            // directory by this prefix.
            if (p.name.size() <= disk.block.size() || p.name.compare(0, disk.block.size(), disk.block) != 0)
                Fail(at + ".name: \"" + p.name + "\" does not start with the disk's name \"" + disk.block + "\"");
            CheckUse(p.use, at);
        }
    }

private:
    void Name(const std::string& name, const std::string& dev, const std::string& where, const char* nameField) {
        CheckKernelName(name, where + nameField);
        CheckDevNumber(dev, where + ".dev");
        // Name and dev are tracked in separate sets, so two disks with different names still clash
        // on a shared dev.
        if (!names_.insert(name).second) Fail(where + nameField + ": \"" + name + "\" is used twice");
        if (!devs_.insert(dev).second) Fail(where + ".dev: \"" + dev + "\" is used twice");
    }

    std::set<std::string> names_;
    std::set<std::string> devs_;
    std::set<std::string> byId_;
};

}  // namespace

void CheckOsView(const Model& model) {
    Checker checker;
    std::set<uint32_t> hosts;
    for (size_t ai = 0; ai < model.adapters.size(); ++ai) {
        const Adapter& a = model.adapters[ai];
        const std::string at = "adapters[" + std::to_string(ai) + "]";
        // SCSI host numbers must be unique across adapters. Adapters without an os entry take no
        // number.
        if (a.os && !hosts.insert(a.os->scsiHost).second)
            Fail(at + ".os.scsiHost: host " + std::to_string(a.os->scsiHost) + " is used twice");
        // A disk view is refused unless its adapter has an os entry. This adapter's own host was
        // checked just above.
        auto disk = [&](const std::optional<OsDisk>& os, const std::string& where) {
            if (!os) return;
            if (!a.os) Fail(where + ".os: the adapter has no os.scsiHost");
            checker.Disk(*os, where + ".os");
        };
        for (size_t i = 0; i < a.devices.size(); ++i) {
            const std::string where = at + ".devices[" + std::to_string(i) + "]";
            // Only drives may carry a block device; an enclosure processor with one fails.
            if (a.devices[i].os && a.devices[i].enclosureProcessor)
                Fail(where + ".os: an enclosure processor has no block device");
            disk(a.devices[i].os, where);
        }
        // Volume disks go through the same Checker, so they share the uniqueness sets with drive
        // disks.
        for (size_t i = 0; i < a.volumes.size(); ++i) disk(a.volumes[i].os, at + ".volumes[" + std::to_string(i) + "]");
    }
}

}  // namespace emu
