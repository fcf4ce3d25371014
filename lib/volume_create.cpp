// Volume creation: the checks a request must pass, then the firmware request
// and the object model's update.
#include "lib/api/volume_create.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/ioc_facts.h"
#include "lib/mapping.h"
#include "lib/physdisk_info.h"
#include "lib/raid_action.h"
#include "lib/raid_checks.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

// Size of the creation structure before its member entries. Each member takes kCreationMemberSize
// bytes, so n drives make 44 + 4n bytes.
constexpr uint32_t kCreationStructFixed = 44;
constexpr uint32_t kCreationMemberSize = 4;
// Sent as the RAID action's data word, in place of 0, when protection information is requested.
constexpr uint32_t kCreatePiVolume = 0x80000000;

namespace creation {
// Byte offsets within the creation structure that Create builds. kMembers equals
// kCreationStructFixed, so the member entries follow the fixed part directly.
constexpr uint32_t kNumDisks = 0;
constexpr uint32_t kType = 1;
constexpr uint32_t kFlags = 4;
constexpr uint32_t kSettings = 8;
constexpr uint32_t kResyncRate = 13;
constexpr uint32_t kScrubDuration = 14;
constexpr uint32_t kMaxLba = 16;
constexpr uint32_t kStripeSize = 24;
constexpr uint32_t kName = 28;
constexpr uint32_t kMembers = 44;
// Bits of the flags word at kFlags. When kFlagDefaultSettings is set, Create leaves the settings,
// resync rate and scrub duration fields zero.
constexpr uint32_t kFlagBackgroundInit = 0x04;
constexpr uint32_t kFlagLowLevelInit = 0x02;
constexpr uint32_t kFlagMigrateData = 0x01;
constexpr uint32_t kFlagDefaultSettings = 0x80000000;
}  // namespace creation

// Everything the checks learn once and share.
struct Request {
    AdapterObject& adapter;
    VolumeCreateParams& params;
    CreateErrorList* errors;
    // The number of drives taken from params, capped at kCreateMaxDisks; drives and every
    // per-drive loop use only the first n entries.
    uint32_t n;
    // Filled by CheckOwnership with one entry per requested disk, null where the key yielded no
    // device; the later checks skip null entries.
    DeviceObject* drives[kCreateMaxDisks];
    // Read by CheckConfigurableDrives; the later checks read IOC page 6 bytes and configured
    // counts from it, so that step must run first.
    AdapterRaidLimits limits;
    // The adapter's block mode, given to the suitability check, the drive-mix report and nothing
    // else here.
    uint32_t blockMode;
};

// Runs the steps in order. In commit mode the first failure ends the run; in
// checks-only mode every step runs until the error list is full.
class StepRunner {
public:
    explicit StepRunner(bool commit) : commit_(commit) {}
    template <typename Step>
    void Run(Step step) {
        // Once the error list is full, no further step runs. In commit mode any failure also stops
        // the steps that follow.
        if (status_ == kQvsErrorListFull || (commit_ && status_ != kQvsOk)) return;
        const QvsLib2Status s = step();
        // The first failure is kept, except that kQvsErrorListFull replaces it: steps returning
        // kQvsFailed and then kQvsErrorListFull leave kQvsErrorListFull.
        if (s != kQvsOk && (status_ == kQvsOk || s == kQvsErrorListFull)) status_ = s;
    }
    QvsLib2Status Status() const { return status_; }
    // True once any step has returned a failure, whether a finding was appended or a read failed.
    bool AnyFinding() const { return status_ != kQvsOk; }

private:
    bool commit_;
    QvsLib2Status status_ = kQvsOk;
};

QvsLib2Status Append(Request& r, uint32_t code, uint64_t value) { return AppendCreateError(r.errors, code, value); }

// Keeps the first failure of a step, but an error list that fills up wins.
void Note(QvsLib2Status& step, QvsLib2Status s) {
    if (s == kQvsErrorListFull || step == kQvsOk) step = s;
}

// Reads the adapter's RAID limits into r.limits for every later check. A failed read is the step's
// status; in checks-only mode the later steps still run, on the value-initialised limits.
QvsLib2Status CheckConfigurableDrives(Request& r) {
    const QvsLib2Status status = ReadRaidLimits(r.adapter, r.limits);
    if (status != kQvsOk) return status;
    const uint32_t max = Ioc6Byte(r.limits, page::ioc6::kMaxPhysDisks);
    // Configured disks plus spares must stay below the adapter's maximum number of physical disks:
    // with a maximum of 8 and 6 disks plus 2 spares configured, 8 >= 8 and the finding is added
    // with value 8.
    if (r.limits.configuredDisks + r.limits.configuredSpares >= max) return Append(r, createerr::kMaxVolumes, max);
    return kQvsOk;
}

QvsLib2Status CheckVolumeCount(Request& r) {
    const uint32_t max = Ioc6Byte(r.limits, page::ioc6::kMaxVolumes);
    // The volume count is judged only when IOC page 6 was read.
    if (r.limits.ioc6Read && r.limits.configuredVolumes >= max) return Append(r, createerr::kMaxVolumes, max);
    return kQvsOk;
}

// Resolves each disk key to a device and keeps it in r.drives even when it belongs to another
// adapter, so later checks see it. Only whether a device came back is used, not FindDevice's
// status.
QvsLib2Status CheckOwnership(Request& r) {
    QvsLib2Status step = kQvsOk;
    for (uint32_t i = 0; i < r.n; ++i) {
        DeviceObject* d = nullptr;
        FindDevice(&r.params.disks[i].deviceKey, &d);
        r.drives[i] = d;
        if (d == nullptr) {
            Note(step, Append(r, createerr::kInvalidDrive, InvalidDriveValue(createerr::kReasonNotFound, 0, 0)));
        } else if (d->adapter != &r.adapter) {
            Note(step, Append(r, createerr::kInvalidDrive,
                              InvalidDriveValue(createerr::kReasonOtherAdapter, d->bus, d->target)));
        }
        // Only a full error list stops the loop; otherwise every drive gets its own finding.
        if (step == kQvsErrorListFull) break;
    }
    return step;
}

QvsLib2Status CheckProtectionInformation(Request& r) {
    // Runs only when protection information is requested. The adapter must support it according to
    // manufacturing page 10, and then each resolved drive must report PI capability.
    if (!r.params.enablePi) return kQvsOk;
    uint32_t mfgFlags = 0;
    const QvsLib2Status read = ReadMfg10(r.adapter, &mfgFlags);
    if (read != kQvsOk) return read;
    if (!(mfgFlags & page::mfg10::kFlagPiSupported)) {
        const QvsLib2Status s = Append(r, createerr::kPiNotSupported, 0);
        // The step fails whether or not the finding could be appended; a full list is passed up as
        // such.
        return s == kQvsErrorListFull ? s : kQvsFailed;
    }
    bool finding = false;
    for (uint32_t i = 0; i < r.n; ++i) {
        DeviceObject* d = r.drives[i];
        if (d == nullptr) continue;
        // Asks about the drive alone, with no second key. A check that fails is recorded as drive
        // not found, with the drive's bus and target.
        const CompatibilityRequest request{&d->id.key, nullptr, 1};
        CompatibilityResult result{};
        QvsLib2Status s = kQvsOk;
        if (QvsLib2CheckCompatibility(&r.adapter.id.key, &request, &result) != kQvsOk) {
            s = Append(r, createerr::kInvalidDrive, InvalidDriveValue(createerr::kReasonNotFound, d->bus, d->target));
        } else if (!(result.protectionAttributes & kCompatPiCapable)) {
            s = Append(r, createerr::kInvalidDrive, InvalidDriveValue(createerr::kReasonNotPiCapable, d->bus, d->target));
        }
        if (s == kQvsErrorListFull) return s;
        // Findings are gathered for every drive, and the step fails once any was added.
        finding = finding || s != kQvsOk;
    }
    return finding ? kQvsFailed : kQvsOk;
}

QvsLib2Status CheckVolumeType(Request& r) {
    // The volume type must map to a capability bit of IOC page 6 that the adapter sets. A type
    // outside the four listed leaves needed at 0 and is always reported as unsupported.
    const uint32_t caps = wire::Get32(r.limits.ioc6, page::ioc6::kCapabilities);
    uint32_t needed = 0;
    switch (r.params.volumeType) {
        case page::vol0::kTypeRaid0: needed = page::ioc6::kCapRaid0; break;
        case page::vol0::kTypeRaid1: needed = page::ioc6::kCapRaid1; break;
        case page::vol0::kTypeRaid1E: needed = page::ioc6::kCapRaid1E; break;
        case page::vol0::kTypeRaid10: needed = page::ioc6::kCapRaid10; break;
        default: break;
    }
    if (needed != 0 && (caps & needed)) return kQvsOk;
    return Append(r, createerr::kTypeNotSupported, r.params.volumeType);
}

QvsLib2Status CheckSuitability(Request& r) {
    QvsLib2Status step = kQvsOk;
    for (uint32_t i = 0; i < r.n && step != kQvsErrorListFull; ++i) {
        DeviceObject* d = r.drives[i];
        if (d == nullptr) continue;
        // A nonzero reason from UnsuitabilityReason, judged against the adapter's block mode,
        // becomes the drive's finding with its bus and target.
        const uint32_t reason = UnsuitabilityReason(*d, r.blockMode);
        if (reason != 0) Note(step, Append(r, createerr::kInvalidDrive, InvalidDriveValue(reason, d->bus, d->target)));
    }
    return step;
}

QvsLib2Status CheckCounts(Request& r) {
    QvsLib2Status step = kQvsOk;
    const uint32_t maxDisks = Ioc6Byte(r.limits, page::ioc6::kMaxPhysDisks);
    const uint32_t configured = r.limits.configuredDisks;
    // Three limits are measured against the adapter's maximum: the request alone, the request plus
    // configured disks, and both plus global hot spares. With a maximum of 10, 7 configured and 4
    // requested, 11 > 10 is reported with value 3.
    if (r.n > maxDisks) Note(step, Append(r, createerr::kTooManyForType, maxDisks));
    if (configured + r.n > maxDisks) Note(step, Append(r, createerr::kTooManyForAdapter, maxDisks - configured));
    if (GlobalHotSpareCount(r.adapter) + configured + r.n > maxDisks) {
        Note(step, Append(r, createerr::kTooManyConfigurable, 0));
    }
    struct Range {
        uint32_t type, minOffset, maxOffset;
    };
    // Per-type drive counts come from IOC page 6. RAID 10 has no entry, so its count is checked
    // only against the adapter-wide limits above.
    static const Range kRanges[] = {
        {page::vol0::kTypeRaid0, page::ioc6::kMinDrivesRaid0, page::ioc6::kMaxDrivesRaid0},
        {page::vol0::kTypeRaid1, page::ioc6::kMinDrivesRaid1, page::ioc6::kMaxDrivesRaid1},
        {page::vol0::kTypeRaid1E, page::ioc6::kMinDrivesRaid1E, page::ioc6::kMaxDrivesRaid1E},
    };
    for (const Range& range : kRanges) {
        if (range.type != r.params.volumeType) continue;
        const uint32_t min = Ioc6Byte(r.limits, range.minOffset);
        const uint32_t max = Ioc6Byte(r.limits, range.maxOffset);
        if (r.n < min) Note(step, Append(r, createerr::kTooFewForType, min));
        if (r.n > max) Note(step, Append(r, createerr::kTooManyForType, max));
    }
    return step;
}

QvsLib2Status CheckRaid1ERules(Request& r) {
    if (r.params.volumeType != page::vol0::kTypeRaid1E) return kQvsOk;
    // raid10Word starts at 1, and the unsupported finding needs both a successful read of page 10
    // and a zero word.
    uint32_t flags = 0, raid10Word = 1;
    const bool read = ReadMfg10(r.adapter, &flags, &raid10Word) == kQvsOk;
    QvsLib2Status step = kQvsOk;
    // RAID 10 is requested as a RAID 1E volume with the raid10 flag; it needs the adapter's
    // support and an even drive count.
    if (read && raid10Word == 0 && r.params.raid10) Note(step, Append(r, createerr::kRaid10NotSupported, 0));
    if (r.params.raid10 && (r.n % 2) != 0) Note(step, Append(r, createerr::kRaid10EvenDrives, r.n));
    // Page 10's even-count rule for RAID 1E is applied only when no RAID 10 finding was made, so
    // an odd count is not reported twice.
    if (step == kQvsOk && read && (flags & page::mfg10::kFlagRaid1EEvenDrives) && (r.n % 2) != 0) {
        Note(step, Append(r, createerr::kRaid1EEvenDrives, r.n));
    }
    return step;
}

QvsLib2Status CheckSasSataMix(Request& r) {
    // Only SAS IR products are checked. A set made wholly of non-rotating drives may mix protocols
    // when manufacturing page 4 allows it; otherwise every drive must share the protocol of the
    // first resolved drive.
    if (!IsSasIrProduct(r.adapter.iocFacts)) return kQvsOk;
    bool allSolidState = true;
    for (uint32_t i = 0; i < r.n; ++i) {
        if (r.drives[i] != nullptr && !r.drives[i]->info.identity.nonRotating) allSolidState = false;
    }
    uint8_t mfg4[page::mfg4::kSize] = {};
    if (allSolidState && ReadPage(&r.adapter.id.key, page::kTypeManufacturing, 4, 0, 0, mfg4, sizeof mfg4) == kQvsOk &&
        (wire::Get32(mfg4, page::mfg4::kFlags) & page::mfg4::kFlagMixSsdSasSata)) {
        return kQvsOk;
    }
    QvsLib2Status step = kQvsOk;
    DriveKind first = DriveKind::Sata;
    bool firstSeen = false;
    for (uint32_t i = 0; i < r.n && step != kQvsErrorListFull; ++i) {
        DeviceObject* d = r.drives[i];
        if (d == nullptr) continue;  // already reported as not found
        const DriveKind kind = KindOfDevice(r.adapter, d->info.identity.devHandle);
        if (!firstSeen) {
            // A first drive of neither protocol counts as SATA and is not itself reported. Later
            // drives of neither protocol are reported, and the first mismatch ends the loop with
            // one mix finding.
            first = kind == DriveKind::Sas ? DriveKind::Sas : DriveKind::Sata;
            firstSeen = true;
        } else if (kind == DriveKind::Neither) {
            Note(step, Append(r, createerr::kInvalidDrive,
                              InvalidDriveValue(createerr::kReasonUnknownProtocol, d->bus, d->target)));
        } else if (kind != first) {
            Note(step, Append(r, createerr::kSasSataMix, 0));
            break;
        }
    }
    return step;
}

QvsLib2Status CheckDriveMix(Request& r) {
    // Each later drive is compared with the first, and only the first pair found not compatible is
    // reported. A check that failed as a RAID action counts as no finding; any other failure fails
    // the step.
    if (r.n < 2 || r.drives[0] == nullptr) return kQvsOk;
    uint32_t mfgFlags = 0;
    // True when the adapter supports PI but does not allow mixing drives with and without it;
    // passed to MixBits along with both results.
    const bool piBits = ReadMfg10(r.adapter, &mfgFlags) == kQvsOk && (mfgFlags & page::mfg10::kFlagPiSupported) &&
                        !(mfgFlags & page::mfg10::kFlagPiMixing);
    for (uint32_t i = 1; i < r.n; ++i) {
        if (r.drives[i] == nullptr) continue;
        const CompatibilityRequest pair{&r.drives[0]->id.key, &r.drives[i]->id.key, 0};
        CompatibilityResult candidate{};
        const QvsLib2Status checked = QvsLib2CheckCompatibility(&r.adapter.id.key, &pair, &candidate);
        if (checked != kQvsOk) return checked == kQvsRaidActionFailed ? kQvsOk : kQvsFailed;
        if (candidate.state != kCompatNotCompatible) continue;
        const CompatibilityRequest alone{&r.drives[0]->id.key, nullptr, 1};
        CompatibilityResult source{};
        // The first drive's own attributes are read for the report; the status of this check is
        // not used.
        QvsLib2CheckCompatibility(&r.adapter.id.key, &alone, &source);
        return Append(r, createerr::kDriveMix, MixBits(source, candidate, r.blockMode, piBits));
    }
    return kQvsOk;
}

// Reads the SAS enclosure page for the handle; logicalId is written only when the read succeeds.
QvsLib2Status EnclosureOf(AdapterObject& a, uint16_t handle, uint64_t* logicalId) {
    uint8_t encl0[page::encl0::kSize] = {};
    const QvsLib2Status status = ReadPage(&a.id.key, page::kTypeExtended, 0, page::kExtSasEnclosure,
                                          page::kFormEnclosureByHandle | handle, encl0, sizeof encl0);
    if (status == kQvsOk) *logicalId = wire::Get64(encl0, page::encl0::kLogicalId);
    return status;
}

// Two entries are the same drive when their enclosures share a logical ID and their slots match.
// Pairs whose enclosures cannot be read are skipped.
QvsLib2Status CheckSameDriveTwice(Request& r) {
    for (uint32_t i = 0; i < r.n; ++i) {
        for (uint32_t j = i + 1; j < r.n; ++j) {
            if (r.drives[i] == nullptr || r.drives[j] == nullptr) continue;
            const DeviceIdentity& a = r.drives[i]->info.identity;
            const DeviceIdentity& b = r.drives[j]->info.identity;
            uint64_t idA = 0, idB = 0;
            if (EnclosureOf(r.adapter, a.enclosureHandle, &idA) != kQvsOk ||
                EnclosureOf(r.adapter, b.enclosureHandle, &idB) != kQvsOk) {
                continue;
            }
            if (idA == idB && a.slot == b.slot) {
                // The first match ends the step. The value holds the second drive's enclosure
                // handle in its upper 16 bits and its slot in the lower 16 bits: handle 2 and slot
                // 5 give 0x00020005.
                return Append(r, createerr::kSameDriveTwice, (static_cast<uint32_t>(b.enclosureHandle) << 16) | b.slot);
            }
        }
    }
    return kQvsOk;
}

QvsLib2Status CheckMigration(Request& r) {
    // Migrating existing data is accepted only for RAID 1.
    if (r.params.migrateData && r.params.volumeType != page::vol0::kTypeRaid1) {
        return Append(r, createerr::kMigration, 2);
    }
    return kQvsOk;
}

// The last block of a volume of the requested size, as the creation
// structure carries it.
uint64_t RequestedMaxLba(const VolumeCreateParams& p, uint32_t blockLength) {
    // A zero block length gives 0 rather than dividing; 1,000,000 bytes at 512-byte blocks gives
    // 1953.
    return blockLength != 0 ? p.sizeBytes / blockLength : 0;
}

// earlierFinding is taken before this step runs, so it tells whether any earlier check failed.
QvsLib2Status CheckSize(Request& r, bool earlierFinding) {
    const uint64_t wanted = r.params.sizeBytes;
    const uint64_t reserve = MetadataReserve(r.adapter);
    // With data migration and no earlier finding, the size is checked only against the usable
    // space of the first two drives. Each shortfall is reported in MiB (usable >> 20).
    if (r.params.migrateData && !earlierFinding) {
        QvsLib2Status step = kQvsOk;
        for (uint32_t i = 0; i < 2 && i < r.n; ++i) {
            if (r.drives[i] == nullptr) continue;
            const uint64_t usable = UsableSize(r.drives[i]->info.identity, reserve);
            if (wanted > usable) Note(step, Append(r, createerr::kSizeTooLarge, usable >> 20));
        }
        return step;
    }
    // Measured as the firmware lays the volume out, so that a size accepted
    // here is one it makes, and "as large as possible" is what it makes.
    uint64_t smallest = 0;
    bool any = false;
    for (uint32_t i = 0; i < r.n; ++i) {
        if (r.drives[i] == nullptr) continue;
        // The smallest member space bounds every member, so the volume can hold at most that
        // amount times the drive count.
        const uint64_t usable = MemberSpace(r.drives[i]->info.identity, reserve);
        if (!any || usable < smallest) smallest = usable;
        any = true;
    }
    // Mirrored layouts keep two copies of every block.
    uint64_t maximum = smallest * r.n;
    // Four drives with a smallest member space of 100 GiB give 400 GiB striped and 200 GiB
    // mirrored.
    if (IsMirroredType(r.params.volumeType)) maximum /= 2;
    // A zero size asks for the largest volume and is never too large here. A size that is too
    // large reports the maximum through RoundedMaximumMb.
    if (wanted != 0 && wanted > maximum) return Append(r, createerr::kSizeTooLarge, RoundedMaximumMb(maximum));
    // Checks alone tell the caller the size the volume would get: the
    // firmware's largest, or the requested size up to its last block.
    if (!r.params.commit && any && r.drives[0] != nullptr) {
        const uint32_t blockLength = r.drives[0]->info.identity.blockLength;
        // Writes the result back into the caller's params, using the first drive's block length:
        // 1,000,000 bytes on 512-byte blocks becomes (1953 + 1) * 512 = 1,000,448.
        r.params.sizeBytes = wanted == 0 ? maximum : (RequestedMaxLba(r.params, blockLength) + 1) * blockLength;
    }
    return kQvsOk;
}

uint32_t VolumeSettings(const VolumeCreateParams& p) {
    // The low byte of settingsValue goes to bits 16 to 23 and three options go to the low bits.
    // Flag B sets 0x04 when it is off, and flag C chooses 0x02 over 0x01: value 0x35 with A on, B
    // on and C off gives 0x350009.
    uint32_t settings = (p.settingsValue & 0xFF) << 16;
    if (p.settingsFlagA) settings |= 0x08;
    if (!p.settingsFlagB) settings |= 0x04;
    settings |= p.settingsFlagC ? 0x02 : 0x01;
    return settings;
}

uint8_t MemberMap(uint32_t type, uint32_t position) {
    // RAID 1 members are numbered from 1 in the member map; every other type is numbered from 0.
    if (type == page::vol0::kTypeRaid1) return static_cast<uint8_t>(position + 1);
    return static_cast<uint8_t>(position);
}

QvsLib2Status AddCreatedVolume(Request& r, const uint8_t* replyData, uint32_t* volumeKey);

// Called only in commit mode, after no step returned a failure and with at least one drive. Builds
// the creation structure, sends the create action, then adds the new volume to the object model.
QvsLib2Status Create(Request& r, uint32_t* volumeKey) {
    AdapterObject& a = r.adapter;
    VolumeCreateParams& p = r.params;
    // Adapter information is completed first when it is not yet complete; the status of that call
    // is not used.
    if (!a.informationComplete) QvsLib2GetAdapterInfo(0, &a.id.key, nullptr, 0);
    // Only these four types are sent; any other returns before the firmware is asked.
    switch (p.volumeType) {
        case page::vol0::kTypeRaid0:
        case page::vol0::kTypeRaid1E:
        case page::vol0::kTypeRaid1:
        case page::vol0::kTypeRaid10: break;
        default: return kQvsUnknownVolumeType;
    }
    uint8_t structure[kCreationStructFixed + kCreateMaxDisks * kCreationMemberSize] = {};
    wire::Put8(structure, creation::kNumDisks, static_cast<uint8_t>(r.n));
    wire::Put8(structure, creation::kType, static_cast<uint8_t>(p.volumeType));
    uint32_t flags = 0;
    if (p.backgroundInit) flags |= creation::kFlagBackgroundInit;
    if (p.lowLevelInit) flags |= creation::kFlagLowLevelInit;
    if (p.migrateData) flags |= creation::kFlagMigrateData;
    if (p.useDefaultSettings) {
        flags |= creation::kFlagDefaultSettings;
    } else {
        wire::Put32(structure, creation::kSettings, VolumeSettings(p));
        wire::Put8(structure, creation::kResyncRate, p.resyncRate);
        wire::Put16(structure, creation::kScrubDuration, p.scrubDuration);
    }
    wire::Put32(structure, creation::kFlags, flags);
    // MaxLba is the requested size counted in the first drive's blocks; a zero size gives 0.
    const uint32_t blockLength = r.drives[0]->info.identity.blockLength;
    wire::Put64(structure, creation::kMaxLba, RequestedMaxLba(p, blockLength));
    wire::Put32(structure, creation::kStripeSize, p.stripeSize);
    PalStrNCpy(reinterpret_cast<char*>(structure + creation::kName), p.name, sizeof p.name);
    for (uint32_t i = 0; i < r.n; ++i) {
        const uint32_t at = creation::kMembers + i * kCreationMemberSize;
        // Each member entry holds its map position in byte 1 and its device handle in bytes 2 and
        // 3, leaving byte 0 zero.
        wire::Put8(structure, at + 1, MemberMap(p.volumeType, i));
        wire::Put16(structure, at + 2, r.drives[i]->info.identity.devHandle);
    }
    // Only the member entries in use are sent: 3 drives give 44 + 12 = 56 bytes.
    uint32_t length = kCreationStructFixed + r.n * kCreationMemberSize;
    uint8_t replyData[raidaction::kReplyDataSize] = {};
    bool confirmed = false;
    // The PI choice travels in the action's data word and the creation structure as its data;
    // replyData receives the new volume's handle.
    QvsLib2Status status = IssueRaidAction({&a, 0, 0}, raidaction::kCreateVolume, p.enablePi ? kCreatePiVolume : 0,
                                           structure, &length, replyData, Answer::Fresh, &confirmed);
    // The firmware said it made the volume, but its handle did not come.
    if (status == kQvsReplyCutShort && confirmed) return kQvsVolumeCreatedUnread;
    if (status != kQvsOk) return status;
    // From here on the volume exists whatever fails: a failure must not
    // read as a volume that was not created.
    status = AddCreatedVolume(r, replyData, volumeKey);
    return status == kQvsOk ? kQvsOk : kQvsVolumeCreatedUnread;
}

// Builds the object for the new volume from the handle in the first two reply bytes and links it
// into the adapter's volumes with a fresh key. It then reads RAID volume page 0 by handle for the
// hot spare pool and members.
QvsLib2Status AddCreatedVolume(Request& r, const uint8_t* replyData, uint32_t* volumeKey) {
    AdapterObject& a = r.adapter;
    PalBlock<VolumeObject> created;
    if (!created) return kQvsNoMemory;
    created->adapter = &a;
    created->devHandle = wire::Get16(replyData, 0);
    created->volumeType = static_cast<uint8_t>(r.params.volumeType);
    uint32_t bus = 0, target = 0;
    // The object stays inside the PalBlock until its handle maps to a bus and target; only then is
    // it released and linked.
    QvsLib2Status status = MapHandleToBusTarget(a, created->devHandle, &bus, &target);
    if (status != kQvsOk) return status;
    VolumeObject* v = created.Release();
    AppendObject(a.volumes, v);
    AssignKey(v->id, kClassVolume, a.id.iocNumber);
    v->id.bus = bus;
    v->id.target = target;
    uint8_t* vol0 = nullptr;
    uint32_t size = 0;
    status = ReadPageAlloc(&a.id.key, page::kTypeRaidVolume, 0, 0, page::kFormVolumeByHandle | v->devHandle, &vol0, &size);
    // A page read failure returns after the volume is linked and keyed but before *volumeKey is
    // written; Create turns it into kQvsVolumeCreatedUnread.
    if (status != kQvsOk) return status;
    v->hotSparePool = wire::Get8(vol0, page::vol0::kHotSparePool);
    if (volumeKey != nullptr) *volumeKey = v->id.key;
    for (uint32_t i = 0; i < r.n; ++i) {
        const uint32_t at = page::vol0::kMembers + i * page::vol0::kMemberSize;
        // Member entries are read in order and stop where the page is too short for the next one.
        // Request drive i is paired with page entry i.
        if (at + page::vol0::kMemberSize > size) break;
        PhysDiskObject* disk = nullptr;
        AddPhysDiskObject(a, v->members, wire::Get8(vol0, at + page::vol0::kMemberDiskNumber), r.drives[i]->bus,
                          r.drives[i]->target, &disk);
        // When AddPhysDiskObject gives back a disk, its map byte is taken from the page.
        if (disk != nullptr) disk->info.raid.physDiskMap = wire::Get8(vol0, at + page::vol0::kMemberMap);
    }
    PalFree(vol0);
    return kQvsOk;
}

}  // namespace

// params is both input and output: findings go into params->errors, and a checks-only run writes
// the size the volume would get into params->sizeBytes.
QvsLib2Status QvsLib2CreateVolume(const uint32_t* adapterKey, uint32_t* volumeKey, VolumeCreateParams* params) {
    if (params == nullptr) return kQvsInvalidArgument;
    AdapterObject* adapter = nullptr;
    const QvsLib2Status found = FindAdapter(adapterKey, &adapter);
    if (found != kQvsOk) return found;
    // A disk count above kCreateMaxDisks is cut to kCreateMaxDisks.
    const uint32_t n = params->numPhysDisks <= kCreateMaxDisks ? params->numPhysDisks : kCreateMaxDisks;
    Request r{*adapter, *params, &params->errors, n, {}, {}, AdapterBlockMode(*adapter)};
    StepRunner steps(params->commit != 0);
    // Order matters: CheckConfigurableDrives fills r.limits and CheckOwnership fills r.drives, and
    // the later checks read both.
    steps.Run([&] { return CheckConfigurableDrives(r); });
    steps.Run([&] { return CheckVolumeCount(r); });
    steps.Run([&] { return CheckOwnership(r); });
    steps.Run([&] { return CheckProtectionInformation(r); });
    steps.Run([&] { return CheckVolumeType(r); });
    steps.Run([&] { return CheckSuitability(r); });
    steps.Run([&] { return CheckCounts(r); });
    steps.Run([&] { return CheckRaid1ERules(r); });
    steps.Run([&] { return CheckSasSataMix(r); });
    steps.Run([&] { return CheckDriveMix(r); });
    steps.Run([&] { return CheckSameDriveTwice(r); });
    steps.Run([&] { return CheckMigration(r); });
    // Taken before CheckSize runs; in commit mode any failure would already have stopped CheckSize
    // from running.
    const bool earlierFinding = steps.AnyFinding();
    steps.Run([&] { return CheckSize(r, earlierFinding); });
    // A checks-only run ends here with the kept status, which is kQvsOk when nothing failed. A
    // commit goes on only when no step failed.
    if (!params->commit || steps.AnyFinding()) return steps.Status();
    // A commit naming no drives is refused before Create, which reads the first drive's entry.
    if (n == 0) return kQvsInvalidArgument;
    return Create(r, volumeKey);
}
