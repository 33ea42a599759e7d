/*
 * Checks that registering one component type again under its name changes nothing, and that a
 * clash between types and names ends the process. Lamp and OtherLamp are templates on an int, so
 * different numbers give unrelated types from one definition. The clashes run inside EXPECT_DEATH,
 * whose statement executes in a child process, so the registrations made there do not stay in the
 * registry the other tests share.
 */
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/type_info.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One type per test, so that what an earlier test in the same process registered does not matter.
template <int N>
struct Lamp : engine::Component {
  static void describe(engine::TypeBuilder<Lamp>& t) { t.field("on", &Lamp::on); }
  bool on = false;
};

template <int N>
struct OtherLamp : engine::Component {
  static void describe(engine::TypeBuilder<OtherLamp>& t) { t.field("brightness", &OtherLamp::brightness); }
  float brightness = 1.0f;
};

// Keeps name and field count together: a repeated registration that appended the fields again
// would raise a count and show up when two snapshots are compared.
std::map<std::string, std::size_t> fields_by_type() {
  std::map<std::string, std::size_t> out;
  for (const engine::TypeInfo* t : engine::TypeRegistry::instance().all()) out[t->name] = t->fields.size();
  return out;
}

TEST(TypeRegistry, RegisteringTheSameTypesAgainChangesNothing) {
  town::register_all_types();
  const auto before = fields_by_type();
  const engine::TypeInfo& first = engine::register_type<Lamp<0>>("RegistryLamp");
  town::register_all_types();
  const engine::TypeInfo& second = engine::register_type<Lamp<0>>("RegistryLamp");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.fields.size(), 1u);
  auto after = fields_by_type();
  // The first snapshot was taken before RegistryLamp was registered, so that entry goes; what
  // remains must match, name for name and count for count.
  after.erase("RegistryLamp");
  EXPECT_EQ(after, before);
}

using TypeRegistryDeathTest = ::testing::Test;

TEST_F(TypeRegistryDeathTest, AnotherTypeUnderATakenNameStopsStartUp) {
  EXPECT_DEATH(
      {
        engine::register_type<Lamp<1>>("RegistryClash");
        engine::register_type<OtherLamp<1>>("RegistryClash");
      },
      "^town: component type name \"RegistryClash\" is taken by another type; start-up stops\n$");
}

TEST_F(TypeRegistryDeathTest, AnotherTypeUnderAnEngineOrTownNameStopsStartUp) {
  EXPECT_DEATH(
      {
        town::register_all_types();
        engine::register_type<OtherLamp<2>>("App_control");
      },
      "component type name \"App_control\" is taken by another type");
}

TEST_F(TypeRegistryDeathTest, OneTypeUnderASecondNameStopsStartUp) {
  EXPECT_DEATH(
      {
        engine::register_type<Lamp<3>>("RegistryLampA");
        engine::register_type<Lamp<3>>("RegistryLampB");
      },
      "component type \"RegistryLampA\" is registered again as \"RegistryLampB\"");
}

}  // namespace
