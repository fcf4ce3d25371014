// One request through the queues: the frame and its data elements in host
// memory in a free message slot, the descriptor posted, the reply awaited
// (mu_replies.cpp) and the data copied back.
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/scsi_io.h"
#include "lib/api/wire/service_frames.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/mu_profile.h"

using namespace mu;

namespace {

// Byte-by-byte copy; a count of zero copies nothing.
void Copy(void* to, const void* from, uint32_t n) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    for (uint32_t i = 0; i < n; ++i) d[i] = s[i];
}

void Fill(void* to, uint8_t value, uint32_t n) {
    auto* d = static_cast<uint8_t*>(to);
    for (uint32_t i = 0; i < n; ++i) d[i] = value;
}

// Reads the toolbox tool code from the frame, so it means something only when the function is the
// toolbox.
uint16_t ToolCode(const uint8_t* frame) { return wire::Get16(frame, svc::toolbox::kTool); }

bool CarriesSense(uint8_t function) {
    return function == function::kScsiIo || function == function::kRaidScsiPassthrough;
}

// Only a toolbox diagnostic command or SMP passthrough with both lengths nonzero gets two
// elements; any other function with both lengths set gets one, for data in (see PlaceData).
bool MovesBothWays(uint8_t function, const uint8_t* frame, const QvsLib2Request& r) {
    const bool diagnostic = function == function::kToolbox && ToolCode(frame) == svc::toolbox::kToolDiagCommand;
    const bool bothWayFunction = diagnostic || function == function::kSmpPassthrough;
    return bothWayFunction && r.dataOutLength != 0 && r.dataInLength != 0;
}

// A controller that is not of the current generation always gets simple elements; on a current
// one, only these functions, and the toolbox only for its Isthmus tool, take IEEE elements.
bool UsesIeeeElements(const MuAdapter& a, uint8_t function, const uint8_t* frame) {
    if (!a.currentGeneration) return false;
    switch (function) {
        case function::kScsiIo:
        case function::kRaidScsiPassthrough:
        case function::kSmpPassthrough:
        case function::kSataPassthrough:
        case function::kFirmwareUpload:
        case function::kFirmwareDownload:
        case function::kDataFunction0B:
        case function::kDataFunction0C: return true;
        case function::kToolbox: return ToolCode(frame) == svc::toolbox::kToolIsthmus;
        default: return false;
    }
}

// An IEEE element is 16 bytes: the 64-bit address, the full length at 8 and end-of-list at byte
// 15. A simple element is 12 bytes: direction flags OR'd with a 24-bit length (512 bytes to host
// gives 0xD3000200), then the address in low and high halves.
void PutElement(uint8_t* at, bool ieee, bool toHost, const DmaBuffer& area, uint32_t length) {
    if (ieee) {
        wire::Put64(at, 0, area.device);
        wire::Put32(at, 8, length);
        wire::Put8(at, sge::kIeeeFlagsAt, sge::kIeeeEndOfList);
        return;
    }
    wire::Put32(at, 0, (toHost ? sge::kSimpleToHost : sge::kSimpleToController) | (length & sge::kSimpleLengthMask));
    wire::Put32(at, 4, static_cast<uint32_t>(area.device));
    wire::Put32(at, 8, static_cast<uint32_t>(area.device >> 32));
}

// The data areas of one exchange, each released exactly once.
struct DataAreas {
    // Whatever still has a host address when this goes out of scope is freed; MuOweReply empties
    // both, so areas handed to an owed slot are not freed here.
    PalAdapter* window;
    DmaBuffer out{};
    DmaBuffer in{};
    ~DataAreas() {
        if (out.host != nullptr) PalDmaFree(window, &out);
        if (in.host != nullptr) PalDmaFree(window, &in);
    }
};

// The elements go right after the caller's frame, at frameLength, inside the slot's frame. For
// example, two IEEE elements need 32 bytes, so a 128-byte frame with frameLength 104 leaves 24 and
// the request is refused.
QvsLib2Status PlaceData(MuAdapter& a, const QvsLib2Request& r, uint8_t* frame, DataAreas& areas) {
    const uint8_t function = wire::Get8(frame, message::kFunction);
    const bool ieee = UsesIeeeElements(a, function, frame);
    uint8_t* element = frame + r.frameLength;
    const uint32_t elementBytes = ieee ? sge::kIeeeSize : sge::kSimpleSize;
    const bool bothWays = MovesBothWays(function, frame, r);
    const uint32_t needed = bothWays ? 2 * elementBytes : (r.dataInLength != 0 || r.dataOutLength != 0 ? elementBytes : 0);
    // FitsRequestFrame has already held frameLength to the frame size, so this subtraction cannot
    // wrap.
    if (MuRequestFrameBytes(a) - r.frameLength < needed) return kQvsInvalidArgument;
    if ((r.dataOutLength != 0 && r.dataOut == nullptr) || (r.dataInLength != 0 && r.dataIn == nullptr)) {
        return kQvsInvalidArgument;
    }
    if (bothWays) {
        // If the second allocation fails, the first is freed by the DataAreas destructor.
        if (!PalDmaAlloc(a.window, r.dataOutLength, &areas.out) || !PalDmaAlloc(a.window, r.dataInLength, &areas.in)) {
            return kQvsNoMemory;
        }
        Copy(areas.out.host, r.dataOut, r.dataOutLength);
        PutElement(element, ieee, false, areas.out, r.dataOutLength);
        PutElement(element + elementBytes, ieee, true, areas.in, r.dataInLength);
        return kQvsOk;
    }
    // With both lengths set on a one-way function, data in wins and the data-out buffer is not
    // sent.
    const bool toHost = r.dataInLength != 0;
    const uint32_t length = toHost ? r.dataInLength : r.dataOutLength;
    if (length == 0) return kQvsOk;
    DmaBuffer& area = toHost ? areas.in : areas.out;
    if (!PalDmaAlloc(a.window, length, &area)) return kQvsNoMemory;
    if (!toHost) Copy(area.host, r.dataOut, length);
    PutElement(element, ieee, toHost, area, length);
    return kQvsOk;
}

// The 8-byte descriptor carries its flags at byte 0, the slot at 2 and, for SCSI IO only, the
// device handle at 6; the low word is written before the high word.
QvsLib2Status PostRequest(MuAdapter& a, const uint8_t* frame, uint16_t slot) {
    const uint8_t function = wire::Get8(frame, message::kFunction);
    const bool scsi = function == function::kScsiIo;
    uint8_t descriptor[8] = {};
    wire::Put8(descriptor, 0, scsi ? requestdesc::kFlagsScsiIo : requestdesc::kFlagsDefault);
    wire::Put16(descriptor, 2, slot);
    wire::Put16(descriptor, 6, scsi ? wire::Get16(frame, scsiio::kDevHandle) : 0);
    const bool low = PalRegWrite32(a.window, reg::kRequestPostLow, wire::Get32(descriptor, 0));
    const bool high = PalRegWrite32(a.window, reg::kRequestPostHigh, wire::Get32(descriptor, 4));
    return low && high ? kQvsOk : kQvsFailed;
}

// Frames that would not fit our one request frame are refused before
// anything is written into it.
bool FitsRequestFrame(const MuAdapter& a, const QvsLib2Request& r) {
    // The request must at least reach the function byte, which the request path reads before
    // anything else.
    const uint32_t frameBytes = MuRequestFrameBytes(a);
    return r.requestFrame != nullptr && r.requestLength > message::kFunction && r.requestLength <= frameBytes &&
           r.frameLength <= frameBytes;
}

}  // namespace

QvsLib2Status MuIssueRequest(MuAdapter& a, QvsLib2Request& r) {
    MuState& q = a.queues;
    if (!q.queuesPrimed) return kMuNotStarted;
    if (!FitsRequestFrame(a, r)) return kQvsInvalidArgument;
    // A controller in FAULT or RESET processes nothing: its reply would
    // never come, and the wait for it would only use up the timeout.
    if (MuIsDown(MuReadState(a))) return kQvsAdapterDown;
    // Each poll is 10 ms, so 100 per second: 30 seconds gives 3000 polls, and zero falls back to
    // the 3000-poll default. Claiming a slot and awaiting the reply each get this full count.
    const uint32_t polls = r.timeoutSeconds != 0 ? r.timeoutSeconds * kDoorbellPollsPerSecond : kDefaultReplyPolls;
    uint16_t slot = 0;
    QvsLib2Status status = MuClaimSlot(a, polls, &slot);
    if (status != kQvsOk) return status;

    auto* callerFrame = static_cast<uint8_t*>(r.requestFrame);
    const uint8_t function = wire::Get8(callerFrame, message::kFunction);
    // The caller's frame takes these stores only where it has the fields.
    if (CarriesSense(function) && r.requestLength >= scsiio::kSglOffset + 1) {
        // The SGL offset is in 4-byte words: a frameLength of 96 gives 24.
        wire::Put8(callerFrame, scsiio::kSglOffset, static_cast<uint8_t>(r.frameLength / 4));
        if (kBuild.senseBuffer) {
            // The slot's sense buffer is cleared so that sense data left by an earlier request in
            // the same slot cannot be copied back as this one's.
            Fill(MuSlotHost(q.senseBuffer, kSenseBufferBytes, slot), 0, kSenseBufferBytes);
            wire::Put32(callerFrame, scsiio::kSenseAddress,
                        static_cast<uint32_t>(MuSlotDevice(q.senseBuffer, kSenseBufferBytes, slot)));
        }
    }
    uint8_t* frame = MuSlotHost(q.requestFrame, MuRequestFrameBytes(a), slot);
    // The whole slot frame is cleared first, so nothing past requestLength remains from the slot's
    // previous request.
    Fill(frame, 0, MuRequestFrameBytes(a));
    Copy(frame, callerFrame, r.requestLength);

    // Declared before PlaceData so that every early return below frees what was allocated.
    DataAreas areas{a.window};
    status = PlaceData(a, r, frame, areas);
    if (status != kQvsOk) return status;
    status = PostRequest(a, frame, slot);
    if (status != kQvsOk) return status;
    bool timedOut = false;
    status = MuAwaitReply(a, slot, function, polls, r, &timedOut);
    if (timedOut) {
        // The controller may still answer, and write into these areas.
        MuOweReply(a, slot, areas.out, areas.in);
        // It may have faulted while we waited.
        return MuIsDown(MuReadState(a)) ? kQvsAdapterDown : status;
    }
    // Data is copied back only on success; areas.in is empty when no data-in area was allocated.
    if (status == kQvsOk && r.dataInLength != 0 && r.dataIn != nullptr && areas.in.host != nullptr) {
        Copy(r.dataIn, areas.in.host, r.dataInLength);
    }
    return status;
}
