/*
 * Decides whether one line of the emulated firmware's request log only reads. It splits the line
 * on whitespace into an IOC, a kind, a detail and an action, then checks the kind against fixed
 * sets.
 */
#include "tests/support/request_log.h"

#include <set>
#include <sstream>

namespace testsupport {

bool OnlyReads(const std::string& line) {
    std::istringstream in(line);
    std::string ioc, kind, detail, action;
    in >> ioc >> kind >> detail >> action;
    static const std::set<std::string> kReadKinds = {"ioc-facts", "port-facts", "firmware-upload"};
    static const std::set<std::string> kConfigReads = {"header", "read", "read-default", "read-nvram"};
    static const std::set<std::string> kScsiReads = {"0x00", "0x03", "0x12", "0x1A", "0x1C", "0x25", "0x4D", "0x5A", "0x9E", "0xA0"};
    if (kReadKinds.count(kind)) return true;
    if (kind == "config") return kConfigReads.count(action) > 0;
    if (kind == "raid-action") return detail == "0x01" || detail == "0x23";
    // Only the first four characters of the detail are compared, so an opcode such as 0x12 still
    // matches when more text follows it in the same field.
    if (kind == "scsi" || kind == "raid-scsi") return kScsiReads.count(detail.substr(0, 4)) > 0;
    return false;
}

}  // namespace testsupport
