#pragma once
// The offscreen window every GL test draws into. A machine that cannot make a GL context fails these tests:
// the software GL drivers are part of the install (scripts/install-deps). Only TOWN_SKIP_GL_TESTS=1, which
// CI never sets, turns the failure into a skip.
#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testing_support {

// Call from SetUp with whether the services got a picture, then return when `IsSkipped() || HasFatalFailure()`:
// without a context the test ends here.
inline void require_gl(const engine::World& world, bool picture) {
  if (picture) return;
  const auto& lines = world.log.captured();
  const std::string why = lines.empty() ? "no log line" : lines.back();
  const char* skip = std::getenv("TOWN_SKIP_GL_TESTS");
  if (skip && std::string_view(skip) == "1") GTEST_SKIP() << "no GL context (" << why << "); TOWN_SKIP_GL_TESTS=1";
  FAIL() << "no GL context can be made (" << why << "): install the software GL drivers with scripts/install-deps, "
         << "or set TOWN_SKIP_GL_TESTS=1 to skip the GL tests";
}

// The services of a world drawing offscreen at a size, with the bundled content and the log captured;
// the same contract as require_gl.
inline void open_offscreen(engine::World& world, int width, int height) {
  world.log.set_stderr(false);
  world.log.set_capture(true);
  world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  engine::ServiceOptions o;
  o.picture = engine::Picture::offscreen;
  o.width = width;
  o.height = height;
  require_gl(world, engine::install_services(world, o).picture);
}

// The same for a player run that said it had no picture.
inline void require_gl_run(bool no_picture) {
  if (!no_picture) return;
  const char* skip = std::getenv("TOWN_SKIP_GL_TESTS");
  if (skip && std::string_view(skip) == "1") GTEST_SKIP() << "the player had no picture; TOWN_SKIP_GL_TESTS=1";
  FAIL() << "the player could make no GL context: install the software GL drivers with scripts/install-deps, "
         << "or set TOWN_SKIP_GL_TESTS=1 to skip the GL tests";
}

}  // namespace testing_support
