// The answers kept for one command (lib/api/command_answers.h), found by a
// key of the reader's making: the page reader, the identity reader and the
// compatibility check each build their own, led by a kind byte so they never
// meet.
#pragma once

#include <stdint.h>

#include "lib/api/command_answers.h"
#include "lib/api/request.h"
#include "lib/api/status.h"

struct KeptAnswer {
    KeptAnswer* next;
    uint32_t hash;
    uint32_t keyLength;
    uint32_t dataLength;
    QvsLib2Status status;
    QvsLib2LastStatus lastStatus;  // what the exchange left as the last status

    const uint8_t* Key() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    const uint8_t* Data() const { return Key() + keyLength; }
};

// Kinds of key.
constexpr uint8_t kAnswerPage = 1;
constexpr uint8_t kAnswerScsiRead = 2;
constexpr uint8_t kAnswerCompatibility = 3;

// Builds a key field by field; a key that does not fit finds and keeps
// nothing.
struct AnswerKey {
    uint8_t bytes[64];
    uint32_t length = 0;
    bool overflow = false;

    AnswerKey(uint8_t kind, uint32_t adapterKey) {
        Add8(kind);
        Add32(adapterKey);
    }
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
};

// True between QvsLib2BeginCommand and QvsLib2EndCommand.
bool KeepingAnswers();
// Null when nothing is kept under the key.
const KeptAnswer* FindAnswer(const AnswerKey& key);
// Keeps a copy of data with the status and the library's current last
// status (what a reader that takes the answer later sees as the last status).
// Quietly keeps nothing when memory is short: the next reader asks again.
void KeepAnswer(const AnswerKey& key, QvsLib2Status status, const void* data, uint32_t dataLength);
// Puts back the last status the kept exchange left.
void RestoreLastStatus(const KeptAnswer& answer);
// Called for every request that goes out: unless it is a read (inside a
// ReadOnlyExchange), it may change what the controller or its drives
// answer, so every kept answer is dropped.
void NoteOutgoingRequest();
void DropAnswers();

// Held by a reader around requests that change nothing.
class ReadOnlyExchange {
public:
    ReadOnlyExchange();
    ~ReadOnlyExchange();
    ReadOnlyExchange(const ReadOnlyExchange&) = delete;
    ReadOnlyExchange& operator=(const ReadOnlyExchange&) = delete;
};
