#include "common/json_writer.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// The UTF-8 form writes what the JSON library's own dump writes, byte for
// byte, whatever the texts hold.
TEST(JsonWriter, TheUtf8FormIsTheJsonLibrarysDump) {
    const Json texts = Json::array({
        "plain",
        "",
        "Caf\u00e9 \u30b2\u30fc\u30e0 \U0001f3ae",  // valid UTF-8 of every length
        "quote \" backslash \\ slash /",
        "tab\tline\nreturn\rfeed\fback\b",
        std::string("nul \0 unit \x1f del \x7f", 22),
        "tilde ~ del \x7f",
        "latin-1 \xe9t\xe9",                   // bytes that are not UTF-8
        "cut short \xe3\x81",                  // a sequence without its end
        "surrogate \xed\xa0\x80 overlong \xc0\xaf",
    });
    Json record = Json::object();
    record["title"] = "Wing Commander";
    record["texts"] = texts;
    record["k\xe9y \"quoted\""] = true;
    record["numbers"] = Json::array({0, -7, INT64_MIN, 18446744073709551615ULL, 1.5, 3.0, 1e300, -0.0});
    record["nothing"] = nullptr;
    record["empty"] = Json::object({{"object", Json::object()}, {"array", Json::array()}});

    for (const Json& value : {record, texts, Json::array(), Json::object(), Json("top"), Json(42), Json(nullptr)}) {
        std::string written;
        append_pretty_json(written, value, 0, JsonText::Utf8);
        EXPECT_EQ(written, value.dump(2, ' ', false, Json::error_handler_t::replace));
    }
}

}  // namespace
}  // namespace tavrin
