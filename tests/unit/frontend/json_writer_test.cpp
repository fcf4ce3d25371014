#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/json_writer.h"

namespace {

JsonSink Into(std::string& text) {
    // The lambda captures nothing, so it converts to a plain function pointer. The string arrives
    // as the context pointer and must outlive the writer.
    return JsonSink{[](void* context, const char* bytes, size_t count) {
                        static_cast<std::string*>(context)->append(bytes, count);
                    },
                    &text};
}

std::string Quoted(const std::string& bytes) {
    std::string text;
    JsonWriter out(Into(text));
    out.Bytes(bytes.data(), bytes.size());
    return text;
}

struct EscapeCase {
    std::string bytes;
    std::string json;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.json; }

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, StringsComeOutEscaped) { EXPECT_EQ(Quoted(GetParam().bytes), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonEscapeTest,
    ::testing::Values(EscapeCase{"KESTRAN", "\"KESTRAN\""}, EscapeCase{"", "\"\""},
                      EscapeCase{"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
                      EscapeCase{"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
                      EscapeCase{std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
                      EscapeCase{"\x7f", "\"\\u007f\""},
                      // Bytes above 0x7F are never passed through: a lone
                      // continuation byte or half a UTF-8 sequence would make
                      // the document invalid.
                      EscapeCase{"\x80\xc3\xa9\xff", "\"\\u0080\\u00c3\\u00a9\\u00ff\""},
                      EscapeCase{"SER%s%n", "\"SER%s%n\""}));

TEST(JsonWriterTest, EveryByteGivesPrintableAscii) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string text = Quoted(all);
    // Each output character must lie between 0x20 and 0x7E, so all 256 inputs, with quotes and
    // escapes included, stay printable ASCII.
    for (const char c : text) {
        EXPECT_GE(static_cast<unsigned char>(c), 0x20);
        EXPECT_LT(static_cast<unsigned char>(c), 0x7f);
    }
}

TEST(JsonWriterTest, NestsWithCommasWhereTheyBelong) {
    std::string text;
    JsonWriter out(Into(text));
    out.BeginObject();
    out.Field("a", uint64_t{1});
    out.Key("list");
    out.BeginArray();
    out.Uint(UINT64_MAX);
    out.Int(INT64_MIN);
    out.Int(-7);
    // Hundredths prints exactly two decimals: 7500 gives 75.00 and 5 gives 0.05.
    out.Hundredths(7500);
    out.Hundredths(5);
    out.Bool(true);
    out.Null();
    out.BeginObject();
    out.EndObject();
    out.BeginArray();
    out.EndArray();
    // Hex64 writes the value as a quoted 16-digit lowercase hex string, not as a number.
    out.Hex64(0x50af0c100100c02cULL);
    out.EndArray();
    out.FieldBool("z", false);
    out.EndObject();
    EXPECT_FALSE(out.Broken());
    EXPECT_EQ(text,
              "{\"a\":1,\"list\":[18446744073709551615,-9223372036854775808,-7,75.00,0.05,true,null,{},[],"
              "\"50af0c100100c02c\"],\"z\":false}");
}

// A writer started InObject emits members without braces, and CloseAll closes the array left open.
// Splice drops those members into another object with a comma before them, while an empty splice
// adds nothing.
TEST(JsonWriterTest, SectionsWrittenApartSpliceIntoTheDocument) {
    std::string members;
    JsonWriter section(Into(members), JsonWriter::Start::InObject);
    section.Field("x", uint64_t{1});
    section.Key("y");
    section.BeginArray();
    section.String("open");
    // A command that stops half-way: its open containers are closed.
    section.CloseAll();
    EXPECT_FALSE(section.Broken());

    std::string text;
    JsonWriter out(Into(text));
    out.BeginObject();
    out.Field("first", "a");
    out.Splice(members.data(), members.size());
    out.Splice("", 0);
    out.EndObject();
    EXPECT_EQ(text, "{\"first\":\"a\",\"x\":1,\"y\":[\"open\"]}");
}

TEST(JsonWriterTest, MisuseIsReportedNotWritten) {
    struct Misuse {
        const char* what;
        void (*run)(JsonWriter&);
    };
    // Each misuse runs on a fresh writer. Forty nested arrays exceed the writer's depth limit.
    const Misuse cases[] = {
        {"value without key", [](JsonWriter& w) { w.BeginObject(); w.Uint(1); }},
        {"key in an array", [](JsonWriter& w) { w.BeginArray(); w.Key("k"); }},
        {"close of the wrong kind", [](JsonWriter& w) { w.BeginArray(); w.EndObject(); }},
        {"close with nothing open", [](JsonWriter& w) { w.EndArray(); }},
        {"too deep", [](JsonWriter& w) { for (int i = 0; i < 40; ++i) w.BeginArray(); }},
    };
    for (const Misuse& m : cases) {
        std::string text;
        JsonWriter out(Into(text));
        m.run(out);
        EXPECT_TRUE(out.Broken()) << m.what;
    }
}

}  // namespace
