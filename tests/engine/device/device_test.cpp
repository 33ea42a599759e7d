/*
 * Checks the description of the machine in two layers. The parsers are plain functions from text
 * to a name, a number or an empty answer, and are fed fixed texts. The Device service is then
 * asked through info(): its root is pointed at a made-up system folder, at one that does not
 * exist, or left alone to read the real machine. The last test opens an offscreen window, because
 * the graphics names come from its GL context.
 */
#include "engine/device/device.hpp"
#include "engine/core/files.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/working_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using engine::Device;

TEST(DeviceFiles, OsReleaseNames) {
  // PRETTY_NAME wins; without it NAME and VERSION are joined, and an ID alone gives nothing.
  // Either kind of quote is taken off, escaped quotes are restored and control characters dropped.
  // Malformed lines are passed over.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Alpine\nVERSION='3.19'\n", "Alpine 3.19"},
      {"NAME=\"Quote \\\"inside\\\"\"\n", "Quote \"inside\""},
      {"ID=debian\n", ""},
      {"PRETTY_NAME=\"\x01\x02 bell\x07\"\n", " bell"},
      {"", ""},
      {"=\n==\nPRETTY_NAME\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::os_release_name(c.text), c.name) << c.text;
}

TEST(DeviceFiles, ProcessorAndMemory) {
  const std::string x86 =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\n"
      "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n";
  EXPECT_EQ(engine::cpu_model(x86), "Intel(R) Xeon(R) CPU @ 2.20GHz");
  // Two "processor" lines make two entries, though the second block is shorter than the first.
  EXPECT_EQ(engine::cpu_entries(x86), 2);
  // Without a "model name" line the "Hardware" line names the processor.
  EXPECT_EQ(engine::cpu_model("processor : 0\nBogoMIPS : 50\nHardware : BCM2835\n"), "BCM2835");
  EXPECT_EQ(engine::cpu_model("model name :\nflags : fpu\n"), "");
  EXPECT_EQ(engine::cpu_entries("garbage without separators"), 0);

  // Kilobytes are divided by 1024 and rounded down: 16303412 / 1024 is a little over 15921.
  EXPECT_EQ(engine::mem_total_mb("MemTotal:       16303412 kB\nMemFree: 1 kB\n"), 15921);
  EXPECT_EQ(engine::mem_total_mb("MemFree: 1 kB\n"), std::nullopt);
  EXPECT_EQ(engine::mem_total_mb("MemTotal: lots\n"), std::nullopt);
  // Too many digits to read as a number gives no answer, while the next value can be read but is
  // too many megabytes for an int and is held at the largest one.
  EXPECT_EQ(engine::mem_total_mb("MemTotal: 99999999999999999999999 kB\n"), std::nullopt);
  EXPECT_EQ(engine::mem_total_mb("MemTotal: 9999999999999 kB\n"), std::numeric_limits<int>::max());
}

TEST(DeviceFiles, GraphicsVersions) {
  // The shading level is the major number times ten plus the first digit after the dot, so "4.50"
  // and "4.5" both give 45. "5" has a major version but no level, and "1000.0" is refused for
  // both.
  const struct {
    const char* text;
    int shading, major;
  } cases[] = {
      {"4.50", 45, 4},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 45, 4},
      {"1.30 NVIDIA via Cg compiler", 13, 1},
      {"5", 0, 5},
      {"", 0, 0},
      {"abc.def", 0, 0},
      {"1000.0", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::shading_level(c.text), c.shading) << c.text;
    EXPECT_EQ(engine::gl_major_version(c.text), c.major) << c.text;
  }
}

TEST(DeviceFiles, ReadingIsCappedAndSizeless) {
  // The relative names written and read below land in this folder.
  testing_support::WorkingFolder folder("device_read");
  std::ofstream("big.txt") << std::string(5000, 'x');
  // The cap cuts the text short instead of refusing the file: 100 of the 5000 characters come
  // back.
  EXPECT_EQ(engine::read_text_file("big.txt", 100).size(), 100u);
  EXPECT_EQ(engine::read_text_file("missing.txt"), "");
  EXPECT_EQ(engine::read_text_file(folder.root()), "");  // a folder is no file
  // Files under /proc report a size of zero; the text is there all the same.
  EXPECT_NE(engine::read_text_file("/proc/self/status").find("Name:"), std::string::npos);
}

class DeviceInfoTest : public ::testing::Test {
 protected:
  // Capture is on before the services go in, so a line logged while they are installed would be
  // seen too.
  DeviceInfoTest() {
    world.log.set_stderr(false);
    world.log.set_capture(true);
    engine::install_services(world, {});
  }
  Device& device() { return *world.find_service<Device>(); }

  engine::World world;
};

TEST_F(DeviceInfoTest, ReadsTheSystemFilesOnceAndTheScreenEachTime) {
  testing_support::WorkingFolder folder("device_root");
  std::filesystem::create_directories("etc");
  std::filesystem::create_directories("proc");
  std::ofstream("etc/os-release") << "PRETTY_NAME=\"Test OS 1\"\n";
  std::ofstream("proc/cpuinfo") << "processor : 0\nmodel name : Test CPU 3000\n";
  std::ofstream("proc/meminfo") << "MemTotal: 2097152 kB\n";
  // Must be set before the first info(), which reads the files and keeps what it found.
  device().root = folder.root();
  world.singleton<engine::Screen>() = engine::Screen{800, 600, 96.0f};
  const engine::DeviceInfo& d = device().info();
  // Searching backwards from position 0 is a test for the prefix; what follows the bracket depends
  // on the machine running the test.
  EXPECT_EQ(d.operating_system.rfind("Test OS 1 (", 0), 0u) << d.operating_system;
  EXPECT_EQ(d.processor, "Test CPU 3000");
  EXPECT_GE(d.processor_count, 1);
  // 2097152 kB / 1024 = 2048 MB.
  EXPECT_EQ(d.memory_mb, 2048);
  EXPECT_EQ(d.screen_width, 800);
  EXPECT_EQ(d.screen_height, 600);
  EXPECT_EQ(d.graphics.vendor, "none");
  EXPECT_EQ(d.graphics.name, "none");
  EXPECT_EQ(d.graphics.api_version, "none");
  EXPECT_TRUE(world.log.captured().empty());

  // Read again, this would give 1 MB. The memory staying at 2048 while the width changes shows
  // which part is kept and which is fetched at each call.
  std::ofstream("proc/meminfo") << "MemTotal: 1024 kB\n";
  world.singleton<engine::Screen>().width = 1024;
  EXPECT_EQ(device().info().memory_mb, 2048);
  EXPECT_EQ(device().info().screen_width, 1024);
}

TEST_F(DeviceInfoTest, MissingFilesReadAsUnknownWithOneLine) {
  testing_support::WorkingFolder folder("device_empty_root");
  // The folder itself does not exist, so each of the system files is missing.
  device().root = folder.root() / "nowhere";
  const engine::DeviceInfo& d = device().info();
  EXPECT_EQ(d.processor, "unknown");
  EXPECT_EQ(d.memory_mb, 0);
  EXPECT_GE(d.processor_count, 1);
  EXPECT_FALSE(d.operating_system.empty());  // the kernel still answers
  // A second call must not repeat the log line.
  device().info();
  EXPECT_EQ(world.log.count("device information:"), 1u);
}

// The root is left as it is, so this needs a system whose own files name a processor and a memory
// size.
TEST_F(DeviceInfoTest, ThisMachineIsDescribed) {
  const engine::DeviceInfo& d = device().info();
  EXPECT_NE(d.processor, "unknown");
  EXPECT_GT(d.memory_mb, 0);
  EXPECT_NE(d.operating_system, "unknown");
}

TEST(DeviceGl, TheWindowContextNamesTheGraphicsDevice) {
  engine::World world;
  world.log.set_stderr(false);
  world.log.set_capture(true);
  engine::ServiceOptions o;
  o.picture = engine::Picture::offscreen;
  o.width = 64;
  o.height = 64;
  const engine::InstalledServices s = engine::install_services(world, o);
  testing_support::require_gl(world, s.picture);
  // The helper's skip or failure ends only the helper, so the test has to leave by itself before
  // it asks for a GL device.
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
  const engine::GraphicsDevice& g = s.device->info().graphics;
  EXPECT_NE(g.vendor, "none");
  EXPECT_NE(g.name, "none");
  EXPECT_EQ(g.api_version.rfind("OpenGL ", 0), 0u) << g.api_version;
  EXPECT_GT(g.shader_level, 0);
  EXPECT_TRUE(g.shadows);
  EXPECT_GE(g.render_targets, 1);
}

}  // namespace
