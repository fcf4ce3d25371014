/*
 * Streams JSON text straight to a sink callback without buffering a document. Per nesting level it
 * records whether the level is an object and whether it is still empty, to place commas; afterKey_
 * marks a key still waiting for its value. Misuse, such as a value without a key, a mismatched
 * close or too deep nesting, sets broken_ and writes nothing for that call, so callers check
 * Broken() at the end. Levels at or below baseDepth_ belong to the enclosing document and are
 * never closed.
 */
#include "commands/json_writer.h"

// The bytes go out unescaped and must already be whole elements, or whole key-value members inside
// an object; only the leading comma is added here.
void JsonWriter::Splice(const char* bytes, size_t count) {
    if (count == 0) return;
    if (depth_ == 0 || afterKey_) {
        broken_ = true;
        return;
    }
    // Separates the spliced text from any earlier member at this level.
    if (!empty_[depth_ - 1]) PutChar(',');
    empty_[depth_ - 1] = false;
    Put(bytes, count);
}

void JsonWriter::Put(const char* bytes, size_t count) {
    // A null write function discards the output, while the nesting bookkeeping still runs.
    if (count != 0 && sink_.write != nullptr) sink_.write(sink_.context, bytes, count);
}

void JsonWriter::BeforeValue() {
    // A key was just written, so this value completes it and needs no comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ == 0) return;
    // A value straight inside an object without its key would make the
    // document invalid; the writer notes it rather than guess a name.
    if (isObject_[depth_ - 1]) broken_ = true;
    if (!empty_[depth_ - 1]) PutChar(',');
    empty_[depth_ - 1] = false;
}

void JsonWriter::Key(const char* name) {
    if (depth_ == 0 || !isObject_[depth_ - 1] || afterKey_) {
        broken_ = true;
        return;
    }
    if (!empty_[depth_ - 1]) PutChar(',');
    empty_[depth_ - 1] = false;
    PutChar('"');
    size_t n = 0;
    while (name[n] != '\0') ++n;
    PutEscaped(name, n);
    Put("\":", 2);
    afterKey_ = true;
}

void JsonWriter::Open(char bracket, bool isObject) {
    // Runs before the depth check, so a key waiting for this value is taken even when opening
    // fails.
    BeforeValue();
    if (depth_ == kMaxDepth) {
        broken_ = true;
        return;
    }
    PutChar(bracket);
    isObject_[depth_] = isObject;
    empty_[depth_] = true;
    ++depth_;
}

void JsonWriter::Close(char bracket, bool isObject) {
    // Refuses a bracket that does not match the open level or that would leave a key without a
    // value.
    if (depth_ <= baseDepth_ || isObject_[depth_ - 1] != isObject || afterKey_) {
        broken_ = true;
        return;
    }
    --depth_;
    PutChar(bracket);
}

void JsonWriter::BeginObject() { Open('{', true); }
void JsonWriter::EndObject() { Close('}', true); }
void JsonWriter::BeginArray() { Open('[', false); }
void JsonWriter::EndArray() { Close(']', false); }

void JsonWriter::CloseAll() {
    // A key still waiting for its value gets null first, since Close refuses while afterKey_ is
    // set.
    if (afterKey_) Null();
    while (depth_ > baseDepth_) Close(isObject_[depth_ - 1] ? '}' : ']', isObject_[depth_ - 1]);
}

void JsonWriter::PutEscaped(const char* bytes, size_t count) {
    static const char kHex[] = "0123456789abcdef";
    // Unchanged bytes are written in runs: for a"b, the writer puts "a", then the escaped quote,
    // then "b".
    size_t run = 0;  // start of the bytes that go out unchanged
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') continue;
        Put(bytes + run, i - run);
        run = i + 1;
        char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        switch (c) {
            case '"': Put("\\\"", 2); break;
            case '\\': Put("\\\\", 2); break;
            case '\n': Put("\\n", 2); break;
            case '\r': Put("\\r", 2); break;
            case '\t': Put("\\t", 2); break;
            case '\b': Put("\\b", 2); break;
            case '\f': Put("\\f", 2); break;
            default: Put(escape, sizeof escape); break;
        }
    }
    Put(bytes + run, count - run);
}

void JsonWriter::String(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    Bytes(text, n);
}

void JsonWriter::Bytes(const char* bytes, size_t count) {
    BeforeValue();
    PutChar('"');
    PutEscaped(bytes, count);
    PutChar('"');
}

void JsonWriter::PutDigits(uint64_t value) {
    char digits[20];
    size_t n = 0;
    do {
        // Fills from the end; 20 places fit the largest uint64_t, 18446744073709551615.
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Put(digits + sizeof digits - n, n);
}

void JsonWriter::Uint(uint64_t value) {
    BeforeValue();
    PutDigits(value);
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    if (value < 0) PutChar('-');
    // Negating in unsigned arithmetic also covers INT64_MIN, which gives 9223372036854775808.
    PutDigits(value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value));
}

void JsonWriter::Hundredths(uint64_t value) {
    // Uint places the comma; e.g. 9876 gives 98.76 and 5 gives 0.05.
    Uint(value / 100);
    const char fraction[3] = {'.', static_cast<char>('0' + value % 100 / 10), static_cast<char>('0' + value % 10)};
    Put(fraction, sizeof fraction);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    if (value) {
        Put("true", 4);
    } else {
        Put("false", 5);
    }
}

void JsonWriter::Null() {
    BeforeValue();
    Put("null", 4);
}

void JsonWriter::Hex64(uint64_t value) {
    static const char kHex[] = "0123456789abcdef";
    char text[16];
    // Always 16 digits with leading zeros, e.g. 0x1A gives the string "000000000000001a".
    for (int i = 15; i >= 0; --i) {
        text[i] = kHex[value & 0xF];
        value >>= 4;
    }
    Bytes(text, sizeof text);
}
