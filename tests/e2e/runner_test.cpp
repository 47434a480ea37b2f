// The runner as a user meets it: output on the bundled sample and request,
// the OpenConfig document validated by yanglint, the adds as JSON lines,
// trace lines on stderr only, the help, and one clear line with a non-zero
// exit for each way the command line, the input or the model can fail.
//
// No native tree written in JSON makes the native-to-OpenConfig walk fail
// (every node has a tag and a child array when it has a count, and the
// stand-in host takes every add); a request kind the OpenConfig-to-native
// walk refuses shows the "mapping failed" line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::AllOf;
using testing::Each;
using testing::IsEmpty;
using testing::StartsWith;

// Wraps a string in single quotes for the shell. Inside them a quote cannot be escaped, so an
// embedded one becomes '\'': close, an escaped quote, reopen. Thus a'b gives 'a'\''b', which the
// shell reads back as a'b. An empty string gives '', so an empty argument still reaches the
// program as an argument instead of vanishing from the command line.
std::string quoted(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened reads as the empty string, with no error. run() relies on this:
// when stdout goes elsewhere the scratch file "out" is not created, and Outcome::out is then
// empty.
std::string slurp(const fs::path &path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// getline drops the newline and does not tell whether the last line had one, so tests that care
// about the final newline compare the whole text instead. Empty text gives no lines, while an
// empty line in the middle counts: "a\n\nb\n" gives three. A size check on the result therefore
// also catches a stray blank line.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// A scratch directory for one test, removed with it.
class Scratch {
  public:
    Scratch() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string that outlives the call. The pointer it returns points into that same buffer,
        // which dir_ copies before t is destroyed.
        std::string t = (fs::temp_directory_path() / "ocbgp-e2e-XXXXXX").string();
        dir_ = mkdtemp(t.data());
    }
    // Removal is recursive, so subdirectories a test makes go too. The helpers take a Scratch by
    // const reference for the same reason: a copy would delete the directory when it went out of
    // scope, while the original was still in use.
    ~Scratch() { fs::remove_all(dir_); }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // the file closed before the path is handed to a child process. The same name written again
    // replaces the earlier text. The names "out" and "err" belong to run(), which overwrites them
    // on each run that is not redirected.
    fs::path file(const std::string &name, const std::string &text) const {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    const fs::path &dir() const { return dir_; }

  private:
    fs::path dir_;
};

struct Outcome {
    // The exit status of the shell command, or -1 when that command did not exit normally.
    int exit_code;
    std::string out, err;
};

// Runs a command line with the given environment prefix ("" or "VAR=x "),
// its stdout to stdout_to and its stderr to stderr_to (default: files read
// back into out and err).
Outcome run(const Scratch &s, const std::string &env, const std::vector<std::string> &argv,
            const std::string &stdout_to = "", const std::string &stderr_to = "") {
    // The prefix is pasted in unquoted, so it must already be shell syntax and end with a space.
    // With "OCBGP_YANG_DIR=/nonexistent/yang " and the argument vo the command begins
    // OCBGP_YANG_DIR=/nonexistent/yang '<program>' 'vo', which sets the variable for that one
    // command and leaves the test's own environment alone.
    std::string cmd = env;
    for (const auto &a : argv)
        cmd += quoted(a) + " ";
    // This path is read back wherever stdout was sent. A test that redirects stdout and also
    // checks Outcome::out needs a fresh Scratch, or it would see the output of an earlier run in
    // the same directory.
    const fs::path out = s.dir() / "out";
    cmd.append(">").append(quoted(stdout_to.empty() ? out.string() : stdout_to));
    // With stdin on /dev/null a program that reads standard input meets end of file at once
    // instead of waiting on the terminal of whoever runs the tests. Cases that need real standard
    // input redirect it again inside their own sh -c script.
    cmd.append(" 2>").append(quoted(stderr_to.empty() ? (s.dir() / "err").string() : stderr_to)).append(" </dev/null");
    const int status = std::system(cmd.c_str());
    // A run ended by a signal shows as -1, or as 128 plus the signal number if the shell outlives
    // the program and reports it. Neither equals the 0, 1 or 2 the tests expect, so a crash cannot
    // pass for an orderly failure. Both files are read after system() returns, when the child has
    // finished writing.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(s.dir() / "err")};
}

Outcome runner(const Scratch &s, std::vector<std::string> args, const std::string &env = "",
               const std::string &stdout_to = "", const std::string &stderr_to = "") {
    // The vector is taken by value because the program's path is put in front of it here; callers
    // list just what a user would type after the program name.
    args.insert(args.begin(), OCBGP_MAP_EXE);
    return run(s, env, args, stdout_to, stderr_to);
}

TEST(Runner, PrintsTheSampleByDefault) {
    Scratch s;
    const Outcome r = runner(s, {"vo"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, IsEmpty());
    // The comparison is byte for byte, so layout, member order and the final newline are fixed by
    // the expected file as much as the values are.
    EXPECT_EQ(r.out, slurp(fs::path(E2E_FIXTURES) / "sample.expected.json"));
}

// The fixtures the library's own end-to-end test maps, through the runner,
// which reads them against the native schema and may skip validation.  The
// route-level fixtures give every route both next hops, which map to the one
// OpenConfig next-hop leaf: the runner refuses to print the last alone.
TEST(Runner, MapsEveryFixtureAsTheLibraryDoes) {
    // These two fixtures must fail. A new Scratch for each name keeps the files of one run from
    // being read as the result of the other.
    for (const char *name : {"route-levels-ipv4", "route-levels-ipv6"}) {
        SCOPED_TRACE(name);
        Scratch s;
        const Outcome r =
            runner(s, {"vo", (fs::path(E2E_FIXTURES) / (std::string(name) + ".native.json")).string()});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_THAT(r.out, IsEmpty());
        // MatchesRegex has to match the whole of stderr. The first character class admits
        // hexadecimal digits and colons, the second digits and dots, so the line also fixes the
        // order: the IPv4 next hop is already in the leaf when the IPv6 one arrives and is
        // refused.
        EXPECT_THAT(r.err, testing::MatchesRegex("ocbgp-map: /bgp-rib/.*/attributes/next-hop: a second value "
                                                 "\"[0-9a-f:]+\" for a leaf that holds \"[0-9.]+\"\n"));
    }
    // Both validation settings are compared with the same expected file: the switch may change
    // what is checked, but not a byte of what is printed.
    for (const char *name : {"foreign", "sparse"})
        for (const char *validation : {"--validate", "--no-validate"}) {
            SCOPED_TRACE(std::string(name) + " " + validation);
            Scratch s;
            const fs::path fixtures = E2E_FIXTURES;
            const Outcome r = runner(s, {"vo", validation, (fixtures / (std::string(name) + ".native.json")).string()});
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.out, slurp(fixtures / (std::string(name) + ".expected.json")));
        }
}

// A lost write is a failure, whatever was written and however.
TEST(Runner, AWriteThatFailsIsAFailure) {
    // On /dev/full each write fails with ENOSPC, which is how a full disk is imitated without
    // filling one. A system without the device fails the test here rather than passing it without
    // having tested a lost write.
    ASSERT_TRUE(fs::exists("/dev/full")) << "the test writes to /dev/full, which this system lacks";
    // The list covers the different kinds of output: a document in JSON and in XML, the native
    // tree, the adds line by line, and the help text. The help is output like the others, so
    // losing it counts as a failure too.
    const std::vector<std::vector<std::string>> command_lines = {
        {"vo"}, {"vo", "--xml"}, {"ov"}, {"ov", "--adds"}, {"--help"}};
    for (const auto &args : command_lines) {
        SCOPED_TRACE(args.back());
        Scratch s;
        const Outcome r = runner(s, args, "", "/dev/full");
        EXPECT_EQ(r.exit_code, 1);
        // Comparing the whole of stderr shows that the loss is reported once, even where many
        // writes could have failed, and that the system's reason is part of the line.
        EXPECT_EQ(r.err, "ocbgp-map: cannot write the output: No space left on device\n");
    }
}

// Deeper than any model can be: one line, whatever the depth, in time and
// memory that do not grow with it.
TEST(Runner, NestingDeeperThanTheModelsIsOneLine) {
    // The top member differs by direction because the runner looks at it to tell a native tree
    // from an OpenConfig request; with the wrong one, the refusal could be about the top member
    // instead of the depth.
    const struct {
        const char *direction, *top;
    } directions[] = {{"vo", "Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp"}, {"ov", "openconfig-rib-bgp:bgp-rib"}};
    for (const auto &d : directions) {
        SCOPED_TRACE(d.direction);
        Scratch s;
        // Opening and closing text are built side by side so that the document is well formed.
        // Around the innermost {} come one object for the top member and 10000 for the "x"
        // members, 10002 nested objects in all against a limit of 64, so nesting is all there is
        // to complain about.
        std::string open = std::string(R"({")") + d.top + R"(": )", close = "}";
        for (int level = 0; level < 10000; level++) {
            open += R"({"x": )";
            close += "}";
        }
        const fs::path in = s.file("deep.json", open + "{}" + close);
        const Outcome r = runner(s, {d.direction, in.string()});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_THAT(r.out, IsEmpty());
        const auto lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // Checking the start and the end leaves the long run of /x between them free. The start
        // shows that the pointer begins at the top of the document, the end that the limit, and
        // not a syntax error, stopped the reading.
        EXPECT_THAT(lines[0], AllOf(StartsWith("ocbgp-map: " + in.string() + ": /" + d.top + "/x/x/"),
                                    testing::EndsWith(": nested deeper than 64 objects and arrays, deeper than "
                                                      "any node of the models")));
    }
}

TEST(Runner, TraceGoesToStderrOnly) {
    const struct {
        const char *direction, *entry_point;
    } directions[] = {
        {"vo", "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp:"},
        {"ov", "ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib:"},
    };
    for (const auto &d : directions) {
        SCOPED_TRACE(d.direction);
        Scratch s;
        // Both runs share one scratch directory. That works because each Outcome holds copies of
        // the text, so the second run may overwrite the files. The plain output is the reference:
        // tracing must not change what goes to stdout.
        const Outcome plain = runner(s, {d.direction});
        const Outcome traced = runner(s, {d.direction, "--trace"});
        EXPECT_EQ(traced.exit_code, 0);
        EXPECT_EQ(traced.out, plain.out);
        const auto lines = lines_of(traced.err);
        // An empty list would satisfy Each() without testing anything, and front() on it would be
        // undefined, so the test stops here if there was no trace.
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines, Each(StartsWith("#")));
        EXPECT_THAT(lines.front(), testing::HasSubstr(d.entry_point));
    }
}

// Written without module names or list positions, the form leaf_paths() produces. The paths in the
// output of --adds begin the same way, so the tests of both outputs share this constant.
constexpr const char *kLocRib = "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib";

// Every leaf and leaf-list of a native document, by schema path.
void leaf_paths(const Json &v, const std::string &path, std::set<std::string> &out) {
    // Walks the document and adds to `out` without clearing it. An object extends the path by its
    // member's name, entries of a list share the path of the list, and what is neither counts as a
    // leaf. Two routes therefore give one path for each leaf they have in common, and an empty
    // object adds nothing. Whether an array is a list or a leaf-list is judged by its first
    // element, so an empty array counts as a leaf.
    if (v.is_object()) {
        // The module name before the colon is cut off. For a name without one, find() gives npos,
        // and npos + 1 wraps to 0, so substr keeps the whole name: "x:oc-bgp" becomes "oc-bgp",
        // and "bgp-rib" stays as it is.
        for (const auto &[name, child] : v.items())
            leaf_paths(child, path + "/" + name.substr(name.find(':') + 1), out);
    } else if (v.is_array() && !v.empty() && v[0].is_object()) {
        for (const Json &entry : v)
            leaf_paths(entry, path, out);
    } else
        out.insert(path);
}

TEST(Runner, OvMapsTheBundledRequestToANativeTree) {
    Scratch s;
    const Outcome r = runner(s, {"ov"});
    // This has to stop the test, because parsing the output of a failed run would throw and hide
    // the error line shown here.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, IsEmpty());
    const Json doc = Json::parse(r.out);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_TRUE(doc.contains("Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp"));
    std::set<std::string> leaves;
    leaf_paths(doc, "", leaves);
    const std::string loc_rib = kLocRib;
    // A superset check: the request may map to further leaves without breaking the test. The two
    // named are a counter directly under the Loc-RIB and a leaf deep inside a route, so both
    // levels of the tree must have been built.
    EXPECT_THAT(leaves, testing::IsSupersetOf({loc_rib + "/num-routes/num-routes",
                                               loc_rib + "/routes/route/route-attr-list/next-hop/ipv4-address"}));
    // Spells out both defaults at once. "010" has to be read as decimal 10; taken as an octal
    // number it would be 8, another request kind.
    EXPECT_EQ(runner(s, {"ov", "--kind", "010", OCBGP_REQUEST}).out, r.out) << "the default kind, the default file";
}

TEST(Runner, OvAddsAreOneJsonObjectALine) {
    Scratch s;
    const Outcome r = runner(s, {"ov", "--adds"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, IsEmpty());
    // The order matters. Json is ordered_json, which keeps members as they were written, so
    // comparing names with this vector checks the printed order as well as the set of names. With
    // the plain json type the names would come out sorted and the comparison would fail.
    const std::vector<std::string> keys = {"path", "ns", "value", "src", "multi", "flag", "rc"};
    std::set<std::string> paths;
    for (const std::string &line : lines_of(r.out)) {
        SCOPED_TRACE(line);
        const Json add = Json::parse(line);
        std::vector<std::string> names;
        for (const auto &[name, value] : add.items())
            names.push_back(name);
        // Stops the test before the lookups below: on a const object operator[] requires the
        // member to exist, and a missing one is undefined behaviour rather than a failed
        // expectation.
        ASSERT_EQ(names, keys);
        EXPECT_TRUE(add["path"].is_string());
        EXPECT_TRUE(add["ns"].is_string() || add["ns"].is_null());
        EXPECT_TRUE(add["value"].is_string() || add["value"].is_null());
        EXPECT_TRUE(add["src"].is_boolean());
        // The parser stores whole numbers without a minus sign as unsigned, so this refuses
        // negative numbers, fractions and numbers written as strings.
        for (const char *number : {"multi", "flag", "rc"})
            EXPECT_TRUE(add[number].is_number_unsigned()) << number;
        EXPECT_EQ(add["rc"], 0);
        // Paths are collected in a set because the same path comes back for each route; the checks
        // after the loop ask whether a path occurred at all, not how often.
        paths.insert(add["path"].get<std::string>());
    }
    EXPECT_THAT(paths, testing::Contains(std::string(kLocRib) + "/num-routes/num-routes"));
    EXPECT_THAT(paths, testing::Contains(std::string(kLocRib) + "/routes/route"));
}

TEST(Runner, OutputValidatesWithYanglint) {
    const std::string yanglint = OCBGP_YANGLINT;
    const fs::path model = OCBGP_YANG_DIR;
    // Both an empty setting and CMake's usual "...-NOTFOUND" result mean that the tool is missing.
    // The test then fails with the name of the package to install instead of skipping, so a build
    // machine without yanglint does not go unnoticed.
    ASSERT_FALSE(yanglint.empty() || yanglint.ends_with("NOTFOUND"))
        << "yanglint not found at configure time (Debian libyang2-tools)";
    // Checked before the first run, so that a wrong model directory is reported as such and not as
    // a document yanglint rejects.
    ASSERT_TRUE(fs::exists(model / "openconfig-rib-bgp.yang"))
        << "the published model is not in OCBGP_YANG_DIR=" << model;
    for (const char *format : {"json", "xml"}) {
        SCOPED_TRACE(format);
        Scratch s;
        std::vector<std::string> args = {"vo", OCBGP_SAMPLE};
        if (std::string(format) == "xml")
            args.push_back("--xml");
        const Outcome r = runner(s, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The name ends in .json or .xml on purpose: yanglint takes the data format from the
        // suffix. The document is stored under its own name because the next run() in this
        // directory overwrites "out".
        const fs::path doc = s.file(std::string("rib.") + format, r.out);
        const Outcome lint = run(s, "", {yanglint, "-p", model.string(), "-t", "data",
                                     (model / "openconfig-rib-bgp.yang").string(),
                                     (model / "openconfig-bgp-types.yang").string(), doc.string()});
        // yanglint's stdout and stderr are both shown on failure, since the exit status alone does
        // not say which node was refused.
        EXPECT_EQ(lint.exit_code, 0) << lint.out << lint.err;
    }
}

// The usage lines are macros, not constants, because the tables below join them to other literals
// at compile time, as in "usage: " VO_USAGE. Such joining works on string literals but not on a
// const char * like kVoUsage.
#define VO_USAGE "ocbgp-map vo [--trace] [--xml] [--validate | --no-validate] [FILE | -]"
#define OV_USAGE "ocbgp-map ov [--kind N | --kind=N] [--adds] [--trace] [FILE | -]"
constexpr const char *kVoUsage = VO_USAGE;

// One help for both directions, on its own: with any other argument it is
// a wrong command line.
TEST(Runner, HelpStandsAlone) {
    Scratch s;
    const Outcome r = runner(s, {"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_THAT(r.err, IsEmpty());
    EXPECT_THAT(r.out, AllOf(testing::HasSubstr(kVoUsage), testing::HasSubstr(OV_USAGE),
                             testing::HasSubstr("OCBGP_YANG_DIR"), testing::HasSubstr("Exit status: 0")));
    // --help is put after a command, before an extra argument, after a bad --kind value and after
    // an unknown command. The same complaint is expected each time, so the check for --help has to
    // come before the other arguments are judged.
    const std::vector<std::vector<std::string>> with_others = {
        {"vo", "--help"}, {"--help", "extra"}, {"ov", "--kind", "x", "--help"}, {"help-is-no-command", "--help"}};
    for (const auto &args : with_others) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const Outcome wrong = runner(s, args);
        EXPECT_EQ(wrong.exit_code, 2);
        EXPECT_THAT(wrong.out, IsEmpty());
        // ElementsAre also fixes the number of lines at two: the complaint in full, then a usage
        // line of which just the start is checked, since it depends on the command given.
        EXPECT_THAT(lines_of(wrong.err), testing::ElementsAre("ocbgp-map: --help takes no other argument",
                                                              StartsWith("usage: ")));
    }
}

struct FailureCase {
    const char *name;
    const char *input;             // written to a file passed as FILE; null: args as given
    std::vector<std::string> args; // after the program name; "{FILE}" stands for the input file
    // Pasted in front of the command by run(), so a value here must be shell syntax and end with a
    // space.
    const char *env;
    // In the tables here 2 goes with a wrong command line, and such rows also set `usage`; a
    // failure of the input, the model or the walk has 1 and a single line.
    int exit_code;
    const char *line;            // the one stderr line starts with it; "{FILE}" as above
    const char *usage = nullptr; // a wrong command line: the usage line that follows it starts so
};

// A native tree of one IPv4 Loc-RIB route, its members after the prefix
// given, and the pointer of that route.
#define NATIVE_ROUTE(members)                                                                                        \
    R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {"loc-rib": {)"   \
    R"("routes": {"route": [{"route": "10.0.0.0/8", )" members "}]}}}}}}}"
// A JSON pointer into the input, with list positions counted from 0 and the module name on the top
// member. Errors found while reading the input name places this way.
#define NATIVE_ROUTE_POINTER                                                                                         \
    "/Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/routes/route/0"
// The same route after mapping, as a path in the OpenConfig tree, where positions count from 1.
// Errors found in the mapped tree use this form and do not name the input file. Which of the two
// macros a row uses therefore also shows at which stage the refusal must happen.
#define OC_ROUTE_PATH "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib/routes/route[1]"

const FailureCase kFailures[] = {
    {"MissingFile", nullptr, {"vo", "/nonexistent/rib.json"}, "", 1,
     "ocbgp-map: /nonexistent/rib.json: unreadable: No such file or directory"},
    {"MalformedJson", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": )", {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: malformed JSON: parse error at line 1, column 57: "},
    {"ShapeJsonDoesNotAllow", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": null}})", {"vo", "{FILE}"},
     "", 1, "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib: null stands only alone"},
    {"NotANativeTree", R"({"openconfig-rib-bgp:bgp-rib": {}})", {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: not one native tree"},
    // A C string ends at U+0000: the value would be cut silently.
    {"NulInAValue",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {
          "loc-rib": {"routes": {"route": [{"route": "10.0.0.0/8",
                                            "route-attr-list": {"as-path": "64501\u0000 64502"}}]}}}}}}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/"
     "routes/route/0/route-attr-list/as-path: a string holds U+0000, which no YANG value or name can"},
    // Shapes the native schema refuses: what it has as a container or list
    // given a value, what it has as a leaf given an object.
    {"ContainerGivenAString", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": "oops"}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib: a value where the model has a "
     "container"},
    {"TopGivenANumber", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": 1})", {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp: a value where the model has a container"},
    {"ListGivenValues",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {
          "loc-rib": {"routes": {"route": ["10.0.0.0/8"]}}}}}}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/"
     "routes/route/0: a value where the model has a list"},
    {"ContainerGivenAnEmptyLeaf", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": [null]}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib: a value where the model has a "
     "container"},
    {"LeafGivenAnObject",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {
          "loc-rib": {"num-routes": {"num-routes": {"value": 3}}}}}}}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/"
     "num-routes/num-routes: an object where the model has a leaf"},
    {"LeafListGivenEntries",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {
          "loc-rib": {"routes": {"route": [{"ext-attributes-list": {"cluster": [{}]}}]}}}}}}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/"
     "routes/route/0/ext-attributes-list/cluster/0: an object where the model has a leaf-list"},
    {"ValueTheModelRejects",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv6-unicast": {
          "loc-rib": {"routes": {"route": [{"route": "10.0.0.0/8"}]}}}}}}})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: the OpenConfig tree does not fit the model: "
     "/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/loc-rib/routes/route[1]/prefix: value \"10.0.0.0/8\" rejected"},
    {"ModelDirectoryMissing", nullptr, {"vo"}, "OCBGP_YANG_DIR=/nonexistent/yang ", 1,
     "ocbgp-map: cannot use the model directory /nonexistent/yang: No such file or directory"},
    {"ModelDirectoryAFile", nullptr, {"vo"}, "OCBGP_YANG_DIR=" OCBGP_SAMPLE " ", 1,
     "ocbgp-map: cannot use the model directory " OCBGP_SAMPLE ": Not a directory"},
    {"ModelDirectoryEmptySetting", nullptr, {"vo"}, "OCBGP_YANG_DIR= ", 1,
     "ocbgp-map: OCBGP_YANG_DIR is set but empty: set it to the directory of the published model, or unset it"},
    // libyang searches a model directory recursively: keep this one small.
    {"ModelNotInDirectory", nullptr, {"vo"}, "OCBGP_YANG_DIR=" E2E_FIXTURES " ", 1,
     "ocbgp-map: cannot load openconfig-rib-bgp from " E2E_FIXTURES ": "},
    // A wrong command line: what is wrong, then the usage line.
    {"NoCommand", nullptr, {}, "", 2, "ocbgp-map: no command given", "usage: " VO_USAGE " | ocbgp-map ov "},
    {"UnknownCommand", nullptr, {"vx"}, "", 2, "ocbgp-map: unknown command \"vx\"",
     "usage: " VO_USAGE " | ocbgp-map ov "},
    {"UnknownOption", nullptr, {"vo", "--json"}, "", 2, "ocbgp-map: unknown option \"--json\"", "usage: " VO_USAGE},
    {"OptionOfTheOtherDirection", nullptr, {"vo", "--adds"}, "", 2,
     "ocbgp-map: \"--adds\" is an option of ov, not of vo", "usage: ocbgp-map vo "},
    {"TwoFiles", nullptr, {"vo", "a.json", "b.json"}, "", 2, "ocbgp-map: extra argument \"b.json\": one FILE at most",
     "usage: ocbgp-map vo "},
    {"ValidateAndNoValidate", nullptr, {"vo", "--validate", "--no-validate"}, "", 2,
     "ocbgp-map: --validate and --no-validate exclude each other", "usage: ocbgp-map vo "},
    {"NoValidateAndValidate", nullptr, {"vo", "--no-validate", "a.json", "--validate"}, "", 2,
     "ocbgp-map: --validate and --no-validate exclude each other", "usage: ocbgp-map vo "},
    // ov: the command line
    {"OvOptionOfTheOtherDirection", nullptr, {"ov", "--xml"}, "", 2,
     "ocbgp-map: \"--xml\" is an option of vo, not of ov", "usage: " OV_USAGE},
    {"OvTwoFiles", nullptr, {"ov", "a.json", "b.json"}, "", 2, "ocbgp-map: extra argument \"b.json\"",
     "usage: ocbgp-map ov "},
    {"OvKindWithoutValue", nullptr, {"ov", "--kind"}, "", 2, "ocbgp-map: --kind takes a value", "usage: ocbgp-map ov "},
    {"OvKindEmpty", nullptr, {"ov", "--kind", ""}, "", 2,
     "ocbgp-map: bad --kind value \"\": a request kind is an unsigned 32-bit decimal number", "usage: ocbgp-map ov "},
    {"OvKindNegative", nullptr, {"ov", "--kind", "-1"}, "", 2, "ocbgp-map: bad --kind value \"-1\"",
     "usage: ocbgp-map ov "},
    {"OvKindSigned", nullptr, {"ov", "--kind", "+1"}, "", 2, "ocbgp-map: bad --kind value \"+1\"",
     "usage: ocbgp-map ov "},
    {"OvKindHex", nullptr, {"ov", "--kind", "0x10"}, "", 2, "ocbgp-map: bad --kind value \"0x10\"",
     "usage: ocbgp-map ov "},
    {"OvKindTrailing", nullptr, {"ov", "--kind", "10 "}, "", 2, "ocbgp-map: bad --kind value \"10 \"",
     "usage: ocbgp-map ov "},
    {"OvKindBeyond32Bits", nullptr, {"ov", "--kind", "4294967296"}, "", 2,
     "ocbgp-map: bad --kind value \"4294967296\"", "usage: ocbgp-map ov "},
    {"OvKindJoined", nullptr, {"ov", "--kind=1"}, "", 1,
     "ocbgp-map: mapping failed at /openconfig-rib-bgp:bgp-rib/afi-safis: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG "
     "(error_tag \"afi-safis\")"},
    {"OvUnknownOptionQuoted", nullptr, {"ov", "--\"x\n"}, "", 2, "ocbgp-map: unknown option \"--\\\"x\\n\"",
     "usage: ocbgp-map ov "},
    // ov: the walk
    {"OvKindOneRefusesAfiSafis", nullptr, {"ov", "--kind", "1"}, "", 1,
     "ocbgp-map: mapping failed at /openconfig-rib-bgp:bgp-rib/afi-safis: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG "
     "(error_tag \"afi-safis\")"},
    {"OvKindLargest", nullptr, {"ov", "--kind", "4294967295"}, "", 1, "ocbgp-map: mapping failed at "},
    // ov: the request
    {"OvMissingFile", nullptr, {"ov", "/nonexistent/request.json"}, "", 1,
     "ocbgp-map: /nonexistent/request.json: unreadable: No such file or directory"},
    {"OvMalformedJson", R"({"openconfig-rib-bgp:bgp-rib": {)", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: malformed JSON: "},
    {"OvShapeJsonDoesNotAllow", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{}, null]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/1: null stands only alone"},
    {"OvUnknownOperation", R"({"openconfig-rib-bgp:bgp-rib": {"@": {"ietf-netconf:operation": "erase"}}})",
     {"ov", "{FILE}"}, "", 1, "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/@/ietf-netconf:operation: "},
    {"OvNulInAMemberName", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis\u0000": {}}})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib: a member name holds U+0000, which no YANG value or name "
     "can"},
    // Shapes the model refuses, as libyang has it.
    {"OvContainerGivenAString", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": "oops"}})", {"ov", "{FILE}"}, "",
     1, "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis: a value where the model has a container"},
    {"OvContainerSelectedByNull", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": null}})", {"ov", "{FILE}"}, "",
     1, "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis: a value where the model has a container"},
    {"OvLeafGivenAnObject",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": {}}]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0/afi-safi-name: an object where the "
     "model has a leaf"},
    {"OvModelDirectoryMissing", nullptr, {"ov"}, "OCBGP_YANG_DIR=/nonexistent/yang ", 1,
     "ocbgp-map: cannot use the model directory /nonexistent/yang: No such file or directory"},
    {"OvModelDirectoryEmptySetting", nullptr, {"ov"}, "OCBGP_YANG_DIR= ", 1,
     "ocbgp-map: OCBGP_YANG_DIR is set but empty"},
    {"OvNativeTreeGiven", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {}})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: not one OpenConfig request: the document holds exactly the member "
     "\"openconfig-rib-bgp:bgp-rib\", an object"},
    {"OvTopNotAnObject", R"({"openconfig-rib-bgp:bgp-rib": null})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib: a value where the model has a container"},
    {"OvTwoTopMembers", R"({"openconfig-rib-bgp:bgp-rib": {}, "example-ext:bgp-rib": {}})", {"ov", "{FILE}"}, "",
     1, "ocbgp-map: {FILE}: not one OpenConfig request"},
    {"OvTopOfAnotherModule", R"({"example-ext:bgp-rib": {}})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: not one OpenConfig request"},
    // Characters no YANG string holds, in values and member names.
    {"ControlInAValue", NATIVE_ROUTE(R"("route-attr-list": {"as-path": "64501\u001b[0m"})"), {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER
     "/route-attr-list/as-path: a string holds U+001B, which no YANG value or name can"},
    {"NoncharacterInAValue", NATIVE_ROUTE(R"("route-attr-list": {"as-path": "64501\uffff"})"), {"vo", "{FILE}"},
     "", 1, "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list/as-path: a string holds U+FFFF"},
    {"XmlNeverGetsAControl", NATIVE_ROUTE(R"("route-attr-list": {"as-path": "\u0001"})"),
     {"vo", "--xml", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list/as-path: a string holds U+0001"},
    {"OvNoncharacterInAMemberName", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis\ufdd0": {}}})", {"ov", "{FILE}"},
     "", 1, "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib: a member name holds U+FDD0"},
    {"OvControlInAValue",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": "a\u0008"}]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0/afi-safi-name: a string holds U+0008"},
    // A container or leaf written as an array, of one instance or more.
    {"ContainerGivenAnArrayOfOne", NATIVE_ROUTE(R"("route-attr-list": [{"med": "1"}])"), {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list: an array where the model has a container"},
    {"ContainerGivenAnArrayOfTwo", NATIVE_ROUTE(R"("route-attr-list": [{"med": "1"}, {"as-path": "2"}])"),
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list: an array where the model has a container"},
    {"LeafGivenAnArrayOfOne", NATIVE_ROUTE(R"("route-attr-list": {"med": ["1"]})"), {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list/med: an array where the model has a leaf"},
    {"LeafGivenAnArrayOfTwo", NATIVE_ROUTE(R"("route-attr-list": {"med": ["1", "2"]})"), {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list/med: an array where the model has a leaf"},
    {"TopGivenAnArray", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": [{}]})", {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp: an array where the model has a container"},
    {"TopGivenAnArrayOfTwo", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": [{}, {"bgp-rib": {}}]})",
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp: an array where the model has a container"},
    {"OvTopGivenAnArray", R"({"openconfig-rib-bgp:bgp-rib": [{}]})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib: an array where the model has a container"},
    {"OvContainerGivenAnArray", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": [{}, {}]}})", {"ov", "{FILE}"}, "",
     1, "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis: an array where the model has a container"},
    {"OvLeafGivenAnArray",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": ["a", "b"]}]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0/afi-safi-name: an array where the model "
     "has a leaf"},
    // Dates libyang would roll over into other dates.
    {"DateThatDoesNotExist", NATIVE_ROUTE(R"("last-modified-date": {"time-value": "2016-02-30T10:00:00Z"})"),
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: the OpenConfig tree does not fit the model: " OC_ROUTE_PATH
     "/last-modified-date: value \"2016-02-30T10:00:00Z\" rejected: no such date and time (libyang would make it "
     "2016-03-01T10:00:00"},
    {"ThirteenthMonthInXml", NATIVE_ROUTE(R"("last-modified-date": {"time-value": "2016-13-01T00:00:00Z"})"),
     {"vo", "--xml", "--no-validate", "{FILE}"}, "", 1,
     "ocbgp-map: the OpenConfig tree does not fit the model: " OC_ROUTE_PATH
     "/last-modified-date: value \"2016-13-01T00:00:00Z\" rejected: no such date and time"},
    // Member names RFC 7951 does not have.
    {"MemberNameWithASlash", NATIVE_ROUTE(R"("route-attr-list/med": "1")"), {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list~1med: malformed member name \"route-attr-list/med\""},
    {"OvMemberNameWithAPredicate", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi[1]": {}}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi[1]: malformed member name \"afi-safi[1]\""},
    {"OvModuleNameMalformed", R"({"openconfig-rib-bgp:bgp-rib": {"example ext:x": {}}})", {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/example ext:x: malformed member name"},
};

// Replaces each "{FILE}", six characters long, with the path of the input file. The string is
// taken by value and changed as a copy, so the tables stay as they are.
std::string with_file(std::string s, const std::string &file) {
    // The search starts again from the beginning after each replacement. It ends because the paths
    // put in do not contain "{FILE}" themselves; a replacement that did would be found again
    // without end.
    for (auto at = s.find("{FILE}"); at != std::string::npos; at = s.find("{FILE}"))
        s.replace(at, 6, file);
    return s;
}

// Has no state of its own; it exists so that several tables can be run through the same test body,
// as kFailures and kRefusedMembers are.
class RunnerFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RunnerFailure, OneClearLine) {
    const FailureCase &c = GetParam();
    Scratch s;
    // Without an input no file is written and the path is empty, so a row that mentions "{FILE}"
    // has to give an input as well.
    const std::string file = c.input ? s.file("in.json", c.input).string() : "";
    std::vector<std::string> args;
    for (const auto &a : c.args)
        args.push_back(with_file(a, file));
    const Outcome r = runner(s, args, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_THAT(r.out, IsEmpty());
    const auto lines = lines_of(r.err);
    // The exact count is half of what is tested: one line, or two with the usage line. It also has
    // to stop the test, because lines[0] and lines[1] are read next.
    ASSERT_EQ(lines.size(), c.usage != nullptr ? 2u : 1u) << r.err;
    // Compared by prefix, so a row may stop where the wording of libyang or of the JSON parser
    // begins and stay valid when that wording changes. A row that ends early checks just as much
    // as it spells out.
    EXPECT_THAT(lines[0], StartsWith(with_file(c.line, file)));
    if (c.usage != nullptr) {
        EXPECT_THAT(lines[1], StartsWith(c.usage));
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerFailure, testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

// A request that creates a node of the model's augment, which the walk
// refuses to create, after it made adds.
const char *const kAugmentToCreate = R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
    {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"num-routes": null}}},
    {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST", "ipv6-unicast": {"loc-rib": {"routes": {"route": [{
      "openconfig-rib-bgp-ext:reject-reason": "openconfig-rib-bgp-types:MED_HIGHER",
      "@openconfig-rib-bgp-ext:reject-reason": {"ietf-netconf:operation": "create"}}]}}}}]}}})";
#define OC_AUGMENTED_ROUTE_POINTER "/openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/1/ipv6-unicast/loc-rib/routes/route/0"

// A request whose walk fails after it made adds: --adds prints them as they
// were made, then the failure; without --adds nothing is printed.
struct FailingWalkCase {
    const char *name;
    const char *request;
    // The number of entries is the number of stderr lines expected, since the sizes are compared
    // before the texts.
    std::vector<std::string> err; // the stderr lines, each starting so
};

const FailingWalkCase kFailingWalks[] = {
    {"ForeignNodeToCreate", kAugmentToCreate,
     {"ocbgp-map: mapping failed at " OC_AUGMENTED_ROUTE_POINTER "/openconfig-rib-bgp-ext:reject-reason: 0xaaf2ee00 "
      "YMAP_ERR_AUGMENT_ADD (error_tag \"reject-reason\")"}},
    {"NodeTheModelLacks",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"num-routes": null}}},
          {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST", "no-such-node": {}}]}}})",
     {"ocbgp-map: mapping failed at /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/1/no-such-node: 0xaaf2e600 "
      "YMAP_ERR_UNSUPPORTED_TAG (error_tag \"no-such-node\")"}},
};

class RunnerFailingWalk : public testing::TestWithParam<FailingWalkCase> {};

TEST_P(RunnerFailingWalk, PrintsTheAddsMadeThenTheFailure) {
    const FailingWalkCase &c = GetParam();
    Scratch s;
    const std::string file = s.file("in.json", c.request).string();
    // The same request runs twice with the same exit status and the same error lines expected. The
    // switch decides just whether the adds made before the failure appear on stdout; a native tree
    // cut short must not be printed at all.
    for (const bool adds : {true, false}) {
        SCOPED_TRACE(adds ? "--adds" : "native tree");
        std::vector<std::string> args = {"ov", file};
        if (adds)
            args.insert(args.begin() + 1, "--adds");
        const Outcome r = runner(s, args);
        EXPECT_EQ(r.exit_code, 1);
        const auto err = lines_of(r.err);
        ASSERT_EQ(err.size(), c.err.size()) << r.err;
        for (std::size_t i = 0; i < err.size(); i++)
            EXPECT_THAT(err[i], StartsWith(with_file(c.err[i], file)));
        if (!adds) {
            EXPECT_THAT(r.out, IsEmpty());
            continue;
        }
        const auto out = lines_of(r.out);
        ASSERT_FALSE(out.empty());
        // The adds printed are ones the host accepted, with rc 0. The failure of the walk shows on
        // stderr and not as an add with another code.
        for (const std::string &line : out)
            EXPECT_EQ(Json::parse(line)["rc"], 0) << line;
        // The first line has to be the one from the IPv4 entry, which shows that the adds come out
        // in the order they were made.
        EXPECT_EQ(Json::parse(out.front())["path"], std::string(kLocRib) + "/num-routes/num-routes");
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerFailingWalk, testing::ValuesIn(kFailingWalks),
                         [](const auto &info) { return std::string(info.param.name); });

// Input the runner maps, as it is: a string leaf keeps all of its text, a
// member its model lacks is warned of and ignored, a tree of nothing mapped
// prints as libyang prints it.
struct MappedCase {
    const char *name;
    const char *input;
    std::vector<std::string> args; // "{FILE}" stands for the input file
    const char *out;               // stdout holds it; exactly, when `whole`
    // Without this flag `out` is looked for inside stdout. A row that expects no output must set
    // it, because each text contains the empty string and the search would prove nothing.
    bool whole = false;
    // Left out, this means that stderr must be empty; the lines are compared in full and in order,
    // not by prefix.
    std::vector<std::string> warnings = {}; // the stderr lines, exactly
};

// NativeMemberTheModelLacks shows where warnings start and stop. Three members are warned of, two
// without a module name and one with the model's own. The member example-ext:x, of another module,
// is passed over in silence, and "deeper" gets no line of its own because the container around it
// has been reported. The med beside them is still mapped, so an unknown member does not cost its
// neighbours.
const MappedCase kMapped[] = {
    {"StringLeafKeepsAModulePrefix", NATIVE_ROUTE(R"("route-attr-list": {"as-path": "openconfig-rib-bgp:64501"})"),
     {"vo", "{FILE}"}, "\"as-path\": \"openconfig-rib-bgp:64501\""},
    {"StringLeafKeepsAModulePrefixInXml",
     NATIVE_ROUTE(R"("route-attr-list": {"as-path": "openconfig-bgp-types:IPV4_UNICAST"})"),
     {"vo", "--xml", "{FILE}"}, "<as-path>openconfig-bgp-types:IPV4_UNICAST</as-path>"},
    {"OvStringLeafKeepsAModulePrefix",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"routes": {"route": [
           {"prefix": "10.0.0.0/8", "attributes": {"as-path": "openconfig-rib-bgp:64501"}}]}}}}]}}})",
     {"ov", "--adds", "{FILE}"}, "\"value\": \"openconfig-rib-bgp:64501\""},
    {"OvIdentityLeafStillTakesItsModule",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST",
           "ipv4-unicast": {"loc-rib": {"num-routes": null}}}]}}})",
     {"ov", "--adds", "{FILE}"}, "/loc-rib/num-routes/num-routes\""},
    {"NativeMemberTheModelLacks",
     NATIVE_ROUTE(R"("no-such-leaf": "1", "route-attr-list": {"med": "5", "Norvane-Velanos-ipv4-bgp-oc-oper:medd": "6",
                     "example-ext:x": {"y": 1}}, "no-such-container": {"deeper": 1})"),
     {"vo", "{FILE}"}, "\"med\": 5", false,
     {"ocbgp-map: warning: {FILE}: " NATIVE_ROUTE_POINTER "/no-such-leaf: no such node in "
      "Norvane-Velanos-ipv4-bgp-oc-oper; ignored",
      "ocbgp-map: warning: {FILE}: " NATIVE_ROUTE_POINTER "/route-attr-list/Norvane-Velanos-ipv4-bgp-oc-oper:medd: no "
      "such node in Norvane-Velanos-ipv4-bgp-oc-oper; ignored",
      "ocbgp-map: warning: {FILE}: " NATIVE_ROUTE_POINTER "/no-such-container: no such node in "
      "Norvane-Velanos-ipv4-bgp-oc-oper; ignored"}},
    {"NothingMapped", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {}})", {"vo", "{FILE}"}, "{}\n", true},
    {"NothingMappedInXml", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {}})", {"vo", "--xml", "{FILE}"}, "", true},
    {"OnlyForeignChildren", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"example-ext:x": {"y": 1}}})",
     {"vo", "{FILE}"}, "{}\n", true},
    // The walk adds the top container, which libyang does not print, empty.
    {"OnlyEmptyContainers",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {}}}})", {"vo", "{FILE}"},
     "{\n\n}\n", true},
    {"OnlyEmptyContainersInXml",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {}}}})",
     {"vo", "--xml", "{FILE}"}, "", true},
};

class RunnerMaps : public testing::TestWithParam<MappedCase> {};

TEST_P(RunnerMaps, TheInputAsItIs) {
    const MappedCase &c = GetParam();
    Scratch s;
    const std::string file = s.file("in.json", c.input).string();
    std::vector<std::string> args;
    for (const auto &a : c.args)
        args.push_back(with_file(a, file));
    const Outcome r = runner(s, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (c.whole)
        EXPECT_EQ(r.out, c.out);
    else
        EXPECT_THAT(r.out, testing::HasSubstr(c.out));
    std::vector<std::string> warnings;
    for (const auto &w : c.warnings)
        warnings.push_back(with_file(w, file));
    // With no warnings listed this compares with an empty vector, so an unexpected line on stderr
    // fails the test even though the exit status is 0.
    EXPECT_EQ(lines_of(r.err), warnings);
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerMaps, testing::ValuesIn(kMapped),
                         [](const auto &info) { return std::string(info.param.name); });

// Megabytes of bad input give a line of about a kilobyte: what it echoes is
// cut, on a character's boundary.
struct LongInputCase {
    const char *name;
    const char *direction;
    std::string input; // "{LONG}" stands for a megabyte of `filler`
    // Most rows are refusals. WarningOfALongName sets 0, because an unknown member is ignored with
    // a warning and the long line is then the warning itself.
    int exit_code = 1;
    // One character of two bytes in UTF-8, so a cut made by counting bytes can fall in its middle,
    // which a filler of plain ASCII letters would not reveal.
    const char *filler = "\u00e9";
};

// The start of a request, left open where the first entry's name belongs. What is added must give
// that value and then close the entry, the array and three objects: }]}}}. It has to stay above
// kLongInputs, whose rows are built from it during static initialization, which runs in order of
// definition within a file.
const std::string kLongRequest = R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": )";

// The long text stands in turn in a member name, a value, a list key, an annotation and a string
// that does not end, because each reaches its message by a different kind of error. NameGivenTwice
// carries it twice, which makes an input of about two megabytes.
const LongInputCase kLongInputs[] = {
    {"MalformedName", "vo", NATIVE_ROUTE(R"("a/{LONG}": 1)")},
    {"NameGivenTwice", "vo", NATIVE_ROUTE(R"("{LONG}": 1, "{LONG}": 2)")},
    {"UnterminatedString", "vo", NATIVE_ROUTE(R"("med": "{LONG})")},
    {"ValueTheModelRejects", "vo", NATIVE_ROUTE(R"("route-attr-list": {"med": "{LONG}"})")},
    {"DateTheModelRejects", "vo", NATIVE_ROUTE(R"("last-modified-date": {"time-value": "{LONG}"})")},
    {"NeighborKeyTheModelRejects", "vo",
     R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {
          "open-config-neighbors": {"open-config-neighbor": [{"neighbor-address": "{LONG}"}]}}}}}})"},
    {"UnknownOperation", "ov", kLongRequest + R"("openconfig-bgp-types:IPV4_UNICAST",
                                                 "@afi-safi-name": {"ietf-netconf:operation": "{LONG}"}}]}}})"},
    {"AnnotationOfNothing", "ov", kLongRequest + R"("openconfig-bgp-types:IPV4_UNICAST", "@{LONG}": {}}]}}})"},
    {"WarningOfALongName", "vo", NATIVE_ROUTE(R"("a{LONG}": 1)"), 0, "a"},
    {"RequestValueTheModelRejects", "ov", kLongRequest + R"("{LONG}"}]}}})"},
};

class RunnerLongInput : public testing::TestWithParam<LongInputCase> {};

TEST_P(RunnerLongInput, GivesAShortLine) {
    const LongInputCase &c = GetParam();
    std::string many;
    // Counts bytes, not characters: the two-byte filler is appended 500000 times and the letter
    // "a" a million times, and both give exactly 1000000 bytes.
    while (many.size() < 1000000)
        many += c.filler;
    std::string input = c.input;
    for (auto at = input.find("{LONG}"); at != std::string::npos; at = input.find("{LONG}"))
        input.replace(at, 6, many);
    Scratch s;
    const Outcome r = runner(s, {c.direction, s.file("in.json", input).string()});
    EXPECT_EQ(r.exit_code, c.exit_code);
    const auto lines = lines_of(r.err);
    // The text shown on failure is cut to 2000 bytes here and below, or a failing test would print
    // the megabyte it complains about.
    ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
    EXPECT_LE(lines[0].size(), 1100u) << lines[0].substr(0, 2000);
    // Three fillers in a row show that the line still quotes the start of the input. A limit on
    // length alone would also accept a message that names nothing.
    EXPECT_THAT(lines[0], testing::HasSubstr(std::string(c.filler) + c.filler + c.filler));
    // Json(lines[0]) makes a string value of the line without parsing it. dump() then checks its
    // encoding and throws on invalid UTF-8, so half a character left at the cut makes this fail.
    EXPECT_NO_THROW(Json(lines[0]).dump()) << "cut inside a character";
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerLongInput, testing::ValuesIn(kLongInputs),
                         [](const auto &info) { return std::string(info.param.name); });

// A trace line lost is a failure too, as a lost write of the output is: no
// document is printed, but the adds made are.
TEST(Runner, ATraceWriteThatFailsIsAFailure) {
    ASSERT_TRUE(fs::exists("/dev/full")) << "the test writes to /dev/full, which this system lacks";
    const std::vector<std::vector<std::string>> command_lines = {
        {"vo", "--trace"}, {"vo", "--trace", "--xml"}, {"ov", "--trace"}, {"ov", "--trace", "--adds"}};
    for (const auto &args : command_lines) {
        SCOPED_TRACE(args.back());
        Scratch s;
        const Outcome r = runner(s, args, "", "", "/dev/full");
        EXPECT_EQ(r.exit_code, 1);
        // Adds already made are output in their own right, so they must equal those of a run
        // without a trace. In the other rows stdout stays empty, because a document is not printed
        // after the trace has been lost.
        if (args.back() == "--adds")
            EXPECT_EQ(r.out, runner(s, {"ov", "--adds"}).out);
        else
            EXPECT_THAT(r.out, IsEmpty());
        // The control run: the same broken stderr does no harm when nothing is written to it. It
        // shows that the failure above comes from the lost trace lines and not from the state of
        // stderr as such.
        EXPECT_EQ(runner(s, {args.front()}, "", "", "/dev/full").exit_code, 0) << "nothing to lose without --trace";
    }
}

// A model directory that lacks a module the model imports: the line names
// the module.  (libyang carries the IETF type modules itself.)
TEST(Runner, AModelDirectoryWithoutAnImportNamesIt) {
    // One import is left out at a time, so each iteration has exactly one right answer. With two
    // modules missing the line could name whichever was looked for first.
    for (const char *module :
         {"openconfig-bgp-types", "openconfig-types", "openconfig-extensions", "openconfig-rib-bgp-types"}) {
        SCOPED_TRACE(module);
        Scratch s;
        const fs::path dir = s.dir() / "yang";
        fs::create_directory(dir);
        // Copies the model files except the one under test. The comparison uses the file name
        // without its .yang ending, so it expects files named after their module alone; a name
        // that carried a revision would not match and would be copied after all.
        for (const auto &f : fs::directory_iterator(OCBGP_YANG_DIR))
            if (f.path().extension() == ".yang" && f.path().stem() != module)
                fs::copy(f.path(), dir / f.path().filename());
        for (const char *direction : {"vo", "ov"}) {
            // The path is quoted because the environment prefix goes to the shell as it is, and
            // the space at the end separates it from the program's name.
            const Outcome r = runner(s, {direction}, "OCBGP_YANG_DIR=" + quoted(dir.string()) + " ");
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_THAT(r.out, IsEmpty());
            const auto lines = lines_of(r.err);
            ASSERT_EQ(lines.size(), 1u) << r.err;
            EXPECT_THAT(lines[0], AllOf(StartsWith("ocbgp-map: cannot load "),
                                        testing::HasSubstr("\"" + std::string(module) + "\"")));
        }
    }
}

// What RFC 7951 and the model refuse of a document's members and values: a
// member given twice however written, a request's value or key its type
// refuses, two entries of one key, a member of a module the model lacks.
#define OC_REQUEST(members)                                                                                          \
    R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": )"                               \
    R"("openconfig-bgp-types:IPV4_UNICAST", )" members "}]}}}"
// OC_REQUEST puts its members into the first and sole afi-safi entry, hence index 0. That entry
// already has its key, so a row that gives afi-safi-name again, qualified or not, is giving the
// member a second time.
#define OC_REQUEST_POINTER "/openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0"

const FailureCase kRefusedMembers[] = {
    {"MemberTwiceQualified",
     NATIVE_ROUTE(R"("route-attr-list": {"med": "5", "Norvane-Velanos-ipv4-bgp-oc-oper:med": "6"})"),
     {"vo", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " NATIVE_ROUTE_POINTER
     "/route-attr-list/Norvane-Velanos-ipv4-bgp-oc-oper:med: member given twice"},
    {"OvKeyTwiceQualified", OC_REQUEST(R"("openconfig-rib-bgp:afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST")"),
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " OC_REQUEST_POINTER "/openconfig-rib-bgp:afi-safi-name: member given twice"},
    {"OvValueOfAnotherKind",
     OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"attributes": {"local-pref": "100"}}]}}})"),
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " OC_REQUEST_POINTER "/ipv4-unicast/loc-rib/routes/route/0/attributes/local-pref: value "
     "\"100\" rejected: Invalid non-number-encoded uint32 value \"100\"."},
    {"OvKeyTheModelRejects",
     OC_REQUEST(R"("ipv4-unicast": {"neighbors": {"neighbor": [{"neighbor-address": "not-an-ip"}]}})"),
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " OC_REQUEST_POINTER "/ipv4-unicast/neighbors/neighbor/0/neighbor-address: value "
     "\"not-an-ip\" rejected: Invalid union value \"not-an-ip\""},
    {"OvTwoEntriesOfOneKey",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST"},
          {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST"}]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/1: a second entry with the key "
     "[afi-safi-name='openconfig-bgp-types:IPV4_UNICAST']"},
    {"OvModuleTheModelLacks", OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"example-ext:x": {}}})"), {"ov", "{FILE}"},
     "", 1, "ocbgp-map: {FILE}: " OC_REQUEST_POINTER "/ipv4-unicast/loc-rib/example-ext:x: no module \"example-ext\" in "
     "the model"},
    {"OvNamesakeOfAnotherModule",
     OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"attributes": {"med": 5,
                   "openconfig-bgp-types:med": 7}}]}}})"),
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: {FILE}: " OC_REQUEST_POINTER "/ipv4-unicast/loc-rib/routes/route/0/attributes/openconfig-bgp-types:med: "
     "module \"openconfig-bgp-types\" has no node \"med\" here"},
    // Typed and handed to the walk, whose handler maps no such leaf.
    {"OvIdentityOfTheRibTypesForTheWalk",
     OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{"invalid-reason":
                   "openconfig-rib-bgp-types:INVALID_AS_LOOP"}]}}})"),
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: mapping failed at " OC_REQUEST_POINTER "/ipv4-unicast/loc-rib/routes/route/0/invalid-reason: "
     "0x00000033 YMAP_RC_NO_MAPPING"},
};

// The table runs through the body of RunnerFailure again. The prefix must differ from the one used
// for kFailures, as googletest identifies an instantiation by prefix and suite together.
INSTANTIATE_TEST_SUITE_P(RunnerRefusedMembers, RunnerFailure, testing::ValuesIn(kRefusedMembers),
                         [](const auto &info) { return std::string(info.param.name); });


// What a request holds reaches the walk as the model types it: a node of the
// model's augment, which the walk's augment hook answers; values in their
// canonical form; a leap second as written; an IPv4 next hop with a zone as
// an IPv4 address; a leaf-list matched by its value and selected by the
// select-all that the content matches alone make, both.  A native leap
// second is printed as written.
#define NATIVE_NS "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper"
// Wraps the members in a single route and hands the result to OC_REQUEST. A raw string is one
// token to the preprocessor, so the commas and parentheses inside it do not split the macro's
// argument.
#define OC_ROUTE_REQUEST(members) OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"routes": {"route": [{)" members "}]}}}")

const MappedCase kReadMembers[] = {
    {"OvNodeOfTheAugment",
     OC_ROUTE_REQUEST(R"("prefix": "10.0.0.0/8", "openconfig-rib-bgp-ext:reject-reason":
                         "openconfig-rib-bgp-types:REJECTED_IMPORT_POLICY")"),
     {"ov", "{FILE}"}, "\"route\": \"10.0.0.0/8\""},
    {"OvValuesInCanonicalForm", OC_ROUTE_REQUEST(R"("prefix": "10.0.0.1/8")"), {"ov", "--adds", "{FILE}"},
     "\"value\": \"10.0.0.0/8\""},
    {"OvLeapSecond", OC_ROUTE_REQUEST(R"("last-modified-date": "1990-12-31T15:59:60-08:00")"),
     {"ov", "--adds", "{FILE}"}, "/last-modified-date/time-value\", \"ns\": \"" NATIVE_NS "\", \"value\": "
                                 "\"1990-12-31T15:59:60-08:00\""},
    {"OvNextHopWithAZone", OC_ROUTE_REQUEST(R"("attributes": {"next-hop": "192.0.2.1%eth0"})"),
     {"ov", "--adds", "{FILE}"}, "/next-hop/ipv4-address\", \"ns\": \"" NATIVE_NS "\", \"value\": "
                                 "\"192.0.2.1%eth0\""},
    // Of an interface this machine lacks: the family needs no zone resolved.
    {"OvIpv6NextHopWithAnUnknownZone", OC_ROUTE_REQUEST(R"("attributes": {"next-hop": "fe80::1%zz9"})"),
     {"ov", "--adds", "{FILE}"}, "/next-hop/ipv6-address\", \"ns\": \"" NATIVE_NS "\", \"value\": "
                                 "\"fe80::1%zz9\""},
    {"OvLeafListMatchedAndSelected",
     OC_ROUTE_REQUEST(R"("ext-attributes": {"cluster-list": ["192.0.2.1"], "aigp": "0"})"), {"ov", "{FILE}"}, R"("cluster": [
                      "192.0.2.1",
                      null
                    ],)"},
    {"LeapSecond", NATIVE_ROUTE(R"("last-modified-date": {"time-value": "1990-12-31T23:59:60Z"})"), {"vo", "{FILE}"},
     "\"last-modified-date\": \"1990-12-31T23:59:60Z\""},
    // Decimal, where libyang alone would read octal 8.
    {"OvUint64AsDecimal", OC_REQUEST(R"("ipv4-unicast": {"loc-rib": {"num-routes": "010"}})"),
     {"ov", "--adds", "{FILE}"}, "/num-routes/num-routes\", \"ns\": \"" NATIVE_NS "\", \"value\": \"10\""},
};

INSTANTIATE_TEST_SUITE_P(RunnerReadMembers, RunnerMaps, testing::ValuesIn(kReadMembers),
                         [](const auto &info) { return std::string(info.param.name); });

// A walk's refusal points to the request member it was in, as the request
// writes it: a list entry by its place in its array, a name with the module
// it was written with.
const FailureCase kWalkPositions[] = {
    {"WhenFalseOfTheContainer",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
          {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST", "ipv4-unicast": {"loc-rib": {}}}]}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: mapping failed at /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/0/ipv4-unicast: 0xaaf2ec00 "
     "YMAP_ERR_WHEN_FALSE"},
    {"UnsupportedTagAfterASibling",
     OC_ROUTE_REQUEST(R"("prefix": "10.0.0.0/8"}, {"attributes": {"med": 5}, "no-such-leaf": 1)"), {"ov", "{FILE}"},
     "", 1,
     "ocbgp-map: mapping failed at " OC_REQUEST_POINTER "/ipv4-unicast/loc-rib/routes/route/1/no-such-leaf: "
     "0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG (error_tag \"no-such-leaf\")"},
    {"AsWritten",
     R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST",
          "openconfig-rib-bgp:ipv4-unicast": {"neighbors": {"neighbor": [{"neighbor-address": "192.0.2.1"},
          {"neighbor-address": "192.0.2.2", "adj-rib-in-pre": {"routes": {"route": {"no-such-leaf": 1}}}}]}}}}}})",
     {"ov", "{FILE}"}, "", 1,
     "ocbgp-map: mapping failed at /openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/openconfig-rib-bgp:ipv4-unicast/"
     "neighbors/neighbor/1/adj-rib-in-pre/routes/route/no-such-leaf: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG"},
};

INSTANTIATE_TEST_SUITE_P(RunnerWalkPositions, RunnerFailure, testing::ValuesIn(kWalkPositions),
                         [](const auto &info) { return std::string(info.param.name); });

// A date prints the same bytes in every time zone of the process, in both
// directions, and as a date of the model: its instant in UTC, or as written
// where UTC would leave the years 0000 to 9999.  POSIX zone rules need no
// time zone database.
TEST(Runner, DatesPrintTheSameInEveryTimeZone) {
    const char *const dates[] = {"2024-05-14T09:30:11Z",      "2024-05-14T15:15:11.5+05:45",
                                 "9999-12-31T23:59:59Z",      "9999-12-31T23:59:59-23:59",
                                 "9999-12-31T23:59:59+23:59", "0000-01-01T00:00:00Z",
                                 "0000-01-01T00:00:00+23:59", "0000-01-01T00:00:00-23:59",
                                 "1990-12-31T15:59:60-08:00", "2000-12-31T00:00:00-00:00"};
    std::string native, request;
    for (std::size_t i = 0; i < std::size(dates); i++) {
        const std::string prefix = "10.0." + std::to_string(i) + ".0/24", date = dates[i];
        native += std::string(i == 0 ? "" : ", ") + R"({"route": ")" + prefix + R"(", "last-modified-date": {"time-value": ")" +
                  date + "\"}}";
        request += std::string(i == 0 ? "" : ", ") + R"({"prefix": ")" + prefix + R"(", "last-modified-date": ")" + date + "\"}";
    }
    Scratch s;
    const std::string native_file =
        s.file("rib.json", R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": )"
                           R"({"ipv4-unicast": {"loc-rib": {"routes": {"route": [)" +
                               native + "]}}}}}}}")
            .string();
    const std::string request_file =
        s.file("request.json", R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": )"
                               R"("openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"routes": )"
                               R"({"route": [)" + request + "]}}}}]}}}")
            .string();
    const std::regex model_date(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[\+\-]\d{2}:\d{2}))");
    const std::regex printed_date(R"re("(last-modified-date|time-value)": "([^"]*)")re");
    for (const std::vector<std::string> &args : {std::vector<std::string>{"vo", native_file},
                                                 {"vo", "--xml", native_file}, {"ov", request_file}}) {
        SCOPED_TRACE(args[1]);
        std::string in_utc;
        for (const char *tz : {"UTC0", "NPT-5:45", "LINT-14", "SST11"}) {
            SCOPED_TRACE(tz);
            const Outcome r = runner(s, args, std::string("TZ=") + tz + " ");
            ASSERT_EQ(r.exit_code, 0) << r.err;
            if (in_utc.empty())
                in_utc = r.out;
            EXPECT_EQ(r.out, in_utc);
        }
        if (args[1] == "--xml")
            continue; // the JSON documents hold the same values
        std::size_t seen = 0;
        for (auto m = std::sregex_iterator(in_utc.begin(), in_utc.end(), printed_date); m != std::sregex_iterator();
             ++m, seen++)
            EXPECT_TRUE(std::regex_match((*m)[2].str(), model_date)) << (*m)[2];
        EXPECT_EQ(seen, std::size(dates));
    }
}

// Whatever bytes the input or the command line hold, a refusal is one line
// of valid UTF-8 on stderr with exit 1 (2 and the usage line for the
// command line) and nothing on stdout; one row per way a user met it.
struct AnyBytesCase {
    const char *name;
    // A std::string and not a const char *, because an input may hold a NUL byte, at which a C
    // string would end.
    std::string input;             // written to {FILE}
    std::vector<std::string> args; // "{FILE}", "{EXE}" as they stand for
    int exit_code;
    // Compared in full, unlike the prefixes of FailureCase, so that a raw byte further along a
    // line is noticed too.
    std::vector<std::string> err;  // the stderr lines, exactly
    const char *stdout_to = "";    // default: read back, and empty
};

// In the raw string \n is two characters, a JSON escape, which the JSON parser turns into a real
// line feed. Echoed as it is, the value would start a second line that looks like one of the
// program's own; the expected message has it escaped again.
const std::string kForgedLine = NATIVE_ROUTE(R"("route-attr-list": {"med": "x\nocbgp-map: forged"})");

const AnyBytesCase kAnyBytes[] = {
    {"NulAfterTheDocument", std::string(R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {}})") + '\0' + "garbage",
     {"vo", "{FILE}"}, 1,
     {"ocbgp-map: {FILE}: malformed JSON: parse error at line 1, column 48: a NUL byte, which no JSON text holds"}},
    {"EndlessInput", "", {"ov", "/dev/zero"}, 1,
     {"ocbgp-map: /dev/zero: malformed JSON: parse error at line 1, column 1: a NUL byte, which no JSON text holds"}},
    {"EndlessStandardInput", "", {"sh", "-c", "exec \"$0\" vo - </dev/zero", "{EXE}"}, 1,
     {"ocbgp-map: standard input: malformed JSON: parse error at line 1, column 1: a NUL byte, which no JSON text "
      "holds"}},
    {"ValueForgingALine", kForgedLine, {"vo", "{FILE}"}, 1,
     {"ocbgp-map: the OpenConfig tree does not fit the model: " OC_ROUTE_PATH "/attributes/med: value "
      "\"x\\nocbgp-map: forged\" rejected: Invalid type uint32 value \"x\\nocbgp-map: forged\". (Schema location "
      "\"/openconfig-rib-bgp:bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/med\".)"}},
    {"BadByteInTheParsersMessage", "{\"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp\": {\"bgp-rib\": \xff\x1b}}",
     {"vo", "{FILE}"}, 1,
     {"ocbgp-map: {FILE}: malformed JSON: parse error at line 1, column 57: syntax error while parsing value - "
      "invalid literal; last read: '\"bgp-rib\": \\xff'"}},
    {"FileNameOfTwoLines", "", {"vo", "/nonexistent/a\nb.json"}, 1,
     {"ocbgp-map: /nonexistent/a\\nb.json: unreadable: No such file or directory"}},
    {"FlagGivenAValue", "", {"vo", "--trace=\x1b[2J"}, 2,
     {"ocbgp-map: --trace takes no value: \"--trace=\\u001b[2J\"", "usage: " VO_USAGE}},
    {"AddsLostAndTheWalkFailed", kAugmentToCreate, {"ov", "--adds", "{FILE}"}, 1,
     {"ocbgp-map: mapping failed at " OC_AUGMENTED_ROUTE_POINTER "/openconfig-rib-bgp-ext:reject-reason: 0xaaf2ee00 "
      "YMAP_ERR_AUGMENT_ADD (error_tag \"reject-reason\")"},
     "/dev/full"},
};

TEST(Runner, AnyBytesGiveOneLine) {
    for (const AnyBytesCase &c : kAnyBytes) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const std::string file = s.file("in.json", c.input).string();
        std::vector<std::string> args;
        // Here a placeholder is replaced just when it is the whole argument, unlike in
        // with_file(), which is still used for the expected lines below.
        for (const std::string &a : c.args)
            args.push_back(a == "{FILE}" ? file : a == "{EXE}" ? OCBGP_MAP_EXE : a);
        // Rows that start with sh name the program through "{EXE}" in their own arguments, as they
        // need the shell for a redirection; the others get the program put in front, as runner()
        // would do.
        if (args.front() != "sh")
            args.insert(args.begin(), OCBGP_MAP_EXE);
        const Outcome r = run(s, "", args, c.stdout_to);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // Holds for the row that writes to /dev/full as well: the scratch directory is new, so
        // there is no "out" file to read back.
        EXPECT_THAT(r.out, IsEmpty());
        std::vector<std::string> err;
        for (const std::string &line : c.err)
            err.push_back(with_file(line, file));
        EXPECT_EQ(lines_of(r.err), err);
        // Checks the encoding of stderr as a whole; dump() throws on bytes that are not valid
        // UTF-8, such as an \xff copied from the input.
        EXPECT_NO_THROW(Json(r.err).dump()) << "not UTF-8";
    }
}

// "-" reads the document from standard input as FILE reads it from a file,
// and --kind=N is --kind N.
TEST(Runner, StandardInputAndJoinedValuesReadAsTheirLongForms) {
    Scratch s;
    for (const auto &[direction, file] : {std::pair{"vo", OCBGP_SAMPLE}, std::pair{"ov", OCBGP_REQUEST}}) {
        SCOPED_TRACE(direction);
        const Outcome from_file = runner(s, {direction, file});
        // run() ties stdin to /dev/null, so the inner shell opens the file itself. After -c the
        // first argument is $0, the program; $1 is the direction and $2 the file. Passing them as
        // arguments instead of pasting them into the script keeps odd characters in a path
        // harmless. The program sees "-" and not the file's name.
        const Outcome piped = run(s, "", {"sh", "-c", "exec \"$0\" \"$1\" - < \"$2\"", OCBGP_MAP_EXE, direction, file});
        EXPECT_EQ(piped.exit_code, 0) << piped.err;
        EXPECT_EQ(piped.out, from_file.out);
    }
    EXPECT_EQ(runner(s, {"ov", "--adds", "--kind=10"}).out, runner(s, {"ov", "--adds", "--kind", "10"}).out);
}


// What the output would lose as it is printed: a leaf the native tree gives
// two values is refused, naming both, instead of printed with the last; in
// XML a CR, which a reader would take for LF, is written as a reference.
struct KeptValueCase {
    const char *name;
    const char *input;
    std::vector<std::string> args; // "{FILE}" stands for the input file
    int exit_code;
    // Either a piece of stdout or, when empty, the demand that stdout be empty; the test has to
    // tell the two apart itself.
    const char *out; // stdout holds it; "": stdout is empty
    const char *err; // all of stderr
};

// In LeafGivenTwoValues the two med members belong to different modules, so the document is valid
// JSON without a repeated name, yet both reach the same OpenConfig leaf. In the other row the JSON
// escape \r becomes a real carriage return, which XML readers normalize to a line feed unless it
// is written as &#13;.
const KeptValueCase kKeptValues[] = {
    {"LeafGivenTwoValues", NATIVE_ROUTE(R"("route-attr-list": {"med": "5", "example-ext:med": "7"})"),
     {"vo", "{FILE}"}, 1, "",
     "ocbgp-map: " OC_ROUTE_PATH "/attributes/med: a second value \"7\" for a leaf that holds \"5\"\n"},
    {"CarriageReturnInXml", NATIVE_ROUTE(R"("route-attr-list": {"as-path": "64501\r64502"})"), {"vo", "--xml", "{FILE}"},
     0, "<as-path>64501&#13;64502</as-path>", ""},
};

// The runner on input written to a file, "{FILE}" in args standing for it.
Outcome runner_on(const Scratch &s, const std::string &input, const std::vector<std::string> &args) {
    // The fixed name means that a second call with the same Scratch replaces the input of the
    // first.
    const std::string file = s.file("in.json", input).string();
    std::vector<std::string> given;
    for (const auto &a : args)
        given.push_back(with_file(a, file));
    return runner(s, given);
}

TEST(Runner, OutputKeepsEveryValueMapped) {
    for (const KeptValueCase &c : kKeptValues) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const Outcome r = runner_on(s, c.input, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // Each string contains the empty string, so HasSubstr would accept whatever was printed;
        // emptiness needs a check of its own.
        if (*c.out == '\0')
            EXPECT_THAT(r.out, IsEmpty());
        else
            EXPECT_THAT(r.out, testing::HasSubstr(c.out));
        EXPECT_EQ(r.err, c.err);
    }
}

// The warnings of members the native schema lacks go out with a mapped
// result only, after the document, the first 16 named and then their count:
// a run that exits 1 prints its one line alone, whatever made it fail.
TEST(Runner, WarnsOfIgnoredMembersOnlyWhenItMapped) {
    constexpr int kUnknown = 18;
    std::string unknown;
    std::vector<std::string> warnings;
    for (int i = 0; i < kUnknown; i++) {
        unknown += "\"x" + std::to_string(i) + "\": 1, ";
        if (i < 16)
            warnings.push_back("ocbgp-map: warning: {FILE}: " NATIVE_ROUTE_POINTER "/x" + std::to_string(i) +
                               ": no such node in Norvane-Velanos-ipv4-bgp-oc-oper; ignored");
    }
    warnings.push_back("ocbgp-map: warning: {FILE}: 2 more such members; ignored");
    const struct {
        const char *name;
        const char *members; // the route's, after the prefix and the members it lacks
        std::vector<std::string> args;
        const char *stdout_to; // "": read back
        int exit_code;
        std::vector<std::string> err; // "": the warnings
    } cases[] = {
        {"Mapped", R"("route-attr-list": {"med": "5"})", {"vo", "{FILE}"}, "", 0, {}},
        {"MappedInXml", R"("route-attr-list": {"med": "5"})", {"vo", "--xml", "{FILE}"}, "", 0, {}},
        {"ValueTheModelRejects", R"("route-attr-list": {"med": "x"})", {"vo", "{FILE}"}, "", 1,
         {"ocbgp-map: the OpenConfig tree does not fit the model: " OC_ROUTE_PATH "/attributes/med: value \"x\" "
          "rejected: Invalid type uint32 value \"x\". (Schema location \"/openconfig-rib-bgp:bgp-rib/afi-safis/"
          "afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/med\".)"}},
        {"LeafGivenTwoValues", R"("route-attr-list": {"med": "5", "example-ext:med": "7"})", {"vo", "{FILE}"}, "", 1,
         {"ocbgp-map: " OC_ROUTE_PATH "/attributes/med: a second value \"7\" for a leaf that holds \"5\""}},
        {"OutputLost", R"("route-attr-list": {"med": "5"})", {"vo", "{FILE}"}, "/dev/full", 1,
         {"ocbgp-map: cannot write the output: No space left on device"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const auto route = [](const std::string &members) {
            std::string r = NATIVE_ROUTE("{MEMBERS}");
            return r.replace(r.find("{MEMBERS}"), 9, members);
        };
        const std::string plain = s.file("plain.json", route(c.members)).string();
        const std::string file = s.file("in.json", route(unknown + c.members)).string();
        std::vector<std::string> args, plain_args;
        for (const std::string &a : c.args) {
            args.push_back(with_file(a, file));
            plain_args.push_back(with_file(a, plain));
        }
        const Outcome r = runner(s, args, "", c.stdout_to);
        EXPECT_EQ(r.exit_code, c.exit_code);
        std::vector<std::string> err;
        for (const std::string &line : c.err.empty() ? warnings : c.err)
            err.push_back(with_file(line, file));
        EXPECT_EQ(lines_of(r.err), err);
        if (c.exit_code == 0) {
            EXPECT_EQ(r.out, runner(s, plain_args).out) << "the members it lacks are not ignored";
        } else if (*c.stdout_to == '\0') {
            EXPECT_THAT(r.out, IsEmpty());
        }
    }
}

// ---- big documents: a reader that stops early, memory that runs out ---------

// The last two octets of the i-th of a series of IPv4 addresses.
std::string octets(int i) { return std::to_string(i / 256) + "." + std::to_string(i % 256); }

// A native tree of n IPv4 Loc-RIB routes, and a request of them by prefix.
std::string native_routes(int n) {
    std::string routes;
    for (int i = 0; i < n; i++)
        routes += std::string(i == 0 ? "" : ",") + R"({"route": "10.)" + octets(i) +
                  R"(.0/24", "route-attr-list": {"med": ")" + std::to_string(i) +
                  R"(", "as-path": "64501 64502", "next-hop": {"ipv4-address": "192.0.2.1"}}})";
    return R"({"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp": {"bgp-rib": {"afi-safi-table": {"ipv4-unicast": {)"
           R"("loc-rib": {"routes": {"route": [)" +
           routes + "]}}}}}}}";
}

// An IPv4 unicast request of n entries of a list below ipv4-unicast: `open`
// opens it, entry(i) is its i-th entry and `close` closes it.
std::string requested(int n, const char *open, std::string (*entry)(int), const char *close) {
    std::string entries;
    for (int i = 0; i < n; i++)
        entries += std::string(i == 0 ? "" : ",") + entry(i);
    return kLongRequest + R"("openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {)" + open + entries + close +
           "}}]}}}";
}

std::string requested_routes(int n) {
    return requested(
        n, R"("loc-rib": {"routes": {"route": [)",
        [](int i) { return R"({"prefix": "10.)" + octets(i) + R"(.0/24"})"; }, "]}}");
}

// Every route of every RIB of n neighbors: many adds for a short request.
std::string requested_neighbors(int n) {
    return requested(
        n, R"("neighbors": {"neighbor": [)",
        [](int i) { return R"({"neighbor-address": "192.0.)" + octets(i) + R"("})"; }, "]}");
}

// `| head` reads the start and closes the pipe: the run ends there, with no
// line and exit 0, whatever was left to write.
TEST(Runner, AReaderThatClosesThePipeEndsTheRunQuietly) {
    Scratch s;
    // 3000 routes make an output larger than a pipe holds, 64 KiB by default on Linux. A small
    // document would fit into the pipe whole, and the program would be done before it could notice
    // that the reader had gone.
    const std::string native = s.file("rib.json", native_routes(3000)).string();
    const std::string request = s.file("request.json", requested_routes(3000)).string();
    const std::string status = (s.dir() / "status").string();
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"vo", native}, {"vo", "--xml", native}, {"vo", "--trace", native}, {"ov", "--adds", request}}) {
        SCOPED_TRACE(args[1]);
        // The status of a pipeline is that of its last command, here head, so the subshell writes
        // the program's own status to a file. 2>&1 sends stderr into the pipe as well, which lets
        // the --trace row meet the closed pipe with its trace lines.
        std::vector<std::string> argv = {"sh", "-c", R"(("$0" "$@" 2>&1; echo $? >"$STATUS") | head -c 1 >/dev/null)",
                                         OCBGP_MAP_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        const Outcome r = run(s, "STATUS=" + quoted(status) + " ", argv);
        EXPECT_EQ(r.exit_code, 0);
        // Death by SIGPIPE would be recorded as 141, which is 128 + 13, and a reported write error
        // as 1. Just a deliberate, quiet end gives 0. The file is written anew by each run.
        EXPECT_EQ(slurp(status), "0\n");
        EXPECT_THAT(r.err, IsEmpty());
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OCBGP_ADDRESS_SPACE_RESERVED 1 // the sanitizer maps terabytes of shadow memory at start
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The inner #if is nested rather than joined with && because a compiler without __has_feature
// could not parse the call, even behind a false defined(). The macro is tested for being defined,
// so its value does not matter.
#define OCBGP_ADDRESS_SPACE_RESERVED 1
#endif
#endif

// The runner with its address space limited to `kib` KiB.
Outcome limited(const Scratch &s, std::size_t kib, const std::vector<std::string> &args) {
    // The limit is set in the inner shell and inherited by the program. && keeps the program from
    // running without a limit if ulimit refuses, and exec puts the program in the shell's place,
    // so that the exit status comes from it directly.
    std::vector<std::string> argv = {"sh", "-c", "ulimit -v " + std::to_string(kib) + R"( && exec "$0" "$@")",
                                     OCBGP_MAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(s, "", argv);
}

// The least limit, to within `within` KiB, under which `holds` of the run.
template <class Holds>
std::size_t least_limit(const Scratch &s, const std::vector<std::string> &args, Holds holds, std::size_t within) {
    // In KiB: 1 MiB, taken to be too little, and 4 GiB, taken to be enough. Neither end is tried,
    // so a program that needs more than 4 GiB would still get 4 GiB as its answer.
    std::size_t fails = 1024, holds_at = 4u << 20;
    // Halves the interval and keeps one end at a limit that failed and the other at one that held.
    // This presumes that more memory does not turn success into failure. From 4193280 KiB down to
    // 16 takes 18 runs of the program.
    while (holds_at - fails > within) {
        const std::size_t mid = (fails + holds_at) / 2;
        (holds(limited(s, mid, args)) ? holds_at : fails) = mid;
    }
    return holds_at;
}

// Memory that runs out, wherever it runs out, ends the run in one line that
// says so and what the run was doing: exit 1, nothing on stdout, never a
// signal and never a line that blames the input or the model.  The limits
// range from the least the program starts under (below, the dynamic loader
// refuses it, exit 127) to the least it maps under.
TEST(Runner, RunningOutOfMemoryIsOneLine) {
#ifdef OCBGP_ADDRESS_SPACE_RESERVED
    GTEST_SKIP() << "a sanitizer reserves the address space a limit would bound";
#endif
    Scratch s;
    const struct {
        std::vector<std::string> args;
        std::set<std::string> doing; // what the run must be seen to run out of memory while doing
    } cases[] = {
        {{"vo", s.file("rib.json", native_routes(1500)).string()},
         {"reading the input", "loading the model", "mapping", "typing the output", "validating the output"}},
        {{"ov", s.file("request.json", requested_routes(3000)).string()}, {"reading the input", "mapping"}},
    };
    const std::string kLine = "ocbgp-map: out of memory while ";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome full = runner(s, c.args);
        ASSERT_EQ(full.exit_code, 0) << full.err;
        const std::size_t starts = least_limit(s, c.args, [](const Outcome &r) { return r.exit_code != 127; }, 16);
        const std::size_t maps = least_limit(s, c.args, [](const Outcome &r) { return r.exit_code == 0; }, 16);
        std::set<std::string> doing;
        constexpr std::size_t kSteps = 48;
        for (std::size_t i = 0; i < kSteps; i++) {
            const std::size_t kib = starts + (maps - starts) * i / kSteps;
            SCOPED_TRACE(std::to_string(kib) + " KiB");
            const Outcome r = limited(s, kib, c.args);
            if (r.exit_code == 0) {
                EXPECT_EQ(r.out, full.out);
                EXPECT_THAT(r.err, IsEmpty());
                continue;
            }
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_THAT(r.out, IsEmpty());
            const auto lines = lines_of(r.err);
            ASSERT_EQ(lines.size(), 1u) << r.err;
            ASSERT_THAT(lines[0], StartsWith(kLine));
            doing.insert(lines[0].substr(kLine.size()));
        }
        EXPECT_THAT(doing, testing::IsSupersetOf(c.doing));
    }
}

// Memory that runs out while --adds writes its lines leaves whole lines: what
// stdout holds then is the first lines of the full run's, up to a line's
// end, and the one line on stderr says memory ran out.
TEST(Runner, RunningOutOfMemoryLeavesWholeAddLines) {
#ifdef OCBGP_ADDRESS_SPACE_RESERVED
    GTEST_SKIP() << "a sanitizer reserves the address space a limit would bound";
#endif
    Scratch s;
    const std::vector<std::string> args = {"ov", "--adds", s.file("request.json", requested_neighbors(400)).string()};
    const Outcome full = runner(s, args);
    ASSERT_EQ(full.exit_code, 0) << full.err;
    const std::size_t starts = least_limit(s, args, [](const Outcome &r) { return r.exit_code != 127; }, 16);
    const std::size_t maps = least_limit(s, args, [](const Outcome &r) { return r.exit_code == 0; }, 16);
    std::size_t refused_after_lines = 0;
    constexpr std::size_t kSteps = 40;
    for (std::size_t i = 0; i < kSteps; i++) {
        const std::size_t kib = starts + (maps - starts) * i / kSteps;
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        const Outcome r = limited(s, kib, args);
        if (r.exit_code == 0)
            continue;
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_THAT(lines_of(r.err), testing::ElementsAre(StartsWith("ocbgp-map: out of memory while ")));
        EXPECT_TRUE(r.out.empty() || r.out.back() == '\n')
            << "cut in a line: ..." << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 80));
        EXPECT_TRUE(full.out.starts_with(r.out)) << "not the full run's first lines";
        refused_after_lines += r.out.empty() ? 0 : 1;
    }
    EXPECT_GT(refused_after_lines, 0u) << "no limit ran out of memory after lines were written";
}

} // namespace
