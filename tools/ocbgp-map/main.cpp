// ocbgp-map: runs the mapping library on the stand-in host.
//
//   ocbgp-map vo [--trace] [--xml] [FILE]
//
// reads a native oc-bgp tree in RFC 7951 JSON (default: the bundled
// sample), maps it through the native-to-OpenConfig entry point for request
// kind 10 and prints the OpenConfig tree, typed and validated against the
// published model, as RFC 7951 JSON (or XML) on stdout.  --trace echoes the
// trace-buffer lines on stderr.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "rfc7951.h"
#include "ymap_oc_bgp.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

namespace {

enum Exit { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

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

struct Options {
    bool trace = false;
    bool xml = false;
    std::string file = OCBGP_SAMPLE;
};

bool parse_args(int argc, char **argv, Options &o) {
    if (argc < 2 || strcmp(argv[1], "vo") != 0)
        return false;
    bool have_file = false;
    for (int i = 2; i < argc; i++) {
        const std::string_view a = argv[i];
        if (a == "--trace")
            o.trace = true;
        else if (a == "--xml")
            o.xml = true;
        else if (a.starts_with("-") || have_file)
            return false;
        else {
            o.file = argv[i];
            have_file = true;
        }
    }
    return true;
}

int fail(const std::string &what) {
    fprintf(stderr, "ocbgp-map: %s\n", what.c_str());
    return EXIT_FAILED;
}

bool is_native_top(const zel_map_node &n) {
    return n.tag != nullptr && strcmp(n.tag, "oc-bgp") == 0 && n.ns != nullptr &&
           strcmp(n.ns, YMAP_NATIVE_NS) == 0 && (n.node_flags & ZEL_NODE_HAS_CHILDREN) != 0;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!parse_args(argc, argv, opt)) {
        fprintf(stderr, "usage: ocbgp-map vo [--trace] [--xml] [FILE]\n");
        return EXIT_USAGE;
    }

    std::unique_ptr<zel::JsonTree> input;
    try {
        input = zel::JsonTree::from_file(opt.file);
    } catch (const zel::JsonError &e) {
        return fail(opt.file + ": " + e.what());
    }
    if (input->top().size() != 1 || !is_native_top(input->top()[0]))
        return fail(opt.file + ": not one native tree: the document holds exactly the member "
                               "\"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp\", an object");

    std::unique_ptr<zel::OcModel> model;
    try {
        model = std::make_unique<zel::OcModel>();
    } catch (const std::exception &e) {
        return fail(e.what());
    }

    zel::Host host(ZEL_REQUEST_KIND_10);
    host.recording = false;
    host.script.should_log = false; // the filtered log is not for this tool
    host.ctx()->trace_on = opt.trace ? 1 : 0;
    host.logs_to_stderr = opt.trace;
    const uint32_t rc = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &input->top()[0], host.out());
    if (rc != YMAP_OK) {
        char line[96];
        snprintf(line, sizeof line, "mapping failed: 0x%08x %s", rc, result_name(rc));
        return fail(line);
    }

    try {
        const std::string text =
            model->print(host.out_root(), opt.xml ? zel::OcModel::Format::xml : zel::OcModel::Format::json);
        fputs(text.c_str(), stdout);
    } catch (const std::exception &e) {
        return fail(std::string("the OpenConfig tree does not fit the model: ") + e.what());
    }
    return fflush(stdout) == 0 ? EXIT_OK : fail("cannot write the output");
}
