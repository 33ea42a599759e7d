/*
 * Runs Downloads against a local HTTP server and follows each picture request to its end. A test
 * starts LoopbackServer with canned replies, asks for a URL, and polls through
 * DownloadWorld::settle until the request is done. Success must leave a texture in Assets; failure
 * or cancellation must leave an unsuccessful request. Transfers advance only while the test polls,
 * so a request is checked for its final state after settle, except where it must end without
 * polling.
 */
#include "engine/net/downloads.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/engine/net/loopback_server.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing_support::LoopbackServer;
using testing_support::Reply;

// Member order matters: services are installed into world, and downloads refers to one of them.
// Destruction runs the other way, so world goes last.
struct DownloadWorld {
  World world;
  InstalledServices services = install_services(world, {});
  Downloads& downloads = *services.downloads;

  DownloadWorld() {
    world.log.set_stderr(false);
    world.log.set_capture(true);
  }
  // Waits on the sockets, never on a clock: a frame's worth of polling at a time.
  void settle(const PictureRequest& r) {
    // The limit of 500 polls turns a transfer that never ends into a failed assertion in the
    // caller instead of a hang.
    for (int i = 0; i < 500 && !r.done(); ++i) downloads.poll(20);
  }
};

TEST(Downloads, APictureBecomesATextureNamedByItsAddress) {
  LoopbackServer server({{"/p.png", {200, testing_support::png_bytes(8, 4)}}});
  DownloadWorld w;
  auto r = w.downloads.get_picture(server.url("/p.png"));
  // No poll has run yet, so the request cannot have completed.
  EXPECT_FALSE(r->done());
  w.settle(*r);
  ASSERT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(r->texture(), server.url("/p.png"));
  // Width and height differ, so swapping them would fail the checks below.
  const auto img = w.world.singleton<Assets>().texture(r->texture(), w.world.log);
  EXPECT_EQ(img->width, 8);
  EXPECT_EQ(img->height, 4);
  EXPECT_EQ(w.downloads.in_flight(), 0u);
}

struct FailureCase {
  const char* name;
  Reply reply;
  const char* error_part;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DownloadFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DownloadFailures, EndWithAnErrorTextAndNoTexture) {
  const FailureCase& c = GetParam();
  LoopbackServer server({{"/x", c.reply}});
  DownloadWorld w;
  // The cap is set before the request starts. Only the 5000-byte reply is meant to reach it.
  w.downloads.max_body_bytes = 1000;
  auto r = w.downloads.get_picture(server.url("/x"));
  w.settle(*r);
  ASSERT_TRUE(r->done());
  EXPECT_FALSE(r->ok());
  EXPECT_TRUE(r->texture().empty());
  EXPECT_NE(r->error().find(c.error_part), std::string::npos) << r->error();
  EXPECT_NE(r->error().find(server.url("/x")), std::string::npos) << r->error();
}

// The 500 reply carries a valid PNG, so the status alone must fail it. The oversized body is no
// picture either, yet the cap must be the error reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailures,
    ::testing::Values(FailureCase{"not_found", {404, "gone"}, "HTTP status 404"},
                      FailureCase{"server_error", {500, testing_support::png_bytes(2, 2)}, "HTTP status 500"},
                      FailureCase{"reset", {200, "", true}, "failed"},
                      FailureCase{"not_an_image", {200, "<html>hello</html>"}, "not a picture"},
                      FailureCase{"larger_than_the_cap", {200, std::string(5000, 'x')}, "larger than 1000 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no server and no poll here: a refused address must already be done when get_picture
// returns.
TEST(Downloads, OnlyHttpAndHttpsAddressesAreFetched) {
  DownloadWorld w;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "gopher://x", "", "/p.png"}) {
    auto r = w.downloads.get_picture(url);
    ASSERT_TRUE(r->done()) << url;
    EXPECT_NE(r->error().find("only http and https"), std::string::npos) << url << ": " << r->error();
  }
  EXPECT_EQ(w.downloads.in_flight(), 0u);
}

TEST(Downloads, ACancelledTransferEndsAtOnceWithoutATexture) {
  LoopbackServer server({{"/p.png", {200, testing_support::png_bytes(2, 2)}}});
  DownloadWorld w;
  auto r = w.downloads.get_picture(server.url("/p.png"));
  // The route would have answered with a good picture, so the missing success can only come from
  // the cancel.
  w.downloads.cancel(r);
  EXPECT_TRUE(r->done());
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(w.downloads.in_flight(), 0u);
}

}  // namespace
}  // namespace engine
