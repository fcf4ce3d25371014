// Every reply the firmware and the driver give comes from the fuzzer: the
// program must discover, open, report and show status without ever reading
// or writing outside its buffers, whatever comes back.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "commands/controller.h"
#include "commands/device_lists.h"
#include "commands/display.h"
#include "commands/status.h"
#include "lib/api/qvslib2.h"
#include "lib/transport.h"
#include "transport/linux/driver_nodes.h"

namespace {

struct Input {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    void Fill(void* out, uint32_t length) {
        auto* p = static_cast<uint8_t*>(out);
        for (uint32_t i = 0; i < length; ++i) p[i] = Byte();
    }
};

Input g_input;
int g_requests = 0;
constexpr int kMaxRequests = 4000;  // every run ends, however the replies walk

QvsLib2Status Issue(const TransportAdapter&, QvsLib2Request& r) {
    if (++g_requests > kMaxRequests || g_input.at >= g_input.size) return kQvsIoctlFailed;
    if (g_input.Byte() == 0xFF) return kQvsIoctlFailed;
    if (r.reply != nullptr) g_input.Fill(r.reply, r.replyCapacity);
    if (r.dataIn != nullptr) {
        // Mostly short answers, sometimes the whole buffer.
        const uint32_t want = g_input.Byte() & 1 ? r.dataInLength : (g_input.Byte() % (r.dataInLength + 1));
        memset(r.dataIn, 0, r.dataInLength);
        g_input.Fill(r.dataIn, want);
    }
    if (r.sense != nullptr && g_input.Byte() == 0x5A) g_input.Fill(r.sense, r.senseLength);
    return kQvsOk;
}

int Open(const char* path) { return strcmp(path, "/dev/qvs3ctl") == 0 ? 3 : -1; }

QvsLib2Status Query(int, uint32_t ioc, DriverAdapterRecord* out) {
    if (ioc > 1) return kQvsIoctlFailed;
    memset(out, 0, sizeof *out);
    out->pciDeviceId = 0x0C20 + (g_input.Byte() & 1);
    g_input.Fill(&out->pciLocation, sizeof out->pciLocation);
    g_input.Fill(out->driverVersion, sizeof out->driverVersion);
    return kQvsOk;
}

void Close(int) {}

QvsLib2Status Map(const TransportAdapter&, uint32_t* bus, uint32_t* target, uint16_t* handle) {
    if (g_input.Byte() == 0xFF) return kQvsIoctlFailed;
    if (*handle == 0xFFFF) {
        g_input.Fill(handle, sizeof *handle);
    } else {
        g_input.Fill(bus, sizeof *bus);
        g_input.Fill(target, sizeof *target);
    }
    return kQvsOk;
}

const QvsLib2Transport kFuzzTransport = {Issue, Map};
const DriverNodeOps kFuzzDriver = {Open, Query, Close};

}  // namespace

// The fuzzer stands where the build's one transport would be.
const QvsLib2Transport* g_transport = &kFuzzTransport;
const DriverNodeOps* g_driverNodes = &kFuzzDriver;
const DriverNode kDriverNodes[] = {{"/dev/qvs3ctl", NodeServes::CurrentGeneration}};
const uint32_t kDriverNodeCount = 1;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The report goes nowhere; only the program's safety is under test.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_input = Input{data, size, 0};
    g_requests = 0;
    QvsLib2Init();
    Controller* c = nullptr;
    if (OpenController(0, &c) == 1) {
        char program[] = "quillarc", index[] = "0", display[] = "display", status[] = "status";
        char* displayArgs[] = {program, index, display, nullptr};
        char* statusArgs[] = {program, index, status, nullptr};
        CmndDisplay(c, 3, displayArgs, 0);
        CmndStatus(c, 3, statusArgs, 0);
        DeviceInfo d;
        GetDeviceInfoFromEncBayNum(c, "2:3", &d);
        PhysDiskInfo p;
        GetPhysDiskInfoFromEncBayNum(c, "2:0", &p);
        CloseController(c);
    }
    return 0;
}
