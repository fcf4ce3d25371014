// The firmware's toolbox: the clean tool and the diagnostic console.
#include "lib/api/toolbox.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"
#include "platform/pal.h"

namespace tb = svc::toolbox;

// Runs the firmware's clean tool on one kind of persistent data and returns the exchange's status;
// the firmware's own completion status goes to status.
QvsLib2Status QvsLib2ToolboxClean(const uint32_t* adapterKey, uint32_t selector, QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    const QvsLib2Status found = FindAdapter(adapterKey, &adapter);
    if (found != kQvsOk) return found;
    // Only these two are offered: the other kinds of persistent data hold
    // settings no administrator should lose by accident.
    if (selector != tb::kCleanEventLog && selector != tb::kCleanPersistentMapping) return kQvsNotOffered;

    uint8_t request[tb::kCleanRequestSize] = {};
    uint8_t replyFrame[tb::kReplySize] = {};
    wire::Put8(request, tb::kTool, tb::kToolClean);
    wire::Put8(request, svc::kFunctionAt, tb::kFunction);
    wire::Put32(request, tb::kCleanSelector, selector);
    QvsLib2Request r = MakeRequest(adapter->id.key, request, tb::kCleanRequestSize, replyFrame, tb::kReplySize);
    // The clean tool is given the toolbox timeout tb::kTimeoutSeconds.
    r.timeoutSeconds = tb::kTimeoutSeconds;
    return IssueServiceRequest(r, status);
}

// Sends one console command and returns the console's answer in output as a terminated string. On
// entry *outputSize is the buffer's size; on return it is the number of characters written, not
// counting the terminator.
QvsLib2Status QvsLib2ToolboxDiagCommand(const uint32_t* adapterKey, const char* command, char* output,
                                        uint32_t* outputSize, QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    QvsLib2Status result = FindAdapter(adapterKey, &adapter);
    if (result != kQvsOk) return result;
    if (command == nullptr || output == nullptr || outputSize == nullptr || *outputSize == 0) {
        return kQvsInvalidArgument;
    }
    const uint32_t commandLength = static_cast<uint32_t>(PalStrLen(command));
    // An *outputSize of 1 leaves room 0. The command still runs, but no data-in buffer is given
    // and output becomes an empty string.
    const uint32_t room = *outputSize - 1;  // one byte kept for the terminator
    // An empty command is refused before anything is sent.
    if (commandLength == 0) return kQvsInvalidArgument;

    uint8_t request[tb::kDiagRequestSize] = {};
    uint8_t replyFrame[tb::kReplySize] = {};
    wire::Put8(request, tb::kTool, tb::kToolDiagCommand);
    wire::Put8(request, svc::kFunctionAt, tb::kFunction);
    wire::Put32(request, tb::kDiagCommandLength, commandLength);
    wire::Put32(request, tb::kDiagOutputCapacity, room);
    QvsLib2Request r = MakeRequest(adapter->id.key, request, tb::kDiagRequestSize, replyFrame, tb::kReplySize,
                                   tb::kDiagDataElement);
    r.timeoutSeconds = tb::kTimeoutSeconds;
    r.dataOut = const_cast<char*>(command);  // only read
    r.dataOutLength = commandLength;
    r.dataIn = room != 0 ? output : nullptr;
    r.dataInLength = room;
    result = IssueServiceRequest(r, status);
    if (result == kQvsOk && !ReplyHolds(r, tb::kDiagReplyOutputLength + 4)) result = kQvsReplyCutShort;
    // Once the request has been issued, any failure leaves output as an empty string and
    // *outputSize 0.
    uint32_t length = 0;
    if (result == kQvsOk) {
        length = wire::Get32(replyFrame, tb::kDiagReplyOutputLength);
        // The length the firmware reports is clamped to room: 300 reported with *outputSize 256
        // gives 255 characters and the terminator at output[255].
        if (length > room) length = room;
    }
    output[length] = '\0';
    *outputSize = length;
    return result;
}
