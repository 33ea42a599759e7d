// The player's command line from outside: mistakes get one line before the first frame, offscreen runs
// repeat themselves exactly, and Ctrl-C still leaves the state dump.
#include "tests/support/gl_window.hpp"
#include "tests/support/player_run.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// Runs the built player as a separate process and judges it by its exit status, its output, its
// state dump and the files it leaves. Two tables of bad command lines feed parameterised tests,
// which expand a scratch folder into both the arguments and the expected message. Status 2 marks a
// malformed command line, and status 1 a run that cannot find its content or write its results.
// The remaining tests cover runs that are accepted, and the last one spawns the player by hand
// because it has to signal it while it runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::PlayerRun;
using testing_support::run_player;

// Empties the folder before making it again, so files from an earlier run cannot satisfy or break
// a check. Two cases sharing a name would wipe each other's files.
fs::path scratch(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("player_cli_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// callers comparing two files must also check that they are not empty.
std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Mistake {
  const char* name;
  const char* args;  // "DIR", here and in the line, stands for a fresh scratch folder
  bool with_dump;    // false: the case gives its own --dump
  int exit_code;
  const char* line;  // the log's one line, or stderr's first for the command line
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Mistake& c, std::ostream* os) { *os << c.name; }

// Used on the arguments and on the expected line alike, so that both name the same folder:
// "DIR/none" becomes the scratch path followed by "/none". Text without the marker comes back
// unchanged.
std::string with_dir(std::string args, const fs::path& dir) {
  for (std::size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.string());
  return args;
}

class PlayerMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(PlayerMistakes, SaySoInOneLineBeforeTheFirstFrame) {
  const Mistake& c = GetParam();
  const fs::path dir = scratch(c.name);
  const PlayerRun r = run_player(with_dir(c.args, dir), std::string("cli_") + c.name, c.with_dump);
  const std::string line = with_dir(c.line, dir);
  EXPECT_EQ(r.exit_code, c.exit_code);
  // Command-line mistakes are reported on the output, where other lines may follow the first, so
  // only that one is compared and the log is left alone.
  if (c.exit_code == 2) {
    ASSERT_FALSE(r.output.empty());
    EXPECT_EQ(r.output.front(), line);
    return;
  }
  // Comparing the whole vector also fails on an extra line before or after the expected one.
  EXPECT_EQ(r.log, std::vector<std::string>{line});
  EXPECT_TRUE(r.dump.is_null()) << "a run that stopped wrote a dump";
  // Walks subfolders too, since --screenshots is given a folder of its own inside the scratch
  // folder.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_NE(entry.path().extension(), ".png") << "a run that stopped wrote a picture";
  }
}

// Each name serves as test name, scratch folder and run name, so it has to be unique and made of
// characters GoogleTest accepts in a test name. The two dump cases pass false because their
// arguments already carry a --dump.
const Mistake mistakes[] = {
    {"MissingContentFolder", "--content DIR/none --headless --frames 1", true, 1, "no content folder DIR/none"},
    {"ListZonesOfMissingFolder", "--content DIR/none --list-zones", true, 1, "no content folder DIR/none"},
    {"ListZonesOfFolderWithoutZones", "--content DIR --list-zones", true, 1, "no zones in DIR/zones"},
    {"MistypedZone", "harbor --headless --frames 1", true, 1, "no zone named harbor; did you mean harbour?"},
    {"ZoneWithAMissingLetter", "twn_gate --headless --frames 1", true, 1,
     "no zone named twn_gate; did you mean town_gate?"},
    {"ZoneFarFromAnyName", "cathedral --headless --frames 1", true, 1,
     "no zone named cathedral; the zones are listed by --list-zones"},
    {"TwoZones", "harbour town_gate --headless --frames 1", true, 2,
     "town: one zone or scene file only, not both harbour and town_gate"},
    {"ZoneAndSceneFile", "harbour DIR/a.json --headless --frames 1", true, 2,
     "town: one zone or scene file only, not both harbour and DIR/a.json"},
    {"ScreenshotInMissingFolder", "--offscreen --frames 1 --screenshot DIR/none/shot.png", true, 1,
     "cannot write the screenshot DIR/none/shot.png"},
    {"ScreenshotIsAFolder", "--offscreen --frames 1 --screenshot DIR", true, 1, "cannot write the screenshot DIR"},
    {"DumpInMissingFolder", "--headless --frames 1 --dump DIR/none/dump.json", false, 1,
     "cannot write the state dump DIR/none/dump.json"},
    {"DumpIsAFolder", "--headless --frames 1 --dump DIR", false, 1, "cannot write the state dump DIR"},
    {"HrtfOfNoKnownSetting", "--hrtf loud --headless --frames 1", true, 2, "town: --hrtf needs on, off or auto"},
    {"RenderScaleBelowHalf", "--render-scale 0.4 --offscreen --frames 1", true, 2,
     "town: --render-scale needs a number from 0.5 to 1"},
    {"RenderScaleOfNoNumber", "--render-scale full --offscreen --frames 1", true, 2,
     "town: --render-scale needs a number from 0.5 to 1"},
    {"NegativeTargetFrameRate", "--target-fps -30 --offscreen --frames 1", true, 2,
     "town: --target-fps needs a number of frames a second (0: off)"},
    {"ScreenshotsHeadless", "--headless --frames 1 --screenshots DIR/shots", true, 1,
     "no pictures to write to DIR/shots: the player runs headless"},
    {"ScreenshotHeadless", "--headless --frames 1 --screenshot DIR/shot.png", true, 1,
     "no picture to write to DIR/shot.png: the player runs headless"},
    {"HeadlessAndOffscreen", "--headless --offscreen --frames 1", true, 2,
     "town: --headless and --offscreen exclude each other"},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, PlayerMistakes, ::testing::ValuesIn(mistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture asked for that cannot be made ends the run before its first frame with status 1, whatever the
// lines before it say of why (the driver's words).
class PictureNeverMade : public ::testing::TestWithParam<Mistake> {};

TEST_P(PictureNeverMade, FailsTheRunBeforeItsFirstFrame) {
  const Mistake& c = GetParam();
  const fs::path dir = scratch(c.name);
  const PlayerRun r = run_player(with_dir(c.args, dir), std::string("cli_") + c.name, c.with_dump);
  EXPECT_EQ(r.exit_code, c.exit_code);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back(), with_dir(c.line, dir));
  EXPECT_TRUE(r.dump.is_null()) << "a run that stopped wrote a dump";
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
  EXPECT_FALSE(fs::exists(dir / "shots"));
}

// Asked to draw offscreen at 100000x100000, the player falls back to running headless, hence the
// same closing line as in the headless cases above.
const Mistake pictures_never_made[] = {
    {"ScreenshotLargerThanAnyPicture", "--offscreen --size 100000x100000 --frames 1 --screenshot DIR/shot.png", true, 1,
     "no picture to write to DIR/shot.png: the player runs headless"},
    {"ScreenshotsLargerThanAnyPicture", "--offscreen --size 100000x100000 --frames 1 --screenshots DIR/shots", true, 1,
     "no pictures to write to DIR/shots: the player runs headless"},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, PictureNeverMade, ::testing::ValuesIn(pictures_never_made),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerCommandLine, ListsTheBundledZones) {
  const PlayerRun r = run_player("--list-zones", "cli_list");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, (std::vector<std::string>{"harbour", "town_gate"}));
}

TEST(PlayerCommandLine, TakesEachHrtfSetting) {
  // The counterpart of the "loud" case in the table, which ends with status 2.
  for (const char* setting : {"on", "off", "auto"}) {
    SCOPED_TRACE(setting);
    const PlayerRun r =
        run_player(std::string("--hrtf ") + setting + " --headless --frames 1", std::string("cli_hrtf_") + setting);
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(PlayerCommandLine, AProbedOutputFileThatDidNotExistIsLeftUnmade) {
  const fs::path dir = scratch("probe");
  // The unknown zone is what stops this run. The picture's folder exists, so testing whether the
  // file can be written must not leave an empty one behind.
  const PlayerRun r =
      run_player("cathedral --headless --frames 1 --screenshot " + (dir / "shot.png").string(), "cli_probe");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

// Without --frame-time an offscreen run advances 1/60 s a frame, whatever the machine's speed, and the
// same seed draws the same random numbers: two runs give the same bytes.
TEST(PlayerCommandLine, TwoOffscreenRunsWithTheSameSeedGiveTheSamePicture) {
  const fs::path dir = scratch("same");
  std::vector<std::string> pictures;
  std::vector<nlohmann::json> dumps;
  for (const char* run : {"first", "second"}) {
    const fs::path shot = dir / (std::string(run) + ".png");
    const PlayerRun r =
        run_player("harbour --offscreen --size 160x90 --frames 30 --seed 7 --screenshot " + shot.string(),
                   std::string("cli_same_") + run);
    // Comes before the exit code check, because a run without a picture fails. A skip raised
    // inside a helper only leaves the helper, so the test has to return by itself.
    testing_support::require_gl_run(!r.lines_with("no picture").empty());
    if (IsSkipped()) return;
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.dump["frame"], 30);
    // 30 frames of 1/60 s make 0.5 s.
    EXPECT_NEAR(r.dump["time"].get<float>(), 0.5f, 1e-4f);
    pictures.push_back(file_bytes(shot));
    dumps.push_back(r.dump);
  }
  // Two unreadable files would compare equal as empty strings.
  ASSERT_FALSE(pictures[0].empty());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both PNGs byte by byte.
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the two pictures differ";
  EXPECT_EQ(dumps[0], dumps[1]);
}

// The player runs until quit; once its first frame has logged a line it is sent SIGINT, as Ctrl-C does.
TEST(PlayerCommandLine, CtrlCWritesTheDumpBeforeExiting) {
  const fs::path dir = scratch("interrupt");
  // The temporary stream is destroyed at the end of this statement, so the scene is flushed and
  // closed before the player opens it.
  std::ofstream(dir / "ticking.json") << R"({"objects": [
    {"name": "listener", "components": [{"type": "MessageProbe", "messages": ["tick"]}]},
    {"name": "sender", "components": [{"type": "MessageSender", "message": "tick", "how": "object",
                                       "target": "/listener"}]}]})";
  const std::string player = TOWN_PLAYER, scene = (dir / "ticking.json").string(), dump = (dir / "dump.json").string();
  std::vector<std::string> args = {player, scene, "--headless", "--no-settings", "--dump", dump};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore stay unchanged until the
  // spawn. The list has to end with a null pointer.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stderr becomes the pipe's write end, and the child drops the read end, which only
  // the test uses.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held its own write end open, read() would never report the end of the stream
  // and the loop below would not finish.
  close(out[1]);
  // Blocks until the log says the zone is in; reading on to the end keeps the pipe from filling up.
  std::string log;
  char buffer[4096];
  bool sent = false;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    log.append(buffer, static_cast<std::size_t>(n));
    // The search covers the whole log so far, so a word split between two reads is still found.
    // Once kill() succeeds the signal is not sent again.
    if (!sent && log.find("probe") != std::string::npos) sent = kill(pid, SIGINT) == 0;
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(sent) << log;
  ASSERT_TRUE(WIFEXITED(status)) << "the player did not exit by itself: " << status;
  // 130 is 128 plus SIGINT's number 2, the shell's convention, but returned here by a normal exit
  // and not by death from the signal.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(log.find("interrupted at frame"), std::string::npos) << log;
  std::ifstream in(dump);
  // With exceptions off, a missing or broken dump gives a discarded value, which the next line
  // turns into a test failure.
  const nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["scene"], "ticking");
  EXPECT_GE(d["frame"].get<int>(), 1);
}

}  // namespace
