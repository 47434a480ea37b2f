// Values stored by libyang's type plugins, read and written as the model
// means them where libyang 2.1 does otherwise.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <libyang/plugins_types.h>

#include "model_value.h"
#include "oc_typed.h"

namespace zel {

namespace {

// The type behind a leafref.
const lysc_type *real_type(const lysc_type *t) {
    while (t->basetype == LY_TYPE_LEAFREF)
        t = reinterpret_cast<const lysc_type_leafref *>(t)->realtype;
    return t;
}

// A 64-bit integer, also behind a leafref or as a member of a union.
bool holds_64_bit_integer(const lysc_type *t) { return may_be_of(t, {LY_TYPE_INT64, LY_TYPE_UINT64}); }

// libyang's date-and-time plugin is known by its id only.
bool is_date_and_time(const lysc_type *type) {
    return type->plugin != nullptr &&
           std::string_view(type->plugin->id).find(" date-and-time,") != std::string_view::npos;
}

struct TextFree {
    void operator()(char *s) const { std::free(s); }
};

} // namespace

const lysc_type *type_of(const lysc_node *schema) {
    return schema->nodetype == LYS_LEAF ? reinterpret_cast<const lysc_node_leaf *>(schema)->type
                                        : reinterpret_cast<const lysc_node_leaflist *>(schema)->type;
}

bool may_be_of(const lysc_type *type, std::initializer_list<LY_DATA_TYPE> bases) {
    type = real_type(type);
    if (type->basetype != LY_TYPE_UNION)
        return std::ranges::find(bases, type->basetype) != bases.end();
    const auto *u = reinterpret_cast<const lysc_type_union *>(type);
    LY_ARRAY_COUNT_TYPE i;
    LY_ARRAY_FOR(u->types, i)
    if (may_be_of(u->types[i], bases))
        return true;
    return false;
}

std::optional<std::string> decimal_integer(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || negative))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::size_t digit = text.find_first_not_of('0');
    if (digit == std::string_view::npos)
        return "0";
    std::string decimal(negative ? "-" : "");
    return decimal.append(text.substr(digit));
}

bool ModelValue::store(const lysc_node *schema, std::string_view text, uint32_t hints, std::string &why) {
    release();
    if (!store_as(type_of(schema), schema, text, hints, why))
        return false;
    taken_ = value_.realtype->basetype == LY_TYPE_UNION ? value_.subvalue->value.realtype : value_.realtype;
    if (is_date_and_time(taken_)) {
        canonical_ = date_and_time_canonical(text, why);
        if (!canonical_) {
            release();
            return false;
        }
    }
    return true;
}

// A union with a 64-bit member tries its members here, in order, so that
// each reads the text as the model does; libyang's own union would hand
// "010" to its 64-bit member as it is.
bool ModelValue::store_as(const lysc_type *type, const lysc_node *schema, std::string_view text, uint32_t hints,
                          std::string &why) {
    const bool string = (hints & LYD_VALHINT_STRING) != 0;
    if (string && type->basetype == LY_TYPE_UNION && holds_64_bit_integer(type)) {
        const auto *u = reinterpret_cast<const lysc_type_union *>(type);
        LY_ARRAY_COUNT_TYPE i;
        LY_ARRAY_FOR(u->types, i)
        if (store_as(u->types[i], schema, text, hints, why))
            return true;
        why = "Invalid union value \"" + elide(text) + "\" - no matching subtype found.";
        return false;
    }
    std::optional<std::string> decimal;
    if (string && holds_64_bit_integer(type)) {
        decimal = decimal_integer(text);
        if (!decimal) {
            why = std::string("Invalid type ") + (real_type(type)->basetype == LY_TYPE_INT64 ? "int64" : "uint64") +
                  " value \"" + elide(text) +
                  "\": a 64-bit integer is written in decimal digits, with an optional sign.";
            return false;
        }
        text = *decimal;
    }
    ly_err_item *err = nullptr;
    errno = 0;
    const LY_ERR rc = type->plugin->store(ctx_, type, text.data(), text.size(), 0, LY_VALUE_JSON, nullptr, hints,
                                          schema, &value_, nullptr, &err);
    if (rc == LY_SUCCESS || rc == LY_EINCOMPLETE) {
        ly_err_free(err);
        return true;
    }
    value_ = {}; // the plugin freed what it stored
    const bool no_memory = is_out_of_memory(rc, err);
    if (!no_memory)
        why = err != nullptr && err->msg != nullptr ? elide_middle(err->msg, 2 * kEchoMax) : "libyang gave no reason";
    ly_err_free(err);
    if (no_memory)
        ran_out_of_memory();
    if (located_) {
        char path[512];
        if (lysc_path(schema, LYSC_PATH_LOG, path, sizeof path) == nullptr)
            path[0] = '\0';
        why += " (" + elide_middle(std::string("Schema location \"") + path + "\".", 2 * kEchoMax) + ")";
    }
    return false;
}

std::string ModelValue::canonical() const {
    if (canonical_)
        return *canonical_;
    ly_bool dynamic = 0;
    const auto *printed = static_cast<const char *>(
        value_.realtype->plugin->print(ctx_, &value_, LY_VALUE_CANON, nullptr, &dynamic, nullptr));
    if (printed == nullptr)
        ran_out_of_memory();
    const std::unique_ptr<char, TextFree> owned(dynamic ? const_cast<char *>(printed) : nullptr);
    return printed;
}

void ModelValue::release() {
    if (value_.realtype != nullptr)
        value_.realtype->plugin->free(ctx_, &value_);
    value_ = {};
    taken_ = nullptr;
    canonical_.reset();
}

namespace {

// The fields of a date-and-time as written.
struct WrittenDate {
    int year, month, day, hour, minute, second;
    std::string_view fraction; // "" or "." and its digits
    int offset_hours = 0, offset_minutes = 0;
    bool west = false;           // the offset is negative
    bool unknown_offset = false; // -00:00
};

std::optional<WrittenDate> written_date(std::string_view v) {
    // The number the digits at `at` write; -1 where there are none.
    const auto field = [v](std::size_t at, std::size_t digits) {
        int n = 0;
        for (std::size_t i = at; i < at + digits; i++) {
            if (i >= v.size() || v[i] < '0' || v[i] > '9')
                return -1;
            n = 10 * n + (v[i] - '0');
        }
        return n;
    };
    constexpr std::size_t kSeconds = 19; // "YYYY-MM-DDTHH:MM:SS"
    if (v.size() <= kSeconds)
        return std::nullopt;
    WrittenDate d{field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2), {}};
    std::size_t at = kSeconds;
    if (v[at] == '.')
        at = std::min(v.find_first_not_of("0123456789", at + 1), v.size());
    d.fraction = v.substr(kSeconds, at - kSeconds);
    const std::string_view offset = v.substr(at);
    if (offset != "Z") {
        if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-'))
            return std::nullopt;
        d.offset_hours = field(at + 1, 2);
        d.offset_minutes = field(at + 4, 2);
        d.west = offset[0] == '-';
        d.unknown_offset = offset == "-00:00";
    }
    for (const int f : {d.year, d.month, d.day, d.hour, d.minute, d.second, d.offset_hours, d.offset_minutes})
        if (f < 0)
            return std::nullopt;
    return d;
}

// Whether n of Unit make less than one Whole: an hour of the day, a minute
// of the hour, a second of the minute.
template <class Unit, class Whole> bool part_of(int n) { return Unit(n) < Whole(1); }

// The instant d names, each field beyond its range rolled over into the
// next as libyang's reading does (30 February is 1 March).
std::chrono::sys_seconds instant_of(const WrittenDate &d) {
    using namespace std::chrono;
    const int months = d.year * 12 + d.month - 1; // month 0 is December of the year before
    const int year_of = months >= 0 ? months / 12 : (months - 11) / 12;
    const year_month_day first{year(year_of), month(static_cast<unsigned>(months - 12 * year_of + 1)), day(1)};
    const minutes east = (d.west ? -1 : 1) * (hours(d.offset_hours) + minutes(d.offset_minutes));
    return sys_days(first) + days(d.day - 1) + hours(d.hour) + minutes(d.minute) + seconds(d.second) - east;
}

// "YYYY-MM-DDTHH:MM:SS" of t in UTC, a negative year as libyang writes it
// ("-001").
std::string utc_text(std::chrono::sys_seconds t) {
    using namespace std::chrono;
    const sys_days date = floor<days>(t);
    const year_month_day ymd(date);
    const hh_mm_ss time(t - date);
    char text[40];
    snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
             static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
             static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
             static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace

std::optional<std::string> date_and_time_canonical(std::string_view v, std::string &why) {
    using namespace std::chrono;
    const std::optional<WrittenDate> d = written_date(v);
    if (!d) {
        why = "no date and time";
        return std::nullopt;
    }
    const sys_seconds instant = instant_of(*d);
    const year_month_day date{year(d->year), month(static_cast<unsigned>(d->month)), day(static_cast<unsigned>(d->day))};
    const bool fields_in_range =
        date.ok() && part_of<hours, days>(d->hour) && part_of<minutes, hours>(d->minute) &&
        part_of<hours, days>(d->offset_hours) && part_of<minutes, hours>(d->offset_minutes);
    // A second 60 is a leap second as the last of a UTC day only.
    const bool leap_second = d->second == 60 && instant == floor<days>(instant);
    if (!fields_in_range || (!part_of<seconds, minutes>(d->second) && !leap_second)) {
        why = "no such date and time (libyang would make it " + utc_text(instant) + std::string(d->fraction) +
              (d->unknown_offset ? "-00:00" : "+00:00") + ")";
        return std::nullopt;
    }
    const int utc_year = static_cast<int>(year_month_day(floor<days>(instant)).year());
    if (leap_second || d->unknown_offset || utc_year < 0 || utc_year > 9999)
        return std::string(v);
    return utc_text(instant) + std::string(d->fraction) + "+00:00";
}

} // namespace zel
