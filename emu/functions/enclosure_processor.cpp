// SCSI enclosure processor requests: read or write one slot's status.
#include "emu/functions/handlers.h"
#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {
constexpr size_t kHandleAt = 0;
constexpr size_t kActionAt = 4;
constexpr size_t kFlagsAt = 5;
constexpr size_t kSlotStatusAt = 12;
constexpr size_t kSlotAt = 28;
constexpr size_t kEnclosureAt = 30;
constexpr size_t kReplySlotStatusAt = 20;

// Action codes of the request frame; only these two are accepted.
constexpr uint8_t kWriteStatus = 0;
constexpr uint8_t kReadStatus = 1;
constexpr uint8_t kAddressBySlot = 0x01;

// Status bits this handler builds on a read.
constexpr uint32_t kStatusDevicePresent = 0x00000001;
constexpr uint32_t kStatusHotSpare = 0x00000100;
constexpr uint32_t kStatusInArray = 0x00000200;
}  // namespace

// The status read back describes the slot; the controls a host wrote (the
// identify request among them) are not echoed, so writing back what was read
// turns the indicators off again.
void HandleEnclosureProcessor(Adapter& a, const Request& req, Reply& r) {
    const Bytes& m = req.frame;
    uint8_t action = Get8(m, kActionAt);
    uint8_t flags = Get8(m, kFlagsAt);
    for (size_t i : {kActionAt, kFlagsAt}) Put8(r.frame, i, Get8(m, i));
    uint16_t enclosureHandle = Get16(m, kEnclosureAt);
    uint16_t slot = Get16(m, kSlotAt);
    const Device* occupant = nullptr;
    // Addressed by slot: a non-SEP device in that enclosure and slot is taken as occupant (the
    // last match if several), and an empty slot leaves occupant null, which is allowed.
    if (flags & kAddressBySlot) {
        for (const auto& d : a.devices)
            if (!d.enclosureProcessor && d.enclosureHandle == enclosureHandle && d.slot == slot) occupant = &d;
    } else {
        // Addressed by handle: the device must exist and must not be an enclosure processor; its
        // own enclosure and slot then replace the frame's.
        occupant = FindDevice(a, Get16(m, kHandleAt));
        if (!occupant || occupant->enclosureProcessor) {
            SetStatus(r.frame, ioc_status::kScsiInvalidDevHandle);
            return;
        }
        enclosureHandle = occupant->enclosureHandle;
        slot = occupant->slot;
    }
    Put16(r.frame, kSlotAt, slot);
    Put16(r.frame, kEnclosureAt, enclosureHandle);
    Enclosure* e = FindEnclosure(a, enclosureHandle);
    // The enclosure must exist, have a SEP handle and contain the slot: firstSlot 4 with slotCount
    // 8 admits slots 4 to 11.
    if (!e || !e->sepHandle || slot < e->firstSlot || slot >= e->firstSlot + e->slotCount) {
        SetStatus(r.frame, ioc_status::kInvalidField);
        return;
    }
    if (action == kReadStatus) {
        uint32_t status = 0;
        if (occupant) {
            status |= kStatusDevicePresent;
            // An occupant that is also a physical disk reports hot spare in state 4 and in array
            // in any other state.
            if (const PhysDisk* pd = FindPhysDiskByHandle(a, occupant->handle))
                status |= pd->state == 4 ? kStatusHotSpare : kStatusInArray;
        }
        Put32(r.frame, kReplySlotStatusAt, status);
    } else if (action == kWriteStatus) {
        uint32_t control = Get32(m, kSlotStatusAt);
        auto it = e->slotControl.find(slot);
        // Only a control value different from the stored one marks the reply changed; rewriting
        // the same value does not.
        if (it == e->slotControl.end() || it->second != control) {
            e->slotControl[slot] = control;
            r.changed = true;
        }
    } else {
        SetStatus(r.frame, ioc_status::kInvalidField);
    }
}

}  // namespace emu
