// Enclosures, expanders and end devices, from the SAS pages and each drive's
// own answers.
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "tools/capture/capture.h"
#include "tools/capture/drive_identity.h"
#include "tools/capture/library_reads.h"

namespace capture {

namespace {

constexpr uint32_t kFirst = page::kStartHandle;

Json Enclosures(uint32_t key) {
    Json list = Json::array();
    WalkPages(key, page::kTypeExtended, 0, page::kExtSasEnclosure, kFirst, page::encl0::kEnclosureHandle, 2,
              [&](const Bytes& p) {
                  list.push_back(Json{{"handle", Le(p, page::encl0::kEnclosureHandle, 2)},
                                      {"logicalId", HexNumber(Le(p, page::encl0::kLogicalId, 8))},
                                      {"slots", Le(p, page::encl0::kNumSlots, 2)},
                                      {"firstSlot", Le(p, page::encl0::kStartSlot, 2)},
                                      {"sep", Le(p, page::encl0::kSepDevHandle, 2)}});
              });
    return list;
}

// An expander on the controller's own phys sits on a wide port: the phys
// whose attached device it is.
Json Expanders(uint32_t key) {
    Bytes ioUnit;
    ReadPage(key, page::kTypeExtended, 0, page::kExtSasIoUnit, 0, kPageModeCurrent, ioUnit);
    Json list = Json::array();
    namespace exp0 = page::sasexp0;
    WalkPages(key, page::kTypeExtended, 0, page::kExtSasExpander, kFirst, exp0::kDevHandle, 2, [&](const Bytes& p) {
        const uint64_t handle = Le(p, exp0::kDevHandle, 2);
        const uint64_t parent = Le(p, exp0::kParentDevHandle, 2);
        Json e{{"handle", handle},
               {"parent", parent},
               {"enclosure", Le(p, exp0::kEnclosureHandle, 2)},
               {"sasAddress", HexNumber(Le(p, exp0::kSasAddress, 8))},
               {"phys", Le(p, exp0::kNumPhys, 1)}};
        int first = -1, width = 0;
        for (uint64_t phy = 0; phy < Le(ioUnit, page::sasiounit0::kNumPhys, 1); ++phy) {
            const size_t entry = page::sasiounit0::kPhys + phy * page::sasiounit0::kPhySize;
            if (Le(ioUnit, entry + page::sasiounit0::kPhyAttachedDevHandle, 2) != handle) continue;
            if (first < 0) first = static_cast<int>(phy);
            ++width;
        }
        if (first >= 0) {
            e["uplinkPhy"] = first;
            e["uplinkWidth"] = width;
        }
        list.push_back(std::move(e));
    });
    return list;
}

// A drive the library cannot reach by SCSI (a RAID physical disk outside
// every volume and pool) still has its identity in physical-disk page 0.
void IdentityFromPhysDiskPage(uint32_t key, uint16_t handle, Json& d) {
    Bytes p;
    if (!ReadPage(key, page::kTypeRaidPhysDisk, 0, 0, page::kFormDiskByHandle | handle, kPageModeCurrent, p)) return;
    d["vendor"] = FieldText(p, page::disk0::kVendor, 8);
    d["product"] = FieldText(p, page::disk0::kProduct, 16);
    d["revision"] = FieldText(p, page::disk0::kRevision, 4);
    d["serial"] = FieldText(p, page::disk0::kSerial, 20);
    d["blockSize"] = Le(p, page::disk0::kBlockSize, 2);
    d["blocks"] = Le(p, page::disk0::kDeviceMaxLba, 8) + 1;
}

// Whether a RAID physical disk has its write cache on (physical-disk page 0
// says so of members and hot spares).
void WriteCacheOfPhysDisk(uint32_t key, uint16_t handle, Json& d) {
    Bytes p;
    if (!ReadPage(key, page::kTypeRaidPhysDisk, 0, 0, page::kFormDiskByHandle | handle, kPageModeCurrent, p)) return;
    d["writeCache"] = (Le(p, page::disk0::kStatusFlags, 4) & page::disk0::kFlagWriteCacheEnabled) != 0;
}

Json Devices(const ObjectKeys& keys) {
    Json list = Json::array();
    WalkPages(keys.adapter, page::kTypeExtended, 0, page::kExtSasDevice, kFirst, page::sasdev0::kDevHandle, 2,
              [&](const Bytes& p) {
                  const uint16_t handle = static_cast<uint16_t>(Le(p, page::sasdev0::kDevHandle, 2));
                  const uint32_t info = static_cast<uint32_t>(Le(p, page::sasdev0::kDeviceInfo, 4));
                  const uint16_t flags = static_cast<uint16_t>(Le(p, page::sasdev0::kFlags, 2));
                  const bool sep = (info & page::sasdev0::kInfoSep) != 0;
                  const bool sata = (info & page::sasdev0::kInfoSataDevice) != 0;
                  Json d{{"handle", handle},
                         {"enclosureProcessor", sep},
                         {"enclosure", Le(p, page::sasdev0::kEnclosureHandle, 2)},
                         {"slot", Le(p, page::sasdev0::kSlot, 2)},
                         {"parent", Le(p, page::sasdev0::kParentDevHandle, 2)},
                         {"phy", Le(p, page::sasdev0::kPhyNumber, 1)},
                         {"protocol", sata ? "SATA" : "SAS"},
                         {"sasAddress", HexNumber(Le(p, page::sasdev0::kSasAddress, 8))},
                         {"deviceName", HexNumber(Le(p, page::sasdev0::kDeviceName, 8))},
                         {"accessStatus", Le(p, page::sasdev0::kAccessStatus, 1)},
                         {"partialCapable", (flags & page::sasdev0::kFlagPartialCapable) != 0},
                         {"slumberCapable", (flags & page::sasdev0::kFlagSlumberCapable) != 0}};
                  auto found = keys.drives.find(handle);
                  if (found == keys.drives.end() || !ReadDriveIdentity(found->second, sata, d))
                      IdentityFromPhysDiskPage(keys.adapter, handle, d);
                  auto capacity = keys.capacities.find(handle);
                  if (!sep && !d.contains("blocks") && capacity != keys.capacities.end() && capacity->second.second) {
                      d["blockSize"] = capacity->second.second;
                      d["blocks"] = capacity->second.first + 1;
                  }
                  if (!sata) WriteCacheOfPhysDisk(keys.adapter, handle, d);
                  list.push_back(std::move(d));
              });
    return list;
}

}  // namespace

void CaptureSasDomain(const ObjectKeys& keys, Json& adapter) {
    adapter["expanders"] = Expanders(keys.adapter);
    adapter["enclosures"] = Enclosures(keys.adapter);
    adapter["devices"] = Devices(keys);
}

}  // namespace capture
