/*
 * Decides whether one run under a fault broke the sweep's rules by comparing its exit, output and
 * final machine state with the fault-free reference run of the same line and with the state before
 * it. Text output is reduced to trimmed lines. A JSON document yields the lines of its message
 * texts, and its other fields are flattened into "path = value" leaves. Judge first checks how the
 * run ended and whether it left sanitizer reports. It then either holds an exit-0 run to the
 * reference, apart from diff lines the rules excuse, or holds a failed run's new lines to failure
 * reports and its machine state to what its output tells.
 */
#include "tests/faults/sweep_judge.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/faults/sweep_rules.h"

namespace sweep {

using nlohmann::json;

namespace {

// Only trailing spaces, tabs and carriage returns are dropped, so a line ending in "\r\n" or
// padded at its end matches its bare form; leading indentation stays part of the line.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    return s;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Trimmed(line));
    return lines;
}

// The lines a run printed, or for a JSON document the texts of its messages:
// what the line rule looks at.
std::vector<std::string> Said(const std::string& out, bool isJson) {
    // Text output is compared line by line as printed; a JSON document contributes only its
    // message texts here, its other fields being judged by JudgeDocument and LeafDiff.
    if (!isJson) return SplitLines(out);
    std::vector<std::string> lines;
    // Parsed without exceptions: output that is no document, or has no messages array, gives no
    // lines, and JudgeDocument reports the parse failure instead; a text of several lines gives
    // one entry per line.
    const json doc = json::parse(out, nullptr, false);
    if (doc.is_discarded() || !doc.contains("messages") || !doc["messages"].is_array()) return lines;
    for (const json& m : doc["messages"]) {
        if (!m.contains("text") || !m["text"].is_string()) continue;
        for (const std::string& l : SplitLines(m["text"].get<std::string>())) lines.push_back(l);
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Every leaf of a document outside its frame, as "path = value" with array
// positions left out: a list the failed run printed shorter keeps its
// entries' facts, wherever they stand. An empty list or object is a leaf
// (it says there is nothing), and so is null (it says nothing).
void Leaves(const json& v, const std::string& path, std::set<std::string>& out) {
    // The frame keys are skipped only at the top level, where path is still empty; a nested key of
    // the same name is kept.
    if (v.is_object() && !v.empty()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (path.empty() && (it.key() == "quillarc" || it.key() == "messages" || it.key() == "result" ||
                                 it.key() == "create_errors"))
                continue;
            Leaves(it.value(), path + "." + it.key(), out);
        }
    } else if (v.is_array() && !v.empty()) {
        // Array positions collapse into "[]", so {"volumes": [{"id": 286}]} yields ".volumes[].id
        // = 286" while an empty list yields ".volumes = []"; equal leaves merge in the set.
        for (const json& e : v) Leaves(e, path + "[]", out);
    } else {
        out.insert(path + " = " + v.dump());
    }
}

void JudgeDocument(const RunResult& reference, const RunResult& run, std::vector<std::string>& problems) {
    const json doc = json::parse(run.out, nullptr, false);
    if (doc.is_discarded()) {
        problems.push_back("standard output is not one JSON document");
        return;
    }
    // A "result" without "success" counts as saying success; a document with no "result" at all
    // does not.
    const bool success = doc.contains("result") && doc["result"].value("success", true);
    if (success) problems.push_back("the document says success with exit status " + std::to_string(run.exitStatus));
    bool anError = false;
    if (doc.contains("messages") && doc["messages"].is_array()) {
        // One message of severity "error" anywhere in the list satisfies the rule.
        for (const json& m : doc["messages"]) anError = anError || m.value("severity", "") == "error";
    }
    if (!anError) problems.push_back("the document carries no error message saying why it failed");
    const json ref = json::parse(reference.out, nullptr, false);
    std::set<std::string> known;
    // A reference that does not parse gives no known leaves, so every run field that does not say
    // nothing is then reported.
    if (!ref.is_discarded()) Leaves(ref, "", known);
    std::set<std::string> said;
    Leaves(doc, "", said);
    for (const std::string& leaf : said) {
        // null says nothing; a controller state of "unreadable" or "not
        // responding" is the failure report itself.
        bool saysNothing = false;
        // Suffix test on the whole leaf string: ".health = null" passes whatever its path.
        for (const char* value : {" = null", " = \"unreadable\"", " = \"not_responding\""}) {
            const size_t n = std::string(value).size();
            saysNothing = saysNothing || (leaf.size() >= n && leaf.compare(leaf.size() - n, n, value) == 0);
        }
        if (known.count(leaf) || saysNothing) continue;
        problems.push_back("a field states what the fault-free run did not: " + leaf);
    }
}

// The fields two documents do not share, each "- path = value" (only the
// first) or "+ path = value" (only the second); a "- messages" line when
// their messages differ.
std::string LeafDiff(const std::string& a, const std::string& b) {
    const json x = json::parse(a, nullptr, false), y = json::parse(b, nullptr, false);
    // If either side fails to parse, the diff is one line, which Judge offers to ExceptionFor as
    // "the whole document".
    if (x.is_discarded() || y.is_discarded()) return "- the whole document\n";
    std::set<std::string> left, right;
    Leaves(x, "", left);
    Leaves(y, "", right);
    std::string diff;
    // Messages are compared whole, as one entry, because Leaves never descends into them; a
    // missing field compares as null.
    if (x.value("messages", json()) != y.value("messages", json())) diff += "- messages\n";
    for (const std::string& leaf : left)
        if (!right.count(leaf)) diff += "- " + leaf + "\n";
    for (const std::string& leaf : right)
        if (!left.count(leaf)) diff += "+ " + leaf + "\n";
    return diff;
}

const char* const kSanitizerReports[] = {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"};

}  // namespace

std::string LineDiff(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = SplitLines(a), y = SplitLines(b);
    // Longest common subsequence: the outputs are a few hundred lines.
    std::vector<std::vector<int>> lcs(x.size() + 1, std::vector<int>(y.size() + 1, 0));
    for (size_t i = x.size(); i-- > 0;)
        for (size_t j = y.size(); j-- > 0;)
            lcs[i][j] = x[i] == y[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::string diff;
    size_t i = 0, j = 0;
    // Equal lines become context; otherwise the side keeping the longer remaining subsequence
    // wins, "+" on ties. Example: a = "x\ny", b = "x\nz" gives "  x", "+ z", "- y".
    while (i < x.size() || j < y.size()) {
        if (i < x.size() && j < y.size() && x[i] == y[j]) {
            diff += "  " + x[i++] + "\n";
            ++j;
        } else if (j < y.size() && (i == x.size() || lcs[i][j + 1] >= lcs[i + 1][j])) {
            diff += "+ " + y[j++] + "\n";
        } else {
            diff += "- " + x[i++] + "\n";
        }
    }
    return diff;
}

Verdict Judge(const Judged& what, const RunResult& reference, const std::string& startState, const RunResult& run) {
    Verdict v;
    const bool asBefore = run.state == startState;
    const bool asReference = run.state == reference.state;
    const bool referenceChanged = reference.state != startState;
    // When the reference changed nothing, "as before" and "as the reference" coincide, giving the
    // combined wording.
    v.state = asBefore && asReference ? "as before (the fault-free run changes nothing)"
              : asBefore              ? "as before"
              : asReference           ? "as the fault-free run left it"
                                      : "neither as before nor as the fault-free run left it";
    std::vector<std::string>& p = v.problems;

    if (run.timedOut) p.push_back("hung: stopped after " + std::to_string(kRunBoundSeconds) + " s");
    else if (run.exitStatus < 0) p.push_back("did not exit normally");
    for (const char* report : kSanitizerReports)
        if (run.err.find(report) != std::string::npos) p.push_back(std::string("sanitizer report: ") + report);
    // A run that hung or did not exit normally is judged no further; sanitizer reports found above
    // stay in its verdict.
    if (run.timedOut || run.exitStatus < 0) return v;

    const std::vector<std::string> refLines = Said(reference.out, what.json);
    const std::vector<std::string> runLines = Said(run.out, what.json);

    if (run.exitStatus == 0) {
        if (reference.exitStatus != 0) p.push_back("succeeds where the fault-free run failed");
        if (run.out != reference.out) {
            // Only lines (or, in a document, fields) left out or shown
            // otherwise by design may differ.
            const std::string diff = what.json ? LeafDiff(reference.out, run.out) : LineDiff(reference.out, run.out);
            bool excepted = true;
            std::istringstream lines(diff);
            for (std::string d; excepted && std::getline(lines, d);)
                if (d[0] != ' ' && !ExceptionFor(what.lineName, what.request, d.substr(2), d[0] == '+'))
                    excepted = false;
            if (!excepted) p.push_back("exit status 0 with output other than the fault-free run's");
        }
        // Checked even when the output matches the reference exactly.
        if (!asReference) p.push_back("exit status 0 with the machine " + v.state);
        return v;
    }

    if (what.json) JudgeDocument(reference, run, p);
    // Failed run: empty lines and lines the reference also printed pass; every other line must be
    // a failure report.
    for (const std::string& line : runLines) {
        if (line.empty() || Contains(refLines, line)) continue;
        // What a fresh read found after an unconfirmed change is the report
        // itself; the machine's state below is held to it.
        if (SaysNotConfirmed(line)) continue;
        // StatedFact is asked before IsFailureReport, so a line naming a fact is reported as such
        // even if it also reads as a failure report.
        if (const char* fact = StatedFact(line)) {
            p.push_back("states \"" + std::string(fact) + "\": " + line);
        } else if (!IsFailureReport(line)) {
            p.push_back("prints what is no failure report: " + line);
        }
    }
    const bool toldNotConfirmed = SaysNotConfirmed(run.out);
    std::vector<std::string> claims;
    for (const std::string& line : refLines)
        if (ClaimsAChange(line)) claims.push_back(line);
    if (referenceChanged && asReference && !toldNotConfirmed) {
        // toldMade needs at least one claim line in the reference and every one of them in the
        // run. In the planted case "done but told failed" the refusal lacks "Volume deleted
        // successfully.", so the change counts as untold.
        bool toldMade = !claims.empty();
        for (const std::string& claim : claims) toldMade = toldMade && Contains(runLines, claim);
        if (!toldMade) p.push_back("the change was made, and the output neither tells it nor says it was not confirmed");
    }
    // A reference claim repeated by a run whose state differs from the reference's is a problem
    // even when that state is as before.
    if (!asReference) {
        for (const std::string& claim : claims)
            if (Contains(runLines, claim)) p.push_back("claims a change the machine does not show: " + claim);
    }
    // The "neither" state passes only when the output says some change was not confirmed.
    if (!asBefore && !asReference && !toldNotConfirmed)
        p.push_back("the machine is " + v.state + ", and the output does not say a change stopped part way");
    return v;
}

}  // namespace sweep
