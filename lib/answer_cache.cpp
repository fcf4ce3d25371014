#include "lib/answer_cache.h"

#include "lib/api/wire/bytes.h"
#include "lib/api/wire/config_request.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/pages.h"
#include "lib/api/wire/raid_action.h"
#include "lib/api/wire/scsi_io.h"
#include "lib/command_answers.h"
#include "lib/read_requests.h"
#include "lib/request.h"
#include "platform/pal.h"

namespace {

namespace cfg = configrequest;

// Exact: the question as asked. Wider: what a successful answer to it also
// answers, where that is more than the question itself.
enum class Scope { Exact, Wider };
const Scope kScopes[] = {Scope::Exact, Scope::Wider};

// A page is asked for by action, type, number and address. The header's
// version, length and attributes a read repeats, and the extended length,
// echo an earlier answer rather than ask anything: a kept page answers a read
// of any length up to its own.
bool DescribeConfig(const uint8_t* frame, const QvsLib2Request&, Scope scope, AnswerKey& key) {
    const uint8_t action = wire::Get8(frame, cfg::kAction);
    // A header answered serves every address of the page type; a refusal
    // stays the address's own.
    if (scope == Scope::Wider && action != cfg::kActionHeader) return false;
    key.Add8(action);
    key.Add8(wire::Get8(frame, cfg::kPageHeader + page::kType) & page::kTypeMask);
    key.Add8(wire::Get8(frame, cfg::kPageHeader + page::kNumber));
    key.Add8(wire::Get8(frame, cfg::kExtPageType));
    if (scope == Scope::Exact) key.Add32(wire::Get32(frame, cfg::kPageAddress));
    return true;
}

// The frame names the sense buffer by its address, which no two askers share.
bool DescribeScsi(const uint8_t* frame, const QvsLib2Request&, Scope scope, AnswerKey& key) {
    if (scope == Scope::Wider) return false;
    key.Add16(wire::Get16(frame, scsiio::kDevHandle));
    key.Add8(wire::Get8(frame, scsiio::kLun));
    key.Add32(wire::Get32(frame, scsiio::kControl));
    key.Add32(wire::Get32(frame, scsiio::kDataLength));
    uint16_t cdbLength = wire::Get16(frame, scsiio::kCdbLength);
    if (cdbLength > scsiio::kRequestSize - scsiio::kCdb) cdbLength = scsiio::kRequestSize - scsiio::kCdb;
    key.Add16(cdbLength);
    key.AddBytes(frame + scsiio::kCdb, cdbLength);
    return true;
}

// The compatibility check asks about what its data-out names.
bool DescribeRaidAction(const uint8_t* frame, const QvsLib2Request& r, Scope scope, AnswerKey& key) {
    if (scope == Scope::Wider) return false;
    key.Add8(wire::Get8(frame, raidaction::kAction));
    key.Add16(wire::Get16(frame, raidaction::kVolDevHandle));
    key.Add8(wire::Get8(frame, raidaction::kPhysDiskNumber));
    key.Add32(wire::Get32(frame, raidaction::kActionData));
    if (r.dataOut != nullptr) key.AddBytes(static_cast<const uint8_t*>(r.dataOut), r.dataOutLength);
    return true;
}

// A page the firmware does not have is an answer too; a busy or failing
// controller's is not.
bool ConfigAnswerStands(uint16_t iocStatus) {
    return iocStatus == iocstatus::kSuccess || iocStatus == iocstatus::kInvalidFunction ||
           iocStatus == iocstatus::kConfigInvalidAction || iocStatus == iocstatus::kConfigInvalidType ||
           iocStatus == iocstatus::kConfigInvalidPage;
}

bool Succeeded(uint16_t iocStatus) { return iocStatus == iocstatus::kSuccess; }

struct QuestionKind {
    uint8_t function;
    uint32_t frameSize;  // the least frame the question is read from
    uint32_t replySize;  // the least reply that holds everything its askers read
    bool (*describe)(const uint8_t* frame, const QvsLib2Request& r, Scope scope, AnswerKey& key);
    bool (*answerStands)(uint16_t iocStatus);
};

const QuestionKind kQuestionKinds[] = {
    {function::kConfig, cfg::kRequestSize, cfg::kReplySize, DescribeConfig, ConfigAnswerStands},
    {function::kScsiIo, scsiio::kRequestSize, message::kMinimumReplyWithStatus, DescribeScsi,
     PassthroughIocStatusAccepted},
    {function::kRaidScsiPassthrough, scsiio::kRequestSize, message::kMinimumReplyWithStatus, DescribeScsi,
     PassthroughIocStatusAccepted},
    {function::kRaidAction, raidaction::kRequestSize, raidaction::kReplyDataOffset + raidaction::kReplyDataSize,
     DescribeRaidAction, Succeeded},
};

const QuestionKind* KindOf(const QvsLib2Request& r) {
    if (r.requestFrame == nullptr || r.requestLength <= message::kFunction) return nullptr;
    const uint8_t function = wire::Get8(static_cast<const uint8_t*>(r.requestFrame), message::kFunction);
    for (const QuestionKind& kind : kQuestionKinds) {
        if (kind.function == function) return r.requestLength >= kind.frameSize ? &kind : nullptr;
    }
    return nullptr;
}

// False when the request asks nothing that may be kept, or has no answer of
// the scope.
bool KeyOf(const QvsLib2Request& r, Scope scope, AnswerKey& key, uint8_t apart = 0) {
    const QuestionKind* kind = KindOf(r);
    if (kind == nullptr || !RequestOnlyReads(r)) return false;
    const auto* frame = static_cast<const uint8_t*>(r.requestFrame);
    key.Add32(r.adapterKey);
    key.Add8(apart);
    key.Add8(wire::Get8(frame, message::kFunction));
    return kind->describe(frame, r, scope, key) && !key.overflow;
}

// The kept answer to the request, if one holds all the data it asks for.
const KeptAnswer* Recall(const QvsLib2Request& r, uint8_t apart) {
    for (Scope scope : kScopes) {
        AnswerKey key;
        if (!KeyOf(r, scope, key, apart)) continue;
        const KeptAnswer* kept = FindAnswer(key);
        if (kept != nullptr) return kept->dataLength >= r.dataInLength ? kept : nullptr;
    }
    return nullptr;
}

void CopyOut(void* to, uint32_t capacity, const uint8_t* from, uint32_t length) {
    if (to != nullptr) PalMemCpy(to, from, capacity < length ? capacity : length);
}

void Serve(const KeptAnswer& kept, QvsLib2Request& r) {
    CopyOut(r.reply, r.replyCapacity, kept.Reply(), kept.replyLength);
    CopyOut(r.dataIn, r.dataInLength, kept.Data(), kept.dataLength);
    CopyOut(r.sense, r.senseLength, kept.Sense(), kept.senseLength);
}

// A reply cut short is no answer to keep, even where its status came through.
bool AnswerStands(const QvsLib2Request& r, QvsLib2Status status) {
    if (status != kQvsOk || r.reply == nullptr || r.replyCapacity < message::kMinimumReplyWithStatus) return false;
    const QuestionKind* kind = KindOf(r);
    const uint32_t needed = kind->replySize < r.replyCapacity ? kind->replySize : r.replyCapacity;
    if (!ReplyHolds(r, needed)) return false;
    const uint16_t iocStatus = wire::Get16(r.reply, message::kIocStatus) & message::kStatusMask;
    return kind->answerStands(iocStatus);
}

void Keep(const QvsLib2Request& r, uint8_t apart) {
    AnswerKey key;
    const bool succeeded = (wire::Get16(r.reply, message::kIocStatus) & message::kStatusMask) == 0;
    if (!succeeded || !KeyOf(r, Scope::Wider, key, apart)) {
        key = AnswerKey{};
        KeyOf(r, Scope::Exact, key, apart);
    }
    const uint32_t dataLength = r.dataIn != nullptr ? r.dataInLength : 0;
    const uint32_t senseLength = r.sense != nullptr ? r.senseLength : 0;
    KeepAnswer(key, {r.reply, r.replyCapacity, r.dataIn, dataLength, r.sense, senseLength});
}

}  // namespace

QvsLib2Status Exchange(QvsLib2Request* request, Answer answer, bool* recalled, uint8_t apart) {
    if (recalled != nullptr) *recalled = false;
    AnswerKey question;
    const bool mayKeep = request != nullptr && answer != Answer::Fresh && KeepingAnswers();
    if (!mayKeep || !KeyOf(*request, Scope::Exact, question)) return QvsLib2IssueRequest(request);
    if (answer == Answer::MayStand) {
        const KeptAnswer* kept = Recall(*request, apart);
        if (kept != nullptr) {
            if (recalled != nullptr) *recalled = true;
            Serve(*kept, *request);
            return TakeReplyStatus(request, kQvsOk);
        }
    }
    const QvsLib2Status status = QvsLib2IssueRequest(request);
    if (AnswerStands(*request, status)) {
        Keep(*request, apart);
    } else {
        ForgetAnswerTo(*request, apart);
    }
    return status;
}

void KeepAnswerAlsoFor(const QvsLib2Request& asked, const QvsLib2Request& alsoAsked) {
    AnswerKey key, alias;
    if (!KeyOf(asked, Scope::Exact, key) || !KeyOf(alsoAsked, Scope::Exact, alias)) return;
    const KeptAnswer* kept = FindAnswer(key);
    if (kept != nullptr) KeepAnswerAlsoUnder(alias, *kept);
}

void ForgetAnswerTo(const QvsLib2Request& asked, uint8_t apart) {
    for (Scope scope : kScopes) {
        AnswerKey key;
        if (KeyOf(asked, scope, key, apart)) ForgetAnswer(key);
    }
}

void DropAnswersUnlessRead(const QvsLib2Request& request) {
    if (!RequestOnlyReads(request)) DropAnswers();
}
