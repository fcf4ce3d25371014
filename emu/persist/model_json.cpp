/*
 * Converts between a JSON topology or saved state and the Model. Reader and Writer are two
 * visitors driven by the same VisitFields lists. Reader checks each member's type and range,
 * records every name it asked for, and refuses leftover keys in Finish. Writer emits each member
 * in one form: numbers for Num, "0x" strings for Hex, names for enums, lowercase hex for blobs.
 * ModelFromJson reads each adapter, fills defaults and rebuilds stored pages from "settings". It
 * then lays any saved page images over those pages before sizing volumes and checking the whole
 * model.
 */
#include "emu/persist/model_json.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <type_traits>

#include "emu/engine/settings.h"
#include "emu/model/topology_fill.h"
#include "emu/pages/stored_pages.h"
#include "emu/persist/fields.h"

namespace emu {

using nlohmann::json;

namespace {

// Uppercase with a 0x prefix, e.g. 31 gives "0x1F"; 24 bytes hold "0x", 16 digits and the
// terminator.
std::string HexText(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64, v);
    return buf;
}

// Spaces, colons and dashes are skipped anywhere, even between the two digits of one byte, so
// "de:ad" and "d e-a d" both give {0xDE, 0xAD}. An empty string gives an empty blob; a dangling
// final digit is refused.
Bytes BytesFromHex(const std::string& text, const std::string& where) {
    Bytes out;
    int nibble = -1;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c == ' ' || c == ':' || c == '-') continue;
        else throw TopologyError(where + ": not a hex byte string");
        if (nibble < 0) nibble = d;
        else {
            out.push_back(static_cast<uint8_t>(nibble << 4 | d));
            nibble = -1;
        }
    }
    if (nibble >= 0) throw TopologyError(where + ": odd number of hex digits");
    return out;
}

// Lowercase, no separators, two digits per byte; a read-then-write round trip therefore turns
// "DE:AD" into "dead".
std::string HexFromBytes(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Integers may be written as JSON numbers or as strings ("0x1F", "31").
int64_t SignedValue(const json& v, const std::string& where, int64_t lo, uint64_t hi) {
    // Non-negative JSON integers arrive as unsigned and are checked only against hi; negative ones
    // reach the signed branch and are checked only against lo. Floats fail both tests and fall
    // through to the final error.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > hi) throw TopologyError(where + ": value out of range");
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        int64_t s = v.get<int64_t>();
        if (s < lo) throw TopologyError(where + ": value out of range");
        return s;
    }
    // Strings are parsed with strtoull in base 0, so "0x1F" and "31" both give 31, and a leading 0
    // means octal ("010" is 8). A leading minus is stripped and the magnitude parsed alone.
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) throw TopologyError(where + ": empty number");
        errno = 0;
        char* end = nullptr;
        bool negative = s[0] == '-';
        uint64_t u = std::strtoull(negative ? s.c_str() + 1 : s.c_str(), &end, 0);
        // end must reach the terminator, so trailing text such as "12abc" is refused; errno
        // catches magnitudes beyond 64 bits.
        if (errno != 0 || *end != '\0') throw TopologyError(where + ": not a number: \"" + s + "\"");
        if (negative) {
            // The magnitude is bounded by INT64_MAX before negating, so the negation cannot
            // overflow. For example, "-1" with lo = -1 gives -1, while "-2" is out of range.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) || -static_cast<int64_t>(u) < lo)
                throw TopologyError(where + ": value out of range");
            return -static_cast<int64_t>(u);
        }
        if (u > hi) throw TopologyError(where + ": value out of range");
        return static_cast<int64_t>(u);
    }
    throw TopologyError(where + ": expected a number");
}

uint64_t UnsignedValue(const json& v, const std::string& where, uint64_t hi) { return JsonUnsigned(v, where, hi); }

// Reads one JSON object into a struct through VisitFields. An absent member leaves its target
// unchanged, so values already in the struct survive partial input. obj_ is a reference, so the
// JSON must outlive the Reader.
class Reader {
public:
    Reader(const json& obj, std::string path) : obj_(obj), path_(std::move(path)) {
        if (!obj_.is_object()) throw TopologyError(path_ + ": expected an object");
    }

    template <typename T>
    void Num(const char* name, T& out) {
        // The upper bound comes from the target type, e.g. a uint8_t field refuses 256.
        if (const json* v = Find(name))
            out = static_cast<T>(UnsignedValue(*v, At(name), std::numeric_limits<T>::max()));
    }
    template <typename T>
    void Hex(const char* name, T& out) { Num(name, out); }
    template <typename T>
    void Int(const char* name, T& out) {
        // The bounds are the full range of the target type, e.g. -128 to 127 for an int8_t field.
        if (const json* v = Find(name))
            out = static_cast<T>(SignedValue(*v, At(name), std::numeric_limits<T>::min(),
                                             static_cast<uint64_t>(std::numeric_limits<T>::max())));
    }
    void Bool(const char* name, bool& out) {
        if (const json* v = Find(name)) {
            if (!v->is_boolean()) throw TopologyError(At(name) + ": expected true or false");
            out = v->get<bool>();
        }
    }
    void Text(const char* name, std::string& out) {
        if (const json* v = Find(name)) {
            if (!v->is_string()) throw TopologyError(At(name) + ": expected a string");
            out = v->get<std::string>();
        }
    }
    // null and an absent member both mean "none"; an empty text is a mistake.
    void NullableText(const char* name, std::string& out) {
        // The Writer turns an empty text into null, which reads back as no change to the field.
        const json* v = Find(name);
        if (!v || v->is_null()) return;
        if (!v->is_string() || v->get_ref<const std::string&>().empty())
            throw TopologyError(At(name) + ": expected a non-empty string or null");
        out = v->get<std::string>();
    }
    // A present list replaces the old contents entirely; a non-string element is reported with its
    // index.
    void Strings(const char* name, std::vector<std::string>& out) {
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_array()) throw TopologyError(At(name) + ": expected a list of strings");
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_string()) throw TopologyError(At(name) + "[" + std::to_string(i) + "]: expected a string");
            out.push_back((*v)[i].get<std::string>());
        }
    }
    void Blob(const char* name, Bytes& out) {
        if (const json* v = Find(name)) {
            if (!v->is_string()) throw TopologyError(At(name) + ": expected a hex string");
            out = BytesFromHex(v->get<std::string>(), At(name));
        }
    }
    template <typename T, size_t N>
    void Enum(const char* name, T& out, const NamedValue (&names)[N]) {
        // A name from the table wins; any other string must start with a digit to be taken as a
        // number. Numbers, in either form, are bounded by 255 whatever T is, and are not checked
        // against the table.
        const json* v = Find(name);
        if (!v) return;
        if (v->is_string()) {
            for (const auto& n : names)
                if (v->get<std::string>() == n.name) {
                    out = static_cast<T>(n.value);
                    return;
                }
            // Numbers written as strings are accepted too ("0x05").
            const std::string& s = v->get_ref<const std::string&>();
            if (s.empty() || !(s[0] >= '0' && s[0] <= '9'))
                throw TopologyError(At(name) + ": unknown value \"" + s + "\"");
        }
        out = static_cast<T>(UnsignedValue(*v, At(name), 255));
    }
    template <typename T>
    void Object(const char* name, T& out) {
        // Reads into the existing struct, so members absent from the nested object keep their
        // current values.
        if (const json* v = Find(name)) Read(*v, At(name), out);
    }
    template <typename T>
    void Optional(const char* name, std::optional<T>& out) {
        // A present member first clears the old value; null leaves it empty, and an object is read
        // into a fresh default T rather than merged into the old value.
        const json* v = Find(name);
        if (!v) return;
        out.reset();
        if (v->is_null()) return;
        T item;
        Read(*v, At(name), item);
        out = std::move(item);
    }
    template <typename T>
    void List(const char* name, std::vector<T>& out) {
        // A present list replaces the old one; each element is read into a fresh default T, with
        // its index in the error path, e.g. "adapters[0].devices[3]".
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_array()) throw TopologyError(At(name) + ": expected a list");
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            T item;
            Read((*v)[i], At(name) + "[" + std::to_string(i) + "]", item);
            out.push_back(std::move(item));
        }
    }
    void SlotMap(const char* name, std::map<uint16_t, uint32_t>& out) {
        // Keys are parsed by wrapping them as JSON strings and bounded to 16 bits. Unlike List,
        // entries are added to the existing map rather than replacing it.
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_object()) throw TopologyError(At(name) + ": expected an object of slot: value");
        for (auto it = v->begin(); it != v->end(); ++it) {
            uint16_t slot = static_cast<uint16_t>(UnsignedValue(json(it.key()), At(name) + "." + it.key(), 0xFFFF));
            out[slot] = static_cast<uint32_t>(UnsignedValue(it.value(), At(name) + "." + it.key(), 0xFFFFFFFF));
        }
    }
    void Pages(const char* name, std::map<PageId, StoredPage>& out) {
        // Each entry gets its own Reader, so an unknown key inside an entry is reported with that
        // entry's index. Entries with the same id merge into one StoredPage, later blobs
        // overwriting earlier ones; a missing blob keeps the image already there.
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_array()) throw TopologyError(At(name) + ": expected a list");
        for (size_t i = 0; i < v->size(); ++i) {
            std::string where = At(name) + "[" + std::to_string(i) + "]";
            Reader r((*v)[i], where);
            PageId id;
            r.Num("type", id.type);
            r.Num("number", id.number);
            r.Num("extType", id.extType);
            StoredPage& page = out[id];
            r.Blob("current", page.current);
            r.Blob("default", page.defaults);
            r.Blob("nvram", page.nvram);
            r.Finish();
        }
    }

    // Reports the first member no field list knows: a misspelt name must not
    // silently leave a default in place.
    void Finish() const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (!seen_.count(it.key())) throw TopologyError(path_ + ": unknown field \"" + it.key() + "\"");
    }

    // Marks a member as known without reading it, for members handled outside the field lists.
    void Skip(const char* name) { seen_.insert(name); }

    template <typename T>
    static void Read(const json& j, const std::string& path, T& out) {
        Reader r(j, path);
        VisitFields(r, out);
        r.Finish();
    }

private:
    const json* Find(const char* name) {
        // The name is recorded before the lookup, so Finish accepts every member some visitor call
        // asked about, present or not.
        seen_.insert(name);
        auto it = obj_.find(name);
        return it == obj_.end() ? nullptr : &*it;
    }
    std::string At(const char* name) const { return path_ + "." + name; }

    const json& obj_;
    std::string path_;
    std::set<std::string> seen_;
};

// Builds a fresh object per struct; every member is written except empty Optionals and Int fields
// equal to -1.
class Writer {
public:
    json out = json::object();

    template <typename T>
    void Num(const char* name, const T& v) { out[name] = static_cast<uint64_t>(v); }
    template <typename T>
    void Hex(const char* name, const T& v) { out[name] = HexText(static_cast<uint64_t>(v)); }
    template <typename T>
    void Int(const char* name, const T& v) {
        if (v != -1) out[name] = static_cast<int64_t>(v);
    }
    void Bool(const char* name, bool v) { out[name] = v; }
    void Text(const char* name, const std::string& v) { out[name] = v; }
    void NullableText(const char* name, const std::string& v) { out[name] = v.empty() ? json(nullptr) : json(v); }
    void Strings(const char* name, const std::vector<std::string>& v) { out[name] = v; }
    void Blob(const char* name, const Bytes& v) { out[name] = HexFromBytes(v); }
    template <typename T, size_t N>
    void Enum(const char* name, const T& v, const NamedValue (&names)[N]) {
        for (const auto& n : names)
            if (n.value == static_cast<uint32_t>(v)) {
                out[name] = n.name;
                return;
            }
        out[name] = static_cast<uint64_t>(v);
    }
    template <typename T>
    void Object(const char* name, T& v) { out[name] = Write(v); }
    // Absent stays absent, so a topology without the member keeps its digest.
    template <typename T>
    void Optional(const char* name, std::optional<T>& v) {
        if (v) out[name] = Write(*v);
    }
    template <typename T>
    void List(const char* name, std::vector<T>& items) {
        json arr = json::array();
        for (auto& item : items) arr.push_back(Write(item));
        out[name] = std::move(arr);
    }
    void SlotMap(const char* name, const std::map<uint16_t, uint32_t>& m) {
        json o = json::object();
        for (const auto& [slot, value] : m) o[std::to_string(slot)] = value;
        out[name] = std::move(o);
    }
    // All three images of every page are written, each as lowercase hex, keyed by the page id's
    // three parts.
    void Pages(const char* name, const std::map<PageId, StoredPage>& pages) {
        json arr = json::array();
        for (const auto& [id, page] : pages)
            arr.push_back({{"type", id.type},
                           {"number", id.number},
                           {"extType", id.extType},
                           {"current", HexFromBytes(page.current)},
                           {"default", HexFromBytes(page.defaults)},
                           {"nvram", HexFromBytes(page.nvram)}});
        out[name] = std::move(arr);
    }

    template <typename T>
    static json Write(T& v) {
        Writer w;
        VisitFields(w, v);
        return std::move(w.out);
    }
};

}  // namespace

Model ModelFromJson(const json& doc) {
    // Top-level keys are limited to "adapters" and "comment", and the adapter list must be
    // non-empty.
    if (!doc.is_object()) throw TopologyError("topology: expected an object with \"adapters\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "adapters" && it.key() != "comment")
            throw TopologyError("topology: unknown field \"" + it.key() + "\"");
    auto list = doc.find("adapters");
    if (list == doc.end() || !list->is_array() || list->empty())
        throw TopologyError("topology: \"adapters\" must be a non-empty list");

    Model model;
    for (size_t i = 0; i < list->size(); ++i) {
        std::string path = "adapters[" + std::to_string(i) + "]";
        const json& aj = (*list)[i];
        Adapter adapter;
        Reader r(aj, path);
        // "settings" is read later by BuildStoredPages and "comment" is ignored, so both are
        // marked known here to pass Finish.
        r.Skip("settings");
        r.Skip("comment");
        VisitFields(r, adapter);
        r.Finish();
        // Stored pages written by an earlier run (pageImages) win over the
        // settings they were first built from.
        std::map<PageId, StoredPage> saved = std::move(adapter.pages);
        // A moved-from map has unspecified contents, so it is cleared before BuildStoredPages
        // fills it.
        adapter.pages.clear();
        // Defaults are filled first because BuildStoredPages reads adapter fields such as the PCI
        // slot, phy count, maxVolumes and chip name.
        FillAdapterDefaults(adapter, path);
        const json none = json::object();
        auto settings = aj.find("settings");
        BuildStoredPages(adapter, settings == aj.end() ? none : *settings, path + ".settings");
        // Each saved page replaces the rebuilt page with the same id as a whole. Rebuilt pages
        // with no saved image stay, and saved ids outside the stored-page table are kept too.
        for (auto& [id, page] : saved) adapter.pages[id] = std::move(page);
        SizeUnsizedVolumes(adapter);
        model.adapters.push_back(std::move(adapter));
    }
    // Runs once, after every adapter has been read, so it sees the whole model.
    CheckModel(model);
    return model;
}

Model ModelFromText(const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // Not only syntax: a number too large for any type is refused too.
        throw TopologyError(std::string("not valid JSON: ") + e.what());
    }
    return ModelFromJson(doc);
}

// Each adapter is copied because the visitors take non-const references. Only "adapters" is
// written, without "settings": the stored pages travel as pageImages instead, and on reload those
// replace the rebuilt pages.
json ModelToJson(const Model& model) {
    json arr = json::array();
    for (const Adapter& a : model.adapters) {
        Adapter copy = a;
        arr.push_back(Writer::Write(copy));
    }
    return json{{"adapters", std::move(arr)}};
}

}  // namespace emu
