// The frame's stages in order, service lookups and teardown, the install function, the pass hooks.
#include "engine/services.hpp"
#include "engine/capture/capture.hpp"
#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// Kept as a singleton of the world, so services and components append to one list, and its order
// is the order in which the world called them.
struct StageLog {
  std::vector<std::string> lines;
};

void note(World& world, const std::string& what) { world.singleton<StageLog>().lines.push_back(what); }

// Writes down each stage it is called in.
class StageRecorder : public Service {
 public:
  void begin_frame(World& w) override { note(w, "begin_frame"); }
  void physics_step(World& w) override { note(w, "physics_step"); }
  void animate(World& w) override { note(w, "animate"); }
  void gui_begin(World& w) override { note(w, "gui_begin"); }
  void gui_end(World& w) override { note(w, "gui_end"); }
  void render(World& w) override { note(w, "render"); }
  void present(World& w) override { note(w, "present"); }
  void scene_unloading(World& w) override { note(w, "scene_unloading"); }
};

// Every pass hook, and a destruction at the end of the frame it asks for in its late update.
class StagedComponent : public Component {
 public:
  static void describe(TypeBuilder<StagedComponent>&) {}
  bool leave_after_late_update = false;
  void on_physics_step() override { note(world(), "on_physics_step"); }
  void on_update() override { note(world(), "on_update"); }
  void on_late_update() override {
    note(world(), "on_late_update");
    // Asked for in the middle of the frame, yet the object still gets its on_gui, and on_destroyed
    // comes only after present.
    if (leave_after_late_update) world().destroy(game_object());
  }
  void on_gui() override { note(world(), "on_gui"); }
  void on_quit() override { note(world(), "on_quit"); }
  void on_draw_guides() override { note(world(), "on_draw_guides"); }
  void on_destroyed() override { note(world(), "on_destroyed"); }
};

class Services : public ::testing::Test {
 protected:
  // Runs again for each test, so registering the same type repeatedly has to be harmless. Log
  // lines are captured instead of printed, so that tests can count them.
  Services() {
    register_type<StagedComponent>("StagedComponent");
    world.log.set_stderr(false);
    world.log.set_capture(true);
  }
  std::vector<std::string>& log() { return world.singleton<StageLog>().lines; }
  StagedComponent& staged(const std::string& name = "staged") {
    // The component is not started when this returns; that takes a frame.
    return world.create_object(name).add_component<StagedComponent>();
  }
  World world;
};

TEST_F(Services, GuiIsRecordedBeforeRenderAndPresentFollowsRender) {
  install_services(world, {});
  world.add_service<StageRecorder>();
  staged().leave_after_late_update = true;
  world.frame(0.02f);
  // The component's physics hook runs before the service's step, animation falls between update
  // and late update, and gui_begin and gui_end enclose on_gui.
  EXPECT_EQ(log(), (std::vector<std::string>{"begin_frame", "on_physics_step", "physics_step", "on_update", "animate",
                                             "on_late_update", "gui_begin", "on_gui", "gui_end", "render", "present",
                                             "on_destroyed"}));
  log().clear();
  world.unload_scene();
  // The object went at the end of the frame, so on_destroyed does not appear again. The log itself
  // outlives the unload.
  EXPECT_EQ(log(), (std::vector<std::string>{"scene_unloading"}));
}

TEST_F(Services, ScriptedInputAnswersAsTheInputService) {
  const InstalledServices s = install_services(world, {});
  ASSERT_NE(s.input, nullptr);
  EXPECT_EQ(world.find_service<ScriptedInput>(), s.input);
  EXPECT_EQ(world.find_service<Input>(), static_cast<Input*>(s.input));
  EXPECT_EQ(world.find_service<Hud>(), s.hud);
  EXPECT_EQ(world.find_service<PhysicsWorld>(), s.physics);
  EXPECT_EQ(world.find_service<Capture>(), s.capture);
}

TEST_F(Services, LookupsNeverCreateAServiceButSingletonsComeOnFirstUse) {
  // Asked twice, because a lookup that created the service would return null the first time and
  // the new service the second.
  EXPECT_EQ(world.find_service<PhysicsWorld>(), nullptr);
  EXPECT_EQ(world.find_service<PhysicsWorld>(), nullptr);
  EXPECT_EQ(world.find_singleton<StageLog>(), nullptr);
  StageLog& first = world.singleton<StageLog>();
  EXPECT_EQ(&world.singleton<StageLog>(), &first);
  EXPECT_EQ(world.find_singleton<StageLog>(), &first);
  World other;
  EXPECT_NE(&other.singleton<StageLog>(), &first);
}

TEST_F(Services, ATypeInstalledTwiceKeepsItsFirstService) {
  StageRecorder& first = world.add_service<StageRecorder>();
  EXPECT_EQ(&world.add_service<StageRecorder>(), &first);
  world.frame(0.02f);
  // Getting the first reference back is not enough: a second entry among the called services would
  // make this count 2.
  EXPECT_EQ(std::count(log().begin(), log().end(), "render"), 1);
}

// A service found as a base that is not its first: the lookup hands out that base's part.
class PixelService : public Service, public FrameSource {
 public:
  bool grab_frame(World&, FramePixels& out) override {
    out.width = out.height = 1;
    out.rgba = {1, 2, 3, 4};
    return true;
  }
};

TEST_F(Services, AServiceFoundAsASecondBaseIsThatBase) {
  PixelService& s = world.add_service<PixelService, FrameSource>();
  FrameSource* source = world.find_service<FrameSource>();
  // The Service and FrameSource parts lie at different addresses. A lookup that handed out the
  // Service part's address as a FrameSource would send the virtual call below through the wrong
  // table.
  ASSERT_EQ(source, static_cast<FrameSource*>(&s));
  FramePixels f;
  ASSERT_TRUE(source->grab_frame(world, f));
  EXPECT_EQ(f.rgba[2], 3);
}

// Notes, while it is destroyed, which of the test's two services it can still find.
template <int N>
class Leaving : public Service {
 public:
  ~Leaving() override {
    // The world is itself being destroyed here, so its lookup must still work and answer null for
    // a service that is gone or going.
    const bool sees_first = world->find_service<Leaving<1>>() != nullptr;
    const bool sees_second = world->find_service<Leaving<2>>() != nullptr;
    order->push_back(std::to_string(N) + (sees_first ? " sees 1" : "") + (sees_second ? " sees 2" : ""));
  }
  World* world = nullptr;
  std::vector<std::string>* order = nullptr;
};

TEST(ServiceTeardown, ServicesGoInReverseOrderOfInstallation) {
  // Declared outside the block to outlive the world, whose teardown writes to it.
  std::vector<std::string> order;
  {
    World world;
    auto& first = world.add_service<Leaving<1>>();
    auto& second = world.add_service<Leaving<2>>();
    // Both pointers must be set before the block ends, because the destructor uses them unchecked.
    first.world = second.world = &world;
    first.order = second.order = &order;
  }
  // Service 2 goes first and finds 1 but no longer itself; then 1 finds neither. A service may
  // therefore use those installed before it while it shuts down, but not those installed after it.
  EXPECT_EQ(order, (std::vector<std::string>{"2 sees 1", "1"}));
}

TEST_F(Services, HeadlessInstallHasNoRendererAndSizesTheScreen) {
  ServiceOptions o;
  o.width = 320;
  o.height = 200;
  o.guides = true;
  const InstalledServices s = install_services(world, o);
  EXPECT_TRUE(s.ok);
  EXPECT_FALSE(s.picture);
  EXPECT_EQ(world.find_service<OsgRenderer>(), nullptr);
  EXPECT_EQ(world.find_service<FrameSource>(), nullptr);
  EXPECT_EQ(s.capture->source(), nullptr);
  EXPECT_EQ(world.singleton<Screen>().width, 320);
  EXPECT_EQ(world.singleton<Screen>().height, 200);
  EXPECT_TRUE(world.singleton<Guides>().visible);
}

TEST_F(Services, AnUnreadableInputScriptFailsTheInstallWithOneLine) {
  const auto file = std::filesystem::temp_directory_path() / "services_test_bad_script.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // install reads it.
  std::ofstream(file) << "[{\"frame\": 1, \"key\": \"no such key\"}]";
  ServiceOptions o;
  o.input_script = file;
  const InstalledServices s = install_services(world, o);
  std::filesystem::remove(file);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(world.log.captured().size(), 1u);
  // A failed install still hands back the input service, so callers have to test ok and not the
  // pointer.
  EXPECT_NE(s.input, nullptr);
}

// One case per pass hook: running that pass calls that member and no other.
struct HookCase {
  Hook hook;
  const char* member;
};

class PassHooks : public Services, public ::testing::WithParamInterface<HookCase> {};

TEST_P(PassHooks, RunningAPassCallsItsMemberOnly) {
  staged();
  world.frame(0.02f);  // started
  log().clear();
  world.run_hook(GetParam().hook);
  EXPECT_EQ(log(), (std::vector<std::string>{GetParam().member}));
}

INSTANTIATE_TEST_SUITE_P(EveryHook, PassHooks,
                         ::testing::Values(HookCase{Hook::update, "on_update"},
                                           HookCase{Hook::late_update, "on_late_update"},
                                           HookCase{Hook::physics_step, "on_physics_step"},
                                           HookCase{Hook::gui, "on_gui"}, HookCase{Hook::quit, "on_quit"},
                                           HookCase{Hook::draw_guides, "on_draw_guides"}),
                         [](const auto& info) { return std::string(info.param.member); });

class UpdateOnly : public Component {
 public:
  void on_update() override {}
};
class GuiToo : public UpdateOnly {
 public:
  void on_gui() override {}
};

TEST(PassHookTable, ATypeJoinsThePassesItOrItsBasesOverride) {
  EXPECT_EQ(hooks_of<UpdateOnly>(), hook_bit(Hook::update));
  // on_update is inherited here and still counts; looking only at the class's own overrides would
  // lose the update bit.
  EXPECT_EQ(hooks_of<GuiToo>(), hook_bit(Hook::update) | hook_bit(Hook::gui));
  // One bit per hook, so six hooks would give 64 - 1 = 63. A hook added without an override in
  // StagedComponent fails here.
  EXPECT_EQ(hooks_of<StagedComponent>(), (1u << hook_count) - 1);
}

TEST_F(Services, GuideHooksRunOnStartedEnabledActiveComponentsOnly) {
  StagedComponent& on = staged("on");
  StagedComponent& disabled = staged("disabled");
  StagedComponent& inactive = staged("inactive");
  // Starts the three components made so far; the fourth is made afterwards and is still unstarted
  // when the guide hooks run.
  world.frame(0.02f);
  disabled.set_enabled(false);
  inactive.game_object().set_active(false);
  staged("not started");
  log().clear();
  run_guide_hooks(world);
  EXPECT_EQ(log(), (std::vector<std::string>{"on_draw_guides"}));
  // With this one switched off the pass calls nothing, which shows that the single line above was
  // its own.
  on.game_object().set_active(false);
  log().clear();
  run_guide_hooks(world);
  EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace engine
