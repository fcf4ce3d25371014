// A dry run against the real run on the same machine: what the dry run's
// line says would happen is what the real run then did, read back from the
// controller (DISPLAY's document, the emulator's state), and both end with
// the same exit status.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// The machine around the real run.
struct Look {
    json before, after;  // DISPLAY's document
    std::string realOut;
    const EmulatedMachine& machine;
};

// The one fact a row is about: as the dry run states it, and as it came out.
using Promised = std::string (*)(const std::string& dryRunOut);
using Outcome = std::string (*)(const Look& look);

struct Case {
    const char* name;
    bool defaultMachine;  // the built-in machine (volume 286, foreign 285, spare 2:2), else the fixture's
    std::vector<std::string> args;
    Promised promised;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Group(const std::string& text, const char* pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "(not stated)";
}

std::string Bay(const json& d) {
    return std::to_string(d["enclosure"].get<int>()) + ":" + std::to_string(d["slot"].get<int>());
}

std::set<std::string> BaysWith(const json& display, const char* field, const char* value) {
    std::set<std::string> bays;
    for (const auto& d : display["physical_devices"])
        if (d[field] == value) bays.insert(Bay(d));
    return bays;
}

// What is in a and not in b, joined.
template <typename T>
std::string Only(const std::set<T>& a, const std::set<T>& b) {
    std::string out;
    for (const auto& x : a)
        if (!b.count(x)) out += (out.empty() ? "" : " ") + std::string(x);
    return out.empty() ? "none" : out;
}

std::set<std::string> VolumeIds(const json& display, bool inactiveOnly = false) {
    std::set<std::string> ids;
    for (const auto& v : display["volumes"])
        if (!inactiveOnly || v["inactive"] == true) ids.insert(std::to_string(v["id"].get<int>()));
    return ids;
}

std::string SizeMb(const std::string& out) { return Group(out, R"(volume of (\d+) MB)"); }
std::string CreatedMb(const Look& l) {
    const std::string id = Only(VolumeIds(l.after), VolumeIds(l.before));
    for (const auto& v : l.after["volumes"])
        if (std::to_string(v["id"].get<int>()) == id) return std::to_string(v["size"]["mb"].get<long long>());
    return "no volume created";
}

const char* kSizeRefusal = R"((The maximum volume size that can be created is \d+ MB))";
std::string SizeRefusal(const std::string& out) { return Group(out, kSizeRefusal); }
std::string RefusedAndNothingCreated(const Look& l) {
    return VolumeIds(l.after) == VolumeIds(l.before) ? Group(l.realOut, kSizeRefusal) : "a volume was created";
}

// A count, or a line that has the spares go without one; a line that names
// no spare deletion promises none.
std::string SparesReleased(const std::string& out) {
    const std::string n = Group(out, R"((\d+) hot spare\(s\) would be deleted)");
    if (n != "(not stated)") return n == "0" ? "none" : n;
    return std::regex_search(out, std::regex("hot spares? would be deleted")) ? "all of them" : "none";
}
std::string SparesGone(const Look& l) {
    const auto gone = BaysWith(l.before, "role", "hot_spare").size() - BaysWith(l.after, "role", "hot_spare").size();
    return gone == 0 ? "none" : std::to_string(gone);
}

std::string NamedBay(const std::string& out) { return Group(out, R"((\d+:\d+) would)"); }
std::string NewSpare(const Look& l) {
    return Only(BaysWith(l.after, "role", "hot_spare"), BaysWith(l.before, "role", "hot_spare"));
}
std::string SpareDropped(const Look& l) {
    return Only(BaysWith(l.before, "role", "hot_spare"), BaysWith(l.after, "role", "hot_spare"));
}
// A member taken offline may leave its volume at once, when a hot spare
// steps in: either way it no longer serves as an optimal member.
std::string NoLongerServing(const Look& l) {
    return Only(BaysWith(l.before, "state_code", "OPT"), BaysWith(l.after, "state_code", "OPT"));
}

std::string ActivatedId(const std::string& out) { return Group(out, R"(volume (\d+) would be activated)"); }
std::string NoLongerInactive(const Look& l) { return Only(VolumeIds(l.before, true), VolumeIds(l.after, true)); }

std::string SlotStatusWritten(const std::string& out) { return Group(out, R"(to 0x([0-9A-F]+)\))"); }
std::string Bay3Control(const Look& l) {
    char hex[32];
    snprintf(hex, sizeof hex, "%llX", SlotControl(SavedAdapter(l.machine), 3));
    return hex;
}

std::string BootWwid(const std::string& out) { return Group(out, R"(WWID 0x([0-9A-F]+))"); }
std::string PrimaryBootWwid(const Look& l) {
    std::string wwid = l.after["boot_devices"]["primary"].value("wwid", "none");
    for (auto& ch : wwid) ch = static_cast<char>(toupper(ch));
    return wwid;
}

const Case kCases[] = {
    {"CreateMirrorOfMaximumSize", true, {"0", "create", "raid1", "max", "2:4", "2:5"}, SizeMb, CreatedMb},
    {"CreateRaid1EOfMaximumSize", true, {"0", "create", "raid1e", "max", "2:3", "2:5", "2:6"}, SizeMb, CreatedMb},
    {"CreateOf1000Mb", true, {"0", "create", "raid0", "1000", "2:3", "2:5", "2:6"}, SizeMb, CreatedMb},
    {"CreateOf1024Mb", true, {"0", "create", "raid0", "1024", "2:3", "2:5", "2:6"}, SizeMb, CreatedMb},
    // One MB past what the firmware makes of three members that do not end
    // on a whole MiB.
    {"CreateJustTooLarge", true, {"0", "create", "raid0", "3432388", "2:3", "2:5", "2:6"}, SizeRefusal,
     RefusedAndNothingCreated},
    // Foreign volume 285 remains and the spare can still protect it.
    {"DeleteVolumeWithForeignVolumeLeft", true, {"0", "deletevolume", "286"}, SparesReleased, SparesGone},
    {"DeleteVolumeWithInactiveVolumeLeft", false, {"0", "deletevolume", "300"}, SparesReleased, SparesGone},
    {"DeleteEveryVolume", true, {"0", "delete"}, SparesReleased, SparesGone},
    {"HotSpareAdd", true, {"0", "hotspare", "2:6"}, NamedBay, NewSpare},
    {"HotSpareDelete", false, {"0", "hotspare", "delete", "2:2"}, [](const std::string& out) {
         return Group(out, R"(hot spare (\d+:\d+) would be deleted)");
     }, SpareDropped},
    {"SetOffline", false, {"0", "setoffline", "2:1"}, NamedBay, NoLongerServing},
    {"Activate", false, {"0", "activate", "301"}, ActivatedId, NoLongerInactive},
    {"Locate", false, {"0", "locate", "2:3", "on"}, SlotStatusWritten, Bay3Control},
    {"BootIr", false, {"0", "bootir", "300"}, BootWwid, PrimaryBootWwid},
};

json Display(const EmulatedMachine& machine) {
    const auto r = machine.Run({"--json", "0", "display"});
    return json::parse(r.out);
}

class DryRunAgrees : public ::testing::TestWithParam<Case> {};

TEST_P(DryRunAgrees, WithTheRealRunOnTheSameMachine) {
    const Case& c = GetParam();
    EmulatedMachine machine(c.defaultMachine ? "" : BaseTopology().dump());
    std::vector<std::string> dry = {"--dry-run"};
    dry.insert(dry.end(), c.args.begin(), c.args.end());
    const auto dryRun = machine.Run(dry);
    const json before = Display(machine);
    // Every question answered the way that goes ahead.
    const auto real = machine.Run(c.args, "YES\nNO\nYES\n");
    const Look look{before, Display(machine), real.out, machine};
    EXPECT_EQ(dryRun.exitStatus, real.exitStatus) << dryRun.out << real.out;
    EXPECT_EQ(c.promised(dryRun.out), c.outcome(look)) << dryRun.out << real.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, DryRunAgrees, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
