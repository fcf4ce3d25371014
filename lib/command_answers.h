// The answers kept for one command (lib/api/command_answers.h): the store
// behind the answer cache (lib/answer_cache.h), found by the key the cache
// derives from each question.
#pragma once

#include <stdint.h>

#include "lib/api/command_answers.h"

// Builds a key field by field; a key that does not fit finds and keeps
// nothing.
struct AnswerKey {
    uint8_t bytes[96];
    uint32_t length = 0;
    bool overflow = false;

    void Add8(uint8_t v) {
        if (length < sizeof bytes) {
            bytes[length++] = v;
        } else {
            overflow = true;
        }
    }
    void Add16(uint16_t v) {
        Add8(static_cast<uint8_t>(v));
        Add8(static_cast<uint8_t>(v >> 8));
    }
    void Add32(uint32_t v) {
        Add16(static_cast<uint16_t>(v));
        Add16(static_cast<uint16_t>(v >> 16));
    }
    void AddBytes(const uint8_t* from, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) Add8(from[i]);
    }
};

// What came back for one question: the reply frame, the data-in and the
// sense, one after the other.
struct KeptAnswer {
    KeptAnswer* next;
    uint32_t hash;
    uint32_t keyLength;
    uint32_t replyLength;
    uint32_t dataLength;
    uint32_t senseLength;

    const uint8_t* Key() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    const uint8_t* Reply() const { return Key() + keyLength; }
    const uint8_t* Data() const { return Reply() + replyLength; }
    const uint8_t* Sense() const { return Data() + dataLength; }
};

struct AnswerParts {
    const void* reply;
    uint32_t replyLength;
    const void* data;
    uint32_t dataLength;
    const void* sense;
    uint32_t senseLength;
};

// True between QvsLib2BeginCommand and QvsLib2EndCommand.
bool KeepingAnswers();
// Null when nothing is kept under the key.
const KeptAnswer* FindAnswer(const AnswerKey& key);
// Keeps a copy of the parts under the key, in place of what was kept there.
// Quietly keeps nothing when memory is short: the next asker asks again.
void KeepAnswer(const AnswerKey& key, const AnswerParts& parts);
// Keeps a copy of a kept answer under a second key, unless one is kept there.
void KeepAnswerAlsoUnder(const AnswerKey& key, const KeptAnswer& answer);
void ForgetAnswer(const AnswerKey& key);
void DropAnswers();
