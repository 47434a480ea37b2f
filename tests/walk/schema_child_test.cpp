// The child dispatch of both walks: whatever order children come in, and
// whether or not siblings share a tag's address, each is given the schema
// child a scan in test order gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ymap_walk.h"

namespace {

struct Child {
    const char *tag;
};

const Child kSchema[] = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};

// The reference: the first schema child, in test order, of that tag.
const Child *in_test_order(uint32_t count, const std::string &tag) {
    for (uint32_t s = 0; s < count; s++)
        if (tag == kSchema[s].tag)
            return &kSchema[s];
    return nullptr;
}

// The search over an array by index, from the same start: the form the walks'
// search by the child must agree with, state and all.
template <class C>
const C *by_index(const C *schema, uint32_t count, const zel_map_node *children, uint32_t i, uint32_t *next) {
    const char *tag = children[i].tag;
    const bool again = i > 0 && tag == children[i - 1].tag;
    return ymap_schema_child_search(schema, count, tag, ymap_schema_child_start(again, *next, count), count,
                                    next);
}

// Every sequence of up to four children over the schema's tags and a
// stranger, each tag at one shared address or a copy of its own, for each
// schema size, through one search state as a child loop keeps it.
TEST(SchemaChild, EveryChildSequenceIsDispatchedAsInTestOrder) {
    const std::vector<std::string> shared = {"a", "b", "c", "d", "e", "stranger"};
    const std::size_t choices = 2 * shared.size(); // a tag, shared or copied
    for (uint32_t count = 0; count <= std::size(kSchema); count++) {
        for (std::size_t length = 1; length <= 4; length++) {
            std::vector<std::size_t> pick(length, 0);
            for (bool more = true; more;) {
                std::vector<std::string> copies(length);
                std::vector<zel_map_node> children(length);
                std::string seq;
                for (std::size_t i = 0; i < length; i++) {
                    const std::string &tag = shared[pick[i] % shared.size()];
                    copies[i] = tag;
                    children[i].tag = pick[i] < shared.size() ? tag.c_str() : copies[i].c_str();
                    seq += tag + (pick[i] < shared.size() ? " " : "' ");
                }
                uint32_t next = 0, next_of = 0;
                for (uint32_t i = 0; i < length; i++) {
                    EXPECT_EQ(by_index(kSchema, count, children.data(), i, &next),
                              in_test_order(count, children[i].tag))
                        << count << " schema children, children " << seq << "(' a copy), child " << i;
                    EXPECT_LT(next, count == 0 ? 1 : count);
                    // The walks' form, by the child itself, keeps the same search state.
                    EXPECT_EQ(ymap_schema_child_of(kSchema, count, &children[i], i > 0, &next_of),
                              in_test_order(count, children[i].tag))
                        << count << " schema children, children " << seq << "(' a copy), child " << i;
                    EXPECT_EQ(next_of, next);
                }
                more = false;
                for (std::size_t i = 0; i < length && !more; i++) {
                    more = ++pick[i] < choices;
                    if (!more)
                        pick[i] = 0;
                }
            }
        }
    }
}

TEST(SchemaChild, AChildWithoutTagTakesNoSchemaChild) {
    zel_map_node children[2] = {};
    children[0].tag = "a";
    uint32_t next = 0;
    EXPECT_EQ(ymap_schema_child_of(kSchema, std::size(kSchema), &children[0], false, &next), &kSchema[0]);
    EXPECT_EQ(ymap_schema_child_of(kSchema, std::size(kSchema), &children[1], true, &next), nullptr);
    EXPECT_EQ(next, 1u);
}

} // namespace
