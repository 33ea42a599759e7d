#include "recorder.hpp"
#include "tests/support/world_fixture.hpp"

using namespace testing_support;

namespace {

class SceneFile : public WorldTest {
 protected:
  SceneFile() { register_recorder(); }
};

TEST_F(SceneFile, MalformedTextNamesLineAndColumnAndLoadsNothing) {
  const engine::SceneLoadResult r =
      engine::load_scene_text(*world, "{\"objects\": [\n  {\"name\": \"a\"},\n  {\"name\": }\n]}", "broken.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("broken.json: malformed scene file at line 3, column 12"), std::string::npos) << r.error;
  EXPECT_EQ(world->object_count(), 0u);
}

TEST_F(SceneFile, EachBadEntryLogsOneLineAndTheRestLoads) {
  load(R"({"objects": [
    {"name": "a", "components": [
      {"type": "NoSuchType"},
      {"type": "Recorder", "label": "ok", "speed": "fast", "colour": 1, "other": "/missing"}]},
    {"name": "b", "layer": 40}]})");
  const auto& lines = world->log.captured();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(world->log.contains("object \"/a\": unknown component type \"NoSuchType\""));
  EXPECT_TRUE(world->log.contains("object \"/a\": Recorder.speed: expected a number"));
  EXPECT_TRUE(world->log.contains("object \"/a\": Recorder has no field \"colour\""));
  EXPECT_TRUE(world->log.contains("object \"/a\": Recorder.other: no object at path \"/missing\""));
  EXPECT_TRUE(world->log.contains("object \"/b\": layer: expected an integer from 0 to 31"));
  EXPECT_EQ(comp<Recorder>("/a").label, "ok");
  EXPECT_FLOAT_EQ(comp<Recorder>("/a").speed, 1.0f);
  EXPECT_NE(world->find("b"), nullptr);
}

TEST_F(SceneFile, TransformsAndFlagsRoundTripThroughTheDump) {
  load(R"({"objects": [{"name": "p", "tag": "T", "layer": 27, "position": [1, 0, 0], "rotation": [0, 90, 0],
           "children": [{"name": "c", "position": [0, 0, 2], "active": false,
                         "components": [{"type": "Recorder", "label": "x", "enabled": false}]}]}]})");
  const engine::Json dump = engine::dump_state(*world);
  const engine::Json& c = dump["objects"][1];
  EXPECT_EQ(c["path"], "/p/c");
  EXPECT_EQ(c["active_self"], false);
  EXPECT_NEAR(c["world"]["position"][0].get<float>(), 3.0f, 1e-5f);  // +z turned onto +x
  EXPECT_NEAR(c["world"]["rotation"][1].get<float>(), 90.0f, 1e-3f);
  EXPECT_EQ(c["components"][0]["type"], "Recorder");
  EXPECT_EQ(c["components"][0]["enabled"], false);
  EXPECT_EQ(c["components"][0]["fields"]["label"], "x");
  EXPECT_EQ(dump["objects"][0]["layer"], 27);
  EXPECT_EQ(dump["objects"][0]["tag"], "T");
}

}  // namespace
