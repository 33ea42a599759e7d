/*
 * Looks up message handlers in the type registry to confirm that each listed type answers to a
 * given name. No scene or component is created: registration fills the registry, the message text
 * is interned, and the type is asked for a handler. This proves that the handler exists, not what
 * it does.
 */
#include "engine/scene/type_info.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Answer {
  const char* type;
  const char* message;
};

// The result also serves as the test's name, where only letters, digits and underscores are
// allowed. Two equal pairs in the list would clash.
std::string name_of(const Answer& a) { return std::string(a.type) + "_" + a.message; }
// The test library finds this by argument type and prints the pair in place of raw bytes when a
// case fails.
void PrintTo(const Answer& a, std::ostream* out) { *out << name_of(a); }

class Vocabulary : public ::testing::TestWithParam<Answer> {
 protected:
  // The fixture is built anew for each case, so registration has to bear repeated calls in one
  // process.
  Vocabulary() { town::register_all_types(); }
};

// The names are written out here rather than taken from the constants, so a misspelt constant
// shows up as a receiver that no longer answers the scene's or the sender's name.
TEST_P(Vocabulary, ReceiverAnswersTheExactName) {
  const Answer a = GetParam();
  const engine::TypeInfo* type = engine::TypeRegistry::instance().find(a.type);
  // This has to stop the test, since the next line dereferences the type.
  ASSERT_NE(type, nullptr) << a.type;
  EXPECT_NE(type->handler(engine::intern(a.message)), nullptr);
}

// A new message is covered by adding its pair here; its spelling must match what the scene or
// sender uses.
INSTANTIATE_TEST_SUITE_P(
    Messages, Vocabulary,
    ::testing::Values(Answer{"App_control", "freeze_player"}, Answer{"App_control", "TogglePlayerStuckMode"},
                      Answer{"App_control", "set_joy_on_left"}, Answer{"App_control", "swap_triggers_state"},
                      Answer{"App_control", "quit_app"}, Answer{"btn", "BTN_clicked"}, Answer{"btn", "close_children"},
                      Answer{"script_for_cntrlr", "set_player_stuck_mode"},
                      Answer{"script_for_cntrlr", "set_walk_speed"}, Answer{"script_for_cntrlr", "set_player_fly_mode"},
                      Answer{"script_for_cntrlr", "set_player_pos"}, Answer{"script_for_cntrlr", "set_joy_pressed"},
                      Answer{"script_for_cntrlr", "set_joy_released"}, Answer{"torch_handler", "say_we_are_inside"},
                      Answer{"torch_handler", "say_we_are_at_night"}, Answer{"ocean_handler", "set_ocean_mirror"},
                      Answer{"ocean_handler", "enable_item"}, Answer{"ocean_handler", "disable_item"},
                      Answer{"sun_flare_occlusion_handler", "set_sun_flare_mode"},
                      Answer{"zoning_engine", "on_body_entered"}, Answer{"MessageSender", "send"}),
    [](const ::testing::TestParamInfo<Answer>& info) { return name_of(info.param); });

}  // namespace
