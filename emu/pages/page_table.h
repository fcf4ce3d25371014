// The configuration pages the firmware knows: one entry per page, found by
// page type, number and (for extended pages) extended page type.
#pragma once

#include <cstdint>

#include "emu/model/model.h"

namespace emu {

inline constexpr uint8_t kExtendedPageType = 0x0F;

struct PageResult {
    uint16_t iocStatus = 0;
    Bytes page;  // complete page image, header included
};

// Builds the current copy of a page the firmware derives from its state.
using PageBuilder = PageResult (*)(const Adapter&, uint32_t pageAddress);
// Applies a host write to such a page; returns the IOCStatus.
using PageWriter = uint16_t (*)(Adapter&, uint32_t pageAddress, const Bytes& data);

struct PageHandler {
    PageId id;
    PageBuilder build;   // nullptr: a stored settings page (StoredPageSpec)
    PageWriter write;    // nullptr: hosts cannot write the derived page
    bool irOnly;         // absent from initiator-only firmware
};

const PageHandler* FindPageHandler(const PageId& id);
// True when any page of this type (extended type for 0x0F) exists.
bool KnownPageType(uint8_t type, uint8_t extType);

// Header helpers for the builders.
Bytes StandardPage(uint8_t type, uint8_t number, uint8_t version, size_t length);
Bytes ExtendedPage(uint8_t extType, uint8_t number, uint8_t version, size_t length);
// Sets the length fields of a page image from its size (rounded up to 4 bytes).
void SealPage(Bytes& page);

PageResult NoSuchPage();

}  // namespace emu
