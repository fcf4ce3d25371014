// A streaming JSON writer: every value goes to the sink as it is given, with
// no tree in memory, so the same code runs in the smallest of our builds.
// Strings are taken as bytes: quotes, backslashes and control characters are
// escaped, and so is every byte outside printable ASCII (as the code point of
// the same number, \u0080 to \u00ff), because drive strings come from
// firmware and may be in any encoding or none. The output is therefore plain
// ASCII and always valid UTF-8.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the writer's bytes go.
struct JsonSink {
    void (*write)(void* context, const char* bytes, size_t count);
    void* context;
};

class JsonWriter {
public:
    // A writer may start as if an object or an array were already open, so
    // that members or elements can be written now and framed later (Splice).
    enum class Start { Document, InObject, InArray };
    constexpr explicit JsonWriter(JsonSink sink, Start start = Start::Document)
        : sink_(sink), depth_(0), baseDepth_(0), isObject_(), empty_(), afterKey_(false), broken_(false) {
        if (start != Start::Document) {
            isObject_[0] = start == Start::InObject;
            empty_[0] = true;
            depth_ = baseDepth_ = 1;
        }
    }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Inside an object, the name of the value that follows.
    void Key(const char* name);

    void String(const char* text);
    // Exactly count bytes (a fixed-width field); NUL bytes are escaped too.
    void Bytes(const char* bytes, size_t count);
    void Uint(uint64_t value);
    void Int(int64_t value);
    // value / 100 with two decimals, e.g. 7500 -> 75.00.
    void Hundredths(uint64_t value);
    void Bool(bool value);
    void Null();
    // Sixteen lower-case hexadecimal digits, as a string.
    void Hex64(uint64_t value);

    // Members or elements another writer produced (one that started inside
    // a container of the same kind), placed into the container open here.
    void Splice(const char* bytes, size_t count);

    // Key and value in one call.
    void Field(const char* name, const char* text) { Key(name); String(text); }
    void Field(const char* name, uint64_t value) { Key(name); Uint(value); }
    void FieldBool(const char* name, bool value) { Key(name); Bool(value); }

    // Closes whatever is still open, down to the level it started at; a
    // command that stopped half-way still leaves a well-formed document.
    void CloseAll();
    // True when a container was closed that was not open or nesting went
    // deeper than the writer follows; the output is then not to be trusted.
    bool Broken() const { return broken_; }

private:
    static constexpr uint32_t kMaxDepth = 32;

    void BeforeValue();
    void Open(char bracket, bool isObject);
    void Close(char bracket, bool isObject);
    void Put(const char* bytes, size_t count);
    void PutChar(char c) { Put(&c, 1); }
    void PutEscaped(const char* bytes, size_t count);
    void PutDigits(uint64_t value);

    JsonSink sink_;
    uint32_t depth_;
    uint32_t baseDepth_;
    bool isObject_[kMaxDepth];
    bool empty_[kMaxDepth];
    bool afterKey_;
    bool broken_;
};
