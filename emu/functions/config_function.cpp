// Configuration requests: page header, read and write of the three copies.
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/pages/page_table.h"
#include "emu/pages/stored_pages.h"

namespace emu {

namespace {

enum Action : uint8_t {
    kHeader = 0,
    kReadCurrent = 1,
    kWriteCurrent = 2,
    kRestoreDefault = 3,
    kWriteNvram = 4,
    kReadDefault = 5,
    kReadNvram = 6,
};

constexpr uint8_t kPersistentPage = 0x20;  // page attribute in header byte 3

// Request frame fields.
constexpr size_t kActionAt = 0;
constexpr size_t kExtLengthAt = 4;
constexpr size_t kExtTypeAt = 6;
constexpr size_t kHeaderAt = 20;
constexpr size_t kAddressAt = 24;

struct Target {
    PageId id;
    uint32_t address = 0;
    const PageHandler* handler = nullptr;
};

// The page image the action reads; the status says why there is none.
PageResult ReadCopy(const Adapter& a, const Target& t, PageCopy copy) {
    if (t.handler->build) {
        if (copy != PageCopy::Current) return NoSuchPage();  // derived pages exist only as current values
        return t.handler->build(a, t.address);
    }
    auto it = a.pages.find(t.id);
    if (it == a.pages.end() || t.address != 0) return NoSuchPage();
    const StoredPage& s = it->second;
    const Bytes& image = copy == PageCopy::Current ? s.current : copy == PageCopy::Default ? s.defaults : s.nvram;
    if (image.empty()) return {copy == PageCopy::Default ? ioc_status::kConfigNoDefaults : ioc_status::kConfigInvalidPage, {}};
    return {ioc_status::kSuccess, image};
}

void EchoHeader(Bytes& reply, const Bytes& page) {
    for (size_t i = 0; i < 4; ++i) Put8(reply, kHeaderAt + i, Get8(page, i));
    if ((Get8(page, 3) & 0x0F) == kExtendedPageType) {
        Put16(reply, kExtLengthAt, Get16(page, 4));
        Put8(reply, kExtTypeAt, Get8(page, 6));
    }
}

// The written image must describe the page it is written to and cover it.
bool WrittenImageFits(const Bytes& data, const Bytes& current) {
    if (data.size() < current.size()) return false;
    if (Get8(data, 2) != Get8(current, 2) || (Get8(data, 3) & 0x0F) != (Get8(current, 3) & 0x0F)) return false;
    return true;
}

uint16_t WritePage(Adapter& a, const Target& t, uint8_t action, const Bytes& data, bool& changed) {
    if (t.handler->build) {
        if (!t.handler->write || action != kWriteCurrent) return ioc_status::kConfigInvalidAction;
        PageResult current = t.handler->build(a, t.address);
        if (current.iocStatus) return current.iocStatus;
        if (!WrittenImageFits(data, current.page)) return ioc_status::kConfigInvalidData;
        uint16_t status = t.handler->write(a, t.address, data);
        changed = changed || status == ioc_status::kSuccess;
        return status;
    }
    auto it = a.pages.find(t.id);
    const StoredPageSpec* layout = FindStoredPageSpec(t.id);
    if (it == a.pages.end() || !layout || t.address != 0) return ioc_status::kConfigInvalidPage;
    StoredPage& s = it->second;
    if (action == kRestoreDefault) {
        if (s.defaults.empty()) return ioc_status::kConfigNoDefaults;
        s.current = s.defaults;
        changed = true;
        return ioc_status::kSuccess;
    }
    // A persistent page lives in NVRAM: the firmware takes it only as a
    // whole NVRAM write, never as a current-only change lost at reset.
    if (layout->attribute == kPersistentPage && action != kWriteNvram) return ioc_status::kConfigInvalidAction;
    if (!WrittenImageFits(data, s.current)) return ioc_status::kConfigInvalidData;
    Bytes merged = s.current;
    if (!MergeWritable(*layout, merged, data)) return ioc_status::kConfigInvalidAction;
    // A setting written to NVRAM takes effect at once as well, so the
    // current copy follows it; a current-only write is lost at the next reset.
    s.current = merged;
    if (action == kWriteNvram) {
        Bytes nv = s.nvram.empty() ? s.current : s.nvram;
        MergeWritable(*layout, nv, data);
        s.nvram = nv;
    }
    changed = true;
    return ioc_status::kSuccess;
}

}  // namespace

void HandleConfig(Adapter& a, const Request& req, Reply& r) {
    const Bytes& m = req.frame;
    uint8_t action = Get8(m, kActionAt);
    Put8(r.frame, kActionAt, action);
    for (size_t i = 0; i < 4; ++i) Put8(r.frame, kHeaderAt + i, Get8(m, kHeaderAt + i));
    Put8(r.frame, kExtTypeAt, Get8(m, kExtTypeAt));

    if (action > kReadNvram) {
        SetStatus(r.frame, ioc_status::kConfigInvalidAction);
        return;
    }
    Target t;
    t.id.type = Get8(m, kHeaderAt + 3) & 0x0F;  // upper bits carry page attributes
    t.id.number = Get8(m, kHeaderAt + 2);
    t.id.extType = t.id.type == kExtendedPageType ? Get8(m, kExtTypeAt) : 0;
    t.address = Get32(m, kAddressAt);
    if (!KnownPageType(t.id.type, t.id.extType)) {
        SetStatus(r.frame, ioc_status::kConfigInvalidType);
        return;
    }
    t.handler = FindPageHandler(t.id);
    if (!t.handler || (t.handler->irOnly && !a.irFirmware)) {
        SetStatus(r.frame, ioc_status::kConfigInvalidPage);
        return;
    }

    if (action == kHeader || action == kReadCurrent || action == kReadDefault || action == kReadNvram) {
        PageCopy copy = action == kReadDefault ? PageCopy::Default
                        : action == kReadNvram ? PageCopy::Nvram
                                               : PageCopy::Current;
        PageResult page = ReadCopy(a, t, copy);
        if (page.iocStatus) {
            SetStatus(r.frame, page.iocStatus);
            return;
        }
        EchoHeader(r.frame, page.page);
        if (action != kHeader) {
            size_t n = std::min<size_t>(page.page.size(), req.dataInCapacity);
            r.dataIn.assign(page.page.begin(), page.page.begin() + static_cast<long>(n));
        }
        return;
    }

    PageResult current = ReadCopy(a, t, PageCopy::Current);
    if (current.iocStatus) {
        SetStatus(r.frame, current.iocStatus);
        return;
    }
    uint16_t status = WritePage(a, t, action, req.dataOut, r.changed);
    SetStatus(r.frame, status);
    if (status == ioc_status::kSuccess) EchoHeader(r.frame, ReadCopy(a, t, PageCopy::Current).page);
}

}  // namespace emu
