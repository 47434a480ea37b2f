// How messages echo input: one line of valid UTF-8 whatever the input holds,
// control characters as JSON escapes, ill-formed UTF-8 as \xNN, cut on the
// boundary of what a character shows as, and nothing escaped twice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "rfc7951.h"

namespace {

struct EchoCase {
    const char *name;
    std::string input;
    std::string shown; // by elide()
    std::string quoted = {}; // by elide_quoted(), without its quotes; empty: as shown
};

const EchoCase kEchoCases[] = {
    {"PlainTextAsItIs", "neighbor 192.0.2.1", "neighbor 192.0.2.1"},
    {"LineFeedForgesNoLine", "x\nocbgp-map: forged", "x\\nocbgp-map: forged"},
    {"ShortEscapes", "\t\r\b\f", "\\t\\r\\b\\f"},
    {"OtherC0AndDel", std::string("\x00\x01\x1b[31m\x1f\x7f", 9), "\\u0000\\u0001\\u001b[31m\\u001f\\u007f"},
    {"C1ButNotWhatFollows", "\xc2\x85\xc2\x9f\xc2\xa0", "\\u0085\\u009f\xc2\xa0"},
    {"CharactersOfEveryLength", "\xc3\xa9\xe2\x80\xa6\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
     "\xc3\xa9\xe2\x80\xa6\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
    {"StrayBytes", "a\xff" "b\x80", "a\\xffb\\x80"},
    {"SequenceCutShort", "\xe2\x80" "a\xf0\x9f\x98", "\\xe2\\x80a\\xf0\\x9f\\x98"},
    {"OverlongForm", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"BeyondU10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"QuotesOnlyWhenQuoted", "a\"b\\c", "a\"b\\c", "a\\\"b\\\\c"},
};

class Echo : public testing::TestWithParam<EchoCase> {};

TEST_P(Echo, OneLineOfValidUtf8) {
    const EchoCase &c = GetParam();
    const std::string shown = zel::elide(c.input);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(zel::elide_middle(c.input, 1024), c.shown);
    EXPECT_EQ(zel::elide_quoted(c.input), "\"" + (c.quoted.empty() ? c.shown : c.quoted) + "\"");
    EXPECT_NO_THROW(nlohmann::json(shown).dump()) << "not UTF-8";
    EXPECT_EQ(zel::elide(shown), shown) << "escaped twice";
    EXPECT_EQ(zel::elide_middle(zel::elide_quoted(c.input), 1024), zel::elide_quoted(c.input)) << "escaped twice";
}

INSTANTIATE_TEST_SUITE_P(Rfc7951, Echo, testing::ValuesIn(kEchoCases),
                         [](const auto &info) { return std::string(info.param.name); });

std::string times(int n, const std::string &s) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// The cut counts what is shown, and never splits a character or an escape.
TEST(Rfc7951Echo, CutsWhatIsShown) {
    const struct {
        std::string input, shown, middle;
        std::size_t max;
    } cases[] = {
        {times(20, "ab"), times(20, "ab"), times(20, "ab"), 40},
        {times(21, "ab"), times(20, "ab") + "\u2026", times(10, "ab") + "\u2026" + times(10, "ab"), 40},
        {times(30, "\xc3\xa9"), times(4, "\xc3\xa9") + "\u2026", times(2, "\xc3\xa9") + "\u2026" + times(2, "\xc3\xa9"),
         9},
        {times(10, "\x01"), times(3, "\\u0001") + "\u2026", times(1, "\\u0001") + "\u2026" + times(1, "\\u0001"), 20},
        {times(40, "a") + times(40, "\xff"), times(20, "a") + "\u2026", times(10, "a") + "\u2026" + times(2, "\\xff"),
         20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(zel::elide(c.input, c.max), c.shown);
        EXPECT_EQ(zel::elide_middle(c.input, c.max), c.middle);
    }
}

} // namespace
