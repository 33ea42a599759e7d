/*
 * Feeds JSON scene text and files to the loader and checks the objects built, the log lines left
 * and the state dump written back. Input that cannot be read as a scene is refused through the
 * returned result and leaves no objects, while a bad entry inside a readable scene costs one log
 * line and the rest still loads. The fixtures register Recorder first, because scene text names
 * components by type. Log lines are counted as well as matched, so a surplus message fails too.
 */
#include "recorder.hpp"
#include "tests/support/world_fixture.hpp"

#include <filesystem>
#include <fstream>

using namespace testing_support;

namespace {

class SceneFile : public WorldTest {
 protected:
  SceneFile() { register_recorder(); }
};

TEST_F(SceneFile, MalformedTextNamesLineAndColumnAndLoadsNothing) {
  // The closing brace stands where a value belongs, as the 12th character of the third line, after
  // two spaces and nine characters of {"name": plus a space. The first object is complete by then,
  // so the zero count shows that nothing parsed earlier is kept.
  const engine::SceneLoadResult r =
      engine::load_scene_text(*world, "{\"objects\": [\n  {\"name\": \"a\"},\n  {\"name\": }\n]}", "broken.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("broken.json: malformed scene file at line 3, column 12"), std::string::npos) << r.error;
  EXPECT_EQ(world->object_count(), 0u);
}

TEST_F(SceneFile, EachBadEntryLogsOneLineAndTheRestLoads) {
  // A bad field drops only itself: label is still set and speed keeps its 1.0. Three bad fields,
  // the unknown type and the layer make five lines.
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
  // The parent's own x of 1 plus the child's local offset of 2 gives 3; the tolerance covers
  // rounding in the rotation.
  EXPECT_NEAR(c["world"]["position"][0].get<float>(), 3.0f, 1e-5f);  // +z turned onto +x
  EXPECT_NEAR(c["world"]["rotation"][1].get<float>(), 90.0f, 1e-3f);
  EXPECT_EQ(c["components"][0]["type"], "Recorder");
  EXPECT_EQ(c["components"][0]["enabled"], false);
  EXPECT_EQ(c["components"][0]["fields"]["label"], "x");
  EXPECT_EQ(dump["objects"][0]["layer"], 27);
  EXPECT_EQ(dump["objects"][0]["tag"], "T");
}

}  // namespace

namespace {

// One object with one component whose fields are `fields`; `log` is the one line the load leaves, or
// empty when the value is taken; `dumped` is the field as the dump writes it back when it is taken.
struct ValueCase {
  const char* name;
  const char* type;
  const char* fields;
  // Matched as a substring, so a row may give just the start of a long message.
  const char* log;
  const char* dumped_field;
  const char* dumped;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class SceneValueForms : public WorldTest, public ::testing::WithParamInterface<ValueCase> {
 protected:
  SceneValueForms() { register_recorder(); }
};

TEST_P(SceneValueForms, AreTakenOrRefusedWithOneLine) {
  const ValueCase& c = GetParam();
  // Object "a" is the target that rows call "/a"; coming first, it puts the tested object "s" at
  // index 1 of the dump. The row's fields are pasted in as raw JSON.
  load(std::string(R"({"objects": [{"name": "a"}, {"name": "s", "components": [{"type": ")") + c.type + "\", " +
       c.fields + "}]}]}");
  const auto& lines = world->log.captured();
  if (*c.log == '\0') {
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lines.empty()) << lines.front();
    const engine::Json dump = engine::dump_state(*world);
    EXPECT_EQ(dump["objects"][1]["components"][0]["fields"][c.dumped_field], engine::Json::parse(c.dumped));
  } else {
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(c.log), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("json.exception"), std::string::npos) << lines[0];
  }
}

// 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits; 1e39 fits a double but not a
// float, which ends near 3.4e38. The alignment has four names numbered 0 to 3, so 3 is taken while
// 4 and -1 are refused. A typed argument that is too large is reported under its kind, as "int:
// integer out of range", but 2.5 under int or an unknown kind gets the "expected none" message.
const ValueCase value_cases[] = {
    {"TypedInt", "MessageSender", R"("argument": {"int": 3})", "", "argument", R"({"int": 3})"},
    {"TypedFloat", "MessageSender", R"("argument": {"float": 1})", "", "argument", R"({"float": 1.0})"},
    {"TypedString", "MessageSender", R"("argument": {"string": "s"})", "", "argument", R"({"string": "s"})"},
    {"TypedClip", "MessageSender", R"("argument": {"clip": "gull"})", "", "argument", R"({"clip": "gull"})"},
    {"TypedObject", "MessageSender", R"("argument": {"object": "/a"})", "", "argument", R"({"object": "/a"})"},
    {"TypedIntTooLarge", "MessageSender", R"("argument": {"int": 10000000000})",
     "MessageSender.argument: int: integer out of range", "", ""},
    {"TypedIntNotWhole", "MessageSender", R"("argument": {"int": 2.5})", "MessageSender.argument: expected none", "",
     ""},
    {"TypedUnknownKind", "MessageSender", R"("argument": {"vector": 1})", "MessageSender.argument: expected none", "",
     ""},
    {"PlainIntTooLarge", "MessageSender", R"("argument": -10000000000)", "MessageSender.argument: integer out of range",
     "", ""},
    {"PlainFloatTooLarge", "MessageSender", R"("argument": 1e39)", "MessageSender.argument: number too large", "", ""},
    {"FloatTooLargeForFloat", "Recorder", R"("speed": 1e39)", "Recorder.speed: number too large", "", ""},
    {"IntFieldOutOfRange", "MessageSender", R"("frame": 4294967296)", "MessageSender.frame: integer out of range", "",
     ""},
    {"IntFieldAFloat", "MessageSender", R"("frame": 1e30)", "MessageSender.frame: expected an integer", "", ""},
    {"VectorNotFinite", "HudText", R"("rect": [0, 0, 1e39, 1])", "HudText.rect: expected a list of 4 finite numbers",
     "", ""},
    {"VectorHuge", "HudText", R"("rect": [0, 0, 0, 0, 0, 0, 0, 0])", "HudText.rect: expected a list of 4", "", ""},
    {"EnumByName", "HudText", R"("alignment": "middle_center")", "", "alignment", "2"},
    {"EnumByNumber", "HudText", R"("alignment": 3)", "", "alignment", "3"},
    {"EnumUnknownName", "HudText", R"("alignment": "sideways")",
     "HudText.alignment: expected \"upper_left\", \"upper_center\", \"middle_center\", \"lower_center\", or its number",
     "", ""},
    {"EnumNumberPastTheLast", "HudText", R"("alignment": 4)", "HudText.alignment: expected \"upper_left\"", "", ""},
    {"EnumNegative", "HudText", R"("alignment": -1)", "HudText.alignment: expected \"upper_left\"", "", ""},
    {"ActionTypedArgument", "HudButton",
     R"("on_click": [{"target": "/a", "operation": "ping", "argument": {"int": 7}}])", "", "on_click",
     R"([{"target": "/a", "component": "", "operation": "ping", "argument": {"int": 7}}])"},
};
INSTANTIATE_TEST_SUITE_P(Fields, SceneValueForms, ::testing::ValuesIn(value_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Object keys of the wrong kind: the flag is ignored, or the whole entry skipped, with one line each.
TEST_F(SceneFile, ObjectKeysOfTheWrongKindAreRefusedWithOneLineEach) {
  // 4294967297 is 2 to the 32nd plus 1, which would pass as layer 1 if cut to 32 bits before the
  // range check. The entry named 3 takes its child "lost" with it, and the child gets no line of
  // its own.
  load(R"({"objects": [{"name": 3, "children": [{"name": "lost"}]},
                       {"name": "t", "template": "yes", "persistent": 1},
                       {"name": "p", "children": [{"name": ["x"]}]},
                       {"name": "l", "layer": 4294967297}]})");
  const auto& lines = world->log.captured();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(world->log.contains("object \"/l\": layer: expected an integer from 0 to 31"));
  EXPECT_TRUE(world->log.contains("test scene: name: expected a string; skipped"));
  EXPECT_TRUE(world->log.contains("object \"/t\": template: expected true or false"));
  EXPECT_TRUE(world->log.contains("object \"/t\": persistent: expected true or false"));
  EXPECT_TRUE(world->log.contains("test scene: a child of \"/p\": name: expected a string; skipped"));
  EXPECT_EQ(world->object_count(), 3u);
  EXPECT_EQ(at("/l").layer(), 0);
  EXPECT_FALSE(at("/t").is_template());
  EXPECT_FALSE(at("/t").persistent());
}

// Files refused as a whole: one line naming the file, no library prefix, nothing loaded.
struct FileCase {
  const char* name;
  const char* text;
  const char* error;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SceneFileRefused : public WorldTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  SceneFileRefused() { register_recorder(); }
};

TEST_P(SceneFileRefused, WithOneLineAndNothingLoaded) {
  const FileCase& c = GetParam();
  const engine::SceneLoadResult r = engine::load_scene_text(*world, c.text, "bad.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  EXPECT_EQ(world->object_count(), 0u);
}

// In the Syntax row the text before the stray brace takes 13 characters, hence column 14. 1e400 is
// past the largest double, about 1.8e308, and its message carries no position. The array is valid
// JSON and fails only on its shape.
const FileCase file_cases[] = {
    {"NumberPastDouble", R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})",
     "bad.json: malformed scene file: number overflow parsing '1e400'"},
    {"Syntax", "{\"objects\": [}", "bad.json: malformed scene file at line 1, column 14: syntax error"},
    {"NotAnObject", "[1, 2]", "bad.json: a scene file is a JSON object with an \"objects\" list"},
    {"Empty", "", "bad.json: malformed scene file at line 1, column 1"},
};
INSTANTIATE_TEST_SUITE_P(Texts, SceneFileRefused, ::testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFile, FilesThatAreNotScenesAreRefusedBeforeTheyAreRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "scene_files";
  fs::create_directories(dir / "folder.json");
  {
    // The inner scope closes the stream, and so flushes it, before the loader looks at the file.
    std::ofstream big(dir / "big.json", std::ios::binary);
    big << "{\"objects\": [";
    // 13 characters stand before the padding and 2 after it, so the size is 16777216 + 15 =
    // 16777231, as the message must say. The text would otherwise be a valid empty scene, so size
    // is its only fault.
    big << std::string(engine::max_scene_file_bytes, ' ') << "]}";
  }
  // /dev/zero yields bytes without end, so a loader that read first and checked later would not
  // come back.
  const std::pair<fs::path, const char*> cases[] = {
      {dir / "folder.json", "cannot read the scene file: is a folder, not a file"},
      {dir / "big.json", "cannot read the scene file: is 16777231 bytes, larger than the limit of 16777216 bytes"},
      {dir / "none.json", "cannot read the scene file: no such file"},
      {"/dev/zero", "cannot read the scene file: is not a regular file"},
  };
  for (const auto& [file, error] : cases) {
    const engine::SceneLoadResult r = engine::load_scene_file(*world, file);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(file.string() + ": " + error), std::string::npos) << r.error;
  }
  EXPECT_EQ(world->object_count(), 0u);
}

// Builds a chain of depth objects, each the only child of the one before; the innermost has an
// empty children list.
std::string nested(int depth) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

TEST_F(SceneFile, NestingStopsAtTheHierarchyDepthWithOneLine) {
  // Level 257 is skipped as a whole, so the 5000 - 256 = 4744 objects left out cost one line
  // together, not one each.
  load(nested(5000));
  ASSERT_EQ(world->log.captured().size(), 1u);
  EXPECT_NE(world->log.captured()[0].find(": children: nested deeper than 256 levels; skipped"), std::string::npos);
  EXPECT_EQ(world->object_count(), 256u);
  const engine::Json dump = engine::dump_state(*world);
  ASSERT_EQ(dump["objects"].size(), 256u);
  std::string deepest;
  for (int i = 0; i < 256; ++i) deepest += "/n";
  EXPECT_EQ(dump["objects"][255]["path"], deepest);
  EXPECT_TRUE(dump["objects"][255]["active_in_hierarchy"].get<bool>());

  reset();
  // Exactly at the limit: the empty children list of the 256th object does not count as a further
  // level. The counts below also need reset() to have cleared both the log and the objects.
  load(nested(256));
  EXPECT_TRUE(world->log.captured().empty());
  EXPECT_EQ(world->object_count(), 256u);
}

TEST_F(SceneFile, DumpedWorldTransformsFollowTheParentsAfterReparenting) {
  load(R"({"objects": [{"name": "c", "position": [0, 0, 1]},
                       {"name": "p", "position": [5, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]}]})");
  // The dump still lists "c" at index 0 although its path now runs through "p", so world
  // transforms cannot be worked out by relying on parents having been visited earlier.
  at("/c").set_parent(&at("/p"), false);  // dumped before its new parent
  at("/p").set_parent(nullptr, false);
  const engine::Json dump = engine::dump_state(*world);
  const engine::Vec3 wp = at("/p/c").position();
  EXPECT_EQ(dump["objects"][0]["path"], "/p/c");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dump["objects"][0]["world"]["position"][i].get<float>(), wp[i]);
}

// The content generator marks each part it wrote with "generated": the part loads as it would without the key,
// whatever the key holds, and leaves no line.
TEST_F(SceneFile, TheGeneratorsMarkerLoadsNothingAndLeavesNoLine) {
  const char* const plain = R"({"objects": [{"name": "p", "layer": 4, "children": [
    {"name": "c", "position": [1, 2, 3], "components": [{"type": "Recorder", "label": "x"}]}]}]})";
  const char* const marked = R"({"objects": [{"name": "p", "generated": "town_content_gen 0123456789abcdef", "layer": 4,
    "children": [{"name": "c", "generated": 7, "position": [1, 2, 3], "components": [{"type": "Recorder", "label": "x"}]}]}]})";
  load(plain);
  const engine::Json expected = engine::dump_state(*world);
  reset();
  load(marked);
  EXPECT_TRUE(world->log.captured().empty());
  EXPECT_EQ(engine::dump_state(*world), expected);
}

TEST_F(SceneFile, NamesWithControlCharactersStayOnOneLogLine) {
  // The doubled backslashes leave the escapes to the JSON parser, so the name holds a real line
  // feed and a real escape character. The unknown key is there to make the loader log that name.
  load("{\"objects\": [{\"name\": \"a\\nfake: line\\u001b[2J\", \"colour\": 1}]}");
  ASSERT_EQ(world->log.captured().size(), 1u);
  // Both characters come back as visible escapes, so a name can neither start a second log line
  // nor send codes to a terminal.
  EXPECT_EQ(world->log.captured()[0], "test scene: object \"/a\\nfake: line\\x1b[2J\": unknown key \"colour\"");
}

}  // namespace
