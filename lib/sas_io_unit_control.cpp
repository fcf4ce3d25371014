// SAS IO unit control: phy resets, device removal and other operations on
// the adapter's SAS side. Second-series adapters do not offer it.
#include "lib/api/sas_io_unit_control.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"

namespace {

namespace io = svc::iounit;

// Which request field an operation's parameter fills; with None the parameter is ignored and both
// fields stay zero.
enum class Parameter { None, Phy, DevHandle };

struct OperationRow {
    uint8_t operation;
    Parameter parameter;
};

// The operations the table checks. An operation that is not listed here and lacks the unchecked
// bit is refused as an invalid argument.
const OperationRow kOperations[] = {
    {io::kClearPersistentMapping, Parameter::None}, {io::kRescanDevices, Parameter::None},
    {io::kEnableSpinup, Parameter::None},           {io::kDisableSpinup, Parameter::None},
    {io::kPhyLinkReset, Parameter::Phy},            {io::kPhyHardReset, Parameter::Phy},
    {io::kPhyClearErrorLog, Parameter::Phy},        {io::kRemoveDevice, Parameter::DevHandle},
    {io::kEnableDeviceLed, Parameter::DevHandle},   {io::kDisableDeviceLed, Parameter::DevHandle},
};

// Searches the table in order and returns null when the operation is not listed.
const OperationRow* FindOperation(uint8_t operation) {
    for (const OperationRow& row : kOperations) {
        if (row.operation == operation) return &row;
    }
    return nullptr;
}

}  // namespace

QvsLib2Status QvsLib2SasIoUnitControl(const uint32_t* adapterKey, uint8_t operation, uint32_t parameter,
                                      QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    const QvsLib2Status found = FindAdapter(adapterKey, &adapter);
    if (found != kQvsOk) return found;
    // Second-series adapters are refused before any frame is built.
    if (adapter->secondSeries) return kQvsNotOffered;

    // Zeroed so that any field an operation does not use goes out as zero.
    uint8_t request[io::kRequestSize] = {};
    wire::Put8(request, io::kOperation, operation);
    wire::Put8(request, svc::kFunctionAt, io::kFunction);
    // Operations with the unchecked bit skip the table and its range checks: the parameter is cut
    // to its low 16 bits and sent as a device handle, so 0x12345 goes out as 0x2345.
    if (operation & io::kOperationUnchecked) {
        wire::Put16(request, io::kDevHandle, static_cast<uint16_t>(parameter));
    } else {
        const OperationRow* row = FindOperation(operation);
        if (row == nullptr) return kQvsInvalidArgument;
        // A parameter wider than its field would address another phy or
        // device than the caller meant.
        if (row->parameter == Parameter::Phy) {
            // A phy parameter of 0x100, for example, is refused rather than sent as phy 0.
            if (parameter > 0xFF) return kQvsInvalidArgument;
            wire::Put8(request, io::kPhyNumber, static_cast<uint8_t>(parameter));
        } else if (row->parameter == Parameter::DevHandle) {
            if (parameter > 0xFFFF) return kQvsInvalidArgument;
            wire::Put16(request, io::kDevHandle, static_cast<uint16_t>(parameter));
        }
    }
    uint8_t replyFrame[io::kReplySize] = {};
    // IssueServiceRequest hands back the status block when status is non-null and turns a nonzero
    // masked IOCStatus into kQvsFailed.
    QvsLib2Request r = MakeRequest(adapter->id.key, request, io::kRequestSize, replyFrame, io::kReplySize);
    return IssueServiceRequest(r, status);
}
