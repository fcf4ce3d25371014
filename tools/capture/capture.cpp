/*
 * Builds one adapter's topology object: the identity comes first and, when the controller does not
 * answer, is all there is; otherwise object keys collected once feed the domain and RAID reads.
 */
#include "tools/capture/capture.h"

namespace capture {

Json CaptureAdapter(uint32_t index) {
    Json adapter = Json::object();
    const ControllerIdentity identity = CaptureControllerIdentity(index, adapter);
    if (!identity.answers) return adapter;
    const uint32_t key = identity.key;
    const ObjectKeys keys = CollectObjectKeys(key);
    CaptureEventLog(key, adapter);
    CaptureSasDomain(keys, adapter);
    CaptureRaidConfiguration(keys, adapter);
    CaptureSettingsPages(key, adapter);
    return adapter;
}

Json CaptureAdapterIdentity(uint32_t index) {
    Json adapter = Json::object();
    CaptureControllerIdentity(index, adapter);
    return adapter;
}

}  // namespace capture
