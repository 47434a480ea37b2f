// ocbgp-map: runs the mapping library on the stand-in host, in either
// direction; see help_text() in runner.cpp.
#include "runner.h"

int main(int argc, char **argv) {
    const std::optional<ocbgp_map::Options> opt = ocbgp_map::parse_args(argc, argv);
    if (!opt)
        return ocbgp_map::EXIT_USAGE;
    if (opt->help) {
        ocbgp_map::RunOutput out;
        out.put(ocbgp_map::help_text());
        return out.finish();
    }
    return opt->direction == ocbgp_map::Direction::ov ? ocbgp_map::run_ov(*opt) : ocbgp_map::run_vo(*opt);
}
