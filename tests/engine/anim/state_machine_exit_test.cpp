#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"

namespace {

struct MachineExits : engine::StateBehaviour {
  explicit MachineExits(std::vector<std::string>& out) : out(out) {}
  void on_state_machine_exit(engine::Animator& a, const std::string& machine) override {
    out.push_back(machine + " left for " + a.current_state);
  }
  std::vector<std::string>& out;
};

class StateMachineExit : public testing_support::WorldTest {};

// Moves inside the machine and a state whose name only starts like it do not count as leaving it.
TEST_F(StateMachineExit, OnlyALeaveForAStateOutsideTheMachineIsHeard) {
  load(R"({"objects": [{"name": "npc", "components": [{"type": "Animator", "default_state": "idle", "states": [
    {"name": "idle"}, {"name": "talk/a"}, {"name": "talk/b"}, {"name": "talking"}]}]}]})");
  auto& a = comp<engine::Animator>("/npc");
  std::vector<std::string> heard;
  a.add_behaviour("talk", std::make_unique<MachineExits>(heard));
  frames(1);
  for (const char* s : {"talk/a", "talk/b", "talk/a", "talking", "talk/b", "idle"}) a.play(s);
  // The exit is heard before the new state is entered: current_state still names the one left.
  EXPECT_EQ(heard, (std::vector<std::string>{"talk left for talk/a", "talk left for talk/b"}));
}

}  // namespace
