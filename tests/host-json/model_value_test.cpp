// Values as the model means them where libyang 2.1 reads or writes them
// otherwise: 64-bit integers written as strings are decimal, also behind a
// leafref and as members of a union; dates are written in UTC, the same in
// every process time zone and inside the model's years.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <libyang/libyang.h>

#include "model_value.h"
#include "time_zone.h"

namespace {

using testing::StartsWith;

TEST(DecimalInteger, TakesASignAndDecimalDigitsOnly) {
    const struct {
        const char *text, *decimal; // null: no integer
    } cases[] = {
        {"0", "0"},         {"7", "7"},        {"010", "10"},     {"08", "8"},           {"0007", "7"},
        {"+5", "5"},        {"-5", "-5"},      {"-007", "-7"},    {"-0", "0"},           {"+000", "0"},
        {"18446744073709551616", "18446744073709551616"}, // the range is the type's to judge
        {"0x10", nullptr},  {"0X10", nullptr}, {" 7", nullptr},   {"7 ", nullptr},       {"\t7", nullptr},
        {"", nullptr},      {"+", nullptr},    {"-", nullptr},    {"+-1", nullptr},      {"--1", nullptr},
        {"1e3", nullptr},   {"1.0", nullptr},  {"1_000", nullptr}, {"\xd9\xa1", nullptr}, // ARABIC-INDIC ONE
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> d = zel::decimal_integer(c.text);
        if (c.decimal == nullptr)
            EXPECT_FALSE(d) << *d;
        else
            EXPECT_EQ(d, c.decimal);
    }
}

// The instant in UTC as libyang writes it in a process at UTC; as written
// where that is not a date of the model, or for what libyang would turn
// into another instant.
TEST(DateAndTimeCanonical, IsTheInstantInUtcWithinTheModelsYears) {
    const struct {
        const char *written, *canonical;
    } cases[] = {
        {"2024-05-14T09:30:11Z", "2024-05-14T09:30:11+00:00"},
        {"2024-05-14T09:30:11+00:00", "2024-05-14T09:30:11+00:00"},
        {"2024-05-14T15:15:11.500+05:45", "2024-05-14T09:30:11.500+00:00"},
        {"2024-05-14T01:30:11.50000-08:00", "2024-05-14T09:30:11.50000+00:00"},
        {"2016-02-29T23:59:59.999+23:59", "2016-02-29T00:00:59.999+00:00"},
        {"2016-03-01T00:00:00+00:01", "2016-02-29T23:59:00+00:00"},
        // The ends of the model's years, at the offsets that reach past them
        // and at those that stay inside.
        {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59+00:00"},
        {"9999-12-31T23:59:59+23:59", "9999-12-31T00:00:59+00:00"},
        {"9999-12-31T23:59:59-23:59", "9999-12-31T23:59:59-23:59"},
        {"9999-12-31T23:59:59-00:01", "9999-12-31T23:59:59-00:01"},
        {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00+00:00"},
        {"0000-01-01T00:00:00-23:59", "0000-01-01T23:59:00+00:00"},
        {"0000-01-01T00:00:00+23:59", "0000-01-01T00:00:00+23:59"},
        {"0000-01-01T00:00:00.1+00:01", "0000-01-01T00:00:00.1+00:01"},
        // An unknown offset: the time is UTC's, and the offset stays unknown.
        {"2000-12-31T00:00:00-00:00", "2000-12-31T00:00:00-00:00"},
        // A leap second, the last second of a UTC day.
        {"1990-12-31T23:59:60Z", "1990-12-31T23:59:60Z"},
        {"1990-12-31T15:59:60-08:00", "1990-12-31T15:59:60-08:00"},
        {"2017-01-01T00:59:60.25+01:00", "2017-01-01T00:59:60.25+01:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        std::string why;
        EXPECT_EQ(zel::date_and_time_canonical(c.written, why), c.canonical) << why;
    }
}

TEST(DateAndTimeCanonical, RefusesWhatLibyangWouldRollOver) {
    const struct {
        const char *written, *why;
    } cases[] = {
        {"2016-13-01T00:00:00Z", "no such date and time (libyang would make it 2017-01-01T00:00:00+00:00)"},
        {"2016-00-10T00:00:00Z", "no such date and time (libyang would make it 2015-12-10T00:00:00+00:00)"},
        {"2016-02-30T00:00:00Z", "no such date and time (libyang would make it 2016-03-01T00:00:00+00:00)"},
        {"1900-02-29T00:00:00Z", "no such date and time (libyang would make it 1900-03-01T00:00:00+00:00)"},
        {"2016-04-00T00:00:00.5-00:00", "no such date and time (libyang would make it 2016-03-31T00:00:00.5-00:00)"},
        {"2016-04-11T24:00:00Z", "no such date and time (libyang would make it 2016-04-12T00:00:00+00:00)"},
        {"2016-04-11T10:60:00Z", "no such date and time (libyang would make it 2016-04-11T11:00:00+00:00)"},
        {"2016-12-31T23:58:60Z", "no such date and time (libyang would make it 2016-12-31T23:59:00+00:00)"},
        {"2016-12-31T23:59:60+01:00", "no such date and time (libyang would make it 2016-12-31T23:00:00+00:00)"},
        {"2016-04-11T10:00:00+25:00", "no such date and time (libyang would make it 2016-04-10T09:00:00+00:00)"},
        {"9999-12-31T23:59:59-05:60", "no such date and time (libyang would make it 10000-01-01T05:59:59+00:00)"},
        {"0000-01-01T00:00:00+24:00", "no such date and time (libyang would make it -001-12-31T00:00:00+00:00)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        std::string why;
        EXPECT_EQ(zel::date_and_time_canonical(c.written, why), std::nullopt);
        EXPECT_EQ(why, c.why);
    }
}

struct LyCtxFree {
    void operator()(ly_ctx *ctx) const { ly_ctx_destroy(ctx); }
};

// A module of the types the published model has not: unions and a leafref
// with a 64-bit integer among them.
constexpr const char *kTestModule = R"(
module model-value-test {
  yang-version 1.1;
  namespace "urn:example:model-value-test";
  prefix t;
  import ietf-yang-types { prefix yang; }
  leaf count { type uint64; }
  leaf delta { type int64; }
  leaf count-or-name { type union { type uint64; type string; } }
  leaf name-or-delta { type union { type string { pattern '[a-z]+'; } type int64; } }
  leaf nested { type union { type union { type string { pattern '[a-z]+'; } type uint64; } type string; } }
  leaf count-ref { type leafref { path "/t:count"; } }
  leaf when { type yang:date-and-time; }
})";

class TestModel : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ly_ctx *ctx = nullptr;
        ASSERT_EQ(ly_ctx_new(OCBGP_YANG_DIR, 0, &ctx), LY_SUCCESS);
        ctx_.reset(ctx);
        ASSERT_EQ(lys_parse_mem(ctx, kTestModule, LYS_IN_YANG, nullptr), LY_SUCCESS);
    }
    static void TearDownTestSuite() { ctx_.reset(); }

    // The canonical form of text given as a JSON string to `leaf`, or
    // "refused: <why>".
    static std::string stored(const char *leaf, const char *text) {
        const lysc_node *schema = lys_find_path(ctx_.get(), nullptr, (std::string("/model-value-test:") + leaf).c_str(), 0);
        EXPECT_NE(schema, nullptr) << leaf;
        zel::ModelValue value(ctx_.get());
        std::string why;
        if (!value.store(schema, text, LYD_VALHINT_STRING | LYD_VALHINT_NUM64, why))
            return "refused: " + why;
        return value.canonical();
    }

    static inline std::unique_ptr<ly_ctx, LyCtxFree> ctx_;
};

TEST_F(TestModel, SixtyFourBitIntegersAreDecimalWhereverTheyStand) {
    const struct {
        const char *leaf, *text, *stored; // "refused: ..." begins the refusal
    } cases[] = {
        {"count", "010", "10"},
        {"count", "0x10", "refused: Invalid type uint64 value \"0x10\": a 64-bit integer is written in decimal"},
        {"delta", "-010", "-10"},
        {"delta", "-9223372036854775808", "-9223372036854775808"},
        {"delta", "9223372036854775808", "refused: "},
        {"count-ref", "010", "10"},
        {"count-ref", " 7", "refused: Invalid type uint64 value \" 7\""},
        // Each member of a union reads the text as the model does, in order.
        {"count-or-name", "010", "10"},
        {"count-or-name", "0x10", "0x10"},
        {"count-or-name", " 7", " 7"},
        {"name-or-delta", "abc", "abc"},
        {"name-or-delta", "-08", "-8"},
        {"name-or-delta", "0x1", "refused: Invalid union value \"0x1\" - no matching subtype found."},
        {"nested", "010", "10"},
        {"nested", "x1", "x1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " " + c.text);
        EXPECT_THAT(stored(c.leaf, c.text), StartsWith(c.stored));
    }
}

// The same value in any time zone of the process, which libyang's own
// canonical form follows.
TEST_F(TestModel, DatesAreTheSameInEveryTimeZone) {
    for (const char *tz : {"UTC0", "NPT-5:45", "LINT-14", "SST11"}) {
        SCOPED_TRACE(tz);
        const ScopedTimeZone zone(tz);
        EXPECT_EQ(stored("when", "2024-05-14T09:30:11Z"), "2024-05-14T09:30:11+00:00");
        EXPECT_EQ(stored("when", "9999-12-31T23:59:59Z"), "9999-12-31T23:59:59+00:00");
        EXPECT_EQ(stored("when", "9999-12-31T23:59:59-23:59"), "9999-12-31T23:59:59-23:59");
        EXPECT_EQ(stored("when", "0000-01-01T00:00:00+23:59"), "0000-01-01T00:00:00+23:59");
        EXPECT_EQ(stored("when", "0000-01-01T00:00:00Z"), "0000-01-01T00:00:00+00:00");
        EXPECT_EQ(stored("when", "2016-02-30T00:00:00Z"),
                  "refused: no such date and time (libyang would make it 2016-03-01T00:00:00+00:00)");
    }
}

} // namespace
