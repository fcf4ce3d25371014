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
};
