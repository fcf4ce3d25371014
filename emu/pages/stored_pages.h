// Settings pages the firmware keeps in three copies (current, default,
// NVRAM), and which of their bytes a host write may change.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "emu/model/model.h"

namespace emu {

struct ByteRange {
    uint16_t first;
    uint16_t end;  // one past the last byte
};

struct StoredPageSpec {
    PageId id;
    uint8_t version;
    uint16_t length;
    uint8_t attribute;       // carried in header byte 3 (manufacturing pages)
    ByteRange writable[2];   // {0,0} = none; no ranges at all = read-only page
};

const StoredPageSpec* FindStoredPageSpec(const PageId& id);

// Builds every stored page of the adapter from the topology's "settings"
// object (all fields optional) and the rest of the adapter.
void BuildStoredPages(Adapter& adapter, const nlohmann::json& settings, const std::string& path);

// Merges a host-written image into `page`, changing only the writable bytes.
// Returns false when the page is read-only.
bool MergeWritable(const StoredPageSpec& layout, Bytes& page, const Bytes& written);

}  // namespace emu
