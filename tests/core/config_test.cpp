#include "core/config.h"
#include "core/map_names.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

TEST(MapNames, FallBackToTheOneMap) {
    EXPECT_EQ(get_map_filename(100001), "sydney_a.tmx");
    EXPECT_EQ(get_map_filename(42), "sydney_a.tmx");
    EXPECT_EQ(get_map_id_from_filename("sydney_a.tmx"), 100001);
    EXPECT_EQ(get_map_id_from_filename("nowhere.tmx"), 100001);
}

}  // namespace
}  // namespace vd
