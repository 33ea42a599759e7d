/*
 * Loads small scenes from inline JSON, drives the world frame by frame and checks what objects,
 * components, messages, copies and tasks do. Recorder components write their hooks and handled
 * messages into a Journal singleton as "label:event" lines, so most order checks compare or search
 * that list. Tests clear the journal or the captured log just before the step they examine, since
 * loading already writes hooks. The frames helper advances 0.02 s of scene time per frame, and the
 * task timings are worked out from that.
 */
#include "recorder.hpp"
#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <limits>

using namespace testing_support;
using engine::Require;

namespace {

class SceneModel : public WorldTest {
 protected:
  // Registration comes in the constructor, ahead of the test body, so that a scene loaded there
  // can name the Recorder type.
  SceneModel() { register_recorder(); }
  std::vector<std::string>& journal() { return world->singleton<Journal>().lines; }
  Recorder& rec(const std::string& path) { return comp<Recorder>(path); }
};

TEST_F(SceneModel, HooksRunInFrameOrderWithPhysicsStepsCatchingUp) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "label": "a"}]}]})");
  // Loading alone runs created and enabled; start waits for the first frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:created", "a:enabled"}));
  journal().clear();
  world->frame(0.05f);  // 0.05 s of scene time holds two whole 0.02 s steps
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:start", "a:step", "a:step", "a:update", "a:late"}));
  journal().clear();
  // The first frame left 0.01 s over (0.05 less two steps of 0.02), and this 0.01 s completes a
  // third step. Start does not come again.
  world->frame(0.01f);  // the step clock is now at 0.06
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:step", "a:update", "a:late"}));
}

TEST_F(SceneModel, DeactivationDisablesTheSubtreeAndStopsItsTasks) {
  load(R"({"objects": [{"name": "p", "components": [{"type": "Recorder", "label": "p"}],
           "children": [{"name": "c", "components": [{"type": "Recorder", "label": "c"}]}]}]})");
  frames(1);
  Recorder& c = rec("/p/c");
  ASSERT_TRUE(c.start_task("count_up", 0.1f));
  EXPECT_EQ(c.counter, 1);
  journal().clear();
  at("/p").set_active(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:disabled", "c:disabled"}));
  EXPECT_FALSE(at("/p/c").active_in_hierarchy());
  // The child's own flag is untouched: it is inactive through its parent alone, which is why
  // activating the parent brings it back.
  EXPECT_TRUE(at("/p/c").active_self());
  // The task is removed at deactivation rather than paused, so no frame has to pass before the
  // count is zero.
  EXPECT_EQ(world->tasks().count(), 0u);
  journal().clear();
  frames(3);
  EXPECT_TRUE(journal().empty());
  at("/p").set_active(true);
  // An exact match, so it also shows that activating again gives no second created entry. The
  // parent comes before the child, as it did when disabled.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:enabled", "c:enabled"}));
}

TEST_F(SceneModel, MessagesReachActiveObjectsAndRequiredOnesReportSilence) {
  load(R"({"objects": [{"name": "root", "components": [{"type": "Recorder", "label": "root"}],
           "children": [{"name": "on", "components": [{"type": "Recorder", "label": "on"}]},
                        {"name": "off", "active": false, "components": [{"type": "Recorder", "label": "off"}]},
                        {"name": "plain"}]}]})");
  journal().clear();
  // The result counts receivers: root and on. The inactive off is passed over although it has a
  // Recorder, and plain has no component to answer.
  EXPECT_EQ(world->broadcast(at("/root"), "ping"), 2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"root:ping", "on:ping"}));
  EXPECT_EQ(world->send(at("/root/off"), "ping", {}, Require::yes), 0);
  EXPECT_EQ(world->send(at("/root/plain"), "ping", {}, Require::yes), 0);
  EXPECT_EQ(world->log.count("message \"ping\" has no receiver on \"/root/plain\""), 1u);
  // One line for off and one for plain: under Require::yes an inactive object is as silent as one
  // without a handler.
  EXPECT_EQ(world->log.count("has no receiver"), 2u);
  // Without Require::yes the same silence is not logged, so the count stays at 2.
  EXPECT_EQ(world->send(at("/root/plain"), "ping"), 0);
  EXPECT_EQ(world->log.count("has no receiver"), 2u);
}

TEST_F(SceneModel, ArgumentsConvertOnlyWhereNothingIsLost) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder"}]}]})");
  world->send(at("/a"), "set_speed", 3);
  EXPECT_FLOAT_EQ(rec("/a").speed, 3.0f);
  world->send(at("/a"), "set_speed", 2.5f);
  EXPECT_FLOAT_EQ(rec("/a").speed, 2.5f);
  // Text does not convert to the float parameter, so no handler runs: the result is 0 and speed
  // keeps the 2.5 set before.
  EXPECT_EQ(world->send(at("/a"), "set_speed", std::string("fast")), 0);
  EXPECT_TRUE(world->log.contains("argument \"fast\" does not fit"));
  EXPECT_FLOAT_EQ(rec("/a").speed, 2.5f);
  world->send(at("/a"), "ping", true);  // a handler without a parameter ignores the argument
  // The scene gives this Recorder no label, so the entry carries the default one, "r".
  EXPECT_EQ(journal().back(), "r:ping");
}

TEST_F(SceneModel, ReferencesReadAsNoneOnceDestroyed) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "label": "a"}]},
                       {"name": "b", "components": [{"type": "Recorder", "label": "b", "other": "/a"}]}]})");
  const engine::ObjectRef a = at("/a").ref();
  EXPECT_EQ(rec("/b").other, a);
  world->destroy(at("/a"));
  EXPECT_TRUE(a);  // destruction waits for the end of the frame
  frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(rec("/b").other);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "a:destroyed"), journal().end());
  // Unlike destroy, this takes effect within the call; no frame runs before the lookup below.
  world->destroy_immediate(at("/b"));
  EXPECT_EQ(world->find("b"), nullptr);
}

TEST_F(SceneModel, DestructionAskedForWhileDestroyingHappensInTheSameFrame) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "other": "/b", "takes_other_along": true}]},
                       {"name": "b", "components": [{"type": "Recorder", "other": "/c", "takes_other_along": true}]},
                       {"name": "c"}]})");
  // One request starts a chain: destroying a asks for b, and destroying b asks for c. A single
  // frame must work off requests added while it is already destroying, or objects would be left in
  // the count.
  world->destroy(at("/a"));
  frames(1);
  EXPECT_EQ(world->object_count(), 0u);
  // A child that takes its parent along while the parent destroys it.
  load(R"({"objects": [{"name": "p", "children": [
             {"name": "c", "components": [{"type": "Recorder", "other": "/p", "takes_other_now": true}]}]}]})");
  world->destroy_immediate(at("/p"));
  EXPECT_EQ(world->object_count(), 0u);
}

TEST_F(SceneModel, AnActionWhoseOperationDestroysItsObjectAtOnceCallsNoFurther) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "label": "first"},
                                                     {"type": "Recorder", "label": "second"}]}]})");
  journal().clear();
  // Both Recorders sit on the same object and both know vanish. The first destroys that object at
  // once, so going on to the second would call into a component that is already gone.
  engine::invoke({at("/a").ref(), "", "vanish", {}});
  EXPECT_EQ(world->find("a"), nullptr);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "first:vanish"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "second:vanish"), 0);
}

TEST_F(SceneModel, FindingPrefersPersistentObjectsAndSkipsInactiveOnes) {
  load(R"({"objects": [{"name": "scene", "children": [{"name": "x", "tag": "in scene"}]},
                       {"name": "x", "tag": "kept", "persistent": true},
                       {"name": "hidden", "active": false, "children": [{"name": "y"}]},
                       {"name": "tpl", "template": true}]})");
  // Both x objects are active, and the one inside scene comes first in traversal order, yet the
  // persistent one is found.
  EXPECT_EQ(world->find("x")->tag, "kept");
  EXPECT_EQ(world->find("y"), nullptr);
  EXPECT_EQ(world->find_path("/hidden/y"), nullptr);
  // The second argument lets the path lookup reach inactive objects, which the call before it
  // passed over.
  EXPECT_NE(world->find_path("/hidden/y", true), nullptr);
  EXPECT_EQ(world->find_path("/scene/x")->tag, "in scene");
  std::vector<std::string> order;
  world->for_each_object([&](const engine::SceneObject& o) { order.push_back(o.name); });
  // The walk goes depth first, a parent before its children and top-level objects in file order.
  // It includes inactive objects and templates, and unlike find it does not put the persistent x
  // ahead of the other.
  EXPECT_EQ(order, (std::vector<std::string>{"scene", "x", "x", "hidden", "y", "tpl"}));
  EXPECT_FALSE(at("/tpl").active_in_hierarchy());
}

TEST_F(SceneModel, ClonesCopyFieldsAndFollowInnerReferences) {
  load(R"({"objects": [{"name": "outside"},
           {"name": "tpl", "template": true, "position": [1, 2, 3],
            "components": [{"type": "Recorder", "label": "t", "other": "/tpl/child", "speed": 4}],
            "children": [{"name": "child", "components": [{"type": "Recorder", "label": "tc", "other": "/outside"}]}]}]})");
  journal().clear();
  engine::SceneObject& copy = world->clone(at("/tpl"));
  EXPECT_TRUE(copy.active_in_hierarchy());
  EXPECT_FALSE(copy.is_template());
  EXPECT_EQ(copy.position(), engine::Vec3(1, 2, 3));
  auto* r = copy.get_component<Recorder>();
  EXPECT_FLOAT_EQ(r->speed, 4.0f);
  // The original refers to its own child, so the copy must refer to the copy's child. The child's
  // reference leads out of the copied tree and keeps its target, as the next check shows.
  EXPECT_EQ(r->other.get(), copy.find_child("child"));
  EXPECT_EQ(copy.find_child("child")->get_component<Recorder>()->other.get(), &at("/outside"));
  // Hooks of the copy see its copied fields.
  EXPECT_EQ(journal().front(), "t:created");
}

// A copy that would hold the object it is made for, or a copy of it, would copy again without end; one placed
// inside its own original would copy the original's children as it adds to them.
TEST_F(SceneModel, CopiesThatWouldHoldTheirCopierOrLieInsideThemselvesAreStopped) {
  struct Case {
    const char* name;
    const char* original;
    const char* copier;  // null: a plain copy; "copy": /a/b/c of an earlier copy of /a
    const char* parent;
    // A fragment of the single log line the case must give; empty where it must give none.
    const char* line;
    bool made;
  };
  const Case cases[] = {
      {"the copier itself", "/a", "/a", nullptr,
       "copy of \"/a\" for \"/a\" refused: the copy would hold a copier of its own", false},
      {"an ancestor of the copier", "/a", "/a/b/c", nullptr, "copy of \"/a\" for \"/a/b/c\" refused", false},
      {"the original of a copy holding the copier", "/a", "copy", nullptr, "copy of \"/a\" for \"/a/b/c\" refused",
       false},
      {"under its own child", "/a", nullptr, "/a/b",
       "copy of \"/a\" made top-level: under \"/a/b\" it would lie inside itself", true},
      {"under itself", "/a/b", "/a/b/c", "/a/b", "refused", false},
      {"a copier outside", "/a/b", "/x", "/x", "", true},
      {"a copier beside the original", "/a/b", "/x", nullptr, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies add objects and may share a path with the original, so each case starts from a fresh
    // world.
    reset();
    load(R"({"objects": [{"name": "a", "children": [{"name": "b", "children": [{"name": "c"}]}]}, {"name": "x"}]})");
    engine::SceneObject* copier = nullptr;
    if (c.copier && std::string(c.copier) == "copy") {
      // This c lies in a copy of /a, not in /a itself, so searching the copier's ancestors for the
      // original object would miss it. Its path still reads /a/b/c, as the expected line shows.
      copier = world->clone(at("/a")).find_child("b")->find_child("c");
    } else if (c.copier) {
      copier = &at(c.copier);
    }
    world->log.clear_captured();
    // Counted after the earlier copy, if there is one, so that the difference below belongs to the
    // copy under test alone.
    const std::size_t before = world->object_count();
    engine::SceneObject* parent = c.parent ? &at(c.parent) : nullptr;
    // clone_for returns a pointer, null when it refuses. A plain clone returns a reference, so it
    // has to make a copy in some place, which is why the case under its own child expects a
    // top-level one.
    engine::SceneObject* copy =
        copier ? world->clone_for(*copier, at(c.original), parent) : &world->clone(at(c.original), parent);
    EXPECT_EQ(copy != nullptr, c.made);
    // The tree is a chain, so its levels are also its objects: a copy of /a adds 3 and a copy of
    // /a/b adds 2.
    EXPECT_EQ(world->object_count(), before + (c.made ? at(c.original).height() : 0));
    EXPECT_EQ(world->log.captured().size(), *c.line ? 1u : 0u);
    if (*c.line) {
      EXPECT_TRUE(world->log.contains(c.line)) << world->log.captured().front();
    }
    // Reached by one case, the plain copy asked for under its own child.
    if (copy && c.parent && !c.copier) {
      EXPECT_EQ(copy->parent(), nullptr);
    }
  }
}

TEST_F(SceneModel, ANonFiniteTransformIsRefusedOnceAndTheLastFiniteOneKept) {
  using engine::SceneObject;
  using engine::Vec3;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    // The lambdas capture nothing and so convert to a plain function pointer. Two of them ignore
    // the bad value, because their non-finite result comes from finite input.
    void (*set)(SceneObject&, float bad);
    const char* what;
  };
  const Case cases[] = {
      {"local position",
       [](SceneObject& o, float b) {
         o.set_local_position({1, b, 0});
       },
       "position"},
      {"position",
       [](SceneObject& o, float b) {
         o.set_position({b, 0, 0});
       },
       "position"},
      {"translation",
       [](SceneObject& o, float b) {
         o.translate({0, 0, b});
       },
       "position"},
      {"local rotation",
       [](SceneObject& o, float b) {
         o.set_local_rotation({b, 0, 0, 1});
       },
       "rotation"},
      {"rotation",
       [](SceneObject& o, float b) {
         o.set_rotation({1, 0, b, 0});
       },
       "rotation"},
      {"huge rotation",
       [](SceneObject& o, float) {
         // Both numbers are finite, but 3e38 squared is about 9e76, far beyond float's limit of
         // about 3.4e38, so a squared length computed in float overflows to infinity.
         o.set_local_rotation({3e38f, 3e38f, 0, 0});
       },
       "rotation"},
      {"euler turn",
       [](SceneObject& o, float b) {
         o.rotate({b, 0, 0});
       },
       "rotation"},
      {"local scale",
       [](SceneObject& o, float b) {
         o.set_local_scale({1, 1, b});
       },
       "scale"},
      {"both, local",
       [](SceneObject& o, float b) {
         o.set_local_position_and_rotation({b, 0, 0}, {1, 0, 0, 0});
       },
       "position"},
      {"both",
       [](SceneObject& o, float b) {
         // The position is good and the rotation bad. The position check below then shows that the
         // call is refused as a whole, not half applied.
         o.set_position_and_rotation({0, 0, 0}, {b, b, 0, 0});
       },
       "rotation"},
      {"under a flat parent",
       [](SceneObject& o, float) {
         // The position is finite, but the parent's y scale is 0, so turning the world height into
         // a local one divides by zero.
         o.set_position({1, 2, 3});
       },
       "position"},
  };
  for (const Case& c : cases) {
    for (const float bad : {nan, inf, -inf}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bad));
      reset();
      load(R"({"objects": [{"name": "flat", "scale": [1, 0, 1]}, {"name": "a", "position": [1, 2, 3],
               "rotation": [0, 90, 0], "scale": [2, 2, 2]}]})");
      SceneObject& o = at("/a");
      if (std::string(c.name) == "under a flat parent") o.set_parent(&at("/flat"), false);
      // Read after the change of parent, so that the values to be kept are those of the object
      // where it now stands.
      const Vec3 p = o.position(), s = o.local_scale();
      const engine::Quat r = o.rotation();
      world->log.clear_captured();
      c.set(o, bad);
      // The same call again: it must be refused without a second line, which is why the log is
      // expected to hold 1 entry and not 2.
      c.set(o, bad);
      EXPECT_EQ(o.position(), p);
      EXPECT_EQ(o.local_scale(), s);
      EXPECT_TRUE(engine::nearly_equal(o.rotation(), r));
      const std::string line = fmt::format("\"{}\": a non-finite {} refused", o.path(), c.what);
      EXPECT_EQ(world->log.captured().size(), 1u);
      EXPECT_EQ(world->log.count(line), 1u) << line;
      o.set_local_position({4, 5, 6});
      EXPECT_EQ(o.local_position(), Vec3(4, 5, 6));  // a finite value is taken again
    }
  }
}

TEST_F(SceneModel, TasksWaitInSceneSecondsFramesOrRequestsAndStopByName) {
  load(R"({"objects": [{"name": "a", "components": [{"type": "Recorder"}]}]})");
  Recorder& r = rec("/a");
  r.start_task("count_up", 0.1f);
  EXPECT_EQ(r.counter, 1);  // runs up to its first wait at once
  frames(4);                // 0.08 s
  EXPECT_EQ(r.counter, 1);
  // A fifth frame would land on 0.1 s itself, where rounding decides; the sixth brings 0.12 s.
  frames(2);  // past 0.1 s whatever the float sum of the steps
  EXPECT_EQ(r.counter, 2);
  r.stop_task("count_up");
  // 0.4 s would be enough for further counts had the task lived on.
  frames(20);
  EXPECT_EQ(r.counter, 2);
  EXPECT_FALSE(r.start_task("no_such_task"));
  EXPECT_TRUE(world->log.contains("task \"no_such_task\" is not a task of Recorder"));

  struct Flag : engine::Pending {
    bool set = false;
    bool done() const override { return set; }
  } flag;
  int resumed = 0;
  // The lambda object dies with this statement while its coroutine lives on, so captures would
  // dangle. The flag and the counter come in as reference parameters, which the coroutine keeps,
  // and both outlive the frames run below.
  r.start_task([](Flag& f, int& n) -> engine::Task {
    co_await engine::wait_for(f);
    ++n;
  }(flag, resumed));
  frames(3);
  EXPECT_EQ(resumed, 0);
  // Setting the flag resumes nothing by itself; the task goes on in the next frame, when the
  // request is found done.
  flag.set = true;
  frames(1);
  EXPECT_EQ(resumed, 1);
}

TEST_F(SceneModel, TasksDueInOneFrameResumeInStartOrderAndARequestGoneWithItsOwnerIsNotAsked) {
  load(
      R"({"objects": [{"name": "a", "components": [{"type": "Recorder"}]}, {"name": "b", "components": [{"type": "Recorder"}]}]})");
  std::vector<int> order;
  const auto sleeper = [](std::vector<int>& o, int id, float s) -> engine::Task {
    co_await engine::wait_seconds(s);
    o.push_back(id);
  };
  rec("/a").start_task(sleeper(order, 1, 0.05f));
  // Due 0.009 s before the first, but both times fall between the frames at 0.04 and 0.06 s.
  // Resuming by due time would give 2, 1.
  rec("/b").start_task(sleeper(order, 2, 0.041f));
  rec("/a").start_task(sleeper(order, 3, 1.0f));
  frames(2);  // 0.04 s
  EXPECT_TRUE(order.empty());
  frames(1);  // both of the first two are due now: the earlier started goes first
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  struct Flag : engine::Pending {
    bool done() const override { return true; }
  };
  // Held on the heap so that it can end before the world does: a task that still asked it
  // afterwards would read freed memory.
  auto flag = std::make_unique<Flag>();
  rec("/b").start_task([](const Flag& f, std::vector<int>& o) -> engine::Task {
    // This wait keeps the task from reaching the request before its owner is destroyed. Since done
    // is true, a surviving task would append 4.
    co_await engine::next_frame();
    co_await engine::wait_for(f);
    o.push_back(4);
  }(*flag, order));
  world->destroy_immediate(at("/b"));
  flag.reset();  // the request went with its owner
  // 1.2 s more, enough for the 1 s sleeper on the untouched object, so the 3 shows that other
  // tasks still run.
  frames(60);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(SceneModel, ZoneLoadsReplaceTheSceneButKeepPersistentObjects) {
  const std::string dir = ::testing::TempDir();
  const std::string a = dir + "/zone_a.json", b = dir + "/zone_b.json";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // scene is read.
  std::ofstream(a) << R"({"objects": [{"name": "keep", "persistent": true}, {"name": "only_a"}]})";
  std::ofstream(b) << R"({"objects": [{"name": "only_b"}]})";
  world->scenes.add("zone_a", a);
  world->scenes.add("zone_b", b);
  // Takes effect at once, unlike load_scene: only_a is found below before a frame has run.
  ASSERT_TRUE(engine::load_zone(*world, "zone_a"));
  // An unknown name is refused by the result and does not get in the way of the request that
  // follows.
  EXPECT_FALSE(world->load_scene("nowhere"));
  ASSERT_TRUE(world->load_scene("zone_b"));
  EXPECT_NE(world->find("only_a"), nullptr);  // the load happens at the end of the frame
  frames(1);
  EXPECT_EQ(world->find("only_a"), nullptr);
  EXPECT_NE(world->find("only_b"), nullptr);
  EXPECT_NE(world->find("keep"), nullptr);
  EXPECT_EQ(world->scene_name(), "zone_b");
}

}  // namespace
