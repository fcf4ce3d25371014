#include "lib/config_page.h"

#include "frontend/pal.h"
#include "frontend/pal_block.h"
#include "lib/pages.h"
#include "lib/request.h"
#include "lib/qvslib2.h"
#include "lib/wire.h"

namespace {

constexpr uint8_t kFunctionConfig = 0x04;
constexpr uint32_t kRequestSize = 28;
constexpr uint32_t kReplySize = 24;

namespace frame {
constexpr uint32_t kAction = 0;
constexpr uint32_t kExtLength = 4;
constexpr uint32_t kExtType = 6;
constexpr uint32_t kHeader = 20;
constexpr uint32_t kPageAddress = 24;
}  // namespace frame

enum Action : uint8_t {
    kActionHeader = 0,
    kActionReadCurrent = 1,
    kActionWriteCurrent = 2,
    kActionRestoreDefault = 3,
    kActionWriteNvram = 4,
    kActionReadDefault = 5,
    kActionReadNvram = 6,
};

struct PageRequest {
    uint8_t header[4];
    uint16_t extLength;
    uint8_t extType;
    uint32_t pageAddress;
};

bool IsRead(uint8_t action) {
    return action == kActionReadCurrent || action == kActionReadDefault || action == kActionReadNvram;
}

QvsLib2Status MapConfigStatus(uint16_t iocStatus) {
    switch (iocStatus & reply::kStatusMask) {
        case iocstatus::kConfigInvalidAction: return kQvsConfigInvalidAction;
        case iocstatus::kConfigInvalidType: return kQvsConfigInvalidType;
        case iocstatus::kConfigInvalidPage:
        case iocstatus::kInvalidFunction: return kQvsConfigNoSuchPage;
        default: return kQvsFailed;
    }
}

QvsLib2Status IssueConfig(uint32_t adapterKey, uint8_t action, PageRequest& page, void* data, uint32_t length) {
    uint8_t request[kRequestSize] = {};
    uint8_t replyFrame[kReplySize] = {};
    wire::Put8(request, frame::kAction, action);
    wire::Put8(request, reply::kFunction, kFunctionConfig);
    wire::Put16(request, frame::kExtLength, page.extLength);
    wire::Put8(request, frame::kExtType, page.extType);
    PalMemCpy(request + frame::kHeader, page.header, sizeof page.header);
    wire::Put32(request, frame::kPageAddress, page.pageAddress);

    QvsLib2Request r = MakeRequest(adapterKey, request, kRequestSize, replyFrame, kReplySize, kRequestSize);
    if (action != kActionHeader && data != nullptr) {
        if (IsRead(action)) {
            r.dataIn = data;
            r.dataInLength = length;
        } else {
            r.dataOut = data;
            r.dataOutLength = length;
        }
    }
    const QvsLib2Status status = QvsLib2IssueRequest(&r);
    if (status != kQvsOk) return status;
    const uint16_t iocStatus = wire::Get16(replyFrame, reply::kIocStatus);
    if (iocStatus != 0) return MapConfigStatus(iocStatus);
    PalMemCpy(page.header, replyFrame + frame::kHeader, sizeof page.header);
    page.extLength = wire::Get16(replyFrame, frame::kExtLength);
    return kQvsOk;
}

// The header request every access starts with; returns the page size.
QvsLib2Status ReadHeader(uint32_t adapterKey, uint32_t pageAddress, uint8_t pageType, uint8_t pageNumber,
                         uint8_t extPageType, PageRequest& page, uint32_t& pageSize) {
    page = PageRequest{{0, 0, pageNumber, pageType}, 0, extPageType, pageAddress};
    const QvsLib2Status status = IssueConfig(adapterKey, kActionHeader, page, nullptr, 0);
    if (status != kQvsOk) return status;
    pageSize = (pageType == page::kTypeExtended) ? 4u * page.extLength : 4u * page.header[page::kLength];
    return kQvsOk;
}

}  // namespace

QvsLib2Status QvsLib2ReadConfigPage(const uint32_t* adapterKey, uint32_t pageAddress, uint8_t pageType,
                                    uint8_t pageNumber, uint8_t extPageType, uint32_t mode, void* buffer,
                                    uint32_t* size) {
    if (adapterKey == nullptr) return kQvsNoSuchAdapter;
    if (pageType == page::kTypeExtended && extPageType == 0) return kQvsInvalidArgument;
    PageRequest page{};
    uint32_t pageSize = 0;
    QvsLib2Status status = ReadHeader(*adapterKey, pageAddress, pageType, pageNumber, extPageType, page, pageSize);
    if (status != kQvsOk) return status;

    if (mode == kPageModeSizeOnly) {
        if (size != nullptr) *size = pageSize;
        return kQvsOk;
    }
    if (buffer == nullptr || size == nullptr || *size == 0) {
        if (size != nullptr) *size = pageSize;
        return kQvsBufferTooSmall;
    }
    static const uint8_t kReadActions[] = {0, kActionReadCurrent, kActionReadDefault, kActionReadNvram};
    if (mode >= sizeof kReadActions) return kQvsInvalidArgument;

    void* temp = PalMalloc(pageSize);
    if (temp == nullptr) return kQvsNoMemory;
    status = IssueConfig(*adapterKey, kReadActions[mode], page, temp, pageSize);
    if (status == kQvsOk) {
        PalMemCpy(buffer, temp, pageSize < *size ? pageSize : *size);
        *size = pageSize;
    }
    PalFree(temp);
    return status;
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
    static const uint8_t kWriteActions[] = {0, kActionWriteCurrent, kActionRestoreDefault, kActionWriteNvram};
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
