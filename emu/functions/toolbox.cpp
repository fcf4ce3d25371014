// Toolbox: the clean tool and the diagnostic console.
#include <algorithm>
#include <cstdio>
#include <string>

#include "emu/functions/service_handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {

namespace tb = layout::toolbox;

// All selector bits that Clean accepts; any other bit fails the whole request.
constexpr uint32_t kCleanable = tb::kCleanEventLog | tb::kCleanPersistentMapping;

void Clean(Adapter& a, const Request& req, Reply& r) {
    const uint32_t selector = Get32(req.frame, tb::kCleanSelector);
    // Zero or any unknown bit is refused; a selector holding only kCleanPersistentMapping is
    // accepted and changes nothing.
    if (selector == 0 || (selector & ~kCleanable)) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    if ((selector & tb::kCleanEventLog) && !a.log.empty()) {
        a.log.clear();
        // Set only when entries were really removed, so cleaning an empty log reports no change.
        r.changed = true;
    }
    // Persistent device mapping is not modelled: there is nothing to clear.
}

std::string FirmwareText(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%02u.%02u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return text;
}

std::string Answer(const Adapter& a, const std::string& command) {
    // Commands match whole strings only; a trailing newline or space makes the command unknown.
    if (command == "version") return "firmware " + FirmwareText(a.firmwareVersion) + "\n";
    if (command == "devices") {
        std::string out;
        for (const auto& d : a.devices) out += "handle " + std::to_string(d.handle) + "\n";
        return out;
    }
    if (command == "help") return "version devices help\n";
    return "unknown command: " + command + "\n";
}

void DiagCommand(Adapter& a, const Request& req, Reply& r) {
    const uint32_t commandLength = Get32(req.frame, tb::kDiagCommandLength);
    // The frame must be at least kDiagRequestSize bytes, and the stated command length must be
    // nonzero and equal to the bytes sent.
    if (req.frame.size() < tb::kDiagRequestSize || commandLength == 0 || commandLength != req.dataOut.size()) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    std::string command(req.dataOut.begin(), req.dataOut.end());
    std::string text = Answer(a, command);
    const size_t room = std::min<size_t>(Get32(req.frame, tb::kDiagOutputCapacity), req.dataInCapacity);
    // Text past the smaller of the requested capacity and the host buffer is cut off, and the
    // reply states the cut length.
    if (text.size() > room) text.resize(room);
    r.dataIn.assign(text.begin(), text.end());
    Put32(r.frame, tb::kDiagReplyOutputLength, static_cast<uint32_t>(text.size()));
}

}  // namespace

void HandleToolbox(Adapter& a, const Request& req, Reply& r) {
    const uint8_t tool = Get8(req.frame, tb::kTool);
    Put8(r.frame, tb::kTool, tool);
    if (tool == tb::kToolClean) return Clean(a, req, r);
    if (tool == tb::kToolDiagCommand) return DiagCommand(a, req, r);
    SetStatus(r.frame, ioc_status::kInvalidField);
}

}  // namespace emu
