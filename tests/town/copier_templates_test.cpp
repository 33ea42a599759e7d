// Components that copy a template named in the scene: a template that holds the copying component would carry
// a copier into each copy, and the copies would copy again without end.
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// One scene that must be refused. The name becomes the suffix of the test's name, objects is
// spliced into the scene's object array, so it may hold several objects separated by commas, and
// line is the text that must be found once in the log.
struct Case {
  const char* name;
  const char* objects;
  const char* line;
  std::size_t made = 0;  // objects copied before the refusal
};

class CopierTemplates : public testing_support::WorldTest, public ::testing::WithParamInterface<Case> {};

// Three frames run, not one, so a copier that tried again on each frame would log its refusal more
// than once and fail the counts of exactly 1.
TEST_P(CopierTemplates, ATemplateHoldingItsCopierIsRefusedWithOneLine) {
  const Case& c = GetParam();
  load(std::string(R"({"objects": [)") + c.objects + "]}");
  // The baseline is taken after loading and before the first frame, so the templates written in
  // the scene are in it and copies made during the frames are not.
  const std::size_t before = world->object_count();
  frames(3);
  EXPECT_EQ(world->log.count("refused: the copy would hold a copier of its own"), 1u);
  EXPECT_EQ(world->log.count(c.line), 1u);
  // Usually nothing may be added. With the two templates that pull each other, the puller first
  // gets a copy of "/t1" (2 objects), the horse in it gets a copy of "/t2" (2 more), and the horse
  // in that one asks for "/t1" again and is refused, which gives made = 4.
  EXPECT_EQ(world->object_count(), before + c.made);
}

// The cases cover a template that is the copier's own object, one that is its parent, and a loop
// through two templates in which neither holds a copier of itself directly. The lambda at the end
// names the tests after the cases, so a case name must be unique and made of letters, digits and
// underscores, as the test library demands.
INSTANTIATE_TEST_SUITE_P(
    EveryCopier, CopierTemplates,
    ::testing::Values(Case{"cart_of_its_own_puller",
                           R"({"name": "horse", "components": [{"type": "cart_creator", "cart_template": "/horse"}]})",
                           R"(copy of "/horse" for "/horse" refused)"},
                      Case{"cart_of_the_pullers_ancestor",
                           R"({"name": "convoy", "children": [{"name": "horse",
                 "components": [{"type": "cart_creator", "cart_template": "/convoy"}]}]})",
                           R"(copy of "/convoy" for "/convoy/horse" refused)"},
                      Case{"rain_dome_of_the_builders_object",
                           R"({"name": "rain", "components": [{"type": "raindome_builder", "master_rain_dome": "/rain",
                 "raindome_numbers": 4, "raindome_growth": 0.5}]})",
                           R"(copy of "/rain" for "/rain" refused)"},
                      Case{"rain_dome_of_the_observer",
                           R"({"name": "observer", "children": [{"name": "camera"}, {"name": "rain",
                 "components": [{"type": "raindome_builder", "master_rain_dome": "/observer"}]}]})",
                           R"(copy of "/observer" for "/observer/rain" refused)"},
                      Case{"walkers_of_their_own_path",
                           R"({"name": "path", "components": [{"type": "Spline_path", "nb_clones_to_spawn": 5,
                 "min_clones_dist": 0, "path_user": ["/path"]}]})",
                           R"(copy of "/path" for "/path" refused)"},
                      Case{"walkers_of_the_paths_street",
                           R"({"name": "street", "children": [{"name": "path", "components": [{"type": "Spline_path",
                 "nb_clones_to_spawn": 5, "min_clones_dist": 0, "path_user": ["/street"]}]}]})",
                           R"(copy of "/street" for "/street/path" refused)"},
                      Case{"carts_whose_templates_pull_each_other",
                           R"({"name": "t1", "template": true, "children": [{"name": "horse",
                 "components": [{"type": "cart_creator", "cart_template": "/t2"}]}]},
               {"name": "t2", "template": true, "children": [{"name": "horse",
                 "components": [{"type": "cart_creator", "cart_template": "/t1"}]}]},
               {"name": "puller", "components": [{"type": "cart_creator", "cart_template": "/t1"}]})",
                           R"(copy of "/t1" for "/t2/horse" refused)", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
