#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

struct Wakeup {
  int id;
  std::int64_t set_frame;  // the frame whose pass the task began to wait in
  double at;               // when its wait was over
  std::int64_t frame;      // the frame that resumed it
};

// Waits its period again and again, writing down each wake-up.
engine::Task sleeper(engine::World& world, std::vector<Wakeup>& wakeups, int id, float seconds) {
  for (;;) {
    const std::int64_t set_frame = world.time.frame_count;
    const double at = world.time.scene_seconds + seconds;
    co_await engine::wait_seconds(seconds);
    wakeups.push_back(Wakeup{id, set_frame, at, world.time.frame_count});
  }
}

engine::Task timed(std::vector<std::string>& journal, std::string label, float seconds) {
  for (;;) {
    co_await engine::wait_seconds(seconds);
    journal.push_back(label);
  }
}

class TaskWakes : public ::testing::Test {
 protected:
  TaskWakes() {
    engine::register_type<Ticker>("TestTicker");
    world.log.set_stderr(false);
    world.time.maximum_delta_time = 100.0f;  // frames longer than any wait, and than a turn of the clock
    owner = &world.create_object("o").add_component<Ticker>();
  }
  engine::World world;
  engine::Component* owner = nullptr;
  std::vector<Wakeup> wakeups;
};

// Waits short and long, on either side of a few seconds and far beyond, under frames of mixed lengths
// (paused ones, and some longer than every wait): each task wakes in the first frame at or after its
// time, never earlier and never later, and the tasks a frame wakes run in the order they were started.
TEST_F(TaskWakes, EachTaskWakesOnTheFirstFrameAtItsTimeAndOneFramesTasksRunInStartOrder) {
  const std::vector<float> waits = {0.5f, 0.0f, 3.99f, 0.01f, 4.0f, 4.02f, 9.0f, 100.0f, 0.25f, 250.0f};
  for (std::size_t i = 0; i < waits.size(); ++i)
    owner->start_task(sleeper(world, wakeups, static_cast<int>(i), waits[i]));
  const float never = std::numeric_limits<float>::infinity();
  owner->start_task(sleeper(world, wakeups, -1, never));
  owner->start_task(sleeper(world, wakeups, -2, std::numeric_limits<float>::quiet_NaN()));

  const std::vector<float> steps = {0.02f, 0.016f, 0.0f, 0.3f, 0.02f, 7.5f, 0.05f, 0.0f, 0.033f};
  std::vector<double> frame_times = {0.0};  // by frame count
  for (int f = 0; world.time.scene_seconds < 600.0; ++f) {
    world.frame(steps[static_cast<std::size_t>(f) % steps.size()]);
    frame_times.push_back(world.time.scene_seconds);
  }
  std::vector<int> woken_count(waits.size(), 0);
  std::vector<std::int64_t> last_woken(waits.size(), 0);
  for (std::size_t k = 0; k < wakeups.size(); ++k) {
    const Wakeup& w = wakeups[k];
    ASSERT_GE(w.id, 0) << "a wait that never ends woke";
    const auto i = static_cast<std::size_t>(w.id);
    ++woken_count[i];
    last_woken[i] = w.frame;
    ASSERT_GT(w.frame, w.set_frame);
    EXPECT_GE(frame_times[static_cast<std::size_t>(w.frame)], w.at) << "task " << w.id;
    const bool first_chance = w.frame - 1 == w.set_frame || frame_times[static_cast<std::size_t>(w.frame - 1)] < w.at;
    EXPECT_TRUE(first_chance) << "task " << w.id << " woke late, in frame " << w.frame;
    if (k > 0 && wakeups[k - 1].frame == w.frame) {
      EXPECT_LT(wakeups[k - 1].id, w.id) << "in frame " << w.frame;
    }
  }
  // None is left behind: each one's next wake lies ahead.
  for (std::size_t i = 0; i < waits.size(); ++i) {
    EXPECT_GT(frame_times[static_cast<std::size_t>(last_woken[i])] + waits[i], world.time.scene_seconds - 1e-9)
        << "task " << i;
  }
  EXPECT_GE(woken_count[9], 2);  // 250 s: a far wait, twice
  EXPECT_EQ(world.tasks().count(), waits.size() + 2);
}

// Stopped tasks are gone at once, whether they waited for a moment, past the clock's turn or for the
// next frame, and a task taking the place of a stopped one keeps its own time.
TEST_F(TaskWakes, StoppedTasksNeverWakeAndTheirPlacesTakenKeepTheirOwnTimes) {
  engine::TaskScheduler& tasks = world.tasks();
  const engine::NameId quick = engine::intern("quick");
  const engine::NameId far = engine::intern("far");
  const engine::NameId beat = engine::intern("beat");
  std::vector<std::string> journal;
  tasks.start(*owner, quick, sleeper(world, wakeups, 1, 0.5f));
  tasks.start(*owner, far, sleeper(world, wakeups, 2, 30.0f));
  tasks.start(*owner, beat, tick(journal, "b"));
  tasks.stop(*owner, quick);
  tasks.stop(*owner, far);
  tasks.stop(*owner, beat);
  world.frame(0.02f);  // collects them
  EXPECT_EQ(tasks.count(), 0u);
  tasks.start(*owner, quick, sleeper(world, wakeups, 3, 2.0f));
  tasks.start(*owner, far, sleeper(world, wakeups, 4, 31.0f));
  for (int f = 0; f < 1650; ++f) world.frame(0.02f);  // 33 s
  std::vector<int> ids;
  for (const Wakeup& w : wakeups) {
    if (ids.empty() || ids.back() != w.id) ids.push_back(w.id);
  }
  EXPECT_EQ(ids, (std::vector<int>{3, 4, 3}));  // 4 wakes at 31 s, between 3's wakes at 30 and 32 s
  EXPECT_EQ(journal, (std::vector<std::string>{"b0"}));
  EXPECT_EQ(tasks.count(), 2u);
}

// A task due in a frame runs in start order among those waiting for the frame itself.
TEST_F(TaskWakes, TimedAndEveryFrameTasksDueTogetherRunInStartOrder) {
  std::vector<std::string> journal;
  owner->start_task(timed(journal, "late", 0.1f));
  owner->start_task(tick(journal, "t"));
  owner->start_task(timed(journal, "early", 0.05f));
  journal.clear();
  world.frame(0.2f);
  EXPECT_EQ(journal, (std::vector<std::string>{"late", "t1", "early"}));
}

}  // namespace
