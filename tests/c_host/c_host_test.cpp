// The C host (c_host.c), written from the public headers alone, against the
// stand-in host on the same input: the bundled request and a small native
// tree make the same adds with the same result, and a request left out is
// refused through the entry point's own log points before any other call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "rfc7951.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// c_host's output lines, or none with a failure when it did not run to its end.
std::vector<std::string> c_host(const std::string &args) {
    const std::string cmd = std::string(C_HOST) + " " + C_HOST_LIBRARY + " " + args;
    FILE *out = popen(cmd.c_str(), "r");
    if (out == nullptr) {
        ADD_FAILURE() << "cannot run " << cmd;
        return {};
    }
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = fgetc(out)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    const int status = pclose(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << cmd << " ended with status " << status;
        return {};
    }
    return lines;
}

std::vector<std::string> starting_with(const std::vector<std::string> &lines, const std::string &head) {
    std::vector<std::string> out;
    for (const auto &l : lines)
        if (l.starts_with(head))
            out.push_back(l);
    return out;
}

// An add as c_host prints it.
std::string add_line(const zel::AddCall &a, zel::Host &host) {
    const auto *input = a.parent != static_cast<const void *>(host.out())
                            ? static_cast<const zel_map_node *>(a.parent)
                            : nullptr;
    return "add " + (input != nullptr ? "@" + std::string(input->tag) : std::string("out")) + " " + a.path +
           " ns=" + a.ns.value_or("null") + " value=" + a.value.value_or("null") +
           " src=" + (a.src_node != nullptr ? "1" : "0") + " out=" + (a.wants_out_node ? "1" : "0") +
           " multi=" + std::to_string(a.multi) + " flag=" + std::to_string(a.add_flag);
}

std::string result_line(uint32_t rc) {
    char buf[32];
    snprintf(buf, sizeof buf, "result 0x%08x", rc);
    return buf;
}

struct Input {
    const char *tree; // c_host's name for it
    const char *file; // the same tree for the stand-in host
    zel::JsonTree::Mode mode;
    EntryPoint entry;
};

const Input kInputs[] = {
    {"request", C_HOST_REQUEST, zel::JsonTree::Mode::request, ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib},
    {"native", C_HOST_NATIVE, zel::JsonTree::Mode::data_tree, ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp},
};

TEST(CHost, MakesTheStandInHostsAdds) {
    for (const Input &in : kInputs) {
        SCOPED_TRACE(in.tree);
        auto tree = zel::JsonTree::from_file(in.file, in.mode);
        ASSERT_EQ(tree->top().size(), 1u);
        zel::Host host;
        host.ctx()->trace_on = 0;
        host.set_request_tree(&tree->top()[0]);
        const uint32_t rc = in.entry(host.ctx(), &tree->top()[0], host.out());
        std::vector<std::string> adds;
        for (const auto &a : host.adds())
            adds.push_back(add_line(a, host));

        const auto lines = c_host(in.tree);
        EXPECT_THAT(starting_with(lines, "add "), ElementsAreArray(adds));
        EXPECT_THAT(lines, Contains(result_line(rc)));
        EXPECT_THAT(lines, Contains("balanced"));
        EXPECT_FALSE(adds.empty());
    }
    // The AFI key's record, the C host's own, as the library left it.
    EXPECT_THAT(starting_with(c_host("native"), "value_ns "),
                ElementsAre("value_ns /bgp-rib/afi-safis/afi-safi/afi-safi-name " YMAP_OC_RIB_BGP_TYPES_NS));
}

TEST(CHost, AMissingRequestIsRefusedBeforeAnyOtherCall) {
    const struct {
        const char *tree, *entry;
    } entries[] = {{"request", "ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib"},
                   {"native", "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp"}};
    // A trace line's source line and context are the build's and the run's.
    const std::regex varies(":[0-9]+ ctx=0x[0-9a-f]+,");
    for (const auto &e : entries) {
        for (const char *left_out : {"no-request", "no-request-info"}) {
            SCOPED_TRACE(std::string(e.tree) + " " + left_out);
            std::vector<std::string> lines;
            for (const auto &l : c_host(std::string(e.tree) + " " + left_out))
                lines.push_back(std::regex_replace(l, varies, ":L ctx=C,"));
            EXPECT_THAT(lines, ElementsAre("log TRC: ZEL: ctx=%p,Start",
                                           std::string("trace #1: TRC: ") + e.entry + ":L ctx=C,Start",
                                           "log ERR: ZEL: ctx=%p,Invalid arguments passed!",
                                           std::string("trace #2: ERR: ") + e.entry +
                                               ":L ctx=C,Invalid arguments passed!",
                                           result_line(YMAP_ERR_INVALID_ARGS), "calls 0", "balanced"));
        }
    }
}

} // namespace
