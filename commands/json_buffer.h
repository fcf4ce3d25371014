// A growing block of bytes from PalMalloc, the memory a JSON section is
// written into before the document is put together.
#pragma once

#include <stddef.h>

#include "commands/json_writer.h"

class JsonBuffer {
public:
    JsonBuffer() = default;
    JsonBuffer(const JsonBuffer&) = delete;
    JsonBuffer& operator=(const JsonBuffer&) = delete;
    ~JsonBuffer();

    // Once memory ran out nothing more is taken and Failed() says so: the
    // bytes held are then a cut text, never to be used as JSON.
    void Append(const char* bytes, size_t count);
    void Clear();
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    JsonSink Sink();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
};

// A list of the document whose entries are written as they are read, and
// put in place once the reading is over: the entries read, or null when the
// reading failed before any was read. An empty list would say there is none.
class JsonListSection {
public:
    JsonListSection() : entries_(text_.Sink(), JsonWriter::Start::InArray) {}
    JsonListSection(const JsonListSection&) = delete;
    JsonListSection& operator=(const JsonListSection&) = delete;

    JsonWriter& Entries() { return entries_; }
    bool Failed() const { return text_.Failed(); }
    // complete: every entry there is was read.
    void WriteTo(JsonWriter& out, const char* key, bool complete);

private:
    JsonBuffer text_;
    JsonWriter entries_;
};
