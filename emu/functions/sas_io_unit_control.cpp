// SAS IO unit control: operations on the adapter's phys and device handles.
// The firmware of second-series adapters leaves it out.
#include "emu/functions/service_handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {

namespace io = layout::iounit;

enum class Operand { None, Phy, DevHandle };

struct Operation {
    uint8_t code;
    Operand operand;
};

// Nothing here changes what the model shows: resets and rescans find the
// same topology again, and device removal only tells the firmware that the
// host is done with a handle.
const Operation kOperations[] = {
    {io::kClearPersistentMapping, Operand::None}, {io::kRescanDevices, Operand::None},
    {io::kEnableSpinup, Operand::None},           {io::kDisableSpinup, Operand::None},
    {io::kPhyLinkReset, Operand::Phy},            {io::kPhyHardReset, Operand::Phy},
    {io::kPhyClearErrorLog, Operand::Phy},        {io::kRemoveDevice, Operand::DevHandle},
    {io::kEnableDeviceLed, Operand::DevHandle},   {io::kDisableDeviceLed, Operand::DevHandle},
};

bool SecondSeries(const Adapter& a) { return a.pci.deviceId >= 0x0C40 && a.pci.deviceId <= 0x0C4F; }

bool OperandValid(const Adapter& a, const Request& req, Operand operand) {
    switch (operand) {
    case Operand::None:
        return true;
    case Operand::Phy:
        return Get8(req.frame, io::kPhyNumber) < a.phyCount;
    case Operand::DevHandle:
        return FindDevice(a, Get16(req.frame, io::kDevHandle)) != nullptr;
    }
    return false;
}

}  // namespace

void HandleSasIoUnitControl(Adapter& a, const Request& req, Reply& r) {
    const uint8_t code = Get8(req.frame, io::kOperation);
    Put8(r.frame, io::kOperation, code);
    Put16(r.frame, io::kDevHandle, Get16(req.frame, io::kDevHandle));
    if (SecondSeries(a)) {
        SetStatus(r.frame, ioc_status::kInvalidFunction);
        return;
    }
    for (const auto& op : kOperations)
        if (op.code == code) {
            if (!OperandValid(a, req, op.operand)) SetStatus(r.frame, ioc_status::kInvalidField);
            return;
        }
    SetStatus(r.frame, ioc_status::kInvalidField);
}

}  // namespace emu
