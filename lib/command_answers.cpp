/*
 * Keeps copies of controller answers during one command in kBuckets hash chains, which are
 * allocated on the first insert and freed by DropAnswers. Each answer is one allocation: a
 * KeptAnswer header followed by the key, reply, data and sense bytes. Finds and keeps act only
 * between QvsLib2BeginCommand and QvsLib2EndCommand, and both of those drop whatever is kept. A
 * key that overflowed its buffer is never found or kept.
 */
#include "lib/command_answers.h"

#include "platform/pal.h"

namespace {

// A power of two; a 512-drive shelf keeps a few thousand answers.
constexpr uint32_t kBuckets = 1024;

struct Answers {
    bool keeping = false;
    KeptAnswer** buckets = nullptr;  // kBuckets chains, allocated with the first answer
};

Answers g_answers;

uint32_t Hash(const AnswerKey& key) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < key.length; ++i) h = (h ^ key.bytes[i]) * 16777619u;
    return h;
}

bool Holds(const KeptAnswer& a, uint32_t hash, const AnswerKey& key) {
    return a.hash == hash && a.keyLength == key.length && PalMemCmp(a.Key(), key.bytes, key.length) == 0;
}

// Masks the hash to its low ten bits, which works because kBuckets is a power of two: hash 0x12345
// lands in chain 0x345. The chain head is returned by reference so Insert and ForgetAnswer can
// relink it, and the buckets must already exist.
KeptAnswer*& ChainOf(uint32_t hash) { return g_answers.buckets[hash & (kBuckets - 1)]; }

bool HaveBuckets() {
    if (g_answers.buckets != nullptr) return true;
    g_answers.buckets = static_cast<KeptAnswer**>(PalMalloc(kBuckets * sizeof(KeptAnswer*)));
    if (g_answers.buckets == nullptr) return false;
    PalMemSet(g_answers.buckets, 0, kBuckets * sizeof(KeptAnswer*));
    return true;
}

// A null or empty part is not copied, yet the cursor still moves by its length, so later parts
// stay where the recorded lengths place them.
uint8_t* CopyPart(uint8_t* to, const void* from, uint32_t length) {
    if (length != 0 && from != nullptr) PalMemCpy(to, from, length);
    return to + length;
}

// Pushes one block, sized for the header and every part, onto the head of its chain. It does not
// look for an existing entry under the key, so callers remove or check the key first. A failed
// allocation keeps nothing.
void Insert(const AnswerKey& key, const AnswerParts& parts) {
    if (!HaveBuckets()) return;
    const uint32_t size = sizeof(KeptAnswer) + key.length + parts.replyLength + parts.dataLength + parts.senseLength;
    auto* a = static_cast<KeptAnswer*>(PalMalloc(size));
    if (a == nullptr) return;
    a->hash = Hash(key);
    a->keyLength = key.length;
    a->replyLength = parts.replyLength;
    a->dataLength = parts.dataLength;
    a->senseLength = parts.senseLength;
    uint8_t* at = CopyPart(reinterpret_cast<uint8_t*>(a + 1), key.bytes, key.length);
    at = CopyPart(at, parts.reply, parts.replyLength);
    at = CopyPart(at, parts.data, parts.dataLength);
    CopyPart(at, parts.sense, parts.senseLength);
    KeptAnswer*& chain = ChainOf(a->hash);
    a->next = chain;
    chain = a;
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
    for (const KeptAnswer* a = ChainOf(hash); a != nullptr; a = a->next) {
        if (Holds(*a, hash, key)) return a;
    }
    return nullptr;
}

void KeepAnswer(const AnswerKey& key, const AnswerParts& parts) {
    if (!g_answers.keeping || key.overflow) return;
    // Dropping the old entry first keeps one entry per key; if Insert then fails, the key has no
    // entry at all.
    ForgetAnswer(key);
    Insert(key, parts);
}

void KeepAnswerAlsoUnder(const AnswerKey& key, const KeptAnswer& answer) {
    if (!g_answers.keeping || key.overflow || FindAnswer(key) != nullptr) return;
    Insert(key, {answer.Reply(), answer.replyLength, answer.Data(), answer.dataLength, answer.Sense(),
                 answer.senseLength});
}

void ForgetAnswer(const AnswerKey& key) {
    if (g_answers.buckets == nullptr || key.overflow) return;
    const uint32_t hash = Hash(key);
    // Walking by link pointer unlinks a head entry and a middle entry the same way; the walk stops
    // at the first match.
    for (KeptAnswer** link = &ChainOf(hash); *link != nullptr; link = &(*link)->next) {
        KeptAnswer* a = *link;
        if (!Holds(*a, hash, key)) continue;
        *link = a->next;
        PalFree(a);
        return;
    }
}

// Leaves the keeping flag unchanged; the bucket array returns to null, so the next Insert
// allocates a fresh one.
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
