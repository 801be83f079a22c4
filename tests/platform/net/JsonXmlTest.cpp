/*
 * Checks that the JSON readers convert loosely typed values or hand back the caller's fallback,
 * and that XML survives a parse and write unchanged. Malformed text given to either parser must
 * yield a result that tests false.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/net/Xml.h"

using namespace tl;

TEST(Json, LenientReaders) {
    Json o = JsonUtil::Parse(R"({"t":true,"ts":"True","one":"1","zero":0,"n":3,"s":"42","f":" 2.5 ",
        "bad":"yes","neg":"-7","null":null,"arr":[1],"big":"1e300"})")
                 .value();
    // "bad" is listed with both fallbacks, so a reader that settled on one fixed answer for
    // unreadable text would fail one of the two rows.
    struct BoolCase {
        const char* key;
        bool fallback, expected;
    } bools[] = {{"t", false, true},      {"ts", false, true},  {"one", false, true},  {"zero", true, false},
                 {"n", false, true},      {"bad", true, true},  {"bad", false, false}, {"null", true, true},
                 {"missing", true, true}, {"arr", false, false}};
    for (auto& c : bools)
        EXPECT_EQ(JsonUtil::GetBool(o, c.key, c.fallback), c.expected) << c.key;

    // One row serves both readers: " 2.5 " loses its blanks and reads as 2 or 2.5, while 1e300
    // fits a double but no integer, so GetInt falls back to -1.
    struct NumCase {
        const char* key;
        long long asInt;
        double asDouble;
    } nums[] = {{"n", 3, 3},     {"s", 42, 42},   {"f", 2, 2.5},     {"neg", -7, -7},
                {"bad", -1, -1}, {"arr", -1, -1}, {"big", -1, 1e300}};
    for (auto& c : nums) {
        EXPECT_EQ(JsonUtil::GetInt(o, c.key, -1), c.asInt) << c.key;
        EXPECT_DOUBLE_EQ(JsonUtil::GetDouble(o, c.key, -1), c.asDouble) << c.key;
    }
    EXPECT_EQ(JsonUtil::GetString(o, "s"), "42");
    EXPECT_EQ(JsonUtil::GetString(o, "n"), "3");
    EXPECT_EQ(JsonUtil::GetString(o, "arr", "x"), "x");
    EXPECT_EQ(JsonUtil::GetInt(Json::array(), "n", 5), 5);  // not an object

    Debug::SetEchoToStderr(false);
    EXPECT_FALSE(JsonUtil::Parse("{\"a\":"));
    Debug::SetEchoToStderr(true);
    // The byte 0xff cannot occur in valid UTF-8.
    EXPECT_NO_THROW(JsonUtil::Dump(Json(std::string("bad \xff utf8"))));
}

TEST(Xml, RoundTripAndBadText) {
    auto doc = XmlUtil::Parse("<Resources><string name=\"a\" text=\"Hé &amp; you\" n=\"12\"/></Resources>");
    ASSERT_TRUE(doc);
    auto node = doc->child("Resources").child("string");
    EXPECT_STREQ(node.attribute("text").value(), "Hé & you");
    EXPECT_EQ(XmlUtil::AttributeInt(node, "n", -1), 12);
    EXPECT_EQ(XmlUtil::AttributeInt(node, "text", -1), -1);
    // The comparison is exact, so attribute order, the escaped ampersand and the absence of added
    // whitespace all count.
    EXPECT_EQ(XmlUtil::ToString(*doc),
              "<Resources><string name=\"a\" text=\"Hé &amp; you\" n=\"12\"/></Resources>");
    Debug::SetEchoToStderr(false);
    EXPECT_FALSE(XmlUtil::Parse("<a><b></a>"));
    Debug::SetEchoToStderr(true);
}
