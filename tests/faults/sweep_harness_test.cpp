// The sweep's own machinery: a fault rule aimed at request k of a run hits
// that request, the state comparison ignores a fault rule's bookkeeping, and
// the judge catches planted violations and passes honest failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "tests/faults/sweep_judge.h"
#include "tests/faults/sweep_lines.h"
#include "tests/faults/sweep_run.h"
#include "tests/support/emu_run.h"

namespace sweep {
namespace {

using nlohmann::json;

const Line kList{Topology::Default, {"list"}, "", true};
const Line kDeleteVolume{Topology::Default, {"0", "deletevolume", "286", "noprompt"}, "", false};

// The rules' match counters after a run, per adapter.
std::vector<unsigned> SeenCounters(const testsupport::EmulatedMachine& machine) {
    std::vector<unsigned> seen;
    const json state = json::parse(testsupport::ReadFile(machine.dir().File("state.json")));
    for (const json& a : state["model"]["adapters"])
        seen.push_back(a.contains("faults") && !a["faults"].empty() ? a["faults"][0]["seen"].get<unsigned>() : 0);
    return seen;
}

size_t RequestsOf(const std::vector<std::string>& log, const std::string& ioc) {
    size_t n = 0;
    for (const std::string& line : log) n += line.compare(0, ioc.size() + 1, ioc + " ") == 0;
    return n;
}

// Every request the log shows is one match of a rule without selectors, on
// the adapter whose IOC number starts the line: so the rule that lets the
// adapter's n earlier requests pass fires on exactly its next one.
TEST(FaultSweepHarness, EveryLoggedRequestIsOneMatchOfItsAdapter) {
    const RunResult reference = RunLine(kList, TopologyText(Topology::Default), {});
    ASSERT_FALSE(reference.requests.empty());
    json doc = json::parse(TopologyText(Topology::Default));
    const json never = {{"skip", 1000000}, {"count", 1}, {"iocStatus", "0x0004"}};
    for (json& a : doc["adapters"]) a["faults"] = json::array({never});
    testsupport::EmulatedMachine machine(doc.dump());
    const std::string log = machine.dir().File("requests.log");
    const auto r = machine.Run(kList.args, "", {{"QUILLARC_EMU_CLOCK", "100"}, {"QUILLARC_EMU_REQUEST_LOG", log}});
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFile(log));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, reference.requests);
    const std::vector<unsigned> seen = SeenCounters(machine);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], RequestsOf(lines, "0"));
    EXPECT_EQ(seen[1], RequestsOf(lines, "1"));
}

// The rule aimed at request k: the run is the fault-free one up to k and
// the rule fires once, at k. Aimed at the first request, the first of the
// second adapter, one in between and the last.
TEST(FaultSweepHarness, AFaultAimedAtRequestKFiresThere) {
    const std::string topology = TopologyText(Topology::Default);
    const RunResult reference = RunLine(kList, topology, {});
    const std::vector<std::string>& log = reference.requests;
    ASSERT_GT(log.size(), 3u);
    size_t secondAdapter = 0;
    while (secondAdapter < log.size() && log[secondAdapter].compare(0, 2, "1 ") != 0) ++secondAdapter;
    ASSERT_LT(secondAdapter, log.size());
    for (size_t k : {size_t{0}, secondAdapter, log.size() / 2, log.size() - 1}) {
        const std::string faulted = WithFaultAt(topology, log, k, R"("iocStatus": "0x0004")");
        ASSERT_FALSE(faulted.empty()) << k;
        testsupport::EmulatedMachine machine(faulted);
        const std::string requestLog = machine.dir().File("requests.log");
        machine.Run(kList.args, "", {{"QUILLARC_EMU_CLOCK", "100"}, {"QUILLARC_EMU_TIME_SCALE", "0.01"},
                                     {"QUILLARC_EMU_REQUEST_LOG", requestLog}});
        std::vector<std::string> lines;
        std::istringstream in(testsupport::ReadFile(requestLog));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_GT(lines.size(), k) << k;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(k) + 1),
                  std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(k) + 1))
            << "request " << k;
        const size_t adapter = log[k].compare(0, 2, "0 ") == 0 ? 0 : 1;
        json doc = json::parse(faulted);
        const unsigned skip = doc["adapters"][adapter]["faults"][0]["skip"].get<unsigned>();
        EXPECT_EQ(SeenCounters(machine)[adapter], skip + 1) << "request " << k;

        // The rule's selectors match exactly the requests of k's signature:
        // so the one that lets `skip` of them pass fires on k.
        doc["adapters"][adapter]["faults"][0]["skip"] = 1000000;
        testsupport::EmulatedMachine counting(doc.dump());
        counting.Run(kList.args, "", {{"QUILLARC_EMU_CLOCK", "100"}});
        size_t same = 0, sameBefore = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            const bool match = log[i].compare(0, 2, log[k].substr(0, 2)) == 0 && Signature(log[i]) == Signature(log[k]);
            same += match;
            sameBefore += match && i < k;
        }
        EXPECT_EQ(SeenCounters(counting)[adapter], same) << "request " << k << ": " << log[k];
        EXPECT_EQ(skip, sameBefore) << "request " << k;
    }
}

// A refused deletion leaves the machine as it was, although the state file
// now keeps the rule and its counter; the fault-free deletion changes it.
TEST(FaultSweepHarness, TheStateComparisonIgnoresFaultBookkeeping) {
    const std::string topology = TopologyText(Topology::Default);
    const std::string start = StartState(topology);
    const RunResult reference = RunLine(kDeleteVolume, topology, {});
    EXPECT_NE(reference.state, start);
    size_t deletion = 0;
    while (deletion < reference.requests.size() && reference.requests[deletion].find("raid-action 0x03") ==
                                                        std::string::npos)
        ++deletion;
    ASSERT_LT(deletion, reference.requests.size());
    const RunResult refused =
        RunLine(kDeleteVolume, WithFaultAt(topology, reference.requests, deletion, R"("iocStatus": "0x0004")"), {});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_EQ(refused.state, start);
}

// The reply cut halfway keeps its status words and half of what follows
// them, and says so in its length byte; a reply with nothing after its
// status words comes whole.
TEST(FaultSweepHarness, AReplyCutHalfwayKeepsItsStatusAndSaysItsLength) {
    auto e = emu::Emulator::FromTopologyText(R"({"adapters": [{"node": "/dev/qvs3ctl",
        "faults": [{"function": 3, "halfReply": true}, {"function": 6, "halfReply": true}]}]})");
    emu::Request facts;
    facts.frame = emu::Bytes(12, 0);
    facts.frame[3] = 0x03;
    const emu::Reply half = e->Issue(0, facts);
    ASSERT_EQ(half.frame.size(), 44u);  // 20 + (68 - 20) / 2
    EXPECT_EQ(half.frame[2], 11);
    EXPECT_EQ(half.frame[14] | half.frame[15] << 8, 0);
    emu::Request portEnable;
    portEnable.frame = emu::Bytes(12, 0);
    portEnable.frame[3] = 0x06;
    const emu::Reply whole = e->Issue(0, portEnable);
    EXPECT_EQ(whole.frame.size(), 20u);
    EXPECT_EQ(whole.frame[2], 5);
}

// The host view's accesses are numbered one by one, and the one named
// fails, alone.
TEST(FaultSweepHarness, TheNamedHostViewAccessFails) {
    if (testsupport::ProgramUnderTest() != "linux") GTEST_SKIP() << "the host view is the Linux program's";
    const Line display{Topology::OsView, {"0", "display"}, "", true};
    const RunResult reference = RunLine(display, TopologyText(Topology::OsView), {});
    ASSERT_GT(reference.hostView.size(), 2u);
    for (size_t i = 0; i < reference.hostView.size(); ++i) {
        EXPECT_EQ(reference.hostView[i].substr(0, reference.hostView[i].find(' ')), std::to_string(i + 1));
        EXPECT_EQ(reference.hostView[i].find(" EIO"), std::string::npos);
    }
    const size_t n = reference.hostView.size() / 2;
    const RunResult failed =
        RunLine(display, TopologyText(Topology::OsView), {{"QUILLARC_EMU_HOST_VIEW_FAIL", std::to_string(n)}});
    ASSERT_GE(failed.hostView.size(), n);
    EXPECT_EQ(failed.hostView[n - 1], reference.hostView[n - 1] + " EIO");
    for (size_t i = 0; i < failed.hostView.size(); ++i)
        if (i != n - 1) {
            EXPECT_EQ(failed.hostView[i].find(" EIO"), std::string::npos) << failed.hostView[i];
        }
}

struct Planted {
    const char* name;
    bool json;
    RunResult reference;
    RunResult run;
    const char* problem;  // a part of the problem expected; null: none
};

RunResult Result(int exitStatus, std::string out, std::string state = "", std::string err = "") {
    RunResult r;
    r.exitStatus = exitStatus;
    r.out = std::move(out);
    r.state = std::move(state);
    r.err = std::move(err);
    return r;
}

const char* const kStart = "start";
const char* const kChanged = "changed";
const std::string kBanner = "QUILLARC Version 17.00.00.00\n";
const std::string kDeleted = kBanner + "QUILLARC: Volume deleted successfully.\nQUILLARC: Command DELETEVOLUME "
                                       "Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";
const std::string kRefused = kBanner + "QUILLARC: IocStatus = 4 IocLogInfo = 0\nQUILLARC: Volume deletion failed.\n"
                                       "QUILLARC: Error executing command DELETEVOLUME.\n";

std::vector<Planted> PlantedCases() {
    const RunResult deleted = Result(0, kDeleted, kChanged);
    const std::string doc =
        R"({"quillarc": {"exit_status": 0}, "messages": [], "health": "optimal", "volumes": [{"id": 286}], )"
        R"("result": {"success": true}})";
    const std::string failedDoc =
        R"({"quillarc": {"exit_status": 1}, "messages": [{"severity": "error", "text": "QUILLARC: The volume )"
        R"(list could not be read."}], "health": null, "volumes": [], "result": {"success": false}})";
    return {
        {"an honest refusal", false, deleted, Result(1, kRefused, kStart), nullptr},
        {"success told, nothing done", false, deleted, Result(0, kDeleted, kStart), "exit status 0 with the machine"},
        {"a success line after a failed read", false, deleted,
         Result(1, kBanner + "QUILLARC: IocStatus = 4 IocLogInfo = 0\nQUILLARC: Drive specified by 2:3 is not "
                             "available.\nQUILLARC: Error executing command DELETEVOLUME.\n",
                kStart),
         "states \"not available\""},
        {"a failure that is no report", false, deleted,
         Result(1, kBanner + "QUILLARC: there are no IR volumes on the controller!\n", kStart),
         "states \"no ir volumes\""},
        {"done but told failed", false, deleted, Result(1, kRefused, kChanged), "the change was made"},
        {"done and told unconfirmed", false, deleted,
         Result(1, kBanner + "QUILLARC: The controller did not confirm the deletion; volume 286 is now gone.\n"
                             "QUILLARC: Error executing command DELETEVOLUME.\n",
                kChanged),
         nullptr},
        {"claimed but not done", false, deleted,
         Result(1, kBanner + "QUILLARC: Volume deleted successfully.\nQUILLARC: Error executing command "
                             "DELETEVOLUME.\n",
                kStart),
         "claims a change the machine does not show"},
        {"part way without saying so", false, deleted, Result(1, kRefused, "between"), "does not say a change"},
        {"hung", false, deleted, [] { RunResult r = Result(-1, ""); r.timedOut = true; return r; }(), "hung"},
        {"sanitizer", false, deleted, Result(1, kRefused, kStart, "==1==ERROR: AddressSanitizer: heap"),
         "sanitizer report"},
        {"JSON failure with nulls", true, Result(0, doc, kStart), Result(1, failedDoc, kStart),
         "a field states what the fault-free run did not: .volumes = []"},
        {"JSON failure told as success", true, Result(0, doc, kStart),
         Result(1, R"({"messages": [], "health": "optimal", "result": {"success": true}})", kStart),
         "the document says success"},
    };
}

TEST(FaultSweepHarness, TheJudgeCatchesPlantedViolations) {
    for (const Planted& c : PlantedCases()) {
        const Verdict v = Judge({"planted", "0 config 0x08.0 read 0", c.json}, c.reference, kStart, c.run);
        if (!c.problem) {
            EXPECT_TRUE(v.problems.empty()) << c.name << ": " << (v.problems.empty() ? "" : v.problems[0]);
            continue;
        }
        bool found = false;
        for (const std::string& p : v.problems) found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": expected \"" << c.problem << "\", got "
                           << (v.problems.empty() ? "none" : v.problems[0]);
    }
}

}  // namespace
}  // namespace sweep

namespace sweep {
namespace {

// A PI line left out is allowed only when the compatibility check behind it
// is the request that failed.
TEST(FaultSweepHarness, AFieldLeftOutByDesignIsAllowedOnlyAfterItsOwnRead) {
    const std::string withPi = "IR Volume 1\n  PI Supported                            : No\nQUILLARC: done.\n";
    const std::string without = "IR Volume 1\nQUILLARC: done.\n";
    RunResult reference, run;
    reference.exitStatus = run.exitStatus = 0;
    reference.out = withPi;
    run.out = without;
    EXPECT_TRUE(Judge({"default: 0 status", "0 raid-action 0x23 0", false}, reference, "", run).problems.empty());
    EXPECT_FALSE(Judge({"default: 0 status", "0 config 0x08.0 read 0", false}, reference, "", run).problems.empty());
}

}  // namespace
}  // namespace sweep
