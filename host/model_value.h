// Values of the published model as its types mean them, stored by libyang's
// type plugins.  Two guards stand where libyang 2.1 is not the model: a
// 64-bit integer written as a string is decimal (libyang guesses octal and
// hex there, and skips blanks), and a date-and-time is written in UTC, the
// same in every process time zone and inside the model's years (libyang
// writes local time).
#ifndef ZEL_MODEL_VALUE_H
#define ZEL_MODEL_VALUE_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <libyang/libyang.h>

namespace zel {

// The type of leaf or leaf-list `schema`.
const lysc_type *type_of(const lysc_node *schema);

// Whether a value of `type` may be of one of `bases`: the type itself, the
// type behind a leafref, or a member of a union.
bool may_be_of(const lysc_type *type, std::initializer_list<LY_DATA_TYPE> bases);

// A value stored by the plugins of its type, freed with it.
class ModelValue {
  public:
    // located: a reason of libyang's names the schema node, as its own
    // validation of a value does.
    explicit ModelValue(const ly_ctx *ctx, bool located = false) : ctx_(ctx), located_(located) {}
    ~ModelValue() { release(); }
    ModelValue(const ModelValue &) = delete;
    ModelValue &operator=(const ModelValue &) = delete;

    // Whether the type of leaf or leaf-list `schema` takes text, given with
    // libyang's value hints (LYD_VALHINT_*); if not, why says why.  Memory
    // that runs out is ran_out_of_memory().
    bool store(const lysc_node *schema, std::string_view text, uint32_t hints, std::string &why);
    // The type that took it: of a union, the member type.  Stored only.
    const lysc_type *taken() const { return taken_; }
    // Its canonical form.  Stored only.
    std::string canonical() const;

  private:
    bool store_as(const lysc_type *type, const lysc_node *schema, std::string_view text, uint32_t hints,
                  std::string &why);
    void release();

    const ly_ctx *ctx_;
    const bool located_;
    lyd_value value_{};
    const lysc_type *taken_ = nullptr;
    std::optional<std::string> canonical_; // where the model's is not libyang's
};

// A string-encoded integer as RFC 7950 writes one, an optional sign and
// decimal digits, in the form libyang's plugins read as decimal, without
// "+" or leading zeros ("+007" is "7", "-0" is "0"); none for any other
// text.
std::optional<std::string> decimal_integer(std::string_view text);

// The canonical form of v, a date-and-time its pattern took
// ("YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)"): its instant in UTC,
// written as libyang writes it in a process at UTC (the fraction as
// written, "+00:00"); as written for a leap second (23:59:60 in UTC), for an
// unknown offset (-00:00, whose time is UTC) and for an instant whose UTC
// year is not 0000 to 9999.  None, why saying so, where a field is out of
// its range, which libyang would roll over into another instant (30
// February into 1 March).
std::optional<std::string> date_and_time_canonical(std::string_view v, std::string &why);

} // namespace zel

#endif // ZEL_MODEL_VALUE_H
