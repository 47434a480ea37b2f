// The child dispatch both walks share: whatever order children come in, each
// is given the schema child a scan in test order gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ymap_oc_bgp.h"

namespace {

struct Child {
    const char *tag;
};

const Child kSchema[] = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};

// The reference: the first schema child, in test order, of that tag.
const Child *in_test_order(const Child *schema, uint32_t count, const std::string &tag) {
    for (uint32_t s = 0; s < count; s++)
        if (tag == schema[s].tag)
            return &schema[s];
    return nullptr;
}

// Every sequence of up to four children over the schema's tags and a
// stranger, for each schema size, through one search state as a child loop
// keeps it.
TEST(SchemaChild, EveryChildSequenceIsDispatchedAsInTestOrder) {
    const std::vector<std::string> tags = {"a", "b", "c", "d", "e", "stranger"};
    for (uint32_t count = 0; count <= std::size(kSchema); count++) {
        for (std::size_t length = 1; length <= 4; length++) {
            std::vector<std::size_t> pick(length, 0);
            for (bool more = true; more;) {
                uint32_t next = 0;
                std::string seq;
                for (std::size_t p : pick) {
                    // A copy: tags are compared by content, not by address.
                    const std::string tag = tags[p];
                    seq += tag + " ";
                    EXPECT_EQ(ymap_schema_child(kSchema, count, tag.c_str(), &next), in_test_order(kSchema, count, tag))
                        << count << " schema children, children " << seq;
                    EXPECT_LT(next, count == 0 ? 1 : count);
                }
                more = false;
                for (std::size_t i = 0; i < length && !more; i++) {
                    more = ++pick[i] < tags.size();
                    if (!more)
                        pick[i] = 0;
                }
            }
        }
    }
}

TEST(SchemaChild, AChildWithoutTagTakesNoSchemaChild) {
    uint32_t next = 0;
    EXPECT_EQ(ymap_schema_child(kSchema, std::size(kSchema), nullptr, &next), nullptr);
    EXPECT_EQ(next, 0u);
}

} // namespace
