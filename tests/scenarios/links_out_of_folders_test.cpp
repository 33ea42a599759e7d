// Links inside a folder that lead out of it: the capture folder below the working folder, shader sources and
// zone files in the content folder. Each is refused with one line; nothing is written or read out there.
#include "tests/support/working_folder.hpp"
#include "tests/support/world_fixture.hpp"
#include "tests/town/paths/spline_support.hpp"

#include "engine/capture/capture.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/shader_files.hpp"
#include "town/paths/camera_path.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

enum class Follows { capture, shader, zone };

struct LinkOut {
  const char* name;
  Follows kind;
  const char* link;    // made below the working folder
  const char* target;  // "OUT" stands for a folder outside it; "FIFO": a named pipe is made instead
  const char* line;    // the log's one line
};
void PrintTo(const LinkOut& c, std::ostream* os) { *os << c.name; }

// Hands the capture a one-pixel frame, so that screenshots become real files.
struct OnePixel : engine::FrameSource {
  bool grab_frame(engine::World&, engine::FramePixels& out) override {
    out.width = out.height = 1;
    out.rgba = {255, 0, 0, 255};
    return true;
  }
};

constexpr const char* shader_list = R"({"linked": {"vertex": ["linked.vert"], "fragment": ["a.frag"]}})";
constexpr const char* secret = "// SECRET outside text\n";

class LinksOutOfFolders : public testing_support::WorldTest, public ::testing::WithParamInterface<LinkOut> {
 protected:
  LinksOutOfFolders() {
    std::error_code ec;
    fs::remove_all(out, ec);
    // Outside: what each link would reach, a shader list of the same shape included.
    fs::create_directories(out / "shots");
    fs::create_directories(out / "shaders");
    std::ofstream(out / "secret.vert") << secret;
    std::ofstream(out / "shaders" / "linked.vert") << secret;
    std::ofstream(out / "shaders" / "a.frag") << "void main() {}\n";
    std::ofstream(out / "shaders" / "shaders.json") << shader_list;
    std::ofstream(out / "zone.json") << R"({"objects": [{"name": "intruder"}]})";
    // Inside: a content folder whose shader list names the linked file.
    fs::create_directories("content/shaders");
    fs::create_directories("content/zones");
    std::ofstream("content/shaders/shaders.json") << shader_list;
    std::ofstream("content/shaders/a.frag") << "void main() {}\n";
    world->singleton<engine::Assets>().set_root("content");
  }
  ~LinksOutOfFolders() override {
    std::error_code ec;
    fs::remove_all(out, ec);
  }

  void make_link(const LinkOut& c) {
    std::string target = c.target;
    if (target.starts_with("OUT")) target = (out / target.substr(4)).string();
    fs::remove_all(c.link);
    if (target == "FIFO") {
      ASSERT_EQ(mkfifo(c.link, 0600), 0);
    } else {
      fs::create_symlink(target, c.link);
    }
  }

  void fly_with_capture() {
    load(R"({"objects": [{"name": "Cam"}, {"name": "Path", "components": [{"type": "camera_path", "cam": "/Cam"}]}]})");
    world->find_service<engine::Capture>()->set_source(&frame_source);
    auto& p = comp<town::camera_path>("/Path");
    p.simulation_mode = false;
    p.folder = "shots/take";
    p.path = testing_support::line(engine::Vec3(-5, 0, 0), engine::Vec3(5, 0, 0), 5);
    p.lookat = testing_support::line(engine::Vec3(-5, 0, 5), engine::Vec3(5, 0, 0), 5);
    p.path_handles_cam_speed.assign(3, engine::Vec2(1.0f, 0.0f));
    frames(3);
  }

  testing_support::WorkingFolder here{"links_out"};
  const fs::path out = here.root().parent_path() / (here.root().filename().string() + "_outside");
  OnePixel frame_source;
};

TEST_P(LinksOutOfFolders, AreRefusedWithOneLine) {
  const LinkOut& c = GetParam();
  make_link(c);
  if (HasFatalFailure()) return;
  switch (c.kind) {
    case Follows::capture:
      fly_with_capture();
      EXPECT_TRUE(fs::is_empty(out / "shots")) << "frames were written outside";
      break;
    case Follows::shader: {
      EXPECT_FALSE(engine::Shader::is_supported(*world, "linked"));
      const engine::ShaderInfo* s = world->singleton<engine::ShaderList>().find(*world, "linked");
      // A list that was not read knows no such shader.
      if (s) {
        EXPECT_TRUE(s->vertex.empty()) << "read: " << s->vertex.substr(0, 80);
      }
      break;
    }
    case Follows::zone:
      world->scenes.add_folder("content/zones");
      EXPECT_FALSE(engine::load_zone(*world, "linked"));
      EXPECT_EQ(world->find_path("/intruder", true), nullptr) << "the outside zone was loaded";
      break;
  }
  EXPECT_EQ(world->log.captured(), std::vector<std::string>{c.line});
  EXPECT_EQ(world->log.count("SECRET"), 0u);
}

const LinkOut links_out[] = {
    {"CaptureFolderThroughALink", Follows::capture, "shots", "OUT/shots",
     "camera_path on \"/Path\": folder \"shots/take\" leads outside the working folder; no frames are captured"},
    {"ShaderSourceLinkedOut", Follows::shader, "content/shaders/linked.vert", "OUT/secret.vert",
     "shader \"linked\" not read (vertex: linked.vert leads outside the shader folder): drawn with the fallback "
     "shader"},
    {"ShaderSourceLinkedToADevice", Follows::shader, "content/shaders/linked.vert", "/dev/zero",
     "shader \"linked\" not read (vertex: linked.vert leads outside the shader folder): drawn with the fallback "
     "shader"},
    // Read, a pipe with no writer would never end.
    {"ShaderSourceIsAPipe", Follows::shader, "content/shaders/linked.vert", "FIFO",
     "shader \"linked\" not read (vertex: linked.vert: is not a regular file): drawn with the fallback shader"},
    {"ShaderFolderLinkedOut", Follows::shader, "content/shaders", "OUT/shaders",
     "shader list content/shaders/shaders.json not read (leads outside the content folder): every material draws "
     "with the fallback shader"},
    {"ZoneFileLinkedOut", Follows::zone, "content/zones/linked.json", "OUT/zone.json",
     "zone \"linked\" not loaded: content/zones/linked.json leads outside its folder"},
};
INSTANTIATE_TEST_SUITE_P(Links, LinksOutOfFolders, ::testing::ValuesIn(links_out),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
