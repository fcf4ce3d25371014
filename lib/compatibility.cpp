/*
 * Runs the controller's compatibility check on one object, or on a pair, named by library keys.
 * HandleOf turns each key into a controller handle. The check then builds a 16-byte input of two
 * handles and a flags word, and RaidActionOnKey sends it. The reply data's state and two attribute
 * words are copied into the result.
 */
#include "lib/compatibility.h"

#include "lib/api/wire/bytes.h"
#include "lib/objects.h"
#include "lib/raid_action.h"

namespace {

// The controller's handle of whatever the key names, and whether it is a
// volume.
QvsLib2Status HandleOf(const uint32_t* key, uint16_t* handle, bool* isVolume) {
    *isVolume = false;
    // isVolume is cleared first, so a failed lookup never leaves it set from an earlier call.
    if (key == nullptr) return kQvsInvalidKey;
    // Only disk and zoned devices, physical disks and volumes yield a handle. Any other class, a
    // null key or a failed lookup ends the check before anything is sent.
    switch (KeyClass(*key)) {
        case kClassDevice: {
            DeviceObject* d = nullptr;
            const QvsLib2Status status = FindDevice(key, &d);
            if (status != kQvsOk) return status;
            if (d->peripheralType != kPeripheralDisk && d->peripheralType != kPeripheralZoned) return kQvsInvalidKey;
            *handle = d->info.identity.devHandle;
            return kQvsOk;
        }
        case kClassPhysDisk: {
            PhysDiskObject* p = nullptr;
            const QvsLib2Status status = FindPhysDisk(key, &p);
            if (status != kQvsOk) return status;
            *handle = p->info.raid.devHandle;
            return kQvsOk;
        }
        case kClassVolume: {
            VolumeObject* v = nullptr;
            const QvsLib2Status status = FindVolume(key, &v);
            if (status != kQvsOk) return status;
            *handle = v->devHandle;
            *isVolume = true;
            return kQvsOk;
        }
        default: return kQvsInvalidKey;
    }
}

}  // namespace

QvsLib2Status QvsLib2CheckCompatibility(const uint32_t* adapterKey, const CompatibilityRequest* request,
                                        CompatibilityResult* result) {
    if (request == nullptr) return kQvsInvalidArgument;
    uint16_t source = 0, candidate = 0;
    bool sourceIsVolume = false, candidateIsVolume = false;
    QvsLib2Status status = HandleOf(request->firstKey, &source, &sourceIsVolume);
    if (status != kQvsOk) return status;
    uint32_t flags = sourceIsVolume ? compat::kFlagSourceIsVolume : 0;
    // A lone source leaves the candidate handle at 0 and the second key unread. For example, a
    // volume checked alone sends flags 0x1 | 0x2 = 0x3.
    if (request->singleObject) {
        flags |= compat::kFlagSourceAlone;
    } else {
        status = HandleOf(request->secondKey, &candidate, &candidateIsVolume);
        if (status != kQvsOk) return status;
    }
    // Bytes past the flags word stay zero.
    uint8_t input[compat::kInputSize] = {};
    wire::Put16(input, compat::kInputSourceHandle, source);
    wire::Put16(input, compat::kInputCandidateHandle, candidate);
    wire::Put32(input, compat::kInputFlags, flags);
    uint32_t length = sizeof input;
    uint8_t replyData[raidaction::kReplyDataSize] = {};
    // The check only asks: it changes nothing, and DISPLAY asks it once per
    // drive, so its answer stands like a page.
    status = RaidActionOnKey(adapterKey, raidaction::kCompatibilityCheck, 0, input, &length, replyData,
                             Answer::MayStand);
    if (status != kQvsOk) return status;
    // With a null result the check still runs, and only the status comes back.
    if (result != nullptr) {
        result->state = wire::Get8(replyData, compat::kReplyState);
        result->genericAttributes = wire::Get32(replyData, compat::kReplyGenericAttributes);
        result->protectionAttributes = wire::Get32(replyData, compat::kReplyProtectionAttributes);
    }
    return kQvsOk;
}
