// The adapter scan: devices, volumes, member disks and hot spares.
#pragma once

#include "lib/api/scan.h"
#include "lib/api/status.h"
#include "lib/api/walk_guard.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/objects.h"

QvsLib2Status ScanAdapter(AdapterObject& adapter);

// Releases the adapter's devices, volumes, members and hot spares.
void ReleaseModel(AdapterObject& adapter);

// A visitor's answer that ends the walk early with success.
constexpr QvsLib2Status kQvsStopWalk = 0xFFFFFFFF;

// Calls visit(page 0) for every RAID physical disk in firmware order; a
// visitor's nonzero status ends the walk with that status (kQvsStopWalk
// with success).
template <typename Visit>
QvsLib2Status WalkPhysDisks(AdapterObject& a, Visit visit) {
    WalkGuard guard(WalkLimit(a.iocFacts, sizeof a.iocFacts, WalkOf::kPhysDisks));
    uint32_t previous = page::kStartDiskNumber;
    for (;;) {
        uint8_t disk0[page::disk0::kSize] = {};
        const QvsLib2Status status = ReadPage(&a.id.key, page::kTypeRaidPhysDisk, 0, 0, page::kFormGetNext | previous,
                                              disk0, sizeof disk0);
        if (status == kQvsConfigNoSuchPage) return kQvsOk;
        if (status != kQvsOk) return status;
        const uint8_t number = wire::Get8(disk0, page::disk0::kDiskNumber);
        const QvsLib2Status taken = guard.Take(number);
        if (taken != kQvsOk) return taken;
        const QvsLib2Status visited = visit(disk0);
        if (visited != kQvsOk) return visited == kQvsStopWalk ? kQvsOk : visited;
        previous = number;
    }
}
