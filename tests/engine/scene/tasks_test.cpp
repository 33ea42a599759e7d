#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Ticker : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Ticker>&) {}
};

// Each resume writes "<label><n>" to the shared journal, n counting that task's resumes.
engine::Task tick(std::vector<std::string>& journal, std::string label) {
  for (int n = 0;; ++n) {
    journal.push_back(label + std::to_string(n));
    co_await engine::next_frame();
  }
}

class TasksByOwner : public ::testing::Test {
 protected:
  TasksByOwner() {
    engine::register_type<Ticker>("TestTicker");
    world.log.set_stderr(false);
    for (const char* name : {"a", "b", "c"}) {
      engine::SceneObject& o = world.create_object(name);
      owners.push_back(&o.add_component<Ticker>());
    }
    // Interleaved, so that every owner's records sit between the others'.
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < owners.size(); ++i) {
        const std::string label = std::string(1, static_cast<char>('a' + i)) + std::to_string(round);
        owners[i]->start_task(tick(journal, label));
      }
    }
    journal.clear();
  }
  std::vector<std::string> frame() {
    journal.clear();
    world.frame(0.02f);
    return journal;
  }
  engine::World world;
  std::vector<engine::Component*> owners;
  std::vector<std::string> journal;
};

TEST_F(TasksByOwner, StoppingOneOwnerKeepsTheOthersInStartOrderAcrossCollections) {
  EXPECT_EQ(frame(), (std::vector<std::string>{"a01", "b01", "c01", "a11", "b11", "c11"}));
  owners[0]->game_object().set_active(false);
  EXPECT_EQ(world.tasks().count(), 4u);
  EXPECT_EQ(frame(), (std::vector<std::string>{"b02", "c02", "b12", "c12"}));
  // Reactivation does not bring stopped tasks back; a new one joins at the end.
  owners[0]->game_object().set_active(true);
  owners[0]->start_task(tick(journal, "a2"));
  EXPECT_EQ(frame(), (std::vector<std::string>{"b03", "c03", "b13", "c13", "a21"}));
  world.destroy_immediate(*owners[1]);
  EXPECT_EQ(frame(), (std::vector<std::string>{"c04", "c14", "a22"}));
  EXPECT_EQ(world.tasks().count(), 3u);
  owners[2]->stop_all_tasks();
  owners[2]->stop_all_tasks();  // nothing left to stop
  EXPECT_EQ(frame(), (std::vector<std::string>{"a23"}));
  EXPECT_EQ(world.tasks().count(), 1u);
}

TEST_F(TasksByOwner, ByNameTheStopAndTheRunningQueryFollowRecordsMovedByCollection) {
  const engine::NameId beat = engine::intern("beat");
  engine::TaskScheduler& tasks = world.tasks();
  tasks.start(*owners[2], beat, tick(journal, "cb"));
  tasks.start(*owners[1], beat, tick(journal, "bb"));
  owners[0]->stop_all_tasks();
  frame();  // owner a's records are collected: every later record moves down
  EXPECT_TRUE(tasks.running(*owners[2], beat));
  EXPECT_TRUE(tasks.running(*owners[1], beat));
  EXPECT_FALSE(tasks.running(*owners[0], beat));
  tasks.stop(*owners[2], beat);
  EXPECT_FALSE(tasks.running(*owners[2], beat));
  EXPECT_TRUE(tasks.running(*owners[1], beat));
  EXPECT_EQ(frame(), (std::vector<std::string>{"b02", "c02", "b12", "c12", "bb2"}));
  tasks.stop(*owners[1], beat);
  EXPECT_EQ(frame(), (std::vector<std::string>{"b03", "c03", "b13", "c13"}));
}

}  // namespace
