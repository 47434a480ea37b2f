// The command line, host set-up, input reading and failure lines both
// directions share.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runner.h"
#include "ymap_oc_bgp_api.h"

namespace ocbgp_map {

namespace {

// The longest line of a failure or warning: what it echoes is cut first.
constexpr std::size_t kMaxLine = 1024;

// Sets what a flag stands for; answers what is wrong with it, empty when
// nothing.
using FlagSetter = std::string (*)(Options &, std::string_view value);

// set is a plain function pointer, so a setter can carry no state of its own. It gets an empty
// value when takes_value is false, and parse_args() reads takes_value to decide whether the next
// argument belongs to the flag.
struct Flag {
    std::string_view name;
    bool takes_value;
    FlagSetter set;
};

// The member is a template argument because FlagSetter has no room for a capture: each bool option
// gets its own function that fits the table.
template <bool Options::*option> std::string set_flag(Options &o, std::string_view) {
    o.*option = true;
    return {};
}

// Decimal digits only, within 32 bits: no sign, no base prefix, no blanks.
std::string set_kind(Options &o, std::string_view v) {
    const char *end = v.data() + v.size();
    // The number goes straight into o.kind, even when the text after it is refused: "10x" stores
    // 10 and stops at the x, short of end. That does no harm, as parse_args() then drops the whole
    // Options. "4294967296" is out of range, and "-1" fails at its sign because kind is unsigned.
    const auto [stop, ec] = std::from_chars(v.data(), end, o.kind);
    if (!v.empty() && ec == std::errc() && stop == end)
        return {};
    return "bad --kind value " + quoted(v) + ": a request kind is an unsigned 32-bit decimal number";
}

template <Validation v> std::string set_validation(Options &o, std::string_view) {
    // Automatic means neither flag was seen yet. Repeating the same flag is therefore accepted,
    // and the two different ones are refused in either order.
    if (o.validation != Validation::automatic && o.validation != v)
        return "--validate and --no-validate exclude each other";
    o.validation = v;
    return {};
}

constexpr Flag kTrace = {"--trace", false, set_flag<&Options::trace>};
constexpr Flag kVoFlags[] = {kTrace,
                             {"--xml", false, set_flag<&Options::xml>},
                             {"--validate", false, set_validation<Validation::always>},
                             {"--no-validate", false, set_validation<Validation::never>}};
constexpr Flag kOvFlags[] = {{"--kind", true, set_kind}, {"--adds", false, set_flag<&Options::adds>}, kTrace};

// flags views one of the constant tables above, and default_file is what Options::file holds until
// a FILE argument replaces it.
struct Command {
    std::string_view name;
    Direction direction;
    const char *usage;
    std::span<const Flag> flags;
    const char *default_file;
};

// The order matters: help_text() takes the usage of vo from entry 0 and that of ov from entry 1.
constexpr Command kCommands[] = {
    {"vo", Direction::vo, "ocbgp-map vo [--trace] [--xml] [--validate | --no-validate] [FILE | -]", kVoFlags,
     OCBGP_SAMPLE},
    {"ov", Direction::ov, "ocbgp-map ov [--kind N | --kind=N] [--adds] [--trace] [FILE | -]", kOvFlags,
     OCBGP_REQUEST},
};

// One line on stderr, whatever `what` holds: the last guard of every
// message, beside which the pieces it echoes went through elide() already.
void say(const char *lead, const std::string &what) {
    // The limit applies to what alone; the program name and the lead come on top of it.
    fprintf(stderr, "ocbgp-map: %s%s\n", lead, zel::elide_middle(what, kMaxLine).c_str());
}

// The reason line, then the usage line of the command (null: of all).
std::nullopt_t usage_error(const Command *command, const std::string &reason) {
    // Answering nullopt lets parse_args() print and return an empty result in one statement. The
    // usage line is printed directly below, not through say(), so it is not cut.
    say("", reason);
    std::string line = "usage: ";
    if (command != nullptr)
        line += command->usage;
    else {
        for (const Command &c : kCommands)
            line += std::string(c.usage) + " | ";
        line += "ocbgp-map --help";
    }
    fprintf(stderr, "%s\n", line.c_str());
    return std::nullopt;
}

// Answers a pointer into the table itself, null when nothing has that name. Callers spell out T
// where they pass an array, since it cannot be deduced through the conversion to a span.
template <class T> const T *named(std::span<const T> table, std::string_view name) {
    for (const T &t : table)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Why argument `given`, a flag of this name, is not one of command's.
std::string unknown_flag(const Command &command, std::string_view given, std::string_view name) {
    // Commands are told apart by address, so command must be an element of kCommands and not a
    // copy. For "vo --adds" the search finds the flag in the table of ov and the message says so;
    // a flag in no table is echoed whole, with any "=value".
    for (const Command &c : kCommands)
        if (&c != &command && named<Flag>(c.flags, name) != nullptr)
            return quoted(name) + " is an option of " + std::string(c.name) + ", not of " + std::string(command.name);
    return "unknown option " + quoted(given);
}

// "--name=value": the name, and the value after "=" (none without one).
std::pair<std::string_view, std::optional<std::string_view>> split_flag(std::string_view arg) {
    // Only the first "=" splits: "--kind=5=6" gives the value "5=6", which set_kind() refuses. An
    // argument with a single dash is never split. "--kind=" has an empty value, which is not the
    // same as none: the next argument is not taken in its place.
    const auto equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    if (equals == std::string_view::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

std::string takes_no_value(std::string_view name, std::string_view given) {
    return std::string(name) + " takes no value: " + quoted(given);
}

struct ResultName {
    uint32_t code;
    const char *name;
};

constexpr ResultName kResultNames[] = {
    {YMAP_OK, "YMAP_OK"},
    {YMAP_RC_NO_MAPPING, "YMAP_RC_NO_MAPPING"},
    {YMAP_ERR_NO_SUBTREES, "YMAP_ERR_NO_SUBTREES"},
    {YMAP_ERR_INVALID_ARGS, "YMAP_ERR_INVALID_ARGS"},
    {YMAP_ERR_UNSUPPORTED_TAG, "YMAP_ERR_UNSUPPORTED_TAG"},
    {YMAP_ERR_WHEN_FALSE, "YMAP_ERR_WHEN_FALSE"},
    {YMAP_ERR_AUGMENT_ADD, "YMAP_ERR_AUGMENT_ADD"},
};

// Any other code comes from the host, which the library passes on.
const char *result_name(uint32_t code) {
    for (const auto &r : kResultNames)
        if (r.code == code)
            return r.name;
    return "host error";
}

// Only an "s" is added, at the end, so thing must end in a word with a regular plural: 1 gives "1
// more such member", 4 gives "4 more such members".
std::string counted(std::size_t n, const char *thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// What the walk left on the host's stacks; empty when nothing.
std::string imbalance(const zel::Host &host) {
    std::string parts;
    auto note = [&parts](std::size_t n, const char *thing, const char *where) {
        if (n != 0)
            parts += (parts.empty() ? "" : ", ") + counted(n, thing) + where;
    };
    // Mismatched pops are counted apart from the depth, because a hierarchy can end empty although
    // nodes were popped in the wrong order. Two nodes and one record left over read "2 nodes left
    // on the node hierarchy, 1 record left on the input-tree stack".
    note(host.hierarchy_depth(), "node", " left on the node hierarchy");
    note(host.hierarchy_mismatches(), "pop", " of a node not on top of the node hierarchy");
    note(host.itree_depth(), "record", " left on the input-tree stack");
    return parts.empty() ? parts : "the walk left the host's stacks unbalanced: " + parts;
}

void warn(const std::string &what) { say("warning: ", what); }

// FILE as a line names it.
std::string input_name(const std::string &file) { return file == kStandardInput ? "standard input" : file; }

// The tag alone is not enough: the namespace must match too, and the node must be flagged as
// having children. Null strings are ruled out before strcmp() sees them.
bool is_top(const zel_map_node &n, const TopMember &top) {
    return n.tag != nullptr && strcmp(n.tag, top.tag) == 0 && n.ns != nullptr && strcmp(n.ns, top.ns) == 0 &&
           (n.node_flags & ZEL_NODE_HAS_CHILDREN) != 0;
}

} // namespace

std::optional<Options> parse_args(int argc, char **argv) {
    const std::span<char *> args(argv + 1, argc > 0 ? argc - 1 : 0);
    Options o;
    // A first pass looks for --help at any position, before the command is looked up, so "vo
    // --help" is told that --help stands alone instead of being parsed as a vo run.
    for (std::string_view a : args) {
        const auto [name, value] = split_flag(a);
        if (name != "--help")
            continue;
        if (value)
            return usage_error(nullptr, takes_no_value(name, a));
        if (args.size() != 1)
            return usage_error(nullptr, "--help takes no other argument");
        o.help = true;
        return o;
    }
    if (args.empty())
        return usage_error(nullptr, "no command given");
    const Command *command = named<Command>(kCommands, args[0]);
    if (command == nullptr)
        return usage_error(nullptr, "unknown command " + quoted(args[0]));
    o.direction = command->direction;
    // The default goes in first and a FILE argument overwrites it. As file is thus set from the
    // start, have_file is what tells a second FILE from the first.
    o.file = command->default_file;
    bool have_file = false;
    for (std::size_t i = 1; i < args.size(); i++) {
        const std::string_view a = args[i];
        // A lone "-" is a FILE; anything else with a leading dash is looked up as a flag, "--"
        // included. A file whose name starts with a dash has to be given with a path, such as
        // "./-x".
        if (a.starts_with("-") && a != kStandardInput) {
            const auto [name, joined] = split_flag(a);
            const Flag *flag = named<Flag>(command->flags, name);
            if (flag == nullptr)
                return usage_error(command, unknown_flag(*command, a, name));
            if (!flag->takes_value && joined)
                return usage_error(command, takes_no_value(name, a));
            // The step to the next argument happens only for a flag that needs a value and has
            // none joined, so the order of these conditions matters. In "ov --kind 5" i goes from
            // 1 to 2 and the loop then resumes after the 5; in "ov --kind" it reaches the size, 2,
            // and the value is missing. The next argument is taken even if it looks like a flag:
            // "--kind --adds" hands "--adds" to set_kind().
            if (flag->takes_value && !joined && ++i == args.size())
                return usage_error(command, std::string(name) + " takes a value");
            const std::string_view value = !flag->takes_value ? "" : joined ? *joined : args[i];
            if (const std::string wrong = flag->set(o, value); !wrong.empty())
                return usage_error(command, wrong);
        } else if (have_file)
            return usage_error(command, "extra argument " + quoted(a) + ": one FILE at most");
        else {
            o.file = a;
            have_file = true;
        }
    }
    return o;
}

// The usage lines and the validation limit come from kCommands and kValidateUpTo, so they follow a
// change there. The option descriptions are plain text and have to be edited by hand along with
// the flag tables.
std::string help_text() {
    return "ocbgp-map: runs the oc-bgp mapping library on the stand-in host.\n"
           "\n" +
           std::string(kCommands[0].usage) +
           "\n"
           "  Native to OpenConfig: reads a native oc-bgp tree in RFC 7951 JSON\n"
           "  (default: " OCBGP_SAMPLE "),\n"
           "  maps it for request kind 10 and prints the OpenConfig tree, typed\n"
           "  against the published model, on stdout; --xml prints it as XML.\n"
           "  libyang also validates the whole tree (when conditions and the rest)\n"
           "  if no list in it holds more than " +
           std::to_string(kValidateUpTo) +
           " entries; --validate: always,\n"
           "  --no-validate: never.\n"
           "\n" +
           kCommands[1].usage +
           "\n"
           "  OpenConfig to native: reads an openconfig-rib-bgp:bgp-rib request in\n"
           "  RFC 7951 JSON (default: " OCBGP_REQUEST "),\n"
           "  maps it for request kind N (default 10) and prints the native tree on\n"
           "  stdout; --adds prints instead each add of the walk, as it is made, as\n"
           "  one JSON object a line.\n"
           "\n"
           "  FILE     the input document; - reads it from standard input\n"
           "  --trace  the trace-buffer lines of the walk on stderr\n"
           "  --help   this text (alone)\n"
           "\n"
           "Environment:\n"
           "  OCBGP_YANG_DIR  the directory of openconfig-rib-bgp 0.2.0 and its\n"
           "                  imports; default: the one the build was\n"
           "                  configured with\n"
           "\n"
           "Exit status: 0 mapped; 1 the input cannot be read, is malformed or holds\n"
           "a member or value its model refuses, the mapping failed, the walk left\n"
           "the host's stacks unbalanced, the output tree was refused (vo: a leaf\n"
           "given two values among others) or could not be written, or memory ran\n"
           "out (one line on stderr); 2 a wrong command line.  A reader that closes\n"
           "the pipe early ends the run quietly.\n";
}

int fail(const std::string &what) {
    say("", what);
    return EXIT_FAILED;
}

namespace {

// Only the pointer is kept, and out_of_memory() measures the text with strlen(), so it must never
// be null.
const char *g_doing = "reading the command line";

} // namespace

void now_doing(const char *doing) { g_doing = doing; }

// One write(2): it may run in a signal handler.
int out_of_memory() {
    constexpr std::string_view kLead = "ocbgp-map: out of memory while ";
    char line[128];
    // The lead takes 31 of the 128 bytes and the newline one, which leaves 96 for the text; a
    // longer one is cut. No terminating zero is needed, since write() is given the length.
    const std::size_t doing = std::min(std::strlen(g_doing), sizeof line - kLead.size() - 1);
    std::memcpy(line, kLead.data(), kLead.size());
    std::memcpy(line + kLead.size(), g_doing, doing);
    line[kLead.size() + doing] = '\n';
    if (write(STDERR_FILENO, line, kLead.size() + doing + 1) < 0) {
        // nowhere left to say it
    }
    return EXIT_FAILED;
}

// Only a WriteError stops here. Other exceptions, such as std::bad_alloc or a refused document,
// pass through to the caller, and print() relies on that to tell them apart.
void RunOutput::keep_first_lost(const std::function<void()> &write) {
    try {
        write();
    } catch (const zel::WriteError &e) {
        // A closed pipe sets its own flag and leaves lost_ empty: writing() turns false either
        // way, but finish() still answers EXIT_OK.
        if (e.error() == EPIPE)
            reader_gone_ = true;
        else if (lost_.empty())
            lost_ = e.what();
    }
}

void RunOutput::put(std::string_view s) {
    if (writing())
        keep_first_lost([&] { out_.put(s); });
}

bool RunOutput::walked(const zel::Host &host, uint32_t rc, const std::function<std::string()> &where) {
    // Comes before rc is looked at, so that a walk that ran short of memory is reported as that
    // and not as a failed mapping.
    if (host.out_of_memory())
        throw std::bad_alloc();
    // where is tested before it is called, because calling an empty std::function throws. The
    // result replaces failure_, and a trace line that could not be written counts only if the walk
    // itself has no failure to report.
    failure_ = walk_failure(host, rc, rc != YMAP_OK && where ? where() : std::string());
    // A reader of the trace lines that closed the pipe lost none it wanted.
    if (failure_.empty() && host.echo_error() != 0 && host.echo_error() != EPIPE)
        failure_ = std::string("cannot write the trace lines: ") + strerror(host.echo_error());
    return failure_.empty();
}

// Call this after walked() has answered true, as run_vo() does: a conflict overwrites whatever
// failure_ held. Without a conflict the answer still reflects an earlier failure.
bool RunOutput::kept_every_value(const zel::Host &host) {
    if (const auto &conflict = host.value_conflict())
        failure_ = conflict->path + ": a second value \"" + zel::elide(conflict->offered) +
                   "\" for a leaf that holds \"" + zel::elide(conflict->held) + "\"";
    return failure_.empty();
}

void RunOutput::print(const std::function<void(zel::TextOutput &)> &document, const std::string &refused) {
    if (!writing())
        return;
    try {
        // A lost write is absorbed inside keep_first_lost(), so what reaches the handlers is
        // either a shortage of memory or a refusal of the document. std::bad_alloc is itself a
        // std::exception and has to be caught first, or it would be printed as a refusal.
        keep_first_lost([&] { document(out_); });
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        failure_ = refused + ": " + e.what();
    }
}

void RunOutput::warn_when_mapped(std::vector<std::string> lines) { warnings_ = std::move(lines); }

int RunOutput::finish() {
    // Closing comes before the verdict, since buffered output may fail only when it is flushed. It
    // is done after a failure as well, and an error here is kept only if no earlier write was
    // lost.
    keep_first_lost([this] { out_.close(); });
    // The walk's or the document's failure wins over a lost write, so only one line is printed
    // even when both happened.
    if (const std::string &line = failure_.empty() ? lost_ : failure_; !line.empty())
        return fail(line);
    for (const std::string &w : warnings_)
        warn(w);
    return EXIT_OK;
}

std::string json_string(std::string_view s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string quoted(std::string_view s) { return zel::elide_quoted(s); }

std::string walk_failure(const zel::Host &host, uint32_t rc, const std::string &where) {
    std::string line;
    if (rc != YMAP_OK) {
        char text[96];
        // The code is printed beside the name because every code outside kResultNames shares the
        // name "host error".
        snprintf(text, sizeof text, "0x%08x %s", rc, result_name(rc));
        line = (where.empty() ? "mapping failed: " : "mapping failed at " + where + ": ") + text;
        if (const char *tag = host.request()->error_tag)
            line += " (error_tag " + quoted(tag) + ")";
    }
    // Checked whatever rc is: a walk that answered YMAP_OK but left a node behind still gets a
    // failure line. When both apply, they are joined by "; ".
    const std::string left = imbalance(host);
    if (!left.empty())
        line += (line.empty() ? "" : "; ") + left;
    return line;
}

std::unique_ptr<zel::JsonTree> read_input(const std::string &file, zel::JsonTree::Mode mode, const TopMember &top,
                                          const zel::SchemaView &schema) {
    now_doing("reading the input");
    const std::string name = input_name(file);
    std::unique_ptr<zel::JsonTree> input;
    // Only JsonError becomes a failure line here; anything else thrown, std::bad_alloc included,
    // goes on to the caller.
    try {
        input = file == kStandardInput ? zel::JsonTree::from_stream(stdin, mode, &schema)
                                       : zel::JsonTree::from_file(file, mode, &schema);
    } catch (const zel::JsonError &e) {
        fail(name + ": " + e.what());
        return nullptr;
    }
    // The size is tested first, so element 0 is read only when it exists. An empty document and
    // one with a second member beside the right one are both refused.
    if (input->top().size() != 1 || !is_top(input->top()[0], top)) {
        fail(name + ": not one " + top.what + ": the document holds exactly the member \"" + top.module + ":" +
             top.tag + "\", an object");
        return nullptr;
    }
    return input;
}

std::vector<std::string> unknown_member_warnings(const std::string &file, const zel::JsonTree &input,
                                                 const TopMember &top) {
    const std::string name = input_name(file);
    std::vector<std::string> lines;
    for (const std::string &pointer : input.unknown_members())
        lines.push_back(name + ": " + pointer + ": no such node in " + top.module + "; ignored");
    // unknown_members() keeps a limited number of pointers while unknown_member_count() counts
    // them all. With 20 found and 16 kept, the last line reads "4 more such members; ignored".
    if (const std::size_t more = input.unknown_member_count() - input.unknown_members().size(); more != 0)
        lines.push_back(name + ": " + counted(more, "more such member") + "; ignored");
    return lines;
}

std::unique_ptr<zel::OcModel> load_model() {
    now_doing("loading the model");
    try {
        // Loading reports trouble by throwing, which becomes a failure line and null.
        // std::bad_alloc is passed on, so that it can be reported as memory running out while
        // "loading the model".
        return std::make_unique<zel::OcModel>();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        fail(e.what());
        return nullptr;
    }
}

void set_up_host(zel::Host &host, const Options &opt) {
    host.recording = false;
    host.script.should_log = false; // the filtered log is not for this tool
    // --trace sets two switches: trace_on in the context the mapping library is handed, and
    // logs_to_stderr on the host. Call this before the walk, as run_vo() does.
    host.ctx()->trace_on = opt.trace ? 1 : 0;
    host.logs_to_stderr = opt.trace;
}

} // namespace ocbgp_map
