// What both directions of ocbgp-map share: the command line, the host as the
// runner sets it up, reading the input document, and the one line each
// failure prints on stderr.
#ifndef OCBGP_MAP_RUNNER_H
#define OCBGP_MAP_RUNNER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Prints "ocbgp-map: <what>" on stderr as one line of valid UTF-8 of about
// 1 KB at most, whatever what holds (zel::elide_middle()); answers
// EXIT_FAILED.
int fail(const std::string &what);

// What the run is doing now, as the line that says memory ran out names it
// ("reading the input"); a text that lives as long as the program.
void now_doing(const char *doing);
// Prints "ocbgp-map: out of memory while <doing>" on stderr, allocating
// nothing, as a signal handler may; answers EXIT_FAILED.
int out_of_memory();

// The failure line of a walk that answered rc on host: "mapping failed:
// 0x<code> <name>" with the request's error tag ("mapping failed at
// <where>: ..." where a pointer to the input node is known), and what the
// walk left on the host's stacks; empty when it mapped and left them
// balanced.
std::string walk_failure(const zel::Host &host, uint32_t rc, const std::string &where = {});

// Stdout for one run: it owns all the run writes there (the --adds lines,
// the document, the last flush, closing it), keeps the first write lost,
// after which it writes nothing more, and ends the run with its one failure
// line: the walk's own, else a trace line the walk lost on stderr, else the
// document refused, else the write lost; or, when the run mapped, with its
// warnings.  A reader that closed the pipe (EPIPE) loses no write: the run
// writes nothing more and ends quietly.  A walk that ran out of memory
// throws std::bad_alloc, like everything else that does.
class RunOutput {
  public:
    explicit RunOutput(std::FILE *stream = stdout) : out_(stream) {}
    RunOutput(const RunOutput &) = delete;
    RunOutput &operator=(const RunOutput &) = delete;

    // Writes s, the walk going on after a lost write.
    void put(std::string_view s);
    // Whether the walk that answered rc on host mapped, left the host's
    // stacks balanced and had its trace lines written; else that is the
    // run's failure.  where(), called only when the walk failed, points to
    // the input node it failed in (empty: unknown).
    bool walked(const zel::Host &host, uint32_t rc, const std::function<std::string()> &where = {});
    // Whether no add of the walk replaced a value the output tree held
    // (zel::Host::value_conflict()); else the tree would print the last of
    // two values, and that is the run's failure.
    bool kept_every_value(const zel::Host &host);
    // Runs document, which writes the document to its TextOutput; the
    // document it refuses, introduced by `refused`, is the run's failure.
    void print(const std::function<void(zel::TextOutput &)> &document, const std::string &refused);
    // Lines that finish() prints on stderr as warnings, after the output,
    // when the run mapped: a run that fails prints its one line alone.
    void warn_when_mapped(std::vector<std::string> lines);
    // Writes what is buffered and closes the stream: EXIT_OK after the
    // warnings, or EXIT_FAILED after the run's failure line.
    int finish();

  private:
    // Runs write; keeps its failure when it is the first write lost.
    void keep_first_lost(const std::function<void()> &write);
    bool writing() const { return lost_.empty() && !reader_gone_; }

    zel::TextOutput out_;
    std::string failure_; // the walk's, a lost trace line's, or the document refused
    std::string lost_;    // the first write lost
    std::vector<std::string> warnings_;
    bool reader_gone_ = false;
};

// s as a JSON string; bytes that are no UTF-8 become U+FFFD, so that it
// never throws (it runs inside the walk, too).
std::string json_string(std::string_view s);

// s, cut when long and escaped, as a JSON string: how a message quotes an
// argument (zel::elide_quoted()).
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
std::unique_ptr<zel::JsonTree> read_input(const std::string &file, zel::JsonTree::Mode mode, const TopMember &top,
                                          const zel::SchemaView &schema);

// The warning lines of a data tree read from FILE: one for each member in
// the namespace of its parent that the schema does not have, the first
// zel::JsonTree::kMaxNoted (16) of them, then how many more (a request's
// walk reads them all).
std::vector<std::string> unknown_member_warnings(const std::string &file, const zel::JsonTree &input,
                                                 const TopMember &top);

// The published model from $OCBGP_YANG_DIR or the build's directory; null
// after printing why not.
std::unique_ptr<zel::OcModel> load_model();

// A host as both directions run it: nothing recorded, no filtered log, the
// trace buffer echoed on stderr with --trace.
void set_up_host(zel::Host &host, const Options &opt);

// How vo prints the OpenConfig tree: as JSON or --xml, validated by libyang
// as --validate or --no-validate says, else up to kValidateUpTo.
zel::OcModel::PrintOptions vo_print_options(const Options &opt);

int run_vo(const Options &opt);
int run_ov(const Options &opt);

} // namespace ocbgp_map

#endif // OCBGP_MAP_RUNNER_H
