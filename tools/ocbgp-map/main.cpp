// ocbgp-map: runs the mapping library on the stand-in host, in either
// direction; see help_text() in runner.cpp.
#include <cstdio>

#include "runner.h"

int main(int argc, char **argv) {
    const std::optional<ocbgp_map::Options> opt = ocbgp_map::parse_args(argc, argv);
    if (!opt)
        return ocbgp_map::EXIT_USAGE;
    if (opt->help) {
        fputs(ocbgp_map::help_text(), stdout);
        return fflush(stdout) == 0 ? ocbgp_map::EXIT_OK : ocbgp_map::fail("cannot write the output");
    }
    return opt->direction == ocbgp_map::Direction::ov ? ocbgp_map::run_ov(*opt) : ocbgp_map::run_vo(*opt);
}
