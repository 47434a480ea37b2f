// How a message echoes input: escaped into one line of valid UTF-8 and cut
// when long, on the boundary of what it shows of one character.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "rfc7951.h"

namespace zel {

namespace {

// The length of the well-formed UTF-8 sequence at s[i]; 0 when the byte
// there begins none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short).
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF; // of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = i + 2; k < i + n; k++)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Appends what s[i] shows as and answers how many bytes of s that took: a
// character as it is, a control character (C0, DEL, C1) as its JSON escape,
// a byte of ill-formed UTF-8 as \xNN; with `quote`, '"' and '\' escaped too,
// as in a JSON string.
std::size_t append_unit(std::string &out, std::string_view s, std::size_t i, bool quote) {
    const std::size_t n = sequence_length(s, i);
    const auto c = static_cast<unsigned char>(s[i]);
    char escape[8];
    if (n == 0) {
        snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
        return 1;
    }
    const unsigned code = n == 1 ? c : n == 2 && c == 0xC2 ? static_cast<unsigned char>(s[i + 1]) : 0x100;
    constexpr std::string_view kShort = "b\bf\fn\nr\rt\t";
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
        const auto at = kShort.find(static_cast<char>(code));
        if (at != std::string_view::npos && at % 2 == 1)
            out.append("\\").push_back(kShort[at - 1]);
        else {
            snprintf(escape, sizeof escape, "\\u%04x", code);
            out += escape;
        }
    } else if (quote && (c == '"' || c == '\\'))
        out.append("\\").push_back(static_cast<char>(c));
    else
        out.append(s.substr(i, n));
    return n;
}

// Whether s is shown as it is.
bool plain(std::string_view s, bool quote) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || (quote && (c == '"' || c == '\\')))
            return false;
    }
    return true;
}

constexpr std::string_view kCut = "\u2026";

// The units of s from byte `from` on, appended while they fit in max bytes;
// answers where in s the next unit would start.
std::size_t append_head(std::string &out, std::string_view s, std::size_t from, std::size_t max, bool quote) {
    const std::size_t limit = out.size() + max;
    std::string unit;
    std::size_t i = from;
    while (i < s.size()) {
        unit.clear();
        const std::size_t n = append_unit(unit, s, i, quote);
        if (out.size() + unit.size() > limit)
            break;
        out += unit;
        i += n;
    }
    return i;
}

// The units that end s, as many as fit in max bytes, from byte `from` on at
// the earliest.
std::string tail(std::string_view s, std::size_t from, std::size_t max, bool quote) {
    // A unit shows at least as many bytes as it takes of s.
    std::size_t i = s.size() - std::min(s.size() - from, max);
    for (int k = 0; k < 3 && i > from && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; k++)
        i++;
    std::string shown;
    std::vector<std::size_t> starts;
    while (i < s.size()) {
        starts.push_back(shown.size());
        i += append_unit(shown, s, i, quote);
    }
    std::size_t drop = 0;
    while (drop < starts.size() && shown.size() - starts[drop] > max)
        drop++;
    return drop < starts.size() ? shown.substr(starts[drop]) : std::string();
}

std::string echo(std::string_view s, std::size_t max, bool middle, bool quote) {
    if (s.size() <= max && plain(s, quote))
        return std::string(s);
    std::string out;
    if (append_head(out, s, 0, max, quote) == s.size())
        return out;
    if (!middle)
        return out.append(kCut);
    out.clear();
    const std::size_t head_end = append_head(out, s, 0, max / 2, quote);
    return out.append(kCut).append(tail(s, head_end, max / 2, quote));
}

} // namespace

std::string elide(std::string_view s, std::size_t max) { return echo(s, max, false, false); }

std::string elide_middle(std::string_view s, std::size_t max) { return echo(s, max, true, false); }

std::string elide_quoted(std::string_view s, std::size_t max) {
    std::string quoted = "\"";
    return quoted.append(echo(s, max, false, true)).append("\"");
}

} // namespace zel
