/*
 * Checks how curves, generated shapes, OBJ text and PNG textures behave, mostly through the Assets
 * singleton of a World. Each test gets a fresh World and a temporary folder as the asset root;
 * files written there are then asked for by name. Logging is captured rather than printed, so
 * tests can count lines as well as compare results. A failed load shows as a null mesh, a
 * placeholder picture or an error value, depending on the kind of asset.
 */
#include "engine/assets/assets.hpp"
#include "engine/assets/curve.hpp"
#include "engine/assets/obj_loader.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

class RenderAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    world.log.set_stderr(false);
    world.log.set_capture(true);
    // The process id keeps test processes running side by side out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("render_assets_" + std::to_string(::getpid()));
    // An ofstream creates no folders, so curves must exist before a test writes into it.
    std::filesystem::create_directories(root / "curves");
    world.singleton<Assets>().set_root(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
  World world;
  std::filesystem::path root;
};

TEST_F(RenderAssets, CurveEvaluatesHermiteAndClampsOutsideItsKeys) {
  const Curve linear({{0.0f, 0.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 1.0f, 1.0f}});
  // With both slopes zero the Hermite form is 3t² - 2t³, so t = 0.25 gives 0.1875 - 0.03125 =
  // 0.15625.
  const Curve ease({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  const float inf = std::numeric_limits<float>::infinity();
  // Infinite slopes turn the segment into a step: 3 still holds at t = 0.5, and 5 applies on
  // reaching the key at t = 1.
  const Curve stepped({{0.0f, 3.0f, 0.0f, inf}, {1.0f, 5.0f, inf, 0.0f}});
  struct Case {
    const Curve* curve;
    float t;
    float expected;
  };
  const Case cases[] = {
      {&linear, -1.0f, 0.0f}, {&linear, 0.5f, 0.5f},    {&linear, 1.5f, 1.5f},  {&linear, 9.0f, 2.0f},
      {&ease, 0.5f, 0.5f},    {&ease, 0.25f, 0.15625f}, {&stepped, 0.5f, 3.0f}, {&stepped, 1.0f, 5.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->evaluate(c.t), c.expected, 1e-6f) << c.t;
  EXPECT_EQ(Curve().evaluate(1.0f), 0.0f);
}

TEST_F(RenderAssets, CurveFieldReadsInlineJsonOrANamedFile) {
  write("curves/fog.json", R"({"keys": [[0, 1], [24, 3]]})");
  const FieldReader reader{world, {}, {}};
  Curve c;
  // A successful read returns nullopt; a value means failure.
  ASSERT_EQ(FieldCodec<Curve>::read(c, "fog", reader), std::nullopt);
  EXPECT_NEAR(c.evaluate(24.0f), 3.0f, 1e-6f);
  ASSERT_EQ(FieldCodec<Curve>::read(c, Json::parse(R"({"keys": [{"time": 1, "value": 7}]})"), reader), std::nullopt);
  // The single key sits at time 1, and asking before it clamps to its value, 7.
  EXPECT_EQ(c.evaluate(0.0f), 7.0f);
  Curve back;
  ASSERT_EQ(FieldCodec<Curve>::read(back, FieldCodec<Curve>::write(c), reader), std::nullopt);
  EXPECT_EQ(back, c);
  EXPECT_TRUE(FieldCodec<Curve>::read(c, "missing", reader).has_value());
  EXPECT_TRUE(FieldCodec<Curve>::read(c, Json::parse(R"({"keys": [[1]]})"), reader).has_value());
}

// Every triangle's clockwise normal points away from the shape's centre (or up, for the plane).
TEST_F(RenderAssets, PrimitivesFaceOutwards) {
  struct Case {
    const char* name;
    Mesh mesh;
    std::size_t triangles;
  };
  // 12 is six faces of two triangles, 96 is 8 x 6 cells of two with the collapsed ones at the
  // poles counted, and 18 is 3 x 3 cells of two.
  const Case cases[] = {{"cube", make_cube(2.0f), 12},
                        {"sphere", make_sphere(1.0f, 8, 6), 96},
                        {"plane", make_plane(4.0f, 3), 18},
                        {"quad", make_quad(1.0f), 2}};
  for (const Case& c : cases) {
    const Mesh& m = c.mesh;
    EXPECT_EQ(m.triangle_count(), c.triangles) << c.name;
    EXPECT_EQ(m.normals.size(), m.vertices.size()) << c.name;
    EXPECT_EQ(m.uv.size(), m.vertices.size()) << c.name;
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
      const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], d = m.vertices[m.triangles[t + 2]];
      const Vec3 n = glm::cross(b - a, d - a);
      if (glm::length(n) < 1e-6f) continue;  // the sphere's poles
      // Around a centre at the origin, a triangle's centroid serves as its outward direction. On a
      // flat shape it tells nothing about which side is the front, so plane and quad get a fixed
      // direction instead.
      Vec3 outward = (a + b + d) / 3.0f;
      if (std::string(c.name) == "plane") outward = vec_up;
      if (std::string(c.name) == "quad") outward = -vec_forward;
      EXPECT_GT(glm::dot(n, outward), 0.0f) << c.name << " triangle " << t / 3;
    }
  }
}

TEST_F(RenderAssets, ObjMirrorsIntoTheLeftHandedFrame) {
  // One counter-clockwise triangle facing +z in the file's right-handed frame faces -z here.
  Mesh m;
  std::string error;
  ASSERT_TRUE(parse_obj(m, "v 0 0 1\nv 1 0 1\nv 0 1 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n", error)) << error;
  ASSERT_EQ(m.triangle_count(), 1u);
  EXPECT_EQ(m.vertices[0], Vec3(0.0f, 0.0f, -1.0f));
  // Negating z alone would leave this product at (1,0,0) x (0,1,0) = (0,0,1), so the winding has
  // to be reversed as well.
  const Vec3 n = glm::cross(m.vertices[m.triangles[1]] - m.vertices[m.triangles[0]],
                            m.vertices[m.triangles[2]] - m.vertices[m.triangles[0]]);
  EXPECT_LT(n.z, 0.0f);
  // The text has no vn lines, so this normal is one the parser worked out.
  EXPECT_NEAR(m.normals[0].z, -1.0f, 1e-6f);
  EXPECT_EQ(m.uv.size(), 3u);
}

TEST_F(RenderAssets, MissingAssetsLogOnce) {
  Assets& assets = world.singleton<Assets>();
  EXPECT_EQ(assets.load_mesh("meshes/none.obj", world.log), nullptr);
  // The repeated request must fail the same way without adding a second log line.
  EXPECT_EQ(assets.load_mesh("meshes/none.obj", world.log), nullptr);
  EXPECT_EQ(world.log.count("meshes/none.obj"), 1u);
  const auto img = assets.texture("textures/none.png", world.log);
  EXPECT_TRUE(img->placeholder);
  EXPECT_EQ(img->rgba[0], 255);
  EXPECT_EQ(img->rgba[1], 0);
  EXPECT_EQ(img->rgba[2], 255);
  assets.texture("textures/none.png", world.log);
  EXPECT_EQ(world.log.count("textures/none.png"), 1u);
}

TEST_F(RenderAssets, PngRoundTripKeepsRowsBottomFirst) {
  const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255};  // bottom red, top green, 1 x 2
  ASSERT_TRUE(write_png(root / "t.png", 1, 2, rgba));
  const auto img = world.singleton<Assets>().texture("t.png", world.log);
  ASSERT_FALSE(img->placeholder);
  ASSERT_EQ(img->height, 2);
  EXPECT_EQ(img->rgba[0], 255);
  // Byte 5 is the green channel of the second pixel, which at a width of 1 is the row above the
  // first.
  EXPECT_EQ(img->rgba[5], 255);
}

// Decoded together on worker threads, textures come out as one by one: the same pixels and stand-ins,
// the same lines in the same order, and a picture already registered under a name stays.
TEST_F(RenderAssets, TexturesDecodedTogetherMatchThoseDecodedOneByOne) {
  for (int k = 0; k < 6; ++k) {
    const std::uint8_t rgba[] = {std::uint8_t(40 * k), 7, std::uint8_t(255 - k), 255, 1, 2, 3, 4};
    ASSERT_TRUE(write_png(root / fmt::format("t{}.png", k), 2, 1, rgba));
  }
  write("broken.png", "\x89PNG\r\n\x1a\nnot really");
  // The list mixes good files with a repeat (t3.png), an absent file, a corrupt one, a path
  // leaving the root and a name registered from memory.
  const std::vector<std::string> names{"t3.png", "none.png", "t0.png", "broken.png",     "t1.png", "t3.png",
                                       "t2.png", "t4.png",   "t5.png", "../outside.png", "made"};
  // A second World has its own Assets and log, so nothing decoded for the first can answer for it.
  World one;
  one.log.set_stderr(false);
  one.log.set_capture(true);
  for (World* w : {&world, &one}) {
    w->singleton<Assets>().set_root(root);
    w->singleton<Assets>().add_texture("made", Image{"", 1, 1, {9, 9, 9, 9}});
  }
  world.singleton<Assets>().decode_textures(names, world.log);
  // Copied now, before the comparison loop below asks the same Assets for textures again.
  const auto together = world.log.captured();
  for (const std::string& n : names) one.singleton<Assets>().texture(n, one.log);
  EXPECT_EQ(together, one.log.captured());
  // One line each for none.png, broken.png and ../outside.png; the repeated t3.png adds none.
  EXPECT_EQ(together.size(), 3u);
  for (const std::string& n : names) {
    const auto a = world.singleton<Assets>().texture(n, world.log), b = one.singleton<Assets>().texture(n, one.log);
    EXPECT_EQ(a->rgba, b->rgba) << n;
    EXPECT_EQ(a->placeholder, b->placeholder) << n;
    EXPECT_EQ(a->width, b->width) << n;
  }
  EXPECT_EQ(world.singleton<Assets>().texture("made", world.log)->rgba[0], 9);
}

}  // namespace
}  // namespace engine
