/*
 * Converts events to and from JSON objects, with times written as UTC text.
 */
#include "tools/monitor/event_json.h"

#include <ctime>

namespace monitor {

std::string TimeText(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm utc {};
    // gmtime_r fills the caller's own tm, so no static buffer is shared.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

nlohmann::ordered_json EventToJson(const Event& e) {
    // ordered_json keeps keys in insertion order, so every line starts with time, event and
    // severity.
    nlohmann::ordered_json j;
    j["time"] = TimeText(e.time);
    j["event"] = e.name;
    j["severity"] = SeverityWord(e.severity);
    j["controller"] = e.controller;
    if (!e.pciAddress.empty()) j["pci_address"] = e.pciAddress;
    if (e.volumeId != 0) j["volume_id"] = e.volumeId;
    if (!e.volumeName.empty()) j["volume_name"] = e.volumeName;
    if (!e.drive.empty()) j["drive"] = e.drive;
    if (!e.serial.empty()) j["serial"] = e.serial;
    if (!e.osDevice.empty()) j["os_device"] = e.osDevice;
    j["message"] = e.message;
    return j;
}

Event EventFromJson(const nlohmann::json& j) {
    Event e;
    e.name = j.at("event").get<std::string>();
    // Severity is derived again from the name rather than read. An object without "epoch" gets
    // time 0.
    e.severity = SeverityOf(e.name);
    e.controller = j.at("controller").get<uint32_t>();
    e.pciAddress = j.value("pci_address", "");
    e.volumeId = j.value("volume_id", uint16_t{0});
    e.volumeName = j.value("volume_name", "");
    e.drive = j.value("drive", "");
    e.serial = j.value("serial", "");
    e.osDevice = j.value("os_device", "");
    e.message = j.at("message").get<std::string>();
    e.time = j.value("epoch", int64_t{0});
    return e;
}

std::string EventJson(const Event& e) {
    // An indent of -1 keeps the whole object on one line. With replace, invalid UTF-8 in a string
    // is replaced instead of making dump throw.
    return EventToJson(e).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace monitor
