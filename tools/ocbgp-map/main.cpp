// ocbgp-map: runs the mapping library on the stand-in host, in either
// direction; see help_text() in runner.cpp.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

#include "runner.h"

namespace {

int run(int argc, char **argv) {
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

// libyang 2.1 does not survive every allocation that fails:
// lyd_validate_all() can use the null it got.  A fault that follows one
// (errno ENOMEM) is memory that ran out; any other takes its course.
void on_fault(int signal) {
    if (errno == ENOMEM)
        _exit(ocbgp_map::out_of_memory());
    std::signal(signal, SIG_DFL); // the fault recurs on return, to its default
}

} // namespace

int main(int argc, char **argv) {
    // A reader that closes the pipe early is seen as EPIPE, which ends the
    // run quietly, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Memory that runs out ends the run where it runs out: no exception to
    // allocate, no destructor to run on state a failed allocation left
    // half made (libyang's), nothing more written.
    std::set_new_handler([] { std::_Exit(ocbgp_map::out_of_memory()); });
    for (const int fault : {SIGSEGV, SIGBUS})
        std::signal(fault, on_fault);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return ocbgp_map::out_of_memory();
    }
}
