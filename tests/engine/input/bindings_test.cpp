// The keyboard's actions: a French keyboard walks by the keys' places and finds its letters by what they
// print; the settings' "keys" object rebinds them, one line per entry it cannot take.
#include "engine/input/bindings.hpp"

#include "engine/core/json.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/world.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using engine::Key;
using engine::KeyAction;

struct LayoutCase {
  const char* name;
  const char* event;  // one input-script key event, held for the frame
  float horizontal, vertical;
  std::optional<KeyAction> action;  // also seen, besides the walk
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class KeyboardLayouts : public ::testing::TestWithParam<LayoutCase> {};

// A French keyboard sends the letter printed on the key at the US key's place: its Z sits where W is.
TEST_P(KeyboardLayouts, WalkByThePlaceAndFindTheLetterByItsName) {
  const LayoutCase& c = GetParam();
  engine::World world;
  engine::ScriptedInput input;
  ASSERT_FALSE(input.load_text(std::string("[{\"frame\": 1, ") + c.event + "}]"));
  ++world.time.frame_count;
  input.begin_frame(world);
  EXPECT_EQ(input.axis("Horizontal"), c.horizontal);
  EXPECT_EQ(input.axis("Vertical"), c.vertical);
  for (int a = 0; a < engine::key_action_count; ++a) {
    const auto action = static_cast<KeyAction>(a);
    const bool walk = action <= KeyAction::walk_right;
    if (!walk) {
      EXPECT_EQ(input.action(action), c.action == action) << engine::key_action_info(action).name;
    }
  }
}

const LayoutCase layouts[] = {
    {"UsW", R"("key": "w")", 0, 1, {}},
    {"FrenchZ", R"("key": "z", "at": "w")", 0, 1, {}},
    {"UsA", R"("key": "a")", -1, 0, {}},
    {"FrenchQ", R"("key": "q", "at": "a")", -1, 0, {}},
    {"UsS", R"("key": "s")", 0, -1, {}},
    {"FrenchS", R"("key": "s", "at": "s")", 0, -1, {}},
    {"UsD", R"("key": "d")", 1, 0, {}},
    {"FrenchD", R"("key": "d", "at": "d")", 1, 0, {}},
    {"FrenchWWalksNot", R"("key": "w", "at": "z")", 0, 0, {}},
    {"FrenchAWalksNot", R"("key": "a", "at": "q")", 0, 0, {}},
    // French M sits right of L, where the US keyboard has no letter: its meaning follows the letter.
    {"MElsewhereOnTheLayout", R"("key": "m", "at": "l")", 0, 0, KeyAction::time_back},
    {"UsM", R"("key": "m")", 0, 0, KeyAction::time_back},
    {"FrenchRainR", R"("key": "r", "at": "r")", 0, 0, KeyAction::rain},
    {"FrenchShiftRuns", R"("key": "right shift", "at": "right shift")", 0, 0, KeyAction::run},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardLayouts, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadEntry {
  const char* name;
  const char* keys;
  const char* line;
};
void PrintTo(const BadEntry& c, std::ostream* os) { *os << c.name; }

class BindingsRead : public ::testing::TestWithParam<BadEntry> {};

// Each bad entry gives its line and leaves the default; the good one beside it is taken.
TEST_P(BindingsRead, ABadEntryKeepsItsDefaultInOneLine) {
  const BadEntry& c = GetParam();
  engine::Bindings b;
  b.bind(KeyAction::walk_forward, Key::up);
  const auto lines = b.read(engine::Json::parse(c.keys));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
  EXPECT_EQ(b.key(KeyAction::walk_forward), Key::w);
  if (engine::Json::parse(c.keys).is_object()) {
    EXPECT_EQ(b.key(KeyAction::rain), Key::f5);
  }
}

const BadEntry bad_entries[] = {
    {"UnknownKey", R"({"walk_forward": "Umlaut", "rain": "F5"})", "walk_forward: unknown key name \"Umlaut\""},
    {"ScriptName", R"({"walk_forward": "keypad plus", "rain": "f5"})", "unknown key name \"keypad plus\""},
    {"WrongType", R"({"walk_forward": 87, "rain": "F5"})", "walk_forward is a key name"},
    {"AList", R"({"walk_forward": ["W"], "rain": "F5"})", "walk_forward is a key name"},
    {"UnknownAction", R"({"walk_forward": "W", "moonwalk": "M", "rain": "F5"})", "unknown action \"moonwalk\""},
    {"LongName", R"({"walk_forward": "W", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx": "M", "rain": "F5"})",
     "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
    {"NotAnObject", R"(["W"])", "keys: an object"},
};
INSTANTIATE_TEST_SUITE_P(Entries, BindingsRead, ::testing::ValuesIn(bad_entries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bindings, WrittenKeysReadBackAsTheyWereAndMoveTheAction) {
  engine::Bindings b;
  EXPECT_TRUE(b.read(engine::Json::parse(R"({"walk_forward": "up", "menu": "Keypad Enter", "help": "f2"})")).empty());
  const engine::Json written = b.write();
  EXPECT_EQ(written["walk_forward"], "Up");
  EXPECT_EQ(written["menu"], "Keypad Enter");
  EXPECT_EQ(written["run"], "Right Shift");
  engine::Bindings back;
  EXPECT_TRUE(back.read(written).empty());
  for (int a = 0; a < engine::key_action_count; ++a) {
    EXPECT_EQ(back.key(static_cast<KeyAction>(a)), b.key(static_cast<KeyAction>(a)));
  }
  engine::World world;
  engine::Input input;
  input.bindings = back;
  input.feed_key(Key::f2, true);
  input.begin_frame(world);
  EXPECT_TRUE(input.action_down(KeyAction::help));
  EXPECT_EQ(input.key_label(KeyAction::help), "F2");
  EXPECT_EQ(input.with_key_labels("Aide : {help}, {nothing} {menu}"), "Aide : F2, {nothing} Keypad Enter");
}

// The settings file writes SDL's names: each one is SDL's own name of its key.
TEST(Bindings, KeyNamesAreSdlsOwn) {
  for (int k = 0; k < engine::key_count; ++k) {
    const std::string name(engine::sdl_key_name(static_cast<Key>(k)));
    const SDL_Scancode s = SDL_GetScancodeFromName(name.c_str());
    ASSERT_NE(s, SDL_SCANCODE_UNKNOWN) << name;
    EXPECT_EQ(name, SDL_GetScancodeName(s));
    EXPECT_EQ(engine::key_from_sdl_name(name), static_cast<Key>(k));
  }
}

}  // namespace
