// ocbgp-map: runs the mapping library on the stand-in host, in either
// direction; see help_text() in runner.cpp.
#include <cstdio>

#include "runner.h"

int main(int argc, char **argv) {
    const std::optional<ocbgp_map::Options> opt = ocbgp_map::parse_args(argc, argv);
    if (!opt)
        return ocbgp_map::EXIT_USAGE;
    if (opt->help) {
        try {
            zel::write_all(stdout, ocbgp_map::help_text());
        } catch (const zel::WriteError &e) {
            return ocbgp_map::fail(e.what());
        }
        return ocbgp_map::close_stdout(ocbgp_map::EXIT_OK);
    }
    return ocbgp_map::close_stdout(opt->direction == ocbgp_map::Direction::ov ? ocbgp_map::run_ov(*opt)
                                                                             : ocbgp_map::run_vo(*opt));
}
