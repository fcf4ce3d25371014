/*
 * JsonBuffer keeps one PalMalloc block, which Append grows by doubling and copying. Sink hands
 * Append to a JsonWriter as a callback with the buffer as context. JsonListSection writes its
 * buffered entries as an array, or as null.
 */
#include "commands/json_buffer.h"

#include "platform/pal.h"

JsonBuffer::~JsonBuffer() { PalFree(data_); }

void JsonBuffer::Append(const char* bytes, size_t count) {
    if (failed_ || count == 0) return;
    if (count > capacity_ - size_) {
        // Starting from capacity 0 with count 3000, grown goes 1024, 2048, 4096.
        size_t grown = capacity_ == 0 ? 1024 : capacity_;
        while (grown - size_ < count) {
            // The check stops before doubling would overflow size_t, and marks the buffer failed.
            if (grown > static_cast<size_t>(-1) / 2) {
                failed_ = true;
                return;
            }
            grown *= 2;
        }
        auto* bigger = static_cast<char*>(PalMalloc(grown));
        if (bigger == nullptr) {
            failed_ = true;
            return;
        }
        if (size_ != 0) PalMemCpy(bigger, data_, size_);
        PalFree(data_);
        data_ = bigger;
        capacity_ = grown;
    }
    PalMemCpy(data_ + size_, bytes, count);
    size_ += count;
}

void JsonBuffer::Clear() {
    PalFree(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    failed_ = false;
}

JsonSink JsonBuffer::Sink() {
    return JsonSink{[](void* context, const char* bytes, size_t count) {
                        static_cast<JsonBuffer*>(context)->Append(bytes, count);
                    },
                    this};
}

void JsonListSection::WriteTo(JsonWriter& out, const char* key, bool complete) {
    out.Key(key);
    // Null is written when the buffer failed, or when the reading was incomplete and produced no
    // entry.
    if (text_.Failed() || (!complete && text_.Size() == 0)) {
        out.Null();
        return;
    }
    out.BeginArray();
    out.Splice(text_.Data(), text_.Size());
    out.EndArray();
}
