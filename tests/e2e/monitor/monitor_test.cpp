// quillarc-monitor through the real binaries against the emulated
// controller: scenarios of changes made with quillarc or to the machine
// itself, with the adapters' clock moved on between runs, and what each run
// of the monitor reports; then restarts, destinations and modes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "emu/emu.h"
#include "emu/engine/drive_changes.h"
#include "tests/e2e/monitor/monitor_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/request_log.h"

namespace monitortest {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using Names = std::vector<std::string>;

// One step of a scenario: a quillarc command, a change to the machine, or a
// run of the monitor (--oneshot, or --check with its exit status).
struct Step {
    enum Kind { Quillarc, Change, Topology, Oneshot, Check } kind = Oneshot;
    int clock = 0;
    std::vector<std::string> args;  // quillarc's arguments
    std::string input;              // quillarc's answers
    Names events;                   // Oneshot: exactly these, in this order
    int checkStatus = 0;            // Check: the plugin's exit status
    std::function<void(emu::Model&)> change;
    std::string topology;  // Topology: "" for the default one
};

Step Run(int clock, std::vector<std::string> args, std::string input = "") {
    Step s;
    s.kind = Step::Quillarc;
    s.clock = clock;
    s.args = std::move(args);
    s.input = std::move(input);
    return s;
}
Step Oneshot(int clock, Names events) {
    Step s;
    s.clock = clock;
    s.events = std::move(events);
    return s;
}
Step Check(int clock, int status) {
    Step s;
    s.kind = Step::Check;
    s.clock = clock;
    s.checkStatus = status;
    return s;
}
Step Change(std::function<void(emu::Model&)> change) {
    Step s;
    s.kind = Step::Change;
    s.change = std::move(change);
    return s;
}
Step Topology(std::string topology) {
    Step s;
    s.kind = Step::Topology;
    s.topology = std::move(topology);
    return s;
}

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The default machine's first look: its one inactive (foreign) volume.
const Names kFirstLook = {"VolumeInactive"};

// Drives that fail, leave and arrive on controller 0, as the firmware sees them.
std::function<void(emu::Model&)> Fail(uint16_t slot) {
    return [slot](emu::Model& m) { ASSERT_TRUE(emu::FailDrive(m.adapters[0], 2, slot)); };
}
std::function<void(emu::Model&)> Pull(uint16_t slot) {
    return [slot](emu::Model& m) { ASSERT_TRUE(emu::PullDrive(m.adapters[0], 2, slot)); };
}
// A drive like the one the default machine has in bay 2:5, pushed into that bay.
std::function<void(emu::Model&)> PushInto5() {
    return [](emu::Model& m) {
        const emu::Model fresh = emu::Emulator::FromDefaultTopology()->topology();
        for (const emu::Device& d : fresh.adapters[0].devices) {
            if (d.enclosureHandle == 2 && d.slot == 5) {
                ASSERT_TRUE(emu::InsertDrive(m.adapters[0], d));
            }
        }
    };
}

void SetController0(emu::Model& m, emu::IocState state) {
    m.adapters[0].iocState = state;
    m.adapters[0].faultCode = state == emu::IocState::Fault ? 0x2622 : 0;
}

const Scenario kScenarios[] = {
    // A mirror loses a member: the hot spare takes its place and is rebuilt
    // onto on the adapter's clock; each run reports what happened since the
    // one before, each change once.
    {"MirrorRebuildsOntoSpare",
     {Oneshot(100, kFirstLook), Run(100, {"0", "setoffline", "2:1"}, "yes\n"),
      Oneshot(101, {"DriveOffline", "VolumeDegraded", "SpareActivated", "RebuildStarted", "SparesMissing"}),
      Oneshot(250, {"Rebuild20"}), Check(260, 1), Oneshot(350, {"Rebuild40"}), Oneshot(450, {"Rebuild60"}),
      Oneshot(600, {"Rebuild80"}), Oneshot(700, {"RebuildFinished", "VolumeOptimal"}), Oneshot(800, {}),
      Check(800, 0)}},
    // The same story told by one run after it is all over: what the
    // readings show, and no progress that was never seen.
    {"RebuildOverBeforeTheNextLook",
     {Oneshot(100, kFirstLook), Run(100, {"0", "setoffline", "2:1"}, "yes\n"),
      Oneshot(5000, {"DriveOffline", "SpareActivated"}), Oneshot(5001, {}), Check(5001, 0)}},
    // Without a spare the mirror stays degraded: critical.
    {"MirrorWithoutSpare",
     {Oneshot(100, kFirstLook), Run(100, {"0", "hotspare", "delete", "2:2"}, "yes\nno\n"),
      Oneshot(101, {"SparesMissing"}), Check(101, 1), Run(102, {"0", "setoffline", "2:1"}, "yes\n"),
      Oneshot(103, {"DriveOffline", "VolumeDegraded"}), Oneshot(104, {}), Check(104, 2)}},
    {"MemberFailsWithoutSpare",
     {Oneshot(100, kFirstLook), Run(100, {"0", "hotspare", "delete", "2:2"}, "yes\nno\n"),
      Oneshot(101, {"SparesMissing"}), Change(Fail(0)), Oneshot(102, {"DriveFailed", "VolumeDegraded"}),
      Check(102, 2)}},
    // A pulled member is gone from the drive list; its spare takes over.
    {"MemberPulled",
     {Oneshot(100, kFirstLook), Change(Pull(1)),
      Oneshot(101, {"DriveMissing", "VolumeDegraded", "SpareActivated", "RebuildStarted", "SparesMissing"})}},
    {"SparePulled", {Oneshot(100, kFirstLook), Change(Pull(2)), Oneshot(101, {"DriveMissing", "SparesMissing"})}},
    {"BareDriveRemovedAndPushedBack",
     {Oneshot(100, kFirstLook), Change(Pull(5)), Oneshot(101, {"DriveRemoved"}), Change(PushInto5()),
      Oneshot(102, {"DriveAdded"}), Oneshot(103, {})}},
    {"ControllerFaultsAndRecovers",
     {Oneshot(100, kFirstLook), Change([](emu::Model& m) { SetController0(m, emu::IocState::Fault); }),
      Oneshot(101, {"ControllerFault"}), Oneshot(102, {}), Check(102, 2),
      Change([](emu::Model& m) { SetController0(m, emu::IocState::Operational); }),
      Oneshot(103, {"ControllerReturned"}), Check(103, 0)}},
    {"ControllerVanishesAndReturns",
     {Oneshot(100, kFirstLook), Topology(DefaultTopologyWithoutController1()), Oneshot(101, {"ControllerDisappeared"}),
      Oneshot(102, {}), Topology(""), Oneshot(103, {"ControllerReturned"})}},
    {"VolumeCreatedAndDeleted",
     {Oneshot(100, kFirstLook), Run(100, {"0", "create", "raid1", "max", "2:3", "2:4", "noprompt"}),
      Oneshot(101, {"NewVolume"}), Run(102, {"0", "deletevolume", "287", "noprompt"}), Oneshot(103, {"VolumeDeleted"})}},
};

class MonitorScenario : public testing::TestWithParam<Scenario> {};

TEST_P(MonitorScenario, ReportsEachChangeOnceInOrder) {
    MonitoredMachine machine;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
            case Step::Quillarc: {
                const ProgramResult r = machine.Quillarc(step.args, step.input, step.clock);
                ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
                break;
            }
            case Step::Change: machine.ChangeMachine(step.change); break;
            case Step::Topology: machine.SwitchTopology(step.topology); break;
            case Step::Oneshot: {
                const ProgramResult r = machine.Monitor({"--oneshot"}, step.clock);
                EXPECT_EQ(EventNames(r.err), step.events) << "at " << step.clock << ":\n" << r.err;
                break;
            }
            case Step::Check: {
                const ProgramResult r = machine.Monitor({"--check"}, step.clock);
                EXPECT_EQ(r.exitStatus, step.checkStatus) << r.out << r.err;
                EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, MonitorScenario, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// A program that writes each call's arguments and the event's details to a
// file, one field a line; it holds on the event named in HOLD_EVENT (once,
// recording nothing) until it is killed, so that a test can kill the monitor
// mid-delivery.
constexpr const char* kRecorder = R"(#!/bin/sh
if [ "$1" = "$HOLD_EVENT" ] && [ ! -e "$RECORD.held" ]; then echo $$ > "$RECORD.held"; exec sleep 60; fi
{ printf 'argc=%s\n' "$#"; for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'name=%s\nserial=%s\nseverity=%s\nend\n' "$QUILLARC_VOLUME_NAME" "$QUILLARC_SERIAL" "$QUILLARC_SEVERITY"
} >> "$RECORD"
)";

std::string WriteRecorder(const MonitoredMachine& machine) {
    const std::string path = machine.dir().File("recorder.sh");
    WriteFile(path, kRecorder);
    chmod(path.c_str(), 0755);
    return path;
}

// The first argument of each recorded call.
Names RecordedEvents(const std::string& record) {
    Names names;
    std::istringstream lines(record);
    bool first = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("argc=", 0) == 0) first = true;
        if (line.rfind("arg=", 0) == 0 && first) {
            names.push_back(line.substr(4));
            first = false;
        }
    }
    return names;
}

// A monitor started in the background, stopped however the test ends: one
// left running would hold the machine for the tests after it.
class Running {
public:
    explicit Running(pid_t pid) : pid_(pid) {}
    ~Running() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // SIGTERM, then the exit status (-1 unless it exited).
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
};

const Names kLossStory = {"DriveOffline", "VolumeDegraded", "SpareActivated", "RebuildStarted", "SparesMissing"};

// Names and serial numbers come from the drives and the controller: a
// program gets them as data, never as something a shell would run.
TEST(MonitorProgram, GetsExactlyItsArgumentsWhateverTheNamesHold) {
    nlohmann::json topology = nlohmann::json::parse(emu::Emulator::DefaultTopologyText());
    const std::string hostileName = "$(touch nm);`x`";
    const std::string hostileSerial = "';touch sr;'";
    for (auto& v : topology["adapters"][0]["volumes"])
        if (v["name"] == "Boot_Mirror") v["name"] = hostileName;
    for (auto& d : topology["adapters"][0]["devices"])
        if (d.value("serial", "") == "KS1A0B12") d["serial"] = hostileSerial;
    MonitoredMachine machine(topology.dump());
    const std::string record = machine.dir().File("record");
    const std::vector<EnvChange> env{{"RECORD", record, false}};
    const std::string recorder = WriteRecorder(machine);
    ASSERT_EQ(machine.Monitor({"--oneshot", "--program", recorder}, 100, env).exitStatus, 0);
    ASSERT_EQ(machine.Quillarc({"0", "setoffline", "2:1"}, "yes\n", 100).exitStatus, 0);
    ASSERT_EQ(machine.Monitor({"--oneshot", "--quiet", "--program", recorder}, 101, env).exitStatus, 0);
    const std::string calls = ReadFile(record);
    EXPECT_NE(calls.find("argc=3\narg=VolumeInactive\narg=0\narg=285\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("argc=3\narg=DriveOffline\narg=0\narg=2:1\nname=" + hostileName + "\nserial=" +
                         hostileSerial + "\nseverity=warning\n"),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("argc=3\narg=SparesMissing\narg=0\narg=\nname=\nserial=\nseverity=critical\n"),
              std::string::npos)
        << calls;
    EXPECT_EQ(access(machine.dir().File("nm").c_str(), F_OK), -1);
    EXPECT_EQ(access(machine.dir().File("sr").c_str(), F_OK), -1);
}

// On a machine whose boot mirror is /dev/sda, the mirror's events name it
// in every destination: the line, the program's environment, the JSON line.
// A member has no device of its own: its volume's is the one at stake.
TEST(MonitorOsDevice, EventsNameTheVolumesBlockDevice) {
    nlohmann::json topology = nlohmann::json::parse(ReadFile(OS_VIEW_TOPOLOGY));
    for (auto& v : topology["adapters"][0]["volumes"])
        if (v["handle"] == 286) v["state"] = "DEGRADED";
    for (auto& p : topology["adapters"][0]["physDisks"])
        if (p["number"] == 1) p["state"] = "OFFLINE";
    MonitoredMachine machine(topology.dump());
    const std::string program = machine.dir().File("program.sh");
    WriteFile(program, "#!/bin/sh\necho \"$1 $QUILLARC_OS_DEVICE\" >> \"$RECORD\"\n");
    chmod(program.c_str(), 0755);
    const std::string record = machine.dir().File("record");
    const std::string lines = machine.dir().File("events.jsonl");
    const ProgramResult r = machine.Monitor({"--oneshot", "--program", program, "--json-lines", lines}, 100,
                                            {{"RECORD", record, false}});
    EXPECT_EQ(EventNames(r.err), (Names{"VolumeInactive", "DriveOffline", "VolumeDegraded"})) << r.err;
    EXPECT_NE(r.err.find(" volume 286 os_device /dev/sda: volume 286 is degraded\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" volume 285: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(record), "VolumeInactive \nDriveOffline /dev/sda\nVolumeDegraded /dev/sda\n");
    std::istringstream jsonLines(ReadFile(lines));
    std::vector<std::string> devices;
    for (std::string line; std::getline(jsonLines, line);)
        devices.push_back(nlohmann::json::parse(line).value("os_device", "-"));
    EXPECT_EQ(devices, (Names{"-", "/dev/sda", "/dev/sda"}));
}

// Killed while a program takes an event, the monitor hands the events not
// yet delivered over at its next start: every one arrives, none twice.
TEST(MonitorRestart, AfterSigkillNothingIsLostAndNothingRepeated) {
    MonitoredMachine machine;
    const std::string record = machine.dir().File("record");
    const std::string recorder = WriteRecorder(machine);
    const std::vector<EnvChange> env{{"RECORD", record, false}, {"HOLD_EVENT", "SpareActivated", false}};
    ASSERT_EQ(machine.Monitor({"--oneshot", "--program", recorder}, 100, env).exitStatus, 0);
    ASSERT_EQ(machine.Quillarc({"0", "setoffline", "2:1"}, "yes\n", 100).exitStatus, 0);
    Running monitor(machine.StartMonitor({"--oneshot", "--program", recorder}, 101, machine.dir().File("err1"), env));
    ASSERT_GT(monitor.pid(), 0);
    for (int i = 0; i < 200 && access((record + ".held").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(access((record + ".held").c_str(), F_OK), 0) << ReadFile(machine.dir().File("err1"));
    monitor.Kill();
    kill(std::stoi(ReadFile(record + ".held")), SIGKILL);  // the held call never finished
    // Started again later, and again: the rest of the story once, then nothing.
    const ProgramResult again = machine.Monitor({"--oneshot", "--program", recorder}, 102, env);
    EXPECT_EQ(EventNames(again.err), Names({"SpareActivated", "RebuildStarted", "SparesMissing"})) << again.err;
    EXPECT_EQ(EventNames(machine.Monitor({"--oneshot", "--program", recorder}, 103, env).err), Names{});
    Names all = kFirstLook;
    all.insert(all.end(), kLossStory.begin(), kLossStory.end());
    EXPECT_EQ(RecordedEvents(ReadFile(record)), all);
}

// Two processes share the emulated machine while a daemon runs: each waits
// its turn as long as a request to a real driver may wait.
const std::vector<EnvChange> kPatient{{"QUILLARC_EMU_TIME_SCALE", "1", false}};

// Waits (ten seconds at most) until the file holds the text.
void WaitFor(const std::string& file, const std::string& text) {
    for (int i = 0; i < 200 && ReadFile(file).find(text) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The daemon, polling often and re-reading only for events, once its first
// reading is reported (the default machine's inactive volume).
pid_t StartDaemon(const MonitoredMachine& machine, const std::string& lines) {
    const pid_t pid = machine.StartMonitor({"--poll", "0.05", "--delay", "3600", "--json-lines", lines}, 100,
                                           machine.dir().File("err"), kPatient);
    if (pid > 0) WaitFor(lines, "VolumeInactive");
    return pid;
}

// The daemon reads the driver's event queue between full readings: a change
// another program makes is reported at the next poll, long before --delay.
TEST(MonitorDaemon, AnEventBringsTheNextReadingForward) {
    MonitoredMachine machine;
    const std::string lines = machine.dir().File("events.jsonl");
    Running monitor(StartDaemon(machine, lines));
    ASSERT_GT(monitor.pid(), 0);
    ASSERT_EQ(machine.Quillarc({"0", "setoffline", "2:1"}, "yes\n", 100, kPatient).exitStatus, 0);
    WaitFor(lines, "SparesMissing");
    EXPECT_EQ(monitor.Stop(), 0);
    Names names;
    std::istringstream in(ReadFile(lines));
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        names.push_back(e.at("event"));
        EXPECT_EQ(e.at("controller"), 0);
        EXPECT_EQ(e.at("pci_address"), "0000:03:00.0");
        if (e.at("event") == "DriveOffline") {
            EXPECT_EQ(e.at("drive"), "2:1");
            EXPECT_EQ(e.at("serial"), "KS1A0B12");
            EXPECT_EQ(e.at("volume_id"), 286);
            EXPECT_EQ(e.at("severity"), "warning");
        }
    }
    Names all = kFirstLook;
    all.insert(all.end(), kLossStory.begin(), kLossStory.end());
    EXPECT_EQ(names, all) << ReadFile(machine.dir().File("err"));
}

// A reading that fails is tried again at the next poll: the events that
// called for it were read already, and waiting for --delay would hide the
// change for an hour.
TEST(MonitorDaemon, AReadingThatFailsIsTriedAgainAtTheNextPoll) {
    MonitoredMachine machine;
    const std::string lines = machine.dir().File("events.jsonl");
    Running monitor(StartDaemon(machine, lines));
    ASSERT_GT(monitor.pid(), 0);
    machine.ChangeMachine([](emu::Model& m) {
        emu::FaultRule volumePages;  // the next read of a RAID volume page is refused, once
        volumePages.function = 4;
        volumePages.pageType = 8;
        volumePages.iocStatus = 0x0022;
        volumePages.count = 1;
        m.adapters[0].faults.push_back(volumePages);
        ASSERT_TRUE(emu::FailDrive(m.adapters[0], 2, 0));
    });
    WaitFor(lines, "SparesMissing");
    EXPECT_EQ(monitor.Stop(), 0);
    const std::string err = ReadFile(machine.dir().File("err"));
    EXPECT_NE(err.find("<4>quillarc-monitor: controller 0 could not be read"), std::string::npos) << err;
    EXPECT_NE(ReadFile(lines).find("\"SparesMissing\""), std::string::npos) << err;
}

// Watching must never change a controller: every request the firmware
// takes from the monitor only reads.
TEST(MonitorReadsOnly, EveryRequestOfEveryModeOnlyReads) {
    MonitoredMachine machine;
    const std::string log = machine.dir().File("requests.log");
    const std::vector<EnvChange> env{{"QUILLARC_EMU_REQUEST_LOG", log, false}};
    machine.Monitor({"--oneshot"}, 100, env);
    ASSERT_EQ(machine.Quillarc({"0", "setoffline", "2:1"}, "yes\n", 100).exitStatus, 0);
    machine.Monitor({"--cycles", "3", "--poll", "0", "--delay", "0"}, 101, env);
    machine.Monitor({"--check"}, 102, env);
    machine.Monitor({"--test"}, 103, env);
    std::istringstream requests(ReadFile(log));
    int count = 0;
    for (std::string line; std::getline(requests, line); ++count) EXPECT_TRUE(testsupport::OnlyReads(line)) << line;
    EXPECT_GT(count, 50);
}

TEST(MonitorState, AStateItDidNotWriteIsSetAsideWithOneWarning) {
    MonitoredMachine machine;
    WriteFile(machine.StateDir() + "/state.json", "{\"format\": \"something else\"}");
    const ProgramResult r = machine.Monitor({"--oneshot"}, 100);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(EventNames(r.err), kFirstLook);
    EXPECT_NE(r.err.find("<4>quillarc-monitor: " + machine.StateDir() + "/state.json is not a state this monitor "
                         "wrote; set aside as " + machine.StateDir() + "/state.json.corrupt, starting afresh\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(machine.StateDir() + "/state.json.corrupt"), "{\"format\": \"something else\"}");
    EXPECT_EQ(EventNames(machine.Monitor({"--oneshot"}, 101).err), Names{});
}

// Mail goes through the mail program with the recipients in the message
// (never on its command line), one message per event.
TEST(MonitorMail, OneMessagePerEventThroughTheMailProgram) {
    MonitoredMachine machine;
    const std::string sendmail = machine.dir().File("sendmail");
    WriteFile(sendmail, "#!/bin/sh\n{ printf 'args:'; printf ' %s' \"$@\"; printf '\\n'; cat; printf '.\\n'; } >> \"$MAILBOX\"\n");
    chmod(sendmail.c_str(), 0755);
    const std::string mailbox = machine.dir().File("mailbox");
    const ProgramResult r = machine.Monitor({"--test", "1", "--quiet", "--mail", "root@example.org", "--sendmail", sendmail},
                                            100, {{"MAILBOX", mailbox, false}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string mail = ReadFile(mailbox);
    EXPECT_EQ(mail.rfind("args: -t -oi\nTo: root@example.org\nSubject: quillarc-monitor TestMessage on ", 0), 0u) << mail;
    EXPECT_NE(mail.find("\nTestMessage controller 1 (PCI 0000:05:00.0): "), std::string::npos) << mail;
    EXPECT_EQ(mail.find("args:", 1), std::string::npos) << "one message: " << mail;

    // Without the mail program the events still go everywhere else, with one warning.
    const ProgramResult none =
        machine.Monitor({"--test", "--mail", "root@example.org", "--sendmail", machine.dir().File("absent")}, 100);
    EXPECT_EQ(EventNames(none.err), Names({"TestMessage", "TestMessage"}));
    EXPECT_NE(none.err.find("<4>quillarc-monitor: no mail program at "), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("no mail program", none.err.find("no mail program") + 1), std::string::npos) << none.err;
}

TEST(MonitorModes, TestMessageAndUsage) {
    MonitoredMachine machine;
    const ProgramResult test = machine.Monitor({"--test"}, 100);
    EXPECT_EQ(test.exitStatus, 0);
    EXPECT_EQ(EventNames(test.err), Names({"TestMessage", "TestMessage"}));
    EXPECT_NE(test.err.find("<6>TestMessage controller 1 (PCI 0000:05:00.0): "), std::string::npos) << test.err;

    struct Usage {
        std::vector<std::string> args;
        int status;
    };
    const Usage kUsages[] = {
        {{"--delay", "soon"}, 2},        {{"--oneshot", "--check"}, 3}, {{"--check", "--rebuild-step", "0"}, 3},
        {{"--mail", "-oQ/tmp x@y"}, 2},  {{"--program", "relative"}, 2}, {{"--bogus"}, 2},
        {{"7"}, 1},
    };
    for (const Usage& u : kUsages) {
        const ProgramResult r = machine.Monitor(u.args, 100);
        EXPECT_EQ(r.exitStatus, u.status) << testsupport::CommandLine(u.args) << "\n" << r.err;
    }
    // No controller to look at is the plugin's UNKNOWN.
    const ProgramResult none = machine.Monitor({"--check", "9"}, 100);
    EXPECT_EQ(none.exitStatus, 3);
    EXPECT_EQ(none.out, "QUILLARC UNKNOWN - no controller 9\n");
}

}  // namespace
}  // namespace monitortest
