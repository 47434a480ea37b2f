// The floors of the native-to-OpenConfig walk over a synthetic native tree,
// request kind 10, on a host whose calls all succeed.
#ifndef OCBGP_BENCH_VO_FLOOR_H
#define OCBGP_BENCH_VO_FLOOR_H

#include <map>
#include <string>
#include <vector>

#include "floor.h"
#include "synthetic_rib.h"

namespace bench {

// The native description as the handler list gives it.
class VoSchema {
  public:
    struct Node {
        std::string kind, binding, target;
        std::vector<std::string> kids; // tags, in test order
    };

    explicit VoSchema(const std::string &handler_list);
    const Node &at(const std::string &path) const;

  private:
    std::map<std::string, Node> nodes_;
};

Floor vo_floor(const ocbgp_test::Shape &tree, const VoSchema &schema);

} // namespace bench

#endif
