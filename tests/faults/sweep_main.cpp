// quillarc-fault-sweep: runs each command line once without faults (the
// reference), then once for every request it makes and every way that
// request can fail, and reports each run that breaks the rules of
// sweep_judge.cpp. scripts/fault-sweep runs it for every build.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/sweep_judge.h"
#include "tests/faults/sweep_lines.h"
#include "tests/faults/sweep_run.h"

namespace sweep {
namespace {

// Printed on standard error, with exit status 2, whenever ParseOptions rejects the command line.
const char kUsage[] =
    "usage: quillarc-fault-sweep [--build linux|uefi|dos] [--line TEXT]... [--kind KIND]...\n"
    "                            [--plan full|classes] [-j N] [--out DIR] [--list]\n"
    "  --line   only the command lines whose name contains TEXT (\"default: 0 delete noprompt\")\n"
    "  --kind   refused, no-reply, cut-before-status, cut-halfway, late, host-view\n"
    "  --plan   full: every kind at every request; classes: one kind per class of request\n"
    "           (refused for reads; cut-before-status, and late where it applies, for changes)\n"
    "  --out    where violations.txt and runs.tsv go (default: the working directory)\n"
    "  --list   print the command lines and exit\n";

struct Options {
    Build build = Build::Linux;
    std::vector<std::string> lineFilters;
    std::vector<Kind> kinds;
    bool classes = false;
    // hardware_concurrency may return 0, hence the floor of one thread.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::string out = ".";
    bool list = false;
};

// Returns false on an unknown word, an option missing its value, or an unknown build, kind or
// plan. Later options overwrite earlier ones, except --line and --kind, which accumulate.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but ends argv fails both tests and reaches the final else,
        // rejecting the line.
        const bool hasValue = i + 1 < argc;
        if (a == "--build" && hasValue) {
            const std::string b = argv[++i];
            if (b == "linux") o.build = Build::Linux;
            else if (b == "uefi") o.build = Build::Uefi;
            else if (b == "dos") o.build = Build::Dos;
            else return false;
        } else if (a == "--line" && hasValue) {
            o.lineFilters.push_back(argv[++i]);
        } else if (a == "--kind" && hasValue) {
            const std::string k = argv[++i];
            bool known = false;
            // A kind is matched by its name against Kinds().
            for (const KindInfo& info : Kinds())
                if (k == info.name) o.kinds.push_back(info.kind), known = true;
            if (!known) return false;
        } else if (a == "--plan" && hasValue) {
            const std::string p = argv[++i];
            if (p != "full" && p != "classes") return false;
            o.classes = p == "classes";
        } else if ((a == "-j" || a == "--jobs") && hasValue) {
            // atoi gives 0 for a non-number, and any count below 1 becomes 1; the joined form
            // "-j8" is taken by the next branch.
            o.jobs = static_cast<unsigned>(std::max(1, atoi(argv[++i])));
        } else if (a.rfind("-j", 0) == 0 && a.size() > 2) {
            o.jobs = static_cast<unsigned>(std::max(1, atoi(a.c_str() + 2)));
        } else if (a == "--out" && hasValue) {
            o.out = argv[++i];
        } else if (a == "--list") {
            o.list = true;
        } else {
            return false;
        }
    }
    // No --kind means every kind Kinds() lists; whether each applies to the build is checked when
    // jobs are planned.
    if (o.kinds.empty())
        for (const KindInfo& info : Kinds()) o.kinds.push_back(info.kind);
    return true;
}

// A line is selected when its name contains any one filter as a substring; with no filter every
// line is.
bool Selected(const Options& o, const Line& line) {
    if (o.lineFilters.empty()) return true;
    for (const std::string& f : o.lineFilters)
        if (line.Name().find(f) != std::string::npos) return true;
    return false;
}

// Requests that change the machine; the others only read.
bool Changes(const std::string& logLine) {
    // A raid-action counts as a change unless its action is 0x01 or 0x23; words are matched with
    // their surrounding spaces so they are not found inside longer words.
    if (logLine.find(" raid-action ") != std::string::npos)
        return logLine.find(" raid-action 0x01 ") == std::string::npos &&
               logLine.find(" raid-action 0x23 ") == std::string::npos;
    for (const char* word : {" write ", " write-nvram ", " default ", " sep ", " toolbox ", " firmware-download ",
                             " io-unit-control ", " task-management "})
        if (logLine.find(word) != std::string::npos) return true;
    return false;
}

// One command line's fault-free run, made twice, with the topology text and start state its
// faulted runs are judged against.
struct Reference {
    const Line* line;
    std::string topology;
    std::string start;
    RunResult run;
    std::string unstable;  // why two fault-free runs disagree; empty when they agree
};

// One faulted run to make; ref points into refs, which is not resized once jobs are planned.
struct Job {
    const Reference* ref;
    Kind kind;
    size_t point;  // a request of the reference's log, or one of its host-view accesses
};

struct Outcome {
    const Job* job;
    RunResult run;
    Verdict verdict;
};

// Calls work on every item from up to jobs threads; each thread claims the next index from a
// shared atomic counter until none remain, so each item is worked once, concurrently with others
// and in no fixed order.
template <typename T, typename F>
void Pool(std::vector<T>& items, unsigned jobs, F work) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < items.size(); i = next++) work(items[i]);
        });
    }
    for (std::thread& t : threads) t.join();
}

// Number of leading entries equal in both; finds where a line's requests leave discovery.
size_t CommonPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// Names the failing point for reports: a host-view access by its recorded line, a request by index
// and log line; a point outside the reference's lists shows as "?".
std::string Where(const Job& j) {
    const RunResult& r = j.ref->run;
    if (j.kind == Kind::HostView) return j.point < r.hostView.size() ? "host view " + r.hostView[j.point] : "?";
    return j.point < r.requests.size() ? "request " + std::to_string(j.point) + ": " + r.requests[j.point] : "?";
}

// Tabs and newlines become spaces so each runs.tsv row stays one line with its columns in place.
std::string Tsv(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n') c = ' ';
    return s;
}

int Main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        fputs(kUsage, stderr);
        return 2;
    }
    if (o.list) {
        for (const Line& l : Lines()) printf("%s\n", l.Name().c_str());
        return 0;
    }
    // An empty path from ProgramOf means the chosen build's program is absent, ending the sweep
    // with status 2.
    const std::string program = ProgramOf(o.build);
    if (program.empty()) {
        fprintf(stderr, "quillarc-fault-sweep: the %s program is not built\n", BuildName(o.build));
        return 2;
    }
    // The runner picks the program from the environment; set before any
    // thread starts, never changed after.
    if (o.build != Build::Linux) setenv("QUILLARC_E2E_DIRECT", program.c_str(), 1);
    else unsetenv("QUILLARC_E2E_DIRECT");
    // A fault rule saves its match counter with the state at every match:
    // in memory that costs a tenth of what it costs on a disk.
    struct stat shm;
    // Only a writable directory at /dev/shm is used; otherwise TMPDIR stays as it was.
    if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    const auto started = std::chrono::steady_clock::now();

    // References: the selected lines and the lines that sweep discovery,
    // each run twice, so that a line whose fault-free runs differ is told
    // apart from a fault's effect.
    std::vector<Reference> refs;
    // Lines that sweep discovery run even when not selected, since the discovery prefix comes from
    // them; they are swept only when selected.
    for (const Line& l : Lines())
        if (Selected(o, l) || l.sweepsDiscovery) refs.push_back({&l, TopologyText(l.topology), "", {}, ""});
    Pool(refs, o.jobs, [](Reference& r) {
        r.start = StartState(r.topology);
        r.run = RunLine(*r.line, r.topology, {});
        const RunResult again = RunLine(*r.line, r.topology, {});
        // Only the first difference is named, looked for in the order output, requests, host-view
        // accesses, state, exit status.
        if (again.out != r.run.out) r.unstable = "output";
        else if (again.requests != r.run.requests) r.unstable = "requests";
        else if (again.hostView != r.run.hostView) r.unstable = "host-view accesses";
        else if (again.state != r.run.state) r.unstable = "state";
        else if (again.exitStatus != r.run.exitStatus) r.unstable = "exit status";
    });

    // Discovery: what every line of a topology asks first.
    std::map<Topology, std::vector<std::string>> discovery;
    for (const Reference& r : refs) {
        if (!r.line->sweepsDiscovery) continue;
        auto it = discovery.find(r.line->topology);
        // The first discovery line of a topology sets its prefix; each further one cuts it to
        // their common prefix. A topology without one gets an empty prefix when looked up below.
        if (it == discovery.end()) discovery[r.line->topology] = r.run.requests;
        else it->second.resize(CommonPrefix(it->second, r.run.requests));
    }

    std::vector<Job> jobs;
    size_t points = 0, linesSwept = 0;
    std::vector<std::string> harnessProblems;
    for (const Reference& r : refs) {
        if (!Selected(o, *r.line)) continue;
        // A line whose fault-free runs differ is not swept and is reported as a harness problem
        // instead.
        if (!r.unstable.empty()) {
            harnessProblems.push_back(r.line->Name() + ": two fault-free runs differ in their " + r.unstable);
            continue;
        }
        ++linesSwept;
        // A line that does not sweep discovery starts where its requests leave the discovery
        // prefix: with a 40-request prefix, a line matching all 40 starts at k = 40, one diverging
        // at request 35 starts at 35.
        const size_t first = r.line->sweepsDiscovery ? 0 : CommonPrefix(r.run.requests, discovery[r.line->topology]);
        for (size_t k = first; k < r.run.requests.size(); ++k) {
            ++points;
            for (Kind kind : o.kinds) {
                // Host-view faults are planned separately below, and kinds that do not apply to
                // the build are dropped.
                if (kind == Kind::HostView || !KindApplies(kind, o.build)) continue;
                if (o.classes) {
                    // Classes plan: a change request keeps only cut-before-status and late, a read
                    // only refused.
                    const bool change = Changes(r.run.requests[k]);
                    const bool wanted = change ? kind == Kind::CutBeforeStatus || kind == Kind::Late
                                               : kind == Kind::Refused;
                    if (!wanted) continue;
                }
                jobs.push_back({&r, kind, k});
            }
        }
        // Host-view accesses are failed only in the full plan, when the kind was asked for and
        // applies to the build.
        if (KindApplies(Kind::HostView, o.build) && !o.classes &&
            std::find(o.kinds.begin(), o.kinds.end(), Kind::HostView) != o.kinds.end()) {
            for (size_t h = 0; h < r.run.hostView.size(); ++h) {
                ++points;
                jobs.push_back({&r, Kind::HostView, h});
            }
        }
    }

    // Outcomes point into jobs, which no longer grows, so the pointers hold while the pool runs.
    std::vector<Outcome> outcomes(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) outcomes[i].job = &jobs[i];
    std::atomic<size_t> done{0};
    std::mutex progress;
    Pool(outcomes, o.jobs, [&](Outcome& oc) {
        const Job& j = *oc.job;
        const Reference& r = *j.ref;
        if (j.kind == Kind::HostView) {
            // Host-view accesses are numbered from 1, hence point + 1.
            oc.run = RunLine(*r.line, r.topology, {{"QUILLARC_EMU_HOST_VIEW_FAIL", std::to_string(j.point + 1)}});
        } else {
            // The faulted topology carries a rule aimed at request point of the reference's log,
            // carrying the kind's effect.
            const std::string faulted = WithFaultAt(r.topology, r.run.requests, j.point, InfoOf(j.kind).effect);
            oc.run = RunLine(*r.line, faulted, {});
        }
        oc.verdict = Judge({r.line->Name(), Where(j), r.line->Json()}, r.run, r.start, oc.run);
        const size_t n = ++done;
        // Progress every 500th finished run; the mutex keeps two threads' messages from
        // interleaving.
        if (n % 500 == 0) {
            std::lock_guard<std::mutex> guard(progress);
            fprintf(stderr, "quillarc-fault-sweep: %zu of %zu runs\n", n, outcomes.size());
        }
    });

    mkdir(o.out.c_str(), 0755);
    std::ofstream report(o.out + "/violations.txt");
    std::ofstream table(o.out + "/runs.tsv");
    // runs.tsv gets one row per problem of a violating run, or one "ok" row for a run without
    // problems.
    table << "build\ttopology\tline\tpoint\trequest\tkind\texit\treference_exit\tstate\tseconds\tproblem\n";
    size_t violating = 0, problems = 0;
    std::map<std::string, size_t> groups;
    for (const Outcome& oc : outcomes) {
        const Job& j = *oc.job;
        const Reference& r = *j.ref;
        const char* kind = InfoOf(j.kind).name;
        const std::string row = std::string(BuildName(o.build)) + "\t" + TopologyName(r.line->topology) + "\t" +
                                Tsv(r.line->Name()) + "\t" + std::to_string(j.point) + "\t" + Tsv(Where(j)) + "\t" +
                                kind + "\t" + std::to_string(oc.run.exitStatus) + "\t" +
                                std::to_string(r.run.exitStatus) + "\t" + oc.verdict.state + "\t" +
                                std::to_string(oc.run.seconds) + "\t";
        if (oc.verdict.problems.empty()) {
            table << row << "ok\n";
            continue;
        }
        ++violating;
        for (const std::string& p : oc.verdict.problems) {
            ++problems;
            table << row << Tsv(p) << "\n";
            // The count is the number of runs that share line name, kind and problem text.
            ++groups[r.line->Name() + " | " + kind + " | " + p];
        }
        report << "== " << BuildName(o.build) << " | " << r.line->Name() << " | " << kind << " at " << Where(j)
               << "\n   exit status " << oc.run.exitStatus << " (fault-free: " << r.run.exitStatus
               << "); machine " << oc.verdict.state << "\n";
        for (const std::string& p : oc.verdict.problems) report << "   - " << p << "\n";
        // The output diff keeps its shared lines; the state diff below prints only changed ones.
        report << "   output (- fault-free only, + this run only):\n" << LineDiff(r.run.out, oc.run.out);
        if (oc.run.state != r.run.state) {
            // Only the changed lines of the state: the whole is thousands.
            report << "   state (- as the fault-free run left it, + this run):\n";
            std::istringstream diff(LineDiff(r.run.state, oc.run.state));
            for (std::string d; std::getline(diff, d);)
                if (d[0] != ' ') report << "   " << d << "\n";
        }
        if (!oc.run.err.empty()) report << "   standard error:\n" << oc.run.err;
        report << "\n";
    }
    // Unstable lines close the report, after the violating runs.
    for (const std::string& h : harnessProblems) report << "== harness: " << h << "\n";

    // The violations grouped by line, kind and problem, most frequent first.
    std::vector<std::pair<size_t, std::string>> sorted;
    for (const auto& [text, count] : groups) sorted.push_back({count, text});
    // Most frequent group first; equal counts come in no fixed order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::ofstream grouped(o.out + "/grouped.txt");
    for (const auto& [count, text] : sorted) grouped << count << "\t" << text << "\n";

    // Distinct kinds that got at least one job, for the summary's kind count.
    std::vector<Kind> used;
    for (const Job& j : jobs)
        if (std::find(used.begin(), used.end(), j.kind) == used.end()) used.push_back(j.kind);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Each reference ran twice, hence twice refs.size() fault-free runs, unselected discovery
    // lines included.
    printf("%s: %zu lines, %zu points, %zu kinds: %zu runs (and %zu fault-free), %zu violating runs "
           "(%zu problems), %.0f s with -j%u\n",
           BuildName(o.build), linesSwept, points, used.size(), outcomes.size(), 2 * refs.size(), violating,
           problems, seconds, o.jobs);
    for (const std::string& h : harnessProblems) printf("harness: %s\n", h.c_str());
    // Status 1 for any violating run or unstable line, 0 otherwise.
    return violating == 0 && harnessProblems.empty() ? 0 : 1;
}

}  // namespace
}  // namespace sweep

int main(int argc, char** argv) { return sweep::Main(argc, argv); }
