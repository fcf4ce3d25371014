// The library's transport in the UEFI and DOS programs. Each adapter's
// transport handle is its MuAdapter, which the build's discovery made.
#include "lib/transport.h"
#include "transport/direct/message_unit.h"

namespace {

MuAdapter* AdapterOf(const TransportAdapter& adapter) {
    // The handle is opaque to the library, not read-only to its owner.
    return static_cast<MuAdapter*>(const_cast<void*>(adapter.handle));
}

QvsLib2Status IssueRequest(const TransportAdapter& adapter, QvsLib2Request& request) {
    MuAdapter* mu = AdapterOf(adapter);
    if (mu == nullptr) return kQvsNoSuchAdapter;
    return MuIssueRequest(*mu, request);
}

// Without an operating system there is no host numbering to look up: the
// caller's presets stand.
QvsLib2Status MapHandle(const TransportAdapter&, uint32_t*, uint32_t*, uint16_t*) { return kQvsOk; }

// The Doorbell tells FAULT, with the firmware's fault code, and RESET apart.
void DescribeDown(const TransportAdapter& adapter, AdapterState* out) {
    MuAdapter* mu = AdapterOf(adapter);
    const uint32_t doorbell = mu != nullptr ? MuReadState(*mu) : ~0u;
    switch (MuStateOf(doorbell)) {
        case mu::state::kFault: *out = {kAdapterFault, doorbell & mu::doorbell::kFaultCodeMask}; break;
        case mu::state::kReset: *out = {kAdapterInReset, 0}; break;
        default: *out = {kAdapterNotResponding, 0}; break;
    }
}

const QvsLib2Transport kMessageUnitTransport{IssueRequest, MapHandle, nullptr, nullptr, nullptr, DescribeDown};

}  // namespace

const QvsLib2Transport* g_transport = &kMessageUnitTransport;
