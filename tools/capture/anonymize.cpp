/*
 * Replaces the values that identify hardware in a captured topology with made-up ones, using one
 * StandIns for the whole document so a value met twice, even in another field or adapter, gets the
 * same replacement. Anonymize walks each adapter's own address and its expander, enclosure, device
 * and volume lists, then the BIOS page 2 and manufacturing page 0 images, which are decoded from
 * hex, patched and encoded again. Replacements are numbered in the order values are first met, so
 * that walk fixes them.
 */
#include "tools/capture/anonymize.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "lib/api/wire/pages.h"
#include "tools/capture/library_reads.h"

namespace capture {

namespace {

using Json = nlohmann::ordered_json;

constexpr uint64_t kNaaNibble = 0xF000000000000000ULL;
constexpr uint64_t kStandInBase = 0x0000A00000000000ULL;

class StandIns {
public:
    // Keeps the address's NAA type, so a SAS address still reads as one.
    uint64_t Number(uint64_t value) {
        // Zero passes through and takes no number.
        if (value == 0) return 0;
        auto [it, added] = numbers_.emplace(value, 0);
        // The new number keeps the original's top nibble, adds kStandInBase and puts the count of
        // distinct values in bits 4 and up: a first value 0x5000C50012345678 becomes
        // 0x5000A00000000010, the second new value ends in 0x20.
        if (added) it->second = (value & kNaaNibble) | kStandInBase | (numbers_.size() << 4);
        return it->second;
    }

    std::string NumberText(const std::string& hex) {
        // strtoull in base 0 accepts a 0x prefix; text it cannot read becomes 0 and so stays 0.
        return HexNumber(Number(std::strtoull(hex.c_str(), nullptr, 0)));
    }

    // Same length as the serial it replaces, blanks around it kept.
    std::string Serial(const std::string& text) {
        // Text that is empty or all blanks is returned unchanged.
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return text;
        const size_t last = text.find_last_not_of(' ');
        const std::string core = text.substr(first, last - first + 1);
        auto [it, added] = serials_.emplace(core, "");
        if (added) {
            // The replacement is "ANON", zeros, then the serial's number, filled to the trimmed
            // length: a third serial "SN12345678" becomes "ANON000003"; a core too short for
            // "ANON" plus the digits drops the prefix, so "AB" as third becomes "03".
            std::string digits = std::to_string(serials_.size());
            std::string standIn = "ANON";
            if (core.size() < standIn.size() + digits.size()) standIn.clear();
            standIn += std::string(core.size() > standIn.size() + digits.size()
                                       ? core.size() - standIn.size() - digits.size()
                                       : 0,
                                   '0') +
                       digits;
            it->second = standIn;
        }
        return text.substr(0, first) + it->second + text.substr(last + 1);
    }

    std::string Guid(const std::string& hex) {
        auto [it, added] = guids_.emplace(hex, "");
        if (added) {
            // The count in hex, less its first two characters, left-padded with zeros to the
            // original text's length.
            std::string standIn = HexNumber(guids_.size()).substr(2);
            standIn.insert(0, hex.size() > standIn.size() ? hex.size() - standIn.size() : 0, '0');
            it->second = standIn;
        }
        return it->second;
    }

private:
    std::map<uint64_t, uint64_t> numbers_;
    std::map<std::string, std::string> serials_;
    std::map<std::string, std::string> guids_;
};

void ReplaceNumber(Json& object, const char* field, StandIns& s) {
    auto it = object.find(field);
    if (it != object.end() && it->is_string()) *it = s.NumberText(it->get<std::string>());
}

void ReplaceSerial(Json& object, const char* field, StandIns& s) {
    auto it = object.find(field);
    if (it != object.end() && it->is_string()) *it = s.Serial(it->get<std::string>());
}

Bytes FromHex(const std::string& hex) {
    Bytes b;
    // Each pair of hex digits gives one byte; a trailing odd digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

void PutLe64(Bytes& b, size_t at, uint64_t v) {
    // Writes little-endian and skips bytes past the end, so a short page is never grown.
    for (size_t i = 0; i < 8 && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The boot devices name a volume's WWID or an enclosure's logical ID.
void AnonymizeBootDevices(Bytes& bios2, StandIns& s) {
    namespace B = page::bios2;
    const size_t forms[2][2] = {{B::kBootDeviceForm, B::kBootDevice}, {B::kAltBootDeviceForm, B::kAltBootDevice}};
    for (const auto& f : forms) {
        const uint64_t form = Le(bios2, f[0], 1);
        // Only the WWID and enclosure-slot forms hold a 64-bit identifier; other forms are left as
        // they are.
        if (form == B::kFormWwid || form == B::kFormEnclosureSlot) PutLe64(bios2, f[1], s.Number(Le(bios2, f[1], 8)));
    }
}

void AnonymizeBoardTracer(Bytes& mfg0, StandIns& s) {
    const std::string tracer = FieldText(mfg0, page::mfg0::kBoardTracer, page::mfg0::kNameSize);
    // An empty tracer or a page too short for the whole field is left alone; otherwise the field
    // is rewritten whole, zeros after the replacement, so no byte of the original remains.
    if (tracer.empty() || mfg0.size() < page::mfg0::kBoardTracer + page::mfg0::kNameSize) return;
    const std::string standIn = s.Serial(tracer);
    for (size_t i = 0; i < page::mfg0::kNameSize; ++i)
        mfg0[page::mfg0::kBoardTracer + i] = i < standIn.size() ? static_cast<uint8_t>(standIn[i]) : 0;
}

void AnonymizePages(Json& images, StandIns& s) {
    for (Json& image : images) {
        const uint64_t type = image.value("type", 0), number = image.value("number", 0);
        const bool bios2 = type == page::kTypeBios && number == 2;
        const bool mfg0 = type == page::kTypeManufacturing && number == 0;
        if (!bios2 && !mfg0) continue;
        // All three copies pass through the same StandIns, so one value in current, default and
        // NVRAM gets one replacement.
        for (const char* copy : {"current", "default", "nvram"}) {
            Bytes b = FromHex(image[copy].get<std::string>());
            if (bios2) AnonymizeBootDevices(b, s);
            else AnonymizeBoardTracer(b, s);
            image[copy] = HexBytes(b);
        }
    }
}

}  // namespace

void Anonymize(Json& topology) {
    StandIns s;
    // A controller captured in FAULT has no lists.
    auto each = [](Json& adapter, const char* list, const std::function<void(Json&)>& change) {
        if (adapter.contains(list))
            for (Json& item : adapter[list]) change(item);
    };
    for (Json& a : topology["adapters"]) {
        ReplaceNumber(a, "sasAddress", s);
        each(a, "expanders", [&](Json& e) { ReplaceNumber(e, "sasAddress", s); });
        each(a, "enclosures", [&](Json& e) { ReplaceNumber(e, "logicalId", s); });
        each(a, "devices", [&](Json& d) {
            for (const char* f : {"sasAddress", "deviceName", "wwn"}) ReplaceNumber(d, f, s);
            for (const char* f : {"serial", "unitSerial"}) ReplaceSerial(d, f, s);
        });
        each(a, "volumes", [&](Json& v) {
            ReplaceNumber(v, "wwid", s);
            if (v.contains("guid")) v["guid"] = s.Guid(v["guid"].get<std::string>());
        });
        if (a.contains("pageImages")) AnonymizePages(a["pageImages"], s);
    }
}

}  // namespace capture
