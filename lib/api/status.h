// Library status codes: every QvsLib2 operation returns one of these.
#pragma once

#include <stdint.h>

using QvsLib2Status = uint32_t;

enum : QvsLib2Status {
    kQvsOk = 0,
    kQvsFailed = 1,
    kQvsNoMemory = 16,
    kQvsBufferTooSmall = 17,
    kQvsInvalidArgument = 18,
    kQvsErrorListFull = 20,
    kQvsBadRecordSize = 21,
    kQvsNotOffered = 23,
    kQvsNodeOpenFailed = 32,
    kQvsNoEvent = 33,
    kQvsInvalidKey = 48,
    kQvsNoSuchTarget = 49,
    kQvsIndexOutOfRange = 50,
    kQvsIoctlFailed = 52,
    kQvsNoSuchAdapter = 54,
    // The adapter exists but what it is (IOC Facts, IR capability, its
    // devices and volumes) could not be read: its record is copied out, and
    // nothing else about it may be taken as fact.
    kQvsAdapterUnreadable = 55,
    kQvsMuInitFailed = 56,
    kQvsNotReady = 57,
    // The adapter stopped answering: a request to it went unanswered, or its
    // message unit reports FAULT or RESET. Every later request to it fails
    // at once for the rest of the run; QvsLib2GetAdapterState says what is
    // known about it.
    kQvsAdapterDown = 58,
    kQvsTimeout = 59,
    // The reply was shorter than what was read from it (its status, or the
    // data the request asked for): what the controller answered, or did, is
    // not known.
    kQvsReplyCutShort = 60,
    // The controller listed fewer objects than a count it gave before (RAID
    // configuration page 0 names a volume the volume walk did not meet):
    // the list is not known, which is not the same as empty.
    kQvsListIncomplete = 61,
    // The scan met the device but could not read who it is (a SCSI command
    // of its identification failed). The record still says where it is:
    // its handle, bus, target and, when read, its enclosure and slot.
    kQvsDeviceUnidentified = 62,
    kQvsInvalidRaidAction = 80,
    kQvsOldMessageVersion = 96,
    kQvsInvalidTaskType = 112,
    kQvsWriteProtected = 113,
    kQvsConfigInvalidAction = 256,
    kQvsConfigInvalidType = 257,
    kQvsConfigNoSuchPage = 258,
    kQvsInvalidAddressForm = 259,
    kQvsChecksFailed = 768,
    kQvsUnknownVolumeType = 769,
    kQvsRaidActionFailed = 770,
    kQvsVolumeNotInactive = 771,
    // The firmware created the volume, but what it became (its handle's
    // mapping, its page) could not be read: it exists without its object.
    kQvsVolumeCreatedUnread = 772,
    // The firmware deleted the volume, but the hot spares the deletion left
    // without a volume to protect could not all be released (or the
    // controller read again afterwards): the volume is gone, its spares may
    // not be.
    kQvsVolumeDeletedSparesKept = 773,
};
