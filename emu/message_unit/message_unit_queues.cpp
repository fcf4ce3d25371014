// The message unit's queues: IOC Init checked the way the firmware checks
// it, request descriptors taken from RequestPostLow/High, request frames and
// their data elements read from host memory at device addresses, replies
// written to the frame the reply free queue names and posted as reply
// descriptors.
#include <algorithm>
#include <cstdint>

#include "emu/emu.h"
#include "emu/layouts/firmware_status.h"
#include "emu/message_unit/message_unit.h"

namespace emu {

namespace {

// IOC Init request fields.
constexpr size_t kInitFrameWordsAt = 26;
constexpr size_t kInitPostDepthAt = 28;
constexpr size_t kInitFreeDepthAt = 30;
constexpr size_t kInitSenseHighAt = 32;
constexpr size_t kInitReplyHighAt = 36;
constexpr size_t kInitFrameBaseAt = 40;
constexpr size_t kInitPostQueueAt = 48;
constexpr size_t kInitFreeQueueAt = 56;
constexpr size_t kInitReplyLength = 20;
constexpr uint32_t kQueueAlignment = 16;
constexpr uint32_t kMaxQueueDepth = 0xFFF0;

// Request descriptor and reply descriptor layouts.
constexpr uint8_t kRequestFlagsScsiIo = 0x00;
constexpr uint8_t kReplyTypeAddress = 0x01;
constexpr uint8_t kReplyTypeScsiSuccess = 0x00;
constexpr size_t kDescriptorSize = 8;

// Request frame fields the message unit itself reads.
constexpr size_t kFunctionAt = 3;
constexpr size_t kSglOffsetWordsAt = 20;
constexpr size_t kSenseAddressAt = 12;
constexpr size_t kToolAt = 0;
constexpr uint16_t kToolDiagCommand = 3;
constexpr uint16_t kToolIsthmus = 6;
// The diagnostic tool's 60-byte request leaves its last 12 bytes to the
// element pair, which runs past the request's end.
constexpr long kToolDiagElementsAt = 48;
constexpr size_t kScsiStatusAt = 12;
constexpr size_t kScsiStateAt = 13;
constexpr size_t kIocStatusAt = 14;
constexpr uint32_t kSenseRoom = 255;

// Data elements.
constexpr uint32_t kSimpleFlagsShift = 24;
constexpr uint32_t kSimpleLengthMask = 0x00FFFFFF;
constexpr uint8_t kSimpleHostToIoc = 0x04;
constexpr uint8_t kSimpleElement = 0x10;
constexpr size_t kSimpleSize = 12;
constexpr size_t kIeeeSize = 16;
constexpr size_t kIeeeFlagsAt = 15;
constexpr uint8_t kIeeeEndOfList = 0x40;

bool Aligned(uint64_t address) { return address != 0 && address % kQueueAlignment == 0; }

// Where each function carries its data element; -1: none. SCSI I/O and the
// RAID pass-through say it themselves (in dwords at byte 20).
long SglOffset(uint8_t function, const Bytes& frame, bool current) {
    switch (function) {
        case 0x00:
        case 0x16: return static_cast<long>(Get8(frame, kSglOffsetWordsAt)) * 4;
        case 0x04: return 28;
        case 0x09:
        case 0x12: return current ? 32 : 36;
        case 0x15: return 20;
        case 0x17: return Get16(frame, kToolAt) == kToolDiagCommand ? kToolDiagElementsAt : -1;
        case 0x1A: return 32;
        case 0x1C: return 48;
        default: return -1;
    }
}

bool IeeeFunction(uint8_t function, const Bytes& frame) {
    switch (function) {
        case 0x00: case 0x16: case 0x1A: case 0x1C: case 0x12: case 0x09: case 0x0B: case 0x0C: return true;
        case 0x17: return Get16(frame, kToolAt) == kToolIsthmus;
        default: return false;
    }
}

// An IEEE element has no direction of its own; the frame says which way
// its data goes.
constexpr size_t kScsiControlAt = 60;
constexpr uint32_t kScsiControlWrite = 0x01000000;
constexpr size_t kSataFlagsAt = 4;
constexpr uint16_t kSataFlagWrite = 0x0002;

bool IeeeToHost(uint8_t function, const Bytes& frame) {
    switch (function) {
        case 0x00:
        case 0x16: return !(Get32(frame, kScsiControlAt) & kScsiControlWrite);
        case 0x1C: return !(Get16(frame, kSataFlagsAt) & kSataFlagWrite);
        case 0x09: return false;
        default: return true;
    }
}

bool BothWays(uint8_t function, const Bytes& frame) {
    return function == 0x1A || (function == 0x17 && Get16(frame, kToolAt) == kToolDiagCommand);
}

struct Element {
    uint64_t address = 0;
    uint32_t length = 0;
    bool toHost = false;
};

// False for an element the firmware cannot take.
bool ParseElement(const Bytes& frame, size_t at, bool ieee, Element& e) {
    if (ieee) {
        if (at + kIeeeSize > frame.size()) return false;
        e.address = Get64(frame, at);
        e.length = Get32(frame, at + 8);
        return e.length == 0 || (Get8(frame, at + kIeeeFlagsAt) & kIeeeEndOfList);
    }
    if (at + kSimpleSize > frame.size()) return false;
    const uint32_t word = Get32(frame, at);
    const uint8_t flags = static_cast<uint8_t>(word >> kSimpleFlagsShift);
    e.length = word & kSimpleLengthMask;
    e.address = Get64(frame, at + 4);
    e.toHost = !(flags & kSimpleHostToIoc);
    return e.length == 0 || (flags & kSimpleElement);
}

}  // namespace

bool MessageUnit::CurrentGeneration() {
    const uint16_t id = emulator_.model().adapters.at(index_).pci.deviceId;
    return (id & 0xFF00) == 0x0C00;
}

uint32_t MessageUnit::FactsRequestFrameBytes() {
    Request facts;
    facts.frame = Bytes(12, 0);
    Put8(facts.frame, kFunctionAt, 0x03);
    const Reply r = emulator_.Issue(index_, facts);
    return Get16(r.frame, 36) * 4u;
}

Bytes MessageUnit::CheckIocInit(const Bytes& m) {
    Queues q;
    q.frameBytes = Get16(m, kInitFrameWordsAt) * 4u;
    q.postDepth = Get16(m, kInitPostDepthAt);
    q.freeDepth = Get16(m, kInitFreeDepthAt);
    q.senseHigh = Get32(m, kInitSenseHighAt);
    q.replyHigh = Get32(m, kInitReplyHighAt);
    q.requestFrameBase = Get64(m, kInitFrameBaseAt);
    q.postQueue = Get64(m, kInitPostQueueAt);
    q.freeQueue = Get64(m, kInitFreeQueueAt);
    const uint32_t largestFrame = FactsRequestFrameBytes();
    // The firmware takes the queues only where it can reach them: slot 1's
    // frame and both queues must be host memory it may read.
    Bytes probe(std::max<size_t>({q.frameBytes, q.postDepth * kDescriptorSize, q.freeDepth * 4u, 1}));
    const bool sane = q.frameBytes != 0 && q.frameBytes <= largestFrame && q.postDepth >= 16 &&
                      q.postDepth % 16 == 0 && q.postDepth <= kMaxQueueDepth && q.freeDepth != 0 &&
                      q.freeDepth <= q.postDepth && Aligned(q.postQueue) && Aligned(q.freeQueue) &&
                      memory_.Read(q.requestFrameBase + q.frameBytes, probe.data(), q.frameBytes) &&
                      memory_.Read(q.postQueue, probe.data(), q.postDepth * kDescriptorSize) &&
                      memory_.Read(q.freeQueue, probe.data(), q.freeDepth * 4u);
    if (!sane) {
        Bytes reply(kInitReplyLength, 0);
        Put8(reply, 2, kInitReplyLength / 4);
        Put8(reply, kFunctionAt, 0x02);
        Put16(reply, kIocStatusAt, ioc_status::kInvalidField);
        return reply;
    }
    q.configured = true;
    queues_ = q;
    held_.clear();
    return {};
}

void MessageUnit::WriteReplyFreeIndex(uint32_t value) {
    if (!queues_.configured) return;
    // A reply that waited for a frame goes a moment later (at the next
    // IntStatus read), not while the host still reads the frame it gave back.
    queues_.hostFreeIndex = value % queues_.freeDepth;
}

uint32_t MessageUnit::ReadReplyPostIndex() { return queues_.hostPostIndex; }

void MessageUnit::WriteReplyPostIndex(uint32_t value) {
    if (queues_.configured) queues_.hostPostIndex = value % queues_.postDepth;
}

void MessageUnit::WriteRequestPostHigh(uint32_t value) {
    if (!queues_.configured || CurrentPhase() != Phase::Operational) return;
    // A reply held until the next request is posted just ahead of it.
    for (HeldReply& h : held_) {
        if (h.dueAtRead == UINT64_MAX) h.dueAtRead = 0;
    }
    PostDue();
    ServeRequest(requestLow_, value);
}

bool MessageUnit::SuccessWithoutFrame(uint8_t function, const Bytes& frame) const {
    return function == 0x00 && Get16(frame, kIocStatusAt) == 0 && Get8(frame, kScsiStatusAt) == 0 &&
           Get8(frame, kScsiStateAt) == 0;
}

void MessageUnit::ServeRequest(uint32_t low, uint32_t high) {
    const uint8_t flags = static_cast<uint8_t>(low);
    const uint16_t slot = static_cast<uint16_t>(low >> 16);
    Request request;
    request.frame.assign(queues_.frameBytes, 0);
    if (slot == 0 || !memory_.Read(queues_.requestFrameBase + uint64_t{slot} * queues_.frameBytes,
                                   request.frame.data(), queues_.frameBytes)) {
        // A frame the firmware cannot fetch is a fatal bus error.
        ++busErrors_;
        busFault_ = true;
        return;
    }
    const uint8_t function = Get8(request.frame, kFunctionAt);
    const bool current = CurrentGeneration();
    const bool ieee = current && IeeeFunction(function, request.frame);
    Element out, in;
    bool elementsOk = (function == 0x00) == (flags == kRequestFlagsScsiIo) &&
                      (function != 0x00 || static_cast<uint16_t>(high >> 16) == Get16(request.frame, 0));
    const long at = SglOffset(function, request.frame, current);
    if (elementsOk && at >= 0) {
        Element first;
        elementsOk = ParseElement(request.frame, static_cast<size_t>(at), ieee, first);
        Element second;
        if (elementsOk && BothWays(function, request.frame) && first.length != 0) {
            elementsOk = ParseElement(request.frame, static_cast<size_t>(at) + (ieee ? kIeeeSize : kSimpleSize), ieee,
                                      second);
        }
        if (elementsOk && second.length != 0) {
            out = first;
            in = second;
            // An IEEE element carries no direction: the pair is out, then in.
            if (!ieee && (first.toHost || !second.toHost)) elementsOk = false;
        } else if (ieee) {
            (IeeeToHost(function, request.frame) ? in : out) = first;
        } else {
            (first.toHost ? in : out) = first;
        }
    }
    if (elementsOk && out.length != 0) {
        request.dataOut.resize(out.length);
        if (!memory_.Read(out.address, request.dataOut.data(), out.length)) {
            ++busErrors_;
            elementsOk = false;
        }
    }
    HeldReply held;
    held.slot = slot;
    held.function = function;
    if (!elementsOk) {
        held.frame.assign(20, 0);
        Put8(held.frame, 2, 5);
        Put8(held.frame, kFunctionAt, function);
        Put16(held.frame, kIocStatusAt, ioc_status::kInvalidSgl);
    } else {
        request.dataInCapacity = in.length;
        const bool carriesSense = function == 0x00 || function == 0x16;
        if (carriesSense && Get32(request.frame, kSenseAddressAt) != 0) request.senseCapacity = kSenseRoom;
        Reply reply = emulator_.Issue(index_, request);
        // A request the driver face would fail (a driver fault rule) has no
        // driver here to fail it: the controller simply never answers.
        if (reply.noReply || reply.failErrno != 0 || fault_ == MuFault::NoReply) return;
        held.cutShort = reply.cutShort;
        held.frame = std::move(reply.frame);
        held.dataIn = std::move(reply.dataIn);
        held.dataInAddress = in.address;
        if (carriesSense) held.sense = std::move(reply.sense);
        held.senseAddress = (uint64_t{queues_.senseHigh} << 32) | Get32(request.frame, kSenseAddressAt);
        if (reply.latePolls > 0) held.dueAtRead = statusReads_ + static_cast<uint64_t>(reply.latePolls);
        if (reply.latePolls == 0) held.dueAtRead = UINT64_MAX;  // until the next request
    }
    ++requestsServed_;
    held_.push_back(std::move(held));
    PostDue();
}

void MessageUnit::PostDue() {
    while (!held_.empty() && held_.front().dueAtRead <= statusReads_ && PostReply(held_.front())) held_.pop_front();
}

// False while the reply needs a frame the host has not given back: it
// waits, as the firmware's would.
bool MessageUnit::PostReply(const HeldReply& h) {
    Queues& q = queues_;
    Bytes descriptor(kDescriptorSize, 0);
    const uint16_t named = fault_ == MuFault::ForeignSlot ? static_cast<uint16_t>(h.slot + 1) : h.slot;
    // A reply cut short is no success the firmware could post bare: the
    // host must see the short frame.
    const bool withFrame = h.cutShort || !SuccessWithoutFrame(h.function, h.frame);
    if (withFrame && q.freeConsumer == q.hostFreeIndex) return false;
    // The data lands in host memory when the firmware completes the
    // request, not when it took it.
    if (!h.dataIn.empty() && !memory_.Write(h.dataInAddress, h.dataIn.data(), h.dataIn.size())) ++busErrors_;
    if (!h.sense.empty() && !memory_.Write(h.senseAddress, h.sense.data(), h.sense.size())) ++busErrors_;
    if (!withFrame) {
        Put8(descriptor, 0, kReplyTypeScsiSuccess);
        Put16(descriptor, 2, named);
    } else {
        Bytes entry(4);
        if (!memory_.Read(q.freeQueue + q.freeConsumer * 4u, entry.data(), 4)) {
            ++busErrors_;
            return true;
        }
        const uint32_t low = Get32(entry, 0);
        const uint64_t address = (uint64_t{q.replyHigh} << 32) | low;
        if (!memory_.Write(address, h.frame.data(), h.frame.size())) {
            ++busErrors_;
            return true;
        }
        q.freeConsumer = (q.freeConsumer + 1) % q.freeDepth;
        Put8(descriptor, 0, kReplyTypeAddress);
        Put16(descriptor, 2, named);
        Put32(descriptor, 4, low);
    }
    if (!memory_.Write(q.postQueue + q.postProducer * kDescriptorSize, descriptor.data(), kDescriptorSize)) {
        ++busErrors_;
        return true;
    }
    q.postProducer = (q.postProducer + 1) % q.postDepth;
    return true;
}

}  // namespace emu
