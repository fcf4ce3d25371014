#include "lib/command_answers.h"

#include "lib/context.h"
#include "platform/pal.h"

namespace {

// A power of two; a 512-drive shelf keeps a few thousand answers.
constexpr uint32_t kBuckets = 1024;

struct Answers {
    bool keeping = false;
    KeptAnswer** buckets = nullptr;  // kBuckets chains, allocated with the first answer
    uint32_t readOnlyDepth = 0;
};

Answers g_answers;

uint32_t Hash(const AnswerKey& key) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < key.length; ++i) h = (h ^ key.bytes[i]) * 16777619u;
    return h;
}

}  // namespace

QvsLib2Status QvsLib2BeginCommand() {
    DropAnswers();
    g_answers.keeping = true;
    return kQvsOk;
}

QvsLib2Status QvsLib2EndCommand() {
    DropAnswers();
    g_answers.keeping = false;
    return kQvsOk;
}

bool KeepingAnswers() { return g_answers.keeping; }

const KeptAnswer* FindAnswer(const AnswerKey& key) {
    if (!g_answers.keeping || g_answers.buckets == nullptr || key.overflow) return nullptr;
    const uint32_t hash = Hash(key);
    for (const KeptAnswer* a = g_answers.buckets[hash & (kBuckets - 1)]; a != nullptr; a = a->next) {
        if (a->hash == hash && a->keyLength == key.length && PalMemCmp(a->Key(), key.bytes, key.length) == 0) return a;
    }
    return nullptr;
}

void KeepAnswer(const AnswerKey& key, QvsLib2Status status, const void* data, uint32_t dataLength) {
    if (!g_answers.keeping || key.overflow || FindAnswer(key) != nullptr) return;
    if (g_answers.buckets == nullptr) {
        g_answers.buckets = static_cast<KeptAnswer**>(PalMalloc(kBuckets * sizeof(KeptAnswer*)));
        if (g_answers.buckets == nullptr) return;
        PalMemSet(g_answers.buckets, 0, kBuckets * sizeof(KeptAnswer*));
    }
    auto* a = static_cast<KeptAnswer*>(PalMalloc(sizeof(KeptAnswer) + key.length + dataLength));
    if (a == nullptr) return;
    a->hash = Hash(key);
    a->keyLength = key.length;
    a->dataLength = dataLength;
    a->status = status;
    if (g_library != nullptr) {
        a->lastStatus = g_library->lastStatus;
    } else {
        PalMemSet(&a->lastStatus, 0, sizeof a->lastStatus);
    }
    auto* bytes = reinterpret_cast<uint8_t*>(a + 1);
    PalMemCpy(bytes, key.bytes, key.length);
    if (dataLength != 0) PalMemCpy(bytes + key.length, data, dataLength);
    KeptAnswer*& chain = g_answers.buckets[a->hash & (kBuckets - 1)];
    a->next = chain;
    chain = a;
}

void RestoreLastStatus(const KeptAnswer& answer) {
    if (g_library != nullptr) g_library->lastStatus = answer.lastStatus;
}

void NoteOutgoingRequest() {
    if (g_answers.readOnlyDepth == 0) DropAnswers();
}

void DropAnswers() {
    if (g_answers.buckets == nullptr) return;
    for (uint32_t i = 0; i < kBuckets; ++i) {
        KeptAnswer* a = g_answers.buckets[i];
        while (a != nullptr) {
            KeptAnswer* next = a->next;
            PalFree(a);
            a = next;
        }
    }
    PalFree(g_answers.buckets);
    g_answers.buckets = nullptr;
}

ReadOnlyExchange::ReadOnlyExchange() { ++g_answers.readOnlyDepth; }
ReadOnlyExchange::~ReadOnlyExchange() { --g_answers.readOnlyDepth; }
