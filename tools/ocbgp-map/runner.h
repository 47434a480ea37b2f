// What both directions of ocbgp-map share: the command line, the host as the
// runner sets it up, reading the input document, and the one line each
// failure prints on stderr.
#ifndef OCBGP_MAP_RUNNER_H
#define OCBGP_MAP_RUNNER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rfc7951.h"
#include "zel_host.h"

namespace ocbgp_map {

enum Exit { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

enum class Direction { vo, ov };

// vo: whether libyang validates the whole OpenConfig tree as well.
enum class Validation { automatic, always, never };

// What --validate's default validates: trees whose longest list holds no
// more entries than this, where libyang takes about a second.
constexpr std::size_t kValidateUpTo = 10000;

struct Options {
    Direction direction = Direction::vo;
    bool help = false;
    bool trace = false;
    bool xml = false;                   // vo
    Validation validation = Validation::automatic; // vo
    bool adds = false;                  // ov
    uint32_t kind = ZEL_REQUEST_KIND_10; // ov: the request kind
    std::string file;                   // the direction's bundled document unless given
};

// The options of a command line, or none after printing the usage line of
// what was wrong on stderr.  A flag's value is the next argument or follows
// "=" in its own ("--kind=5"); FILE "-" is standard input.
std::optional<Options> parse_args(int argc, char **argv);

// What FILE "-" stands for.
inline constexpr std::string_view kStandardInput = "-";

// The help text, for stdout.
std::string help_text();

// Prints "ocbgp-map: <what>" on stderr, cut to about 1 KB; answers
// EXIT_FAILED.
int fail(const std::string &what);

// Runs print, which writes the document to out, then flushes out: EXIT_OK,
// or EXIT_FAILED after the line of a failed write, or of the document the
// printer refused, introduced by `refused`.
int print_document(zel::TextOutput &out, const std::function<void()> &print, const std::string &refused);

// Writes what out holds: EXIT_OK, or EXIT_FAILED after the line of a failed
// write.
int flush_output(zel::TextOutput &out);

// Closes stdout, so that a write lost on the way still fails the run;
// answers rc, or EXIT_FAILED after saying why stdout could not be closed.
int close_stdout(int rc);

// The failure line of a walk that answered rc on host: "mapping failed:
// 0x<code> <name>" with the request's error tag, and what the walk left on
// the host's stacks; else, when echoing its trace lines on stderr failed,
// "cannot write the trace lines: <reason>"; empty when it mapped, left them
// balanced and its trace lines were written.
std::string walk_failure(const zel::Host &host, uint32_t rc);

// s as a JSON string; bytes that are no UTF-8 become U+FFFD, so that it
// never throws (it runs inside the walk, too).
std::string json_string(std::string_view s);

// s, cut when long, as a JSON string: how a message quotes an argument.
std::string quoted(std::string_view s);

// The one top-level member a direction reads.
struct TopMember {
    const char *what;   // for the message: "native tree", ...
    const char *module; // the member is "<module>:<tag>", an object
    const char *tag;
    const char *ns;
};

// FILE (standard input for "-") read in the given mode against schema,
// holding exactly the top member given; null after printing why not.
// Members in the namespace of their parent that the schema does not have
// are named on stderr, each a warning line.
std::unique_ptr<zel::JsonTree> read_input(const std::string &file, zel::JsonTree::Mode mode, const TopMember &top,
                                          const zel::SchemaView &schema);

// The published model from $OCBGP_YANG_DIR or the build's directory; null
// after printing why not.
std::unique_ptr<zel::OcModel> load_model();

// A host as both directions run it: nothing recorded, no filtered log, the
// trace buffer echoed on stderr with --trace.
void set_up_host(zel::Host &host, const Options &opt);

int run_vo(const Options &opt);
int run_ov(const Options &opt);

} // namespace ocbgp_map

#endif // OCBGP_MAP_RUNNER_H
