#include <stdexcept>

#include "data/entities/EntityTestSupport.h"
#include "data/locations/MapTemplate.h"

namespace {

class MapTemplateTest : public EntityWorld
{
  protected:
    MapTemplateTest() { load({"layers.json"}); }
};

// One column of two rows per level: the floor is a plain tile, the chest a live entity.
TEST_F(MapTemplateTest, TheNearestNamedCellBelowTellsWhetherAnEntityStandsThere)
{
    MapTemplate stacked;
    stacked.levels[-2] = {{{"lay_chest"}, {"lay_floor", "lay_chest"}}};
    stacked.levels[-1] = {{{}, {}}};
    stacked.levels[0] = {};
    stacked.levels[1] = {{{"lay_floor"}, {}}};
    struct BelowCase
    {
        const char* why;
        int z;
        int y;
        bool entity;
    };
    for (const BelowCase& asked : std::vector<BelowCase>{
             {"through an empty level and an empty cell to the chest", 1, 0, true},
             {"the first name decides", 1, 1, false},
             {"the floor right below", 2, 0, false},
             {"the level below the lowest is missing", -2, 0, false},
             {"a missing level stops the search at once", 4, 0, false},
         })
        EXPECT_EQ(stacked.isFreeNameBelow(asked.z, 0, asked.y), asked.entity) << asked.why;
    EXPECT_THROW(stacked.isFreeNameBelow(2, 1, 0), std::out_of_range);
    EXPECT_THROW(stacked.isFreeNameBelow(2, 0, -1), std::out_of_range);
}

} // namespace
