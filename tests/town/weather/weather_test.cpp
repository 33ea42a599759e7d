/*
 * Checks the rain domes, the scrolling rain texture and the normal map toggle by running small
 * scenes and reading back objects, materials and log lines. The dome tests go through rain(),
 * which loads the scene and runs its first frame, and then look at what was built beside the
 * template. The texture tests register a material under a name before they load a scene that
 * refers to it, and keep their own pointer to it so that changes made by the components show up
 * directly.
 */
#include "town/weather/weather.hpp"
#include "engine/render/material_files.hpp"
#include "tests/support/world_fixture.hpp"

#include <string>

namespace weather_test {
namespace {

using town::max_rain_domes;

class Weather : public testing_support::WorldTest {
 protected:
  // The rain effect holds its template dome as a child; the domes are built around it.
  void rain(const std::string& builder_fields) {
    // `builder_fields` is pasted in as raw JSON members after the comma that follows "type", so it
    // must not be empty or begin with a comma.
    load(R"({"objects": [{"name": "rain", "position": [5, 1, 0], "components": [{"type": "raindome_builder", )" +
         builder_fields +
         R"(}], "children": [{"name": "dome", "position": [0, 2, 0], "rotation": [0, 30, 0], "scale": [3, 4, 3]}]}]})");
    frames(1);
  }
  std::vector<engine::SceneObject*> domes() {
    std::vector<engine::SceneObject*> out;
    engine::SceneObject& r = at("/rain");
    // Child 0 is the template from the scene, and the built domes follow it in the order they were
    // made, so the count starts at 1.
    for (std::size_t i = 1; i < r.child_count(); ++i) out.push_back(r.child(i));
    return out;
  }
};

TEST_F(Weather, TenDomesGrowByHalfAUnitEachAndTheLineCountsThem) {
  rain(R"("master_rain_dome": "/rain/dome", "raindome_numbers": 10, "raindome_growth": 0.5)");
  const auto built = domes();
  ASSERT_EQ(built.size(), 10u);
  // k counts from 1 because even the first dome is larger than the template. Growth is added to
  // each axis, not multiplied: the tenth dome has 3 + 5 = 8, 4 + 5 = 9 and 8.
  for (std::size_t k = 1; k <= built.size(); ++k) {
    SCOPED_TRACE(k);
    const float g = 0.5f * static_cast<float>(k);
    const engine::Vec3 s = built[k - 1]->local_scale();
    EXPECT_FLOAT_EQ(s.x, 3 + g);
    EXPECT_FLOAT_EQ(s.y, 4 + g);
    EXPECT_FLOAT_EQ(s.z, 3 + g);
    EXPECT_TRUE(engine::nearly_equal(built[k - 1]->local_position(), {0, 2, 0}));
    EXPECT_TRUE(engine::nearly_equal(built[k - 1]->local_rotation(), engine::euler(0, 30, 0)));
  }
  EXPECT_TRUE(engine::nearly_equal(at("/rain/dome").local_scale(), {3, 4, 3}));  // the template is left alone
  EXPECT_EQ(world->log.count("cloend:10"), 1u);
}

TEST_F(Weather, NoDomesStillLogTheCountAndTooManyAreCapped) {
  struct Case {
    int asked;
    std::size_t built;
    const char* line;
  };
  // Zero and negative counts build nothing but are still logged as given. Above the limit,
  // max_rain_domes are built while the line keeps the number asked for.
  for (const Case c :
       {Case{0, 0, "cloend:0"}, Case{-2, 0, "cloend:-2"}, Case{100000, max_rain_domes, "cloend:100000"}}) {
    SCOPED_TRACE(c.asked);
    reset();
    rain(R"("master_rain_dome": "/rain/dome", "raindome_numbers": )" + std::to_string(c.asked));
    EXPECT_EQ(domes().size(), c.built);
    EXPECT_EQ(world->log.count(c.line), 1u);
    // The extra "domes asked" line belongs to the capped case alone.
    EXPECT_EQ(world->log.count("domes asked"), c.built == static_cast<std::size_t>(max_rain_domes) ? 1u : 0u);
  }
}

TEST_F(Weather, AMissingTemplateIsOneLineAndTheSceneRunsOn) {
  rain(R"("master_rain_dome": "/rain/nowhere", "raindome_numbers": 3)");
  // With the frame inside rain() this makes four, so a message logged on each frame would be
  // counted more than once.
  frames(3);
  EXPECT_TRUE(domes().empty());
  EXPECT_EQ(world->log.count("the rain dome template does not exist"), 1u);
  EXPECT_EQ(world->log.count("cloend"), 0u);
}

TEST_F(Weather, TheRainTextureScrollsAndStaysWithinOneTile) {
  auto m = std::make_shared<engine::Material>();
  engine::TextureRef rain;
  rain.name = "textures/rain.png";
  m->set_texture("_MainTex", rain);
  world->singleton<engine::MaterialLibrary>().add("rain_test", m);
  load(
      R"({"objects": [{"name": "rain", "components": [{"type": "texture_scroller", "mat": "rain_test", "speed": [0, 1.5]}]}]})");
  frames(10);  // 0.2 s: 0.3 of a tile
  EXPECT_NEAR(m->get_texture("_MainTex")->offset.y, 0.3f, 1e-4f);
  // The offset is 1.5 x 1.0 = 1.5 tiles after fifty frames and is kept as its fraction, 0.5.
  frames(40);  // 1.0 s in all: 1.5 tiles, seen as half of one
  EXPECT_NEAR(m->get_texture("_MainTex")->offset.y, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(m->get_texture("_MainTex")->offset.x, 0.0f);
}

class BumpShower : public Weather {
 protected:
  std::shared_ptr<engine::Material> walls() {
    auto m = std::make_shared<engine::Material>();
    engine::TextureRef bumps;
    bumps.name = "textures/plaster_bump.png";
    // Scale and offset differ from plain values so that the comparison after two presses covers
    // the whole texture reference and not just its name.
    bumps.scale = {0.5f, 0.5f};
    bumps.offset = {0.1f, 0.0f};
    m->set_texture("_BumpMap", bumps);
    world->singleton<engine::MaterialLibrary>().add("walls_test", m);
    return m;
  }
};

TEST_F(BumpShower, BTogglesTheNormalMapOfEveryUserOfTheMaterialAndTwiceRestoresIt) {
  const auto m = walls();
  // This is a copy, since the material has no "_BumpMap" entry at all while the bumps are off.
  const engine::TextureRef before = *m->get_texture("_BumpMap");
  load(R"({"objects": [{"name": "tester", "components": [{"type": "bump_shower", "mat": "walls_test"}]},
    {"name": "wall_a", "components": [{"type": "MeshRenderer", "mesh": "meshes/cube.obj", "material_name": "walls_test"}]},
    {"name": "wall_b", "components": [{"type": "MeshRenderer", "mesh": "meshes/cube.obj", "material_name": "walls_test"}]}]})");
  // The first press falls within the first 4 frames, the second within the 8 that follow. If each
  // held frame counted, the four toggles from 6 on would end with the bumps off again.
  script(R"([{"frame": 3, "key": "b", "frames": 1}, {"frame": 6, "key": "b", "frames": 4}])");
  frames(4);
  EXPECT_EQ(m->get_texture("_BumpMap"), nullptr);
  // The wall still holds the same material object: the toggle edits the shared material and does
  // not swap it, which is why it reaches each wall using it.
  EXPECT_EQ(comp<engine::MeshRenderer>("/wall_a").material, m);
  EXPECT_FALSE(comp<town::bump_shower>("/tester").shows_bumps());
  frames(8);  // held down for four frames: one press
  ASSERT_NE(m->get_texture("_BumpMap"), nullptr);
  EXPECT_EQ(*m->get_texture("_BumpMap"), before);
  EXPECT_TRUE(comp<town::bump_shower>("/tester").shows_bumps());
}

TEST_F(BumpShower, AMaterialWithoutANormalMapIsOneLineAndBDoesNothing) {
  auto m = std::make_shared<engine::Material>();
  world->singleton<engine::MaterialLibrary>().add("flat_test", m);
  load(R"({"objects": [{"name": "tester", "components": [{"type": "bump_shower", "mat": "flat_test"}]},
    {"name": "unset", "components": [{"type": "bump_shower"}]}]})");
  script(R"([{"frame": 2, "key": "b"}])");
  frames(4);
  // One line comes from the material without the map and one from the component whose "mat" is not
  // set.
  EXPECT_EQ(world->log.count("has no \"_BumpMap\""), 2u);
  // The key press must not leave an empty entry behind in the material.
  EXPECT_TRUE(m->textures.empty());
}

}  // namespace
}  // namespace weather_test
