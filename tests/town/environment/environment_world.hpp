#pragma once
// A headless world with the environment types registered, named materials in the library and the demo
// town's content folder, whose shader list answers the shader lookups.
#include "engine/assets/assets.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/environment/register.hpp"

#include <memory>
#include <string>

namespace town_test {

class EnvironmentTest : public testing_support::WorldTest {
 protected:
  EnvironmentTest() {
    engine::register_render_types();
    town::register_environment_types();
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  }

  std::shared_ptr<engine::Material> material(const std::string& name, const std::string& shader) {
    auto m = std::make_shared<engine::Material>(shader);
    world->singleton<engine::MaterialLibrary>().add(name, m);
    return m;
  }

  // Frames of 0.02 s covering `seconds` of scene time.
  void run(float seconds) { frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
};

inline void expect_vec(engine::Vec4 a, engine::Vec4 b, float eps = 1e-5f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}
inline void expect_vec(engine::Vec3 a, engine::Vec3 b, float eps = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

}  // namespace town_test
