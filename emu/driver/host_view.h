// The host's files that tell which block device stands for a volume or drive
// the driver maps, and what uses it: the parts of sysfs, procfs and udev's
// links a program reads to find them, built from the description in the
// model. Outside those parts the view has nothing to say.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emu/model/model.h"

namespace emu {

// "/dev/./x", "//dev/x" and "/dev/../dev/x" name the same file; the path is
// taken apart by its words.
std::string NormalisedPath(const std::string& path);

class HostView {
public:
    enum class Kind : uint8_t { Directory, File, Link };
    struct Entry {
        Kind kind = Kind::Directory;
        std::string text;                   // a file's contents or a link's target
        std::vector<std::string> children;  // a directory's names, in listing order
    };
    // An exclusive open of /dev/<name>.
    enum class Claim : uint8_t { NotDescribed, Free, Busy };

    // Nothing described: the directories are empty, the mount table too.
    HostView();
    explicit HostView(const Model& model);

    // Whether the view stands in for `path` (absolute, normalised), whether
    // or not anything is there.
    static bool Covers(const std::string& path);
    // The entry at `path`, null when there is none; a link in the last word
    // is followed when `follow` (a link that leads out of the view leads
    // nowhere).
    const Entry* Find(const std::string& path, bool follow) const;
    Claim Exclusive(const std::string& path) const;

private:
    struct Mount {
        std::string point;
        std::string dev;
        std::string fstype;
        std::string source;
    };

    Entry& Add(const std::string& path, Kind kind, std::string text = "");
    void AddDisk(const std::string& scsiAddress, const OsDisk& disk);
    void AddBlock(const std::string& dir, const std::string& name, const std::string& dev, const OsUse& use,
                  const char* holderUp);
    void AddUse(const std::string& name, const std::string& dev, const OsUse& use);
    void AddTables();

    std::map<std::string, Entry> entries_;
    std::map<std::string, Claim> claims_;
    std::vector<Mount> mounts_;
    std::vector<std::string> swaps_;
};

}  // namespace emu
