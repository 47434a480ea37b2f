// How far vo has libyang validate the OpenConfig tree: with neither
// --validate nor --no-validate, up to kValidateUpTo entries in its longest
// list and not one more.  Seen by a tree only validation refuses, its
// longest list a route's communities, which libyang builds in linear time.
#include <cstddef>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runner.h"
#include "when_false_tree.h"

namespace {

using ocbgp_map::kValidateUpTo;
using ocbgp_map::Validation;

struct ValidationCase {
    const char *name;
    Validation validation;
    std::size_t communities;
    bool validated;
};

TEST(RunnerVo, ValidatesUpToItsBound) {
    const zel::OcModel model;
    const ValidationCase cases[] = {
        {"at the bound", Validation::automatic, kValidateUpTo, true},
        {"one past it", Validation::automatic, kValidateUpTo + 1, false},
        {"--validate one past it", Validation::always, kValidateUpTo + 1, true},
        {"--no-validate", Validation::never, 1, false},
    };
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host;
        ocbgp_test::add_when_false_tree(host, {c.communities});
        ocbgp_map::Options opt;
        opt.validation = c.validation;
        std::string text;
        zel::TextOutput out(text);
        try {
            model.print(host.out_root(), ocbgp_map::vo_print_options(opt), out);
            EXPECT_FALSE(c.validated) << "printed without validation";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(c.validated) << e.what();
            EXPECT_THAT(e.what(), testing::StartsWith(ocbgp_test::kWhenFalseRefused));
        }
    }
}

} // namespace
