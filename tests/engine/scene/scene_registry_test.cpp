// Zone names: a mistyped one is answered with the registered name it most likely meant.
#include "engine/scene/scene_registry.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct Typo {
  const char* typed;
  const char* meant;  // empty: nothing close enough
};
void PrintTo(const Typo& c, std::ostream* os) { *os << c.typed; }

class NearestZone : public ::testing::TestWithParam<Typo> {};

TEST_P(NearestZone, IsTheClosestNameWithinReach) {
  engine::SceneRegistry zones;
  for (const char* name : {"harbour", "town_gate", "market", "tower"}) zones.add(name, std::string(name) + ".json");
  const std::optional<std::string> near = zones.nearest(GetParam().typed);
  if (*GetParam().meant) {
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(*near, GetParam().meant);
  } else {
    EXPECT_FALSE(near.has_value()) << *near;
  }
}

const Typo typos[] = {
    {"harbor", "harbour"},       // a letter left out
    {"hrabour", "harbour"},      // two letters swapped: two edits
    {"town-gate", "town_gate"},  // one letter replaced
    {"towngate", "town_gate"},   // one left out
    {"HARBOUR", ""},             // case counts: seven edits
    {"towr", "tower"},           // short names still allow two edits
    {"harbourside", ""},         // four extra letters in eleven: past a third
    {"cathedral", ""},           // nothing alike
    {"", ""},                    // shortest name is five edits away
};
INSTANTIATE_TEST_SUITE_P(Typos, NearestZone, ::testing::ValuesIn(typos), [](const auto& info) {
  std::string name = info.param.typed;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return "case" + std::to_string(info.index) + "_" + name;
});

TEST(NearestZone, NoneWithoutZones) { EXPECT_FALSE(engine::SceneRegistry().nearest("harbour").has_value()); }

}  // namespace
