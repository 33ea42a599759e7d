#include "tests/town/paths/spline_support.hpp"
#include "town/paths/camera_path.hpp"

#include "engine/capture/capture.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/paths/register.hpp"

#include <filesystem>
#include <unistd.h>

namespace town_test {
namespace {

using engine::Vec2;
using engine::Vec3;
using town::camera_path;

struct event_probe : engine::Component {
  static void describe(engine::TypeBuilder<event_probe>& t) { t.handler<&event_probe::probe>("probe"); }
  void probe(int v) { received.push_back(v); }
  std::vector<int> received;
};

// Hands the capture a one-pixel frame, so that screenshots become real files.
struct OnePixel : engine::FrameSource {
  bool grab_frame(engine::World&, engine::FramePixels& out) override {
    out.width = out.height = 1;
    out.rgba = {255, 0, 0, 255};
    return true;
  }
};

using testing_support::line;

class CameraPathTest : public testing_support::WorldTest {
 protected:
  CameraPathTest() {
    town::register_paths_types();
    engine::register_type<event_probe>("event_probe");
  }

  camera_path& setup(bool simulation, float speed, float rate, const std::string& folder = "ScreenshotFolder") {
    load(R"({"objects": [{"name": "Cam"}, {"name": "Receiver", "components": [{"type": "event_probe"}]},
                         {"name": "Deaf"}, {"name": "Path", "components": [{"type": "camera_path", "cam": "/Cam"}]}]})");
    camera_path& p = comp<camera_path>("/Path");
    p.simulation_mode = simulation;
    p.folder = folder;
    p.path = line(Vec3(-5, 0, 0), Vec3(5, 0, 0), 4 + 1);  // 10 units from x = 0 to x = 10
    p.lookat = line(Vec3(-5, 0, 5), Vec3(5, 0, 0), 5);
    p.path_handles_cam_speed.assign(3, Vec2(speed, rate));
    return p;
  }

  engine::SceneObject& cam() { return at("/Cam"); }
};

TEST_F(CameraPathTest, FliesAlongThePathLookingAtTheOtherSpline) {
  camera_path& p = setup(true, 1.0f, 0.0f);
  ASSERT_NEAR(p.path.GetSplineLength(), 10.0f, 1e-4f);
  frames(1);
  EXPECT_NEAR(cam().position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.cam_pos_on_spline, 0.02f, 1e-6f);
  frames(250);
  EXPECT_NEAR(cam().position().x, 250 * 0.02f, 1e-3f);
  EXPECT_NEAR(glm::dot(cam().forward(), Vec3(0, 0, 1)), 1.0f, 1e-5f);
  frames(300);
  EXPECT_NEAR(cam().position().x, 10.0f, 1e-4f);  // rests on the last handle
  EXPECT_GT(p.cam_pos_on_spline, 10.0f);
}

struct SpeedCase {
  float rate;
  float speed_after_first_frame;
};

class CameraPathSpeedTest : public CameraPathTest, public ::testing::WithParamInterface<SpeedCase> {};

// Capture mode at 25 frames per second, speeds of 2 everywhere, starting at 1.
TEST_P(CameraPathSpeedTest, SpeedApproachesTheSegmentsTarget) {
  const SpeedCase c = GetParam();
  const auto base = std::filesystem::temp_directory_path() / ("camera_path_speed_" + std::to_string(getpid()));
  camera_path& p = setup(false, 2.0f, c.rate, base.string());
  frames(1);
  EXPECT_EQ(world->time.capture_framerate, 25);
  EXPECT_NEAR(p.camera_speed, c.speed_after_first_frame, 1e-5f);
  EXPECT_NEAR(p.cam_pos_on_spline, c.speed_after_first_frame / 25.0f, 1e-6f);
  std::filesystem::remove_all(p.screenshot_folder());
}

INSTANTIATE_TEST_SUITE_P(Rates, CameraPathSpeedTest,
                         ::testing::Values(SpeedCase{0.0f, 1.0f}, SpeedCase{25.0f, 2.0f}, SpeedCase{12.5f, 1.5f}));

TEST_F(CameraPathTest, EventsFireOnceInListOrderWhenTheirPlaceIsReached) {
  camera_path& p = setup(true, 5.0f, 0.0f);
  p.camera_speed = 5.0f;
  const engine::ObjectRef receiver = at("/Receiver").ref();
  p.events_on_path = {{receiver, "probe", 3, false, 1.0f},
                      {receiver, "probe", 1, false, 0.0f},
                      {receiver, "probe", 2, false, 0.0f},
                      {receiver, "probe", 9, true, 0.0f},
                      {at("/Deaf").ref(), "probe", 4, false, 0.5f}};
  auto& got = comp<event_probe>("/Receiver").received;
  frames(1);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_TRUE(world->log.contains("Send msg: probe / 1"));
  frames(60);  // past the middle: the deaf receiver's event counts as fired and is reported
  EXPECT_TRUE(p.events_on_path[4].EventHandled);
  EXPECT_TRUE(world->log.contains("Send msg: probe / 4"));
  EXPECT_TRUE(world->log.contains("message \"probe\" has no receiver on \"/Deaf\""));
  frames(60);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(world->log.contains("Send msg: probe / 9"));
  frames(10);
  EXPECT_EQ(got.size(), 3u);
}

class CaptureTest : public CameraPathTest {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("camera_path_capture_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "ScreenshotFolder");
    std::filesystem::create_directories(root / "ScreenshotFolder1");
    world->find_service<engine::Capture>()->set_source(&frame_source);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
  OnePixel frame_source;
};

TEST_F(CaptureTest, WritesNumberedFramesIntoTheFirstFreeFolder) {
  camera_path& p = setup(false, 1.0f, 0.0f, (root / "ScreenshotFolder").string());
  frames(3);
  const std::filesystem::path folder = root / "ScreenshotFolder2";
  EXPECT_EQ(p.screenshot_folder(), folder.string());
  EXPECT_EQ(world->time.capture_framerate, 25);
  for (const char* name : {"0001 shot.png", "0002 shot.png", "0003 shot.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
  EXPECT_TRUE(std::filesystem::is_empty(root / "ScreenshotFolder1"));
}

TEST_F(CaptureTest, SimulationWritesNothing) {
  camera_path& p = setup(true, 1.0f, 0.0f, (root / "ScreenshotFolder").string());
  frames(3);
  EXPECT_TRUE(p.screenshot_folder().empty());
  EXPECT_FALSE(std::filesystem::exists(root / "ScreenshotFolder2"));
  EXPECT_EQ(world->time.capture_framerate, 0);
  EXPECT_TRUE(std::filesystem::is_empty(root / "ScreenshotFolder"));
}

TEST_F(CameraPathTest, IncompleteDataLeavesTheCameraWhereItIs) {
  camera_path& p = setup(true, 1.0f, 0.0f);
  p.path_handles_cam_speed.resize(1);
  cam().set_position(Vec3(7, 7, 7));
  frames(3);
  EXPECT_EQ(cam().position(), Vec3(7, 7, 7));
  EXPECT_EQ(world->log.count("camera_path on \"/Path\""), 1u);
}

}  // namespace
}  // namespace town_test
