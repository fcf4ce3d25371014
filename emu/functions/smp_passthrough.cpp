// SMP passthrough: management frames to an expander, answered with the
// expander's REPORT GENERAL and DISCOVER responses.
#include "emu/functions/service_handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {

namespace fr = layout::smp;

// Status sent back when the address is a drive rather than an expander; the value is set here and
// does not come from ioc_status.
constexpr uint16_t kSmpRequestFailed = 0x0090;

// SMP frames (big-endian fields, CRC added and checked by the controller).
constexpr uint8_t kRequestFrame = 0x40;
constexpr uint8_t kResponseFrame = 0x41;
constexpr uint8_t kReportGeneral = 0x00;
constexpr uint8_t kDiscover = 0x10;
constexpr uint8_t kAccepted = 0x00;
constexpr uint8_t kUnknownFunction = 0x01;
constexpr uint8_t kPhyDoesNotExist = 0x10;
constexpr size_t kPhyIdentifierAt = 9;
constexpr uint8_t kAttachedNone = 0, kAttachedEndDevice = 1, kAttachedExpander = 2;
constexpr uint8_t kRate12G = 0x0B;

// Writes v most significant byte first into b[at] through b[at+7], as SMP fields are big-endian.
void PutBe64(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) Put8(b, at + i, static_cast<uint8_t>(v >> (56 - 8 * i)));
}

// Builds a zeroed response of length bytes with frame type, function and result in bytes 0 to 2;
// byte 3 counts the dwords after the four-byte header, so 32 bytes gives 7, 64 gives 15 and 16
// gives 3.
Bytes Response(uint8_t function, uint8_t result, size_t length) {
    Bytes b(length, 0);
    Put8(b, 0, kResponseFrame);
    Put8(b, 1, function);
    Put8(b, 2, result);
    Put8(b, 3, static_cast<uint8_t>((length - 4) / 4));
    return b;
}

Bytes ReportGeneral(const Expander& e) {
    Bytes b = Response(kReportGeneral, kAccepted, 32);
    Put8(b, 9, e.phyCount);
    PutBe64(b, 16, e.sasAddress);  // enclosure logical identifier stand-in
    return b;
}

Bytes Discover(const Adapter& a, const Expander& e, uint8_t phy) {
    // A phy at or past phyCount gets the short 16-byte rejection and no phy fields.
    if (phy >= e.phyCount) return Response(kDiscover, kPhyDoesNotExist, 16);
    Bytes b = Response(kDiscover, kAccepted, 64);
    Put8(b, kPhyIdentifierAt, phy);
    PutBe64(b, 16, e.sasAddress);
    uint8_t type = kAttachedNone;
    uint64_t attached = 0;
    uint8_t attachedPhy = 0;
    // Every device is checked; if several name this expander and phy, the last one listed is
    // reported.
    for (const auto& d : a.devices)
        if (d.parentHandle == e.handle && d.phy == phy) {
            type = kAttachedEndDevice;
            attached = d.sasAddress;
        }
    // A phy with nothing on it, on an expander with no parent and below uplinkWidth, is reported
    // as wired to the controller, at controller phy uplinkPhy + phy (uplinkPhy 4, phy 1 gives 5).
    if (type == kAttachedNone && e.parentHandle == 0 && phy < e.uplinkWidth) {
        type = kAttachedEndDevice;  // the controller's initiator phys
        attached = a.sasAddress;
        attachedPhy = static_cast<uint8_t>(e.uplinkPhy + phy);
    }
    // The attached type sits in the upper four bits; an empty phy also reports no link rate.
    Put8(b, 12, static_cast<uint8_t>(type << 4));
    Put8(b, 13, type == kAttachedNone ? 0 : kRate12G);
    PutBe64(b, 24, attached);
    Put8(b, 32, attachedPhy);
    return b;
}

const Expander* ExpanderAt(const Adapter& a, uint64_t address) {
    for (const auto& e : a.expanders)
        if (e.sasAddress == address) return &e;
    return nullptr;
}

bool EndDeviceAt(const Adapter& a, uint64_t address) {
    for (const auto& d : a.devices)
        if (d.sasAddress == address) return true;
    return false;
}

}  // namespace

void HandleSmpPassthrough(Adapter& a, const Request& req, Reply& r) {
    const Bytes& m = req.frame;
    const uint8_t port = Get8(m, fr::kPhysicalPort);
    const uint16_t length = Get16(m, fr::kRequestDataLength);
    Put8(r.frame, fr::kPhysicalPort, port);
    // Refused: a port other than kAnyPort past the adapter's phys, a length under the four-byte
    // header, a length that differs from the data actually sent, or a first byte that is not a
    // request frame.
    if ((port != fr::kAnyPort && port >= a.phyCount) || length < 4 || length != req.dataOut.size() ||
        Get8(req.dataOut, 0) != kRequestFrame) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    const uint64_t address = Get64(m, fr::kSasAddress);
    const Expander* e = ExpanderAt(a, address);
    if (!e) {
        // Drives have no management port; any other address leads nowhere.
        SetStatus(r.frame, EndDeviceAt(a, address) ? kSmpRequestFailed : ioc_status::kScsiDeviceNotThere);
        return;
    }
    const uint8_t function = Get8(req.dataOut, 1);
    Bytes response = function == kReportGeneral ? ReportGeneral(*e)
                     : function == kDiscover    ? Discover(a, *e, Get8(req.dataOut, kPhyIdentifierAt))
                                                : Response(function, kUnknownFunction, 4);
    // The reply frame holds only the response length; the response bytes go back as data-in, and
    // an unknown function still gets a four-byte kUnknownFunction response.
    Put16(r.frame, fr::kReplyResponseDataLength, static_cast<uint16_t>(response.size()));
    r.dataIn = std::move(response);
}

}  // namespace emu
