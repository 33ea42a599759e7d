/*
 * Checks a camera_path's flight: its motion along one spline while looking at another, its speed,
 * its events, its end, and the pictures it writes in capture mode. The setup helper loads a small
 * scene and then fills in splines and speeds, before the first frame starts to use them. A frame
 * first places the camera at the current distance and then advances that distance, so after n
 * frames the camera shows n - 1 steps. Simulation mode runs on the test's 0.02 s frames; capture
 * mode runs at 25 frames per second and numbers its files. Unusable stored data must leave the
 * camera in place with one log line.
 */
#include "town/paths/camera_path.hpp"
#include "tests/town/paths/spline_support.hpp"

#include "engine/capture/capture.hpp"
#include "tests/support/working_folder.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/paths/register.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <ostream>

namespace town_test {
namespace {

using engine::Vec2;
using engine::Vec3;
using town::camera_path;

// Receives "probe" messages and keeps their values in order, so missing, repeated and misplaced
// events all show.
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
  // The types must be known before setup loads a scene that names them.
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
    // The five handles lie at -5, 0, 5, 10 and 15, of which the first and last are phantoms.
    p.path = line(Vec3(-5, 0, 0), Vec3(5, 0, 0), 4 + 1);  // 10 units from x = 0 to x = 10
    // Runs beside the path, 5 further along z, so the gaze is (0, 0, 1) at every distance.
    p.lookat = line(Vec3(-5, 0, 5), Vec3(5, 0, 0), 5);
    // One entry for each of the three real handles: the target speed and the rate at which the
    // camera approaches it.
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
  // The camera was placed at 0 before the distance moved on by 1 × 0.02.
  EXPECT_NEAR(p.cam_pos_on_spline, 0.02f, 1e-6f);
  frames(250);
  // 251 frames have run, but the last step is not shown yet, hence 250.
  EXPECT_NEAR(cam().position().x, 250 * 0.02f, 1e-3f);
  EXPECT_NEAR(glm::dot(cam().forward(), Vec3(0, 0, 1)), 1.0f, 1e-5f);
  // About 250 frames remain; the bound of 300 ends the loop if the distance should stop growing.
  // The frame after it places the camera at the end.
  for (int i = 0; i < 300 && p.cam_pos_on_spline < 10.0f; ++i) frames(1);
  frames(1);
  EXPECT_NEAR(cam().position().x, 10.0f, 1e-4f);  // the last view, on the last handle
}

// A flight that froze on its last view would hide the walk for good: at its end the camera goes back to
// where the flight found it and the path's object, with any camera of its own, goes inactive.
TEST_F(CameraPathTest, AtTheEndOfThePathTheCameraGoesBackAndTheFlightIsOver) {
  camera_path& p = setup(true, 5.0f, 0.0f);
  // With a rate of 0 the speed never approaches its target, so the starting speed has to be set as
  // well.
  p.camera_speed = 5.0f;
  // The flight notes the camera's place when its object becomes active, so the object is switched
  // off while the camera moves and on again afterwards.
  at("/Path").set_active(false);
  cam().set_position(Vec3(1, 2, 3));
  at("/Path").set_active(true);
  EXPECT_EQ(world->singleton<town::CameraFlights>().flying.get(), &p);
  frames(10);
  EXPECT_NE(cam().position(), Vec3(1, 2, 3));
  // At 5 × 0.02 = 0.1 a frame the 10 units take about 100 frames; 600 is only a bound against a
  // flight that never ends.
  for (int i = 0; i < 600 && at("/Path").active_self(); ++i) frames(1);
  EXPECT_FALSE(at("/Path").active_self());
  EXPECT_EQ(cam().position(), Vec3(1, 2, 3));
  EXPECT_EQ(world->singleton<town::CameraFlights>().flying.get(), nullptr);
  EXPECT_TRUE(world->log.contains("flight over"));
  at("/Path").set_active(true);  // flies again from the start
  frames(1);
  EXPECT_NEAR(cam().position().x, 0.0f, 1e-5f);
}

struct SpeedCase {
  const char* name;
  float rate;
  float speed_after_first_frame;
};

// GoogleTest prints a parameter through PrintTo when it finds one, and would otherwise fall back
// to the raw bytes of the struct.
void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

class CameraPathSpeedTest : public CameraPathTest, public ::testing::WithParamInterface<SpeedCase> {};

// Capture mode at 25 frames per second, speeds of 2 everywhere, starting at 1.
TEST_P(CameraPathSpeedTest, SpeedApproachesTheSegmentsTarget) {
  const SpeedCase c = GetParam();
  // Capture mode creates its picture folder below the working folder, so the test gets one of its
  // own.
  const testing_support::WorkingFolder here("camera_path_speed");
  camera_path& p = setup(false, 2.0f, c.rate);
  frames(1);
  EXPECT_EQ(world->time.capture_framerate, 25);
  // In one frame the rate divided by 25 closes that share of the gap from 1 to 2: 12.5 / 25 is a
  // half and gives 1.5. The distance below already uses the new speed.
  EXPECT_NEAR(p.camera_speed, c.speed_after_first_frame, 1e-5f);
  EXPECT_NEAR(p.cam_pos_on_spline, c.speed_after_first_frame / 25.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Rates, CameraPathSpeedTest,
                         ::testing::Values(SpeedCase{"rate_0_keeps_the_start_speed", 0.0f, 1.0f},
                                           SpeedCase{"rate_25_reaches_the_target_at_once", 25.0f, 2.0f},
                                           SpeedCase{"rate_12_5_goes_half_way", 12.5f, 1.5f}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(CameraPathTest, EventsFireOnceInListOrderWhenTheirPlaceIsReached) {
  camera_path& p = setup(true, 5.0f, 0.0f);
  p.camera_speed = 5.0f;
  const engine::ObjectRef receiver = at("/Receiver").ref();
  // The last number is a place as a fraction of the path, and the flag marks an event as already
  // fired. Values 1 and 2 share the start and so follow list order, 3 waits for the end although
  // it is listed first, and 9 is never sent.
  p.events_on_path = {{receiver, "probe", 3, false, 1.0f},
                      {receiver, "probe", 1, false, 0.0f},
                      {receiver, "probe", 2, false, 0.0f},
                      {receiver, "probe", 9, true, 0.0f},
                      {at("/Deaf").ref(), "probe", 4, false, 0.5f}};
  auto& got = comp<event_probe>("/Receiver").received;
  frames(1);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_TRUE(world->log.contains("Send msg: probe / 1"));
  // After 61 frames at 0.1 the distance is about 6 of 10, beyond the event at 0.5 but short of the
  // one at 1.
  frames(60);  // past the middle: the deaf receiver's event counts as fired and is reported
  EXPECT_TRUE(p.events_on_path[4].EventHandled);
  EXPECT_TRUE(world->log.contains("Send msg: probe / 4"));
  EXPECT_TRUE(world->log.contains("message \"probe\" has no receiver on \"/Deaf\""));
  frames(60);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(world->log.contains("Send msg: probe / 9"));
  // Further frames must not send anything a second time.
  frames(10);
  EXPECT_EQ(got.size(), 3u);
}

// Splines as a scene stores them: handles along x from -5 in steps of 5 and a table as given.
std::string spline_json(int handles, int oversampling, const std::string& table) {
  // The table is put in as given, without regard to the handles, so that a case can make the two
  // disagree.
  std::string h;
  for (int i = 0; i < handles; ++i) h += fmt::format("{}[{}, 0, 0]", i ? ", " : "", -5 + 5 * i);
  return fmt::format(R"({{"handles": [{}], "OversamplingSize": {}, "OversampledSpline": {}}})", h, oversampling, table);
}

const std::string good_table = "[[0, 0, 0, 0], [5, 0, 0, 5], [10, 0, 0, 10]]";  // five handles, one step a segment
// Has to stay below good_table: constants in one source file that are built at start-up are
// initialised in the order they are written.
const std::string good = spline_json(5, 1, good_table);
const std::string two_speeds = "[[1, 0], [1, 0]]";
const std::string three_speeds = "[[1, 0], [1, 0], [1, 0]]";
const std::string needs = " needs four handles, a built table and an OversamplingSize of 1 or more";

struct StoredData {
  const char* name;
  std::string path;
  std::string lookat;
  std::string speeds;
  std::string line;  // the complaint, or empty when the flight runs
};

void PrintTo(const StoredData& d, std::ostream* out) { *out << d.name; }

class CameraPathStoredData : public CameraPathTest, public ::testing::WithParamInterface<StoredData> {};

TEST_P(CameraPathStoredData, FlightRunsOrStaysPutWithOneLineNamingTheField) {
  const StoredData& d = GetParam();
  // The camera starts at (7, 7, 7), which lies on neither spline, so a single flown frame would
  // show in its position.
  load(fmt::format(R"({{"objects": [{{"name": "Cam", "position": [7, 7, 7]}}, {{"name": "Path", "components": [
      {{"type": "camera_path", "cam": "/Cam", "cam_pos_on_spline": 4, "path": {}, "lookat": {},
        "path_handles_cam_speed": {}}}]}}]}})",
                   d.path, d.lookat, d.speeds));
  frames(3);
  // Counting by the common prefix catches a second complaint of whatever wording, and one repeated
  // over the three frames.
  const std::size_t complaints = world->log.count("camera_path on \"/Path\"");
  if (!d.line.empty()) {
    EXPECT_EQ(complaints, 1u);
    EXPECT_TRUE(world->log.contains("camera_path on \"/Path\": " + d.line + "; the camera stays put"));
    EXPECT_EQ(cam().position(), Vec3(7, 7, 7));
  } else {
    EXPECT_EQ(complaints, 0u);
    EXPECT_NE(cam().position(), Vec3(7, 7, 7));
  }
}

// A usable spline has at least four handles, a table of more than one entry and a positive
// OversamplingSize, and the speeds must number two fewer than the path's handles: 5 - 2 = 3. A
// size that merely disagrees with the table is accepted; a million just makes the parameters tiny,
// so the camera stays near the first real handle.
INSTANTIATE_TEST_SUITE_P(
    Scenes, CameraPathStoredData,
    ::testing::Values(
        StoredData{"complete", good, good, three_speeds, ""},
        StoredData{"oversampling_zero", spline_json(5, 0, good_table), good, three_speeds, "path" + needs},
        StoredData{"oversampling_negative", spline_json(5, -3, good_table), good, three_speeds, "path" + needs},
        StoredData{"path_of_three_handles", spline_json(3, 1, good_table), good, two_speeds, "path" + needs},
        StoredData{"table_of_one_entry", spline_json(5, 1, "[[0, 0, 0, 0]]"), good, three_speeds, "path" + needs},
        StoredData{"lookat_of_two_handles", good, spline_json(2, 1, good_table), three_speeds, "lookat" + needs},
        StoredData{"speeds_short", good, good, two_speeds,
                   "path_handles_cam_speed holds 2 entries where the path's 5 handles need 3"},
        // A table stored for a longer curve gives parameters past 1: the last segment and speed serve.
        StoredData{"table_longer_than_the_handles", spline_json(4, 1, good_table), spline_json(4, 1, good_table),
                   two_speeds, ""},
        StoredData{"oversampling_larger_than_the_table", spline_json(5, 1000000, good_table), good, three_speeds, ""}),
    [](const ::testing::TestParamInfo<StoredData>& info) { return std::string(info.param.name); });

// Creates the wanted folder and its first numbered successor beforehand, which leaves
// "ScreenshotFolder2" as the first free name.
class CaptureTest : public CameraPathTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("ScreenshotFolder");
    std::filesystem::create_directories("ScreenshotFolder1");
    world->find_service<engine::Capture>()->set_source(&frame_source);
  }
  testing_support::WorkingFolder here{"camera_path_capture"};
  OnePixel frame_source;
};

TEST_F(CaptureTest, WritesNumberedFramesIntoTheFirstFreeFolder) {
  camera_path& p = setup(false, 1.0f, 0.0f);
  frames(3);
  const std::filesystem::path folder = "ScreenshotFolder2";
  EXPECT_EQ(p.screenshot_folder(), folder.string());
  EXPECT_EQ(world->time.capture_framerate, 25);
  for (const char* name : {"0001 shot.png", "0002 shot.png", "0003 shot.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  }
  // The exact count shows that nothing but the three numbered pictures was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
  EXPECT_TRUE(std::filesystem::is_empty("ScreenshotFolder1"));
}

TEST_F(CaptureTest, SimulationWritesNothing) {
  camera_path& p = setup(true, 1.0f, 0.0f);
  frames(3);
  EXPECT_TRUE(p.screenshot_folder().empty());
  EXPECT_FALSE(std::filesystem::exists("ScreenshotFolder2"));
  // Zero means that the clock was left alone, where capture mode would have set 25.
  EXPECT_EQ(world->time.capture_framerate, 0);
  EXPECT_TRUE(std::filesystem::is_empty("ScreenshotFolder"));
}

TEST_F(CaptureTest, FolderBelowTheWorkingFolderIsCreatedWithItsParents) {
  camera_path& p = setup(false, 1.0f, 0.0f, "takes/first");
  frames(2);
  // The name is free, so no number is added to it.
  EXPECT_EQ(p.screenshot_folder(), "takes/first");
  EXPECT_TRUE(std::filesystem::is_regular_file("takes/first/0002 shot.png"));
}

// A scene names the folder; it may not reach outside the folder the player runs in.
TEST_F(CaptureTest, FolderOutsideTheWorkingFolderCapturesNothing) {
  // A sibling of the working folder that carries its name, so the relative cases with ".." really
  // lead there.
  const std::filesystem::path outside = here.root().parent_path() / ("outside_" + here.root().filename().string());
  // Absolute paths are refused even when they point inside, and so is any path with "..", even one
  // like "shots/../ScreenshotFolder" that would end up inside again. An empty name is refused too.
  const std::string cases[] = {outside.string(),
                               (here.root() / "inside_but_absolute").string(),
                               "../" + outside.filename().string(),
                               "shots/../../" + outside.filename().string(),
                               "shots/../ScreenshotFolder",
                               ""};
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    // Each case starts with a new world and an empty log, so the count of one complaint holds per
    // case and the frame source must be set again.
    reset();
    world->find_service<engine::Capture>()->set_source(&frame_source);
    camera_path& p = setup(false, 1.0f, 0.0f, folder);
    frames(3);
    EXPECT_EQ(world->log.count("camera_path on \"/Path\": folder \"" + folder +
                               "\" is not a relative path inside the working folder; no frames are captured"),
              1u);
    EXPECT_TRUE(p.screenshot_folder().empty());
    EXPECT_EQ(world->time.capture_framerate, 25);  // the flight still runs on the capture clock
    // Three frames show two steps of 1 / 25 each.
    EXPECT_NEAR(cam().position().x, 2.0f / 25.0f, 1e-5f);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(here.root() / "inside_but_absolute"));
    // The two entries are the folders made in SetUp; a third would mean that a refused name had
    // still created something.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
    EXPECT_TRUE(std::filesystem::is_empty("ScreenshotFolder"));
  }
}

TEST_F(CameraPathTest, IncompleteDataLeavesTheCameraWhereItIs) {
  camera_path& p = setup(true, 1.0f, 0.0f);
  // One speed entry where three are needed; the check happens when the flight runs, so data
  // spoiled after loading is caught as well.
  p.path_handles_cam_speed.resize(1);
  cam().set_position(Vec3(7, 7, 7));
  frames(3);
  EXPECT_EQ(cam().position(), Vec3(7, 7, 7));
  EXPECT_EQ(world->log.count("camera_path on \"/Path\""), 1u);
}

}  // namespace
}  // namespace town_test
