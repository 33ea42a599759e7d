// Slots, handles, hierarchy limits, re-entrant messages, world end and long-running clocks.
#include "recorder.hpp"
#include "tests/support/world_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

namespace {

using testing_support::Journal;
using testing_support::Recorder;
using testing_support::WorldTest;

// Registers Recorder before a test body runs, so tests can add it from code or name it in a scene
// file. What the recorders saw is read from the Journal, and what the engine refused from the
// captured log.
class SceneCore : public WorldTest {
 protected:
  SceneCore() { testing_support::register_recorder(); }

  // Counts log lines that contain the needle anywhere, so a test can give just the part of a
  // message it cares about; journal_count compares whole lines.
  int count_lines(const std::string& needle) const {
    const auto& lines = world->log.captured();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
  }
  int journal_count(const std::string& line) {
    const auto& lines = world->singleton<Journal>().lines;
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(SceneCore, FreedSlotsAreReusedAndOldHandlesReadNone) {
  engine::SceneObject& a = world->create_object("a");
  Recorder& ra = a.add_component<Recorder>();
  const engine::ObjectRef old_object = a.ref();
  const engine::ComponentHandle old_component = ra.handle();
  world->destroy_immediate(a);
  frames(1);
  engine::SceneObject& b = world->create_object("b");
  Recorder& rb = b.add_component<Recorder>();
  // The new object and component sit in the same slots as the old ones, so the index alone cannot
  // tell them apart. The old handles must still read as null and compare unequal.
  EXPECT_EQ(b.index(), old_object.index);
  EXPECT_EQ(rb.handle().index, old_component.index);
  EXPECT_EQ(old_object.get(), nullptr);
  EXPECT_EQ(old_component.get(), nullptr);
  EXPECT_FALSE(old_object == b.ref());
  EXPECT_EQ(b.ref().get(), &b);
  EXPECT_EQ(rb.handle().get(), &rb);
}

TEST_F(SceneCore, AComponentReplacedInTheSameFrameGetsOnlyItsOwnHooks) {
  engine::SceneObject& a = world->create_object("a");
  a.add_component<Recorder>().label = "old";
  frames(1);
  world->destroy_immediate(a);
  world->create_object("b").add_component<Recorder>().label = "new";
  frames(1);
  engine::SceneObject& c = world->create_object("c");
  c.add_component<Recorder>().label = "newer";
  frames(2);
  // "new" takes the place of "old" before the second frame and sees that frame and the two after
  // it, 1 + 2 = 3. "newer" sees the last two, and "old" had just the first.
  EXPECT_EQ(journal_count("new:update"), 3);
  EXPECT_EQ(journal_count("newer:update"), 2);
  EXPECT_EQ(journal_count("old:update"), 1);
}

TEST_F(SceneCore, AStoppedTaskOfADestroyedOwnerLeavesTheSlotsNextOwnerAlone) {
  engine::SceneObject& a = world->create_object("a");
  Recorder& ra = a.add_component<Recorder>();
  ASSERT_TRUE(ra.start_task("wait_frames"));
  const engine::ComponentHandle old = ra.handle();
  const engine::NameId task = engine::intern("wait_frames");
  world->destroy_immediate(a);
  frames(1);
  Recorder& rb = world->create_object("b").add_component<Recorder>();
  ASSERT_EQ(rb.handle().index, old.index);
  ASSERT_TRUE(rb.start_task("wait_frames"));
  frames(3);
  EXPECT_TRUE(world->tasks().running(rb, task));
  // The task counts once as it starts and once in each of the three frames, 1 + 3 = 4. A total of
  // 4 with one task left shows that the old owner's task neither ran on in this slot nor took the
  // new one down with it.
  EXPECT_EQ(rb.counter, 4);
  EXPECT_EQ(world->tasks().count(), 1u);
}

TEST_F(SceneCore, EnumerationAndTopLevelObjectsKeepCreationOrderAcrossSlotReuse) {
  engine::SceneObject& first = world->create_object("first");
  world->create_object("second");
  world->create_object("child", &first);
  // Takes the child along at the end of the frame, which frees slots before "third" and "fourth"
  // are made. Walking the slots by index could then list the newer objects ahead of "second".
  world->destroy(first);
  frames(1);
  world->create_object("third");
  engine::SceneObject& fourth = world->create_object("fourth");
  engine::SceneObject& moved = world->create_object("moved", &fourth);
  moved.set_parent(nullptr);
  std::vector<std::string> names;
  world->for_each_object([&](const engine::SceneObject& o) { names.push_back(o.name); });
  EXPECT_EQ(names, (std::vector<std::string>{"second", "third", "fourth", "moved"}));
  names.clear();
  for (const engine::SceneObject* r : world->roots()) names.push_back(r->name);
  EXPECT_EQ(names, (std::vector<std::string>{"second", "third", "fourth", "moved"}));
  EXPECT_EQ(world->object_count(), 4u);
  EXPECT_EQ(world->find_path("/fourth/moved"), nullptr);
  EXPECT_EQ(world->find_path("/moved"), &moved);
}

TEST_F(SceneCore, ManyZoneLoadsNeitherGrowTheSlotArraysNorBreakFinding) {
  const std::string file = ::testing::TempDir() + "/repeated_zone.json";
  std::ofstream(file) << R"({"objects": [
      {"name": "street", "components": [{"type": "Recorder"}],
       "children": [{"name": "house", "components": [{"type": "Recorder"}, {"type": "Recorder"}]}]},
      {"name": "square", "children": [{"name": "well"}]}]})";
  world->scenes.add("zone", file);
  engine::World::SlotCounts after_two{};
  for (int load = 0; load < 200; ++load) {
    ASSERT_TRUE(world->load_scene("zone"));
    frames(1);
    // Measured after the second load, the first one that replaces an earlier zone. From then on
    // each load must get by with the slots the previous ones gave back.
    if (load == 1) after_two = world->slot_capacity();
  }
  const engine::World::SlotCounts after_all = world->slot_capacity();
  EXPECT_EQ(after_all.objects, after_two.objects);
  EXPECT_EQ(after_all.components, after_two.components);
  ASSERT_NE(world->find("house"), nullptr);
  EXPECT_EQ(world->find_path("/street/house"), world->find("house"));
  EXPECT_EQ(world->find("house")->component_count(), 2u);
}

// Builds a 200-level chain of objects, each 1 to the right and turned 1 degree about y.
struct Chain {
  // From the top down: links[0] has no parent and links[i] hangs under links[i - 1], as long as
  // the length stays within the depth limit. The world owns the objects, so the pointers last only
  // as long as they do.
  std::vector<engine::SceneObject*> links;
  Chain(engine::World& w, int length, const std::string& name) {
    engine::SceneObject* parent = nullptr;
    for (int i = 0; i < length; ++i) {
      engine::SceneObject& o = w.create_object(name, parent);
      o.set_local_position({1.0f, 0.0f, 0.0f});
      o.set_local_rotation(engine::euler({0.0f, 1.0f, 0.0f}));
      links.push_back(&o);
      parent = &o;
    }
  }
};

// Multiplies translation, rotation and scale from the local values at every level up to the top,
// without asking for a world transform. That makes it an independent answer to hold the cached
// ones against.
engine::Mat4 walked_matrix(const engine::SceneObject& o) {
  const engine::Mat4 local = glm::translate(engine::Mat4(1.0f), o.local_position()) *
                             glm::mat4_cast(o.local_rotation()) * glm::scale(engine::Mat4(1.0f), o.local_scale());
  return o.parent() ? walked_matrix(*o.parent()) * local : local;
}

void expect_near(engine::Vec3 a, engine::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(SceneCore, CachedWorldTransformsFollowEveryKindOfMove) {
  Chain chain(*world, 20, "link");
  engine::SceneObject& root = *chain.links.front();
  engine::SceneObject& mid = *chain.links[10];
  engine::SceneObject& leaf = *chain.links.back();
  engine::SceneObject& other = world->create_object("other");
  // The moves run in this order and build on each other: "the other moves" reaches the leaf only
  // because the step before it put the middle under that object.
  const std::vector<std::pair<std::string, std::function<void()>>> moves = {
      {"root moves",
       [&] {
         root.set_local_position({5.0f, 1.0f, -2.0f});
       }},
      {"middle turns",
       [&] {
         mid.rotate({0.0f, 30.0f, 10.0f});
       }},
      {"middle scales",
       [&] {
         mid.set_local_scale({2.0f, 1.0f, 0.5f});
       }},
      {"middle goes under another keeping its place", [&] { mid.set_parent(&other); }},
      {"the other moves",
       [&] {
         other.set_position({-3.0f, 4.0f, 1.0f});
       }},
      {"the leaf is placed in the world",
       [&] {
         leaf.set_position_and_rotation({1.0f, 2.0f, 3.0f}, engine::euler({0, 45, 0}));
       }},
      {"middle leaves its parent without keeping its place", [&] { mid.set_parent(nullptr, false); }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    // Reading the position before the move makes sure a world transform has been worked out, so
    // one that the move fails to invalidate shows up as a wrong answer afterwards.
    const engine::Vec3 before = leaf.position();
    move();
    const engine::Mat4 expected = walked_matrix(leaf);
    expect_near(leaf.position(), engine::Vec3(expected[3]));
    expect_near(leaf.transform_point({0.0f, 0.0f, 1.0f}), engine::Vec3(expected * engine::Vec4(0, 0, 1, 1)));
    expect_near(leaf.inverse_transform_point(leaf.position()), engine::Vec3(0.0f));
    // Changing parents while keeping the place must leave the leaf where it was, so a changed
    // position cannot be asked for there.
    if (name != "the leaf is placed in the world" && name != "middle goes under another keeping its place") {
      EXPECT_NE(leaf.position(), before);
    }
  }
}

TEST_F(SceneCore, HierarchiesStopAtTheMaximumDepth) {
  // A chain built as a deep file would ask: every 256 levels the next object is made top-level.
  engine::SceneObject* parent = nullptr;
  // 5000 / 256 = 19 whole runs, so 19 objects are refused their parent and become top-level; the
  // last run holds the remaining 136. Depth counts the top object as 1, which is why the deepest
  // equals the limit itself.
  for (int i = 0; i < 5000; ++i) parent = &world->create_object("deep", parent);
  EXPECT_EQ(count_lines("deeper than 256 levels"), 5000 / engine::max_hierarchy_depth);
  int deepest = 0;
  world->for_each_object([&](const engine::SceneObject& o) { deepest = std::max(deepest, o.depth()); });
  EXPECT_EQ(deepest, engine::max_hierarchy_depth);
  engine::SceneObject& first_top = *world->roots().front();
  first_top.set_local_position({1.0f, 0.0f, 0.0f});
  EXPECT_EQ(first_top.height(), engine::max_hierarchy_depth);

  Chain a(*world, 200, "a"), b(*world, 100, "b");
  const int before = count_lines("deeper than 256 levels");
  // 100 levels above and 200 below would make 300, more than 256. The move is refused and leaves
  // the chain top-level, while the clone into the same place is still made in full, but without
  // the parent. Each logs one line.
  a.links.front()->set_parent(b.links.back());
  EXPECT_EQ(a.links.front()->parent(), nullptr);
  engine::SceneObject& copy = world->clone(*a.links.front(), b.links.back());
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.height(), 200);
  EXPECT_EQ(count_lines("deeper than 256 levels"), before + 2);
  b.links[50]->set_parent(a.links.back());  // 50 levels fit under 200
  EXPECT_EQ(b.links[50]->parent(), a.links.back());

  // A message, a change of activity and a destruction go down from the top of a chain of the full
  // 256 levels, to show that the limit leaves enough stack for them.
  world->broadcast(first_top, "nobody", {}, engine::Require::yes);
  first_top.set_active(false);
  first_top.set_active(true);
  world->destroy(first_top);
  frames(1);
  world.reset();  // tearing down the deep chains must not overflow either
}

// Its handler sends the same message back to its own object, which would recurse without end if
// the world let it through. Require::yes makes a missing receiver an error, so the test can also
// check that a refusal is not reported as one.
class Echo : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Echo>& t) { t.handler<&Echo::echo>("echo"); }
  int heard = 0;
  void echo() {
    ++heard;
    world().send(game_object(), "echo", {}, engine::Require::yes);
  }
};

TEST_F(SceneCore, AMessageSentToItsOwnReceiverDuringDeliveryIsRefusedOnce) {
  engine::register_type<Echo>("TestEcho");
  engine::SceneObject& o = world->create_object("echoing");
  Echo& e = o.add_component<Echo>();
  EXPECT_EQ(world->send(o, "echo"), 1);
  EXPECT_EQ(e.heard, 1);
  EXPECT_EQ(count_lines("message \"echo\" to \"/echoing\" refused"), 1);
  EXPECT_EQ(count_lines("has no receiver"), 0);
  EXPECT_EQ(world->send(o, "echo"), 1);  // the guard is released after each delivery
  EXPECT_EQ(e.heard, 2);
}

TEST_F(SceneCore, ASenderWhoseMessageIsItsOwnSendOperationStops) {
  // The sender's own "send" operation is itself reachable as a message, so sending "send" to its
  // own object asks it to send again.
  load(R"({"objects": [{"name": "loop", "components": [
      {"type": "MessageSender", "message": "send", "how": "object", "when": "start"}]}]})");
  frames(2);
  EXPECT_EQ(count_lines("message \"send\" to \"/loop\" refused"), 1);
}

TEST_F(SceneCore, ChainedSendsDeeperThanTheLimitAreRefused) {
  class Relay : public engine::Component {
   public:
    static void describe(engine::TypeBuilder<Relay>& t) { t.handler<&Relay::relay>("relay"); }
    engine::ObjectRef next;
    void relay() {
      if (engine::SceneObject* n = next.get()) world().send(*n, "relay");
    }
  };
  engine::register_type<Relay>("TestRelay");
  std::vector<Relay*> relays;
  // Eight more relays than may be nested, so the chain is certain to reach the limit. Every relay
  // is a different object, which keeps the guard against a message returning to its own receiver
  // out of play.
  for (std::size_t i = 0; i < engine::max_nested_deliveries + 8; ++i) {
    relays.push_back(&world->create_object("relay").add_component<Relay>());
  }
  for (std::size_t i = 0; i + 1 < relays.size(); ++i) relays[i]->next = relays[i + 1]->game_object().ref();
  world->send(relays.front()->game_object(), "relay");
  // One line only: the refused relay's handler does not run, so nothing further down the chain
  // sends.
  EXPECT_EQ(count_lines("deliveries nested"), 1);
}

struct EndCounts {
  int disabled = 0;
  int destroyed = 0;
  int tasks_ended = 0;
  std::vector<std::string> services_gone;  // with the destroy count seen at that moment
};
// Hooks and destructors have no way to reach the test's local counts, so they go through this
// pointer. It must be set before the world is filled and stay valid until the world is gone.
EndCounts* end_counts = nullptr;

// Lives inside a coroutine that never returns, so its destructor runs only when the stopped task's
// frame is destroyed. That makes it a count of tasks really ended.
struct TaskEnd {
  ~TaskEnd() { ++end_counts->tasks_ended; }
};

class Ending : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Ending>& t) { t.task("forever", &Ending::forever); }
  void on_disabled() override { ++end_counts->disabled; }
  void on_destroyed() override { ++end_counts->destroyed; }
  engine::Task forever() {
    TaskEnd guard;
    for (;;) co_await engine::next_frame();
  }
};

// The number makes each instance a service type of its own. The destructor notes how many objects
// were destroyed by then, which shows whether services outlive the components' hooks.
template <int N>
class Leaving : public engine::Service {
 public:
  ~Leaving() override {
    end_counts->services_gone.push_back(std::to_string(N) + " after " + std::to_string(end_counts->destroyed));
  }
};

TEST(WorldEnd, RunsEveryObjectsHooksAndStopsTasksBeforeServicesGoInReverse) {
  engine::register_type<Ending>("TestEnding");
  EndCounts counts;
  end_counts = &counts;
  {
    // Declared in an inner block so that the world's destructor runs before the final checks,
    // while counts is still alive.
    engine::World w;
    w.log.set_stderr(false);
    w.add_service<Leaving<1>>();
    w.add_service<Leaving<2>>();
    engine::SceneObject& keep = w.create_object("keep");
    keep.make_persistent();
    keep.add_component<Ending>();
    engine::SceneObject& street = w.create_object("street");
    engine::SceneObject& house = w.create_object("house", &street);
    house.add_component<Ending>().start_task("forever");
    w.create_object("room", &house).add_component<Ending>().start_task("forever");
    engine::SceneObject& hidden = w.create_object("hidden", &street);
    hidden.add_component<Ending>();
    hidden.set_active(false);  // disabled now; destroyed at the end without a second disable
    w.frame(0.02f);
    EXPECT_EQ(counts.disabled, 1);

    w.unload_scene();
    // Hidden was disabled earlier, and now house and room are too, making 3. All three are
    // destroyed and the two tasks end; keep is persistent and stays.
    EXPECT_EQ(counts.disabled, 3);
    EXPECT_EQ(counts.destroyed, 3);
    EXPECT_EQ(counts.tasks_ended, 2);
    w.create_object("late").add_component<Ending>().start_task("forever");
  }
  // Keep and late add the last two of each, and late's task is the third to end. The services
  // follow after all five destructions, the last one added going first.
  EXPECT_EQ(counts.disabled, 5);
  EXPECT_EQ(counts.destroyed, 5);
  EXPECT_EQ(counts.tasks_ended, 3);
  EXPECT_EQ(counts.services_gone, (std::vector<std::string>{"2 after 5", "1 after 5"}));
  end_counts = nullptr;
}

TEST(Clocks, KeepMovingPastTwoToTheNineteenSecondsAndDoNotDrift) {
  testing_support::register_recorder();
  engine::World w;
  // Fixes each frame at 1/50 s whatever is passed to frame(), so a million frames make 20000 s.
  // Adding up 0.02 in a float would drift far past these tolerances.
  w.time.capture_framerate = 50;
  for (int i = 0; i < 1000000; ++i) w.frame(0.0f);
  EXPECT_NEAR(w.time.scene_seconds, 20000.0, 1e-3);
  EXPECT_NEAR(w.time.time, 20000.0f, 0.01f);
  EXPECT_NEAR(w.time.fixed_seconds, 20000.0, 0.02);

  // 524288 is 2^19, from where neighbouring floats lie 0.0625 apart. A step of 0.02 is less than
  // half of that, so a clock summed in a float would round back and stand still.
  const double late = 524288.0 + 100.0;
  w.time.scene_seconds = late;
  // Set along with the scene clock, so that the physics steps have no half a million seconds to
  // catch up on.
  w.time.fixed_seconds = late;
  Recorder& r = w.create_object("stepper").add_component<Recorder>();
  const float before = static_cast<float>(late);
  for (int i = 0; i < 100; ++i) w.frame(0.0f);
  EXPECT_NEAR(w.time.scene_seconds - late, 2.0, 1e-6);
  // 0.07 leaves room for one float spacing of 0.0625 at this size.
  EXPECT_NEAR(w.time.time - before, 2.0f, 0.07f);
  const auto& lines = w.singleton<Journal>().lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), r.label + ":step"), 100);
}

}  // namespace
