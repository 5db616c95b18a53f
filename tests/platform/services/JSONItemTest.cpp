// JSON items: members in insertion order, compact text, exact round trips, and the errors a reader
// relies on (bad text, missing member, wrong type) as JSONException.

#include "platform/runtime/files/JSONItem.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using rt::JSONException;
using rt::JSONItem;

TEST(JSONItem, KeepsInsertionOrderAndWritesCompactText) {
    JSONItem json;
    json.setValue("zeta", true);
    json.setValue("alpha", std::int64_t(909));
    json.setValue("mid", 1.5);
    json.setValue("text", "A4 縦");
    json.setValue("alpha", std::int64_t(907)); // a value replaced keeps its place
    EXPECT_EQ(json.count(), 4u);
    EXPECT_EQ(json.toString(), R"({"zeta":true,"alpha":907,"mid":1.5,"text":"A4 縦"})");
    EXPECT_EQ(JSONItem().toString(), "{}");
}

TEST(JSONItem, ParsingKeepsTheFileOrderAndRoundTripsExactly) {
    const std::string text =
        R"({"z":1,"b":[1,2.5,"x",{"y":null,"a":false}],"a":{"q":"\"\\\/\n\t\u0001"},"n":-0.25,"e":1e300})";
    const JSONItem json(text);
    EXPECT_EQ(
        json.toString(),
        R"({"z":1,"b":[1,2.5,"x",{"y":null,"a":false}],"a":{"q":"\"\\/\n\t\u0001"},"n":-0.25,"e":1e+300})");
    EXPECT_EQ(JSONItem(json.toString()).toString(), json.toString());
    // Whatever is written is JSON another reader accepts.
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(json.toString())).isNull());
}

TEST(JSONItem, ValuesComeBackWithTheirTypes) {
    JSONItem json;
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    json.setValue("big", big);
    json.setValue("small", small);
    json.setValue("zoom", 1.0);
    json.setValue("third", 1.0 / 3.0);
    json.setValue("flag", false);
    json.setValue("text", "行1\n\"引用\"\t\\ 😀");
    const JSONItem back(json.toString());
    EXPECT_EQ(back.integerValue("big"), big);
    EXPECT_EQ(back.integerValue("small"), small);
    EXPECT_DOUBLE_EQ(back.doubleValue("zoom"), 1.0);
    EXPECT_EQ(back.doubleValue("third"), 1.0 / 3.0); // shortest form, read back bit for bit
    EXPECT_FALSE(back.boolValue("flag"));
    EXPECT_EQ(back.stringValue("text"), "行1\n\"引用\"\t\\ 😀");
    // A whole double stays recognisable as one; integers read as doubles too.
    EXPECT_NE(json.toString().find("\"zoom\":1.0"), std::string::npos);
    EXPECT_DOUBLE_EQ(back.doubleValue("big"), double(big));
    EXPECT_EQ(JSONItem(R"({"w":907.0})").integerValue("w"), 907);
}

TEST(JSONItem, EscapesAndBrokenUtf8AreWrittenAsValidJson) {
    EXPECT_EQ(JSONItem(R"({"s":"\u65e5\ud83d\ude00"})").stringValue("s"), "日😀");
    EXPECT_EQ(JSONItem(R"({"s":"\ud83d."})").stringValue("s"), "\xEF\xBF\xBD."); // lone surrogate
    // Only the lone half counts as a repair, wherever it stands.
    for (const auto& [text, repaired] :
         {std::pair{R"({"s":"\ud83d."})", true}, std::pair{R"({"s":"a\ude00"})", true},
          std::pair{R"({"s":"\ud83d\ude00"})", false}, std::pair{R"({"s":"\uFFFD"})", false}})
        EXPECT_EQ(JSONItem(text).stringWasRepaired("s"), repaired) << text;
    JSONItem json;
    json.setValue("s", std::string("ok\xFF\xC3", 4));
    EXPECT_EQ(json.toString(), "{\"s\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(json.toString())).isNull());
}

TEST(JSONItem, WhiteSpaceIsTheEmptyObjectAndArraysAreArrays) {
    for (const char* blank : {"", " ", "\n\t\r "}) {
        const JSONItem json(blank);
        EXPECT_FALSE(json.isArray());
        EXPECT_EQ(json.count(), 0u);
    }
    const JSONItem array(" [1, \"two\", {}] ");
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.count(), 3u);
    EXPECT_FALSE(array.hasKey("0"));
    EXPECT_THROW(array.stringValue("0"), JSONException);
    JSONItem copy = array;
    EXPECT_THROW(copy.setValue("k", true), JSONException);
    EXPECT_EQ(copy.toString(), R"([1,"two",{}])");
}

TEST(JSONItem, BadTextThrows) {
    const std::string deep(100000, '[');
    const char* bad[] = {
        "{",
        "}",
        "{\"a\":}",
        "{\"a\":1,}",
        "{'a':1}",
        "{\"a\" 1}",
        "[1,]",
        "[1 2]",
        "{\"a\":01}",
        "{\"a\":1.}",
        "{\"a\":.5}",
        "{\"a\":-}",
        "{\"a\":1e}",
        "{\"a\":tru}",
        "{\"a\":\"x}",
        "{\"a\":\"\\x\"}",
        "{\"a\":\"\\u12\"}",
        "{\"a\":\"\x01\"}",
        "{} {}",
        "42",
        "\"text\"",
        "null",
        "{\"a\":NaN}",
    };
    for (const char* text : bad)
        EXPECT_THROW(JSONItem{text}, JSONException) << text;
    EXPECT_THROW(JSONItem{deep}, JSONException);
}

TEST(JSONItem, MissingMembersAndWrongTypesThrow) {
    const JSONItem json(R"({"b":true,"i":14,"d":1.25,"s":"14","n":null,"o":{},"a":[],"big":1e30})");
    EXPECT_TRUE(json.hasKey("b"));
    EXPECT_FALSE(json.hasKey("B")); // member names are exact
    EXPECT_THROW(json.boolValue("missing"), JSONException);
    EXPECT_THROW(json.stringValue("B"), JSONException);

    struct Case {
        const char* key;
        bool asBool, asInteger, asDouble, asString; // which readings succeed
    } cases[] = {
        {"b", true, false, false, false},  {"i", false, true, true, false},
        {"d", false, false, true, false},  {"s", false, false, false, true},
        {"n", false, false, false, false}, {"o", false, false, false, false},
        {"a", false, false, false, false}, {"big", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.asBool)
            EXPECT_NO_THROW(json.boolValue(c.key));
        else
            EXPECT_THROW(json.boolValue(c.key), JSONException);
        if (c.asInteger)
            EXPECT_NO_THROW(json.integerValue(c.key));
        else
            EXPECT_THROW(json.integerValue(c.key), JSONException);
        if (c.asDouble)
            EXPECT_NO_THROW(json.doubleValue(c.key));
        else
            EXPECT_THROW(json.doubleValue(c.key), JSONException);
        if (c.asString)
            EXPECT_NO_THROW(json.stringValue(c.key));
        else
            EXPECT_THROW(json.stringValue(c.key), JSONException);
    }
}

TEST(JSONItem, NumbersThatJsonCannotHoldAreWrittenAsNull) {
    JSONItem json;
    json.setValue("inf", std::numeric_limits<double>::infinity());
    json.setValue("nan", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(json.toString(), R"({"inf":null,"nan":null})");
    EXPECT_NO_THROW(JSONItem{json.toString()});
}
