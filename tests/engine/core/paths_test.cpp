// Whether a path lies inside a folder, links followed: spelt inside and leading out is outside.
#include "engine/core/paths.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct InsideCase {
  const char* name;
  const char* path;   // from the folder; "ROOT" stands for the folder's absolute path
  const char* lands;  // where it resolves, from the folder; empty: refused
};
// GoogleTest finds this by the argument's type and prints the case name in place of the raw bytes
// of the struct.
void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class ResolveInside : public ::testing::TestWithParam<InsideCase> {
 protected:
  // folder/: a, sub/b, in -> sub, out -> ../outside, dangling -> ../outside/none, loop -> loop
  static void SetUpTestSuite() {
    // Clears what an earlier process with the same id may have left, since creating a link over an
    // existing one fails.
    fs::remove_all(top());
    fs::create_directories(folder() / "sub");
    fs::create_directories(top() / "outside");
    std::ofstream(folder() / "a") << "a";
    std::ofstream(folder() / "sub" / "b") << "b";
    // A relative link target is read from the folder that holds the link, so "../outside" below
    // means the sibling of `folder`, not something inside it.
    fs::create_directory_symlink("sub", folder() / "in");
    fs::create_directory_symlink("../outside", folder() / "out");
    fs::create_symlink("../outside/none", folder() / "dangling");
    // The target is stored as text and not looked up, which is why a link to itself can be made at
    // all.
    fs::create_symlink("loop", folder() / "loop");
  }
  static void TearDownTestSuite() { fs::remove_all(top()); }
  // Worked out anew at each call; the process id makes setup, tests and teardown agree on one
  // place.
  static fs::path top() { return fs::temp_directory_path() / ("resolve_inside_" + std::to_string(getpid())); }
  static fs::path folder() { return top() / "folder"; }
};

TEST_P(ResolveInside, FollowsLinksBeforeItJudges) {
  const InsideCase& c = GetParam();
  std::string path = c.path;
  // Drops the four letters of the marker: "ROOT/sub/b" becomes the folder's path followed by
  // "/sub/b".
  if (path.starts_with("ROOT")) path = folder().string() + path.substr(4);
  const std::optional<fs::path> r = engine::resolve_inside(folder(), path);
  if (!*c.lands) {
    // The message is evaluated only when the check fails, and then `r` does hold a path.
    EXPECT_FALSE(r.has_value()) << *r;
    return;
  }
  ASSERT_TRUE(r.has_value());
  const fs::path lands = c.lands;
  // The temporary folder may itself be reached through a link, so the expected path starts from
  // the canonical folder. "." is handled apart because appending it would leave a trailing "/."
  // that compares unequal.
  EXPECT_EQ(*r, lands == "." ? fs::canonical(folder()) : fs::canonical(folder()) / lands);
}

// A path need not exist to be accepted, as "sub/new.png" shows. Dots after a missing folder cancel
// it and the links behind them are still followed: "none/../in/b" lands in sub/b, "none/../out/x"
// is refused.
const InsideCase inside_cases[] = {
    {"AFile", "a", "a"},
    {"AFileBelow", "sub/b", "sub/b"},
    {"ANewFileBelow", "sub/new.png", "sub/new.png"},
    {"ALinkThatStaysInside", "in/b", "sub/b"},
    {"TheFolderItself", ".", "."},
    {"AnAbsolutePathInside", "ROOT/sub/b", "sub/b"},
    {"DotsThatStayInside", "sub/../a", "a"},
    {"DotsPastAMissingFolderThatStayInside", "none/../in/b", "sub/b"},
    {"DotsThatClimbOut", "../outside", ""},
    {"AnAbsolutePathOutside", "/tmp", ""},
    {"ALinkOut", "out", ""},
    {"ANewFileThroughALinkOut", "out/new/shot.png", ""},
    {"DotsPastAMissingFolderIntoALinkOut", "none/../out/x", ""},
    {"ADanglingLink", "dangling", ""},
    {"BelowADanglingLink", "dangling/x", ""},
    {"ALinkToItself", "loop", ""},
};
// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Paths, ResolveInside, ::testing::ValuesIn(inside_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
