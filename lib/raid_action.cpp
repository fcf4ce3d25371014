/*
 * Builds, sends and checks RAID action requests. WhatActionNames maps each action code to the kind
 * of object its key names, RaidActionOnKey resolves that key to a volume, adapter or physical disk
 * and fills a RaidActionTarget, and IssueRaidAction encodes the frame, exchanges it under the
 * given Answer mode and reads the reply's IOCStatus. QvsLib2RaidAction is the public entry and
 * sends no action data, data out or reply data.
 */
#include "lib/raid_action.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/raid_action.h"
#include "lib/answer_cache.h"
#include "lib/request.h"
#include "platform/pal.h"

namespace {

enum class Names { Volume, Adapter, PhysDisk, Unknown };

// Codes outside the three groups give Unknown, which RaidActionOnKey turns into
// kQvsInvalidRaidAction before it looks up any key.
Names WhatActionNames(uint8_t action) {
    switch (action) {
        case raidaction::kIndicator:
        case raidaction::kDeleteVolume:
        case raidaction::kActivateVolume:
        case raidaction::kStartFunction:
        case raidaction::kStopFunction: return Names::Volume;
        case raidaction::kCreateVolume:
        case raidaction::kCreateHotSpare:
        case raidaction::kCompatibilityCheck:
        case raidaction::kVendorAction: return Names::Adapter;
        case raidaction::kDiskOffline:
        case raidaction::kDiskOnline:
        case raidaction::kFailDisk:
        case raidaction::kDeleteHotSpare: return Names::PhysDisk;
        default: return Names::Unknown;
    }
}

}  // namespace

QvsLib2Status IssueRaidAction(const RaidActionTarget& target, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData, Answer answer, bool* confirmed) {
    // Cleared first so that every early return, such as a failed allocation or a failed exchange,
    // leaves it false.
    if (confirmed != nullptr) *confirmed = false;
    // The frame starts as zeros, so fields the target leaves unset go out as 0, for example the
    // volume handle of an adapter action.
    uint8_t request[raidaction::kRequestSize] = {};
    wire::Put8(request, raidaction::kAction, action);
    wire::Put8(request, message::kFunction, function::kRaidAction);
    wire::Put16(request, raidaction::kVolDevHandle, target.volumeHandle);
    wire::Put8(request, raidaction::kPhysDiskNumber, target.physDiskNumber);
    wire::Put32(request, raidaction::kActionData, actionData);

    auto* replyFrame = static_cast<uint8_t*>(PalMalloc(raidaction::kReplySize));
    if (replyFrame == nullptr) return kQvsNoMemory;
    // The request size serves as both the frame length and the data element offset, so any data
    // out follows the frame.
    QvsLib2Request r = MakeRequest(target.adapter->id.key, request, raidaction::kRequestSize, replyFrame,
                                   raidaction::kReplySize, raidaction::kRequestSize);
    r.timeoutSeconds = raidaction::kTimeoutSeconds;
    // Data out is attached only when a nonzero length comes with it; otherwise the request carries
    // none.
    if (dataOut != nullptr && dataOutLength != nullptr && *dataOutLength != 0) {
        r.dataOut = dataOut;
        r.dataOutLength = *dataOutLength;
    }
    QvsLib2Status status = Exchange(&r, answer);
    if (status == kQvsOk) {
        // Any nonzero IOCStatus word counts as a refusal, and confirmed then stays false.
        if (wire::Get16(replyFrame, message::kIocStatus) != 0) {
            status = kQvsRaidActionFailed;
        } else {
            // Confirmation is set before the reply data is checked, so a reply cut short still
            // reports confirmed together with kQvsReplyCutShort.
            if (confirmed != nullptr) *confirmed = true;
            if (replyData != nullptr && !ReplyHolds(r, raidaction::kReplyDataOffset + raidaction::kReplyDataSize)) {
                status = kQvsReplyCutShort;
            } else if (replyData != nullptr) {
                PalMemCpy(replyData, replyFrame + raidaction::kReplyDataOffset, raidaction::kReplyDataSize);
            }
        }
    }
    // The caller's length is zeroed whatever the exchange returned, once the reply buffer was
    // allocated.
    if (dataOut != nullptr && dataOutLength != nullptr) *dataOutLength = 0;
    PalFree(replyFrame);
    return status;
}

QvsLib2Status RaidActionOnKey(const uint32_t* key, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData, Answer answer) {
    RaidActionTarget target{};
    switch (WhatActionNames(action)) {
        case Names::Volume: {
            VolumeObject* v = nullptr;
            const QvsLib2Status status = FindVolume(key, &v);
            if (status != kQvsOk) return status;
            // Volume actions carry the volume's device handle and physical disk number 0; adapter
            // actions carry neither, and physical disk actions carry only the disk number.
            target = {v->adapter, v->devHandle, 0};
            break;
        }
        case Names::Adapter: {
            AdapterObject* a = nullptr;
            const QvsLib2Status status = FindAdapter(key, &a);
            if (status != kQvsOk) return status;
            target = {a, 0, 0};
            break;
        }
        case Names::PhysDisk: {
            PhysDiskObject* p = nullptr;
            const QvsLib2Status status = FindPhysDisk(key, &p);
            if (status != kQvsOk) return status;
            target = {p->adapter, 0, p->info.raid.physDiskNumber};
            break;
        }
        case Names::Unknown: return kQvsInvalidRaidAction;
    }
    // No confirmed pointer is passed, so the caller learns only the status.
    return IssueRaidAction(target, action, actionData, dataOut, dataOutLength, replyData, answer);
}

QvsLib2Status QvsLib2RaidAction(const uint32_t* objectKey, uint8_t action) {
    return RaidActionOnKey(objectKey, action, 0, nullptr, nullptr, nullptr);
}
