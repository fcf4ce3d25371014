#include "lib/config_page.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/config_request.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/pages.h"
#include "lib/answer_cache.h"
#include "lib/command_answers.h"
#include "lib/request.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

namespace cfg = configrequest;

// Request actions by page mode: current, default, NVRAM (mode 0 only asks for
// the size).
const uint8_t kReadActions[] = {0, cfg::kActionReadCurrent, cfg::kActionReadDefault, cfg::kActionReadNvram};
const uint8_t kWriteActions[] = {0, cfg::kActionWriteCurrent, cfg::kActionRestoreDefault, cfg::kActionWriteNvram};

struct PageRequest {
    uint8_t header[4];
    uint16_t extLength;
    uint8_t extType;
    uint32_t pageAddress;
};

bool IsRead(uint8_t action) {
    return action == cfg::kActionReadCurrent || action == cfg::kActionReadDefault || action == cfg::kActionReadNvram;
}

bool IsWrite(uint8_t action) { return action != cfg::kActionHeader && !IsRead(action); }

QvsLib2Status MapConfigStatus(uint16_t iocStatus) {
    switch (iocStatus & message::kStatusMask) {
        case iocstatus::kConfigInvalidAction: return kQvsConfigInvalidAction;
        case iocstatus::kConfigInvalidType: return kQvsConfigInvalidType;
        case iocstatus::kConfigInvalidPage:
        case iocstatus::kInvalidFunction: return kQvsConfigNoSuchPage;
        default: return kQvsFailed;
    }
}

void PutConfigFrame(uint8_t* request, uint8_t action, const PageRequest& page) {
    wire::Put8(request, cfg::kAction, action);
    wire::Put8(request, message::kFunction, function::kConfig);
    wire::Put16(request, cfg::kExtPageLength, page.extLength);
    wire::Put8(request, cfg::kExtPageType, page.extType);
    PalMemCpy(request + cfg::kPageHeader, page.header, sizeof page.header);
    wire::Put32(request, cfg::kPageAddress, page.pageAddress);
}

QvsLib2Status IssueConfig(uint32_t adapterKey, uint8_t action, PageRequest& page, void* data, uint32_t length,
                          Answer answer = Answer::Fresh, uint8_t apart = 0) {
    uint8_t request[cfg::kRequestSize] = {};
    uint8_t replyFrame[cfg::kReplySize] = {};
    PutConfigFrame(request, action, page);

    QvsLib2Request r =
        MakeRequest(adapterKey, request, cfg::kRequestSize, replyFrame, cfg::kReplySize, cfg::kRequestSize);
    if (action != cfg::kActionHeader && data != nullptr) {
        if (IsRead(action)) {
            r.dataIn = data;
            r.dataInLength = length;
        } else {
            r.dataOut = data;
            r.dataOutLength = length;
        }
    }
    const QvsLib2Status status = Exchange(&r, answer, nullptr, apart);
    if (status != kQvsOk) return status;
    const uint16_t iocStatus = wire::Get16(replyFrame, message::kIocStatus);
    if (iocStatus != 0) return MapConfigStatus(iocStatus);
    // A header or a read is known by the page header its reply echoes; a
    // write's success is all its reply has to say.
    if (!ReplyHolds(r, cfg::kReplySize)) return IsWrite(action) ? kQvsOk : kQvsReplyCutShort;
    PalMemCpy(page.header, replyFrame + cfg::kPageHeader, sizeof page.header);
    page.extLength = wire::Get16(replyFrame, cfg::kExtPageLength);
    return kQvsOk;
}

// The request as a reader of the page would send it, to name its answer by.
struct ConfigQuestion {
    uint8_t frame[cfg::kRequestSize] = {};
    QvsLib2Request request;

    ConfigQuestion(uint32_t adapterKey, uint8_t action, const PageRequest& page)
        : request(MakeRequest(adapterKey, frame, cfg::kRequestSize, nullptr, 0, cfg::kRequestSize)) {
        PutConfigFrame(frame, action, page);
    }
    ConfigQuestion(const ConfigQuestion&) = delete;
    ConfigQuestion& operator=(const ConfigQuestion&) = delete;
};

// The controller reported success, but the page failed its checks: the
// question goes out again rather than being answered with it.
QvsLib2Status Unusable(uint32_t adapterKey, uint8_t action, uint32_t pageAddress, uint8_t pageType,
                       uint8_t pageNumber, uint8_t extPageType, uint8_t apart = 0) {
    const PageRequest asked{{0, 0, pageNumber, pageType}, 0, extPageType, pageAddress};
    ForgetAnswerTo(ConfigQuestion(adapterKey, action, asked).request, apart);
    return kQvsFailed;
}

uint32_t PageSizeOf(const PageRequest& page, uint8_t pageType) {
    return pageType == page::kTypeExtended ? 4u * page.extLength : 4u * page.header[page::kLength];
}

// A reply cut short reads as zeros past its end, so what it claims is no
// page at all: its page header no longer names the page asked for, or the
// page's own header disagrees with it. Either is a failed read, never an
// empty page or the end of a list.
bool NamesPage(const uint8_t* header, uint8_t pageType, uint8_t pageNumber) {
    return (header[page::kType] & page::kTypeMask) == (pageType & page::kTypeMask) &&
           header[page::kNumber] == pageNumber;
}

bool HeaderAnswered(const PageRequest& page, uint8_t pageType, uint8_t pageNumber) {
    const uint32_t headerSize = pageType == page::kTypeExtended ? page::kExtHeaderSize : page::kHeaderSize;
    return NamesPage(page.header, pageType, pageNumber) && PageSizeOf(page, pageType) >= headerSize;
}

// The page read holds the header its reply announced, for pageSize bytes.
bool PageArrived(const PageRequest& page, uint8_t pageType, uint8_t pageNumber, const uint8_t* data,
                 uint32_t pageSize) {
    if (!HeaderAnswered(page, pageType, pageNumber) || !NamesPage(data, pageType, pageNumber)) return false;
    if (pageType != page::kTypeExtended) return 4u * data[page::kLength] == pageSize;
    return 4u * wire::Get16(data, page::kExtLength) == pageSize && data[page::kExtType] == page.extType;
}

// The header request every access starts with; returns the page size. A
// reader that keeps answers keeps the header apart for the read that follows
// it (readAction).
QvsLib2Status ReadHeader(uint32_t adapterKey, uint32_t pageAddress, uint8_t pageType, uint8_t pageNumber,
                         uint8_t extPageType, PageRequest& page, uint32_t& pageSize, Answer answer = Answer::Fresh,
                         uint8_t readAction = 0) {
    page = PageRequest{{0, 0, pageNumber, pageType}, 0, extPageType, pageAddress};
    const QvsLib2Status status = IssueConfig(adapterKey, cfg::kActionHeader, page, nullptr, 0, answer, readAction);
    if (status != kQvsOk) return status;
    if (!HeaderAnswered(page, pageType, pageNumber)) {
        if (answer == Answer::Fresh) return kQvsFailed;
        return Unusable(adapterKey, cfg::kActionHeader, pageAddress, pageType, pageNumber, extPageType, readAction);
    }
    pageSize = PageSizeOf(page, pageType);
    return kQvsOk;
}

QvsLib2Status ReadFromFirmware(uint32_t adapterKey, uint32_t pageAddress, uint8_t pageType, uint8_t pageNumber,
                               uint8_t extPageType, uint32_t mode, void* buffer, uint32_t* size) {
    PageRequest page{};
    uint32_t pageSize = 0;
    QvsLib2Status status = ReadHeader(adapterKey, pageAddress, pageType, pageNumber, extPageType, page, pageSize);
    if (status != kQvsOk) return status;

    if (mode == kPageModeSizeOnly) {
        if (size != nullptr) *size = pageSize;
        return kQvsOk;
    }
    if (buffer == nullptr || size == nullptr || *size == 0) {
        if (size != nullptr) *size = pageSize;
        return kQvsBufferTooSmall;
    }
    if (mode >= sizeof kReadActions) return kQvsInvalidArgument;

    void* temp = PalMalloc(pageSize);
    if (temp == nullptr) return kQvsNoMemory;
    status = IssueConfig(adapterKey, kReadActions[mode], page, temp, pageSize);
    if (status == kQvsOk && !PageArrived(page, pageType, pageNumber, static_cast<uint8_t*>(temp), pageSize)) {
        status = kQvsFailed;
    }
    if (status == kQvsOk) {
        PalMemCpy(buffer, temp, pageSize < *size ? pageSize : *size);
        *size = pageSize;
    }
    PalFree(temp);
    return status;
}

// A walk (page 0 by the get-next form) hands out the same page as the
// by-handle form does (by number for physical disks): the page found next
// answers that form as well, so a record built for a device, physical disk or
// volume the walk found does not ask for its page again.
struct WalkAlias {
    uint8_t pageType;
    uint8_t extPageType;
    uint32_t form;
    uint32_t idOffset;
    bool idIs16;
};

const WalkAlias kWalkAliases[] = {
    {page::kTypeExtended, page::kExtSasDevice, page::kFormDeviceByHandle, page::sasdev0::kDevHandle, true},
    {page::kTypeRaidPhysDisk, 0, page::kFormDiskByNumber, page::disk0::kDiskNumber, false},
    {page::kTypeRaidVolume, 0, page::kFormVolumeByHandle, page::vol0::kDevHandle, true},
};

void KeepWalkAlias(uint32_t adapterKey, uint8_t action, const PageRequest& walked, uint8_t pageType,
                   uint8_t pageNumber, const uint8_t* page, uint32_t size) {
    if (pageNumber != 0 || (walked.pageAddress & page::kFormMask) != page::kFormGetNext) return;
    for (const WalkAlias& alias : kWalkAliases) {
        if (alias.pageType != pageType || alias.extPageType != walked.extType) continue;
        if (alias.idOffset + (alias.idIs16 ? 2 : 1) > size) return;
        const uint32_t id = alias.idIs16 ? wire::Get16(page, alias.idOffset) : wire::Get8(page, alias.idOffset);
        PageRequest byId = walked;
        byId.pageAddress = alias.form | id;
        KeepAnswerAlsoFor(ConfigQuestion(adapterKey, action, walked).request,
                          ConfigQuestion(adapterKey, action, byId).request);
        return;
    }
}

// Reads the whole page (whatever the caller asked for) through the answer
// cache: within a command, the page type's header is asked once and each
// page once.
QvsLib2Status ReadWholePage(uint32_t adapterKey, uint32_t pageAddress, uint8_t pageType, uint8_t pageNumber,
                            uint8_t extPageType, uint32_t mode, PalBlock<uint8_t>& buffer, uint32_t& pageSize) {
    // The header is the page type's, asked once per command and read mode.
    const uint8_t action = kReadActions[mode];
    PageRequest page{};
    QvsLib2Status status = ReadHeader(adapterKey, pageAddress, pageType, pageNumber, extPageType, page, pageSize,
                                      Answer::MayStand, action);
    if (status != kQvsOk) return status;
    // The header may be another page's of the type: the read's reply carries
    // the header of the page actually read, so a longer page is read again in
    // full.
    for (int attempt = 0; attempt < 2; ++attempt) {
        buffer = PalBlock<uint8_t>(pageSize != 0 ? pageSize : 1);
        if (!buffer) return kQvsNoMemory;
        const uint32_t asked = pageSize;
        status = IssueConfig(adapterKey, action, page, buffer.get(), asked, Answer::MayStand);
        if (status != kQvsOk) return status;
        if (!HeaderAnswered(page, pageType, pageNumber)) break;
        pageSize = PageSizeOf(page, pageType);
        if (pageSize <= asked) {
            if (!PageArrived(page, pageType, pageNumber, buffer.get(), pageSize)) break;
            KeepWalkAlias(adapterKey, action, page, pageType, pageNumber, buffer.get(), pageSize);
            return kQvsOk;
        }
    }
    // Unusable, or the page grew between two reads.
    return Unusable(adapterKey, action, pageAddress, pageType, pageNumber, extPageType);
}

QvsLib2Status ReadWhileKeeping(uint32_t adapterKey, uint32_t pageAddress, uint8_t pageType, uint8_t pageNumber,
                               uint8_t extPageType, uint32_t mode, void* buffer, uint32_t* size) {
    const uint32_t readMode = mode == kPageModeSizeOnly ? kPageModeCurrent : mode;
    PalBlock<uint8_t> whole(nullptr);
    uint32_t pageSize = 0;
    const QvsLib2Status status =
        ReadWholePage(adapterKey, pageAddress, pageType, pageNumber, extPageType, readMode, whole, pageSize);
    if (status != kQvsOk) return status;
    if (mode == kPageModeSizeOnly) {
        if (size != nullptr) *size = pageSize;
        return kQvsOk;
    }
    if (buffer == nullptr || size == nullptr || *size == 0) {
        if (size != nullptr) *size = pageSize;
        return kQvsBufferTooSmall;
    }
    PalMemCpy(buffer, whole.get(), pageSize < *size ? pageSize : *size);
    *size = pageSize;
    return kQvsOk;
}

}  // namespace

QvsLib2Status QvsLib2ReadConfigPage(const uint32_t* adapterKey, uint32_t pageAddress, uint8_t pageType,
                                    uint8_t pageNumber, uint8_t extPageType, uint32_t mode, void* buffer,
                                    uint32_t* size) {
    if (adapterKey == nullptr) return kQvsNoSuchAdapter;
    if (pageType == page::kTypeExtended && extPageType == 0) return kQvsInvalidArgument;
    // A mode past NVRAM is refused after the header request, as ever, so it is
    // asked without keeping.
    if (KeepingAnswers() && mode <= kPageModeNvram) {
        const QvsLib2Status status =
            ReadWhileKeeping(*adapterKey, pageAddress, pageType, pageNumber, extPageType, mode, buffer, size);
        if (status != kQvsNoMemory) return status;
        // No room for the whole page: read only what the caller asked for.
    }
    return ReadFromFirmware(*adapterKey, pageAddress, pageType, pageNumber, extPageType, mode, buffer, size);
}

QvsLib2Status QvsLib2WriteConfigPage(const uint32_t* adapterKey, uint32_t pageAddress, uint8_t pageType,
                                     uint8_t pageNumber, uint8_t extPageType, uint32_t mode, void* buffer,
                                     uint32_t* size) {
    if (adapterKey == nullptr) return kQvsNoSuchAdapter;
    if (pageType == page::kTypeExtended && extPageType == 0) return kQvsInvalidArgument;
    PageRequest page{};
    uint32_t pageSize = 0;
    const QvsLib2Status status = ReadHeader(*adapterKey, pageAddress, pageType, pageNumber, extPageType, page, pageSize);
    if (status != kQvsOk) return status;
    if (mode == kPageModeSizeOnly || mode >= sizeof kWriteActions) return kQvsInvalidArgument;
    return IssueConfig(*adapterKey, kWriteActions[mode], page, buffer, size != nullptr ? *size : 0);
}

QvsLib2Status ReadPage(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                       uint32_t pageAddress, void* buffer, uint32_t capacity, uint32_t* size, uint32_t mode) {
    uint32_t got = capacity;
    const QvsLib2Status status =
        QvsLib2ReadConfigPage(adapterKey, pageAddress, pageType, pageNumber, extPageType, mode, buffer, &got);
    if (size != nullptr) *size = got;
    return status;
}

QvsLib2Status ReadPageAlloc(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                            uint32_t pageAddress, uint8_t** page, uint32_t* size, uint32_t mode) {
    *page = nullptr;
    uint32_t pageSize = 0;
    QvsLib2Status status = QvsLib2ReadConfigPage(adapterKey, pageAddress, pageType, pageNumber, extPageType,
                                                 kPageModeSizeOnly, nullptr, &pageSize);
    if (status != kQvsOk) return status;
    if (pageSize == 0) return kQvsFailed;
    // Callers read the fixed part of a page at known offsets; a firmware
    // that reports a page shorter than that must not send them past the
    // buffer, so the buffer always covers it and what is missing reads as 0.
    const uint32_t bufferSize = pageSize < kMinimumPageBuffer ? kMinimumPageBuffer : pageSize;
    PalBlock<uint8_t> buffer(bufferSize);
    if (!buffer) return kQvsNoMemory;
    uint32_t got = pageSize;
    status = QvsLib2ReadConfigPage(adapterKey, pageAddress, pageType, pageNumber, extPageType, mode, buffer.get(), &got);
    if (status != kQvsOk) return status;
    *page = buffer.Release();
    if (size != nullptr) *size = got < pageSize ? got : pageSize;
    return kQvsOk;
}
