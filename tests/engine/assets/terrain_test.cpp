// Height map files and the terrain's mesh.
#include "engine/assets/terrain.hpp"
#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

// Gives side * side samples of two bytes each, low byte first, counting up from `first_value`. The
// cast to 16 bits wraps: from 65530 a 3 x 3 map holds 65530 to 65535 and then 0, 1, 2.
std::string raw_samples(int side, std::uint16_t first_value) {
  std::string bytes;
  for (int i = 0; i < side * side; ++i) {
    const auto v = static_cast<std::uint16_t>(first_value + i);
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  return bytes;
}

// Gives each test a world whose assets read from a temporary folder, with the log captured so that
// tests can count its lines. TearDown removes the folder, so files never carry over from one test
// to the next.
class HeightMapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    world.log.set_stderr(false);
    world.log.set_capture(true);
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("height_maps_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    world.singleton<Assets>().set_root(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
  World world;
  std::filesystem::path root;
};

TEST_F(HeightMapFiles, RawSamplesAreLittleEndianRowsAlongX) {
  write("map.r16", raw_samples(3, 65530));
  const auto map = world.singleton<Assets>().height_map("map.r16", world.log);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->resolution, 3);
  EXPECT_FLOAT_EQ(map->sample(0, 0), 65530.0f / 65535.0f);
  EXPECT_FLOAT_EQ(map->sample(1, 0), 65531.0f / 65535.0f);
  EXPECT_FLOAT_EQ(map->sample(0, 1), 65533.0f / 65535.0f);
  // Column 2 of row 1 is sample 1 * 3 + 2 = 5, which holds 65535, the top of the range. Mixing up
  // rows and columns would read sample 7, a wrapped value near zero.
  EXPECT_FLOAT_EQ(map->sample(2, 1), 1.0f);
  EXPECT_EQ(world.singleton<Assets>().height_map("map.r16", world.log), map);  // read once
}

TEST_F(HeightMapFiles, GreyPngTopRowIsTheFirstRow) {
  // 2 x 2 RGBA, stored bottom row first: the file's top row holds 0 and 255.
  const std::vector<std::uint8_t> rgba = {51, 51, 51, 255, 102, 102, 102, 255, 0, 0, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(write_png(root / "map.png", 2, 2, rgba.data()));
  const auto map = world.singleton<Assets>().height_map("map.png", world.log);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->resolution, 2);
  EXPECT_NEAR(map->sample(0, 0), 0.0f, 1e-4f);
  EXPECT_NEAR(map->sample(1, 0), 1.0f, 1e-4f);
  // Row 1 is the file's bottom row, given first in `rgba`: 51 / 255 = 0.2 and 102 / 255 = 0.4.
  EXPECT_NEAR(map->sample(0, 1), 0.2f, 1e-4f);
  EXPECT_NEAR(map->sample(1, 1), 0.4f, 1e-4f);
}

// `name` labels the case and also picks the folder case in the test body; `reason` need only be a
// part of the logged line.
struct Refused {
  const char* name;
  std::string bytes;
  const char* reason;
};

class RefusedHeightMaps : public HeightMapFiles, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedHeightMaps, LogOneLineAndGiveNoData) {
  const Refused& c = GetParam();
  write("bad.r16", c.bytes);
  // Made for every case, though only the one named "folder" asks for it; the others read the bytes
  // written to bad.r16.
  std::filesystem::create_directories(root / "folder.r16");
  const std::string name = std::string(c.name) == "folder" ? "folder.r16" : "bad.r16";
  EXPECT_EQ(world.singleton<Assets>().height_map(name, world.log), nullptr);
  // The second request must give null again without logging again, which is why exactly one line
  // is expected below.
  EXPECT_EQ(world.singleton<Assets>().height_map(name, world.log), nullptr);
  ASSERT_EQ(world.log.captured().size(), 1u);
  EXPECT_NE(world.log.captured()[0].find(c.reason), std::string::npos) << world.log.captured()[0];
}

// Grey pixels for 3 x 2 RGBA, four bytes each, so only the shape of the image can be the reason
// for refusing it.
const std::vector<std::uint8_t> wide_png_rgba(3 * 2 * 4, 128);

// The sizes pick the reason: 9 bytes do not divide into 16-bit samples, 12 bytes are 6 samples and
// no square, and 2 bytes are a square of side 1, below the minimum. The large case is one sample
// per side over the limit, so it is a proper square and fails on size alone.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedHeightMaps,
    ::testing::Values(Refused{"odd_size", std::string(9, 'x'), "not a square of 16-bit samples"},
                      Refused{"not_square", std::string(2 * 6, 'x'), "not a square of 16-bit samples"},
                      Refused{"one_sample", raw_samples(1, 0), "at least 2 x 2"},
                      Refused{"empty", std::string(), "at least 2 x 2"},
                      Refused{"too_many_samples", raw_samples(max_height_map_resolution + 1, 0),
                              "larger than the limit"},
                      Refused{"folder", std::string(), "is a folder"},
                      Refused{"broken_png", std::string("\x89PNG\r\n\x1a\n garbage", 16), "bad.r16"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeightMapFiles, NamesOutsideTheContentFolderAreRefused) {
  for (const std::string name : {"../map.r16", "/etc/passwd", ""}) {
    EXPECT_EQ(world.singleton<Assets>().height_map(name, world.log), nullptr) << name;
  }
  // One line for each of the three names, so each refusal is reported separately.
  EXPECT_EQ(world.log.captured().size(), 3u);
}

TEST_F(HeightMapFiles, NonSquarePngIsRefused) {
  ASSERT_TRUE(write_png(root / "wide.png", 3, 2, wide_png_rgba.data()));
  EXPECT_EQ(world.singleton<Assets>().height_map("wide.png", world.log), nullptr);
  ASSERT_EQ(world.log.captured().size(), 1u);
  EXPECT_NE(world.log.captured()[0].find("3 x 2 samples: a height map is square"), std::string::npos);
}

TEST(TerrainMesh, CoversTheSizeWithClockwiseTrianglesAndSlopeNormals) {
  HeightMap m;
  m.resolution = 3;
  m.samples = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};  // rises along x: 4 units over 8
  const Mesh mesh = terrain_mesh(m, {8, 4, 6});
  ASSERT_EQ(mesh.vertices.size(), 9u);
  // Three samples a side make 2 x 2 cells of two triangles each.
  ASSERT_EQ(mesh.triangle_count(), 8u);
  EXPECT_EQ(mesh.vertices[8], Vec3(8, 4, 6));
  EXPECT_EQ(mesh.uv[8], Vec2(1, 1));
  EXPECT_EQ(mesh.bounds.max(), Vec3(8, 4, 6));
  const Vec3 slope = glm::normalize(Vec3(-0.5f, 1, 0));
  // Every vertex is checked, the border ones included, so normals there must follow the same slope
  // although a neighbour is lacking on one side.
  for (Vec3 n : mesh.normals) EXPECT_NEAR(glm::distance(n, slope), 0.0f, 1e-5f);
  // Seen from above (x right, z up on the screen) every triangle turns clockwise: the front face.
  for (std::size_t i = 0; i < mesh.triangles.size(); i += 3) {
    const Vec3 a = mesh.vertices[mesh.triangles[i]], b = mesh.vertices[mesh.triangles[i + 1]],
               c = mesh.vertices[mesh.triangles[i + 2]];
    // This is the cross product of two edges in the x-z plane; a negative value means a clockwise
    // turn, and zero, a triangle without area, fails as well.
    EXPECT_LT((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x), 0.0f) << i / 3;
  }
}

// A coarser surface keeps the samples it takes exactly (positions, the full map's normals, uvs) and the last row
// and column, so its edges meet the full surface's.
TEST(TerrainMesh, ACoarserStrideTakesItsSamplesAndTheEdges) {
  HeightMap m;
  m.resolution = 5;
  for (int z = 0; z < 5; ++z) {
    // Samples go in row by row with x running fastest. The uneven pattern gives neighbours
    // different heights, so a vertex or normal taken from the wrong sample shows up.
    for (int x = 0; x < 5; ++x) m.samples.push_back(static_cast<float>((x * 3 + z * 7) % 5) / 4.0f);
  }
  const Vec3 size{8, 4, 12};
  const Mesh full = terrain_mesh(m, size);
  struct Case {
    int stride;
    std::vector<int> taken;
  };
  // `taken` lists the rows and columns kept: the multiples of the stride, then the last one.
  // Stride 3 over 5 samples takes 0 and 3 and adds 4; stride 9 goes past the map and leaves just
  // the two edges.
  for (const Case& c : {Case{1, {0, 1, 2, 3, 4}}, Case{2, {0, 2, 4}}, Case{3, {0, 3, 4}}, Case{9, {0, 4}}}) {
    const Mesh coarse = terrain_mesh(m, size, c.stride);
    const std::size_t side = c.taken.size();
    ASSERT_EQ(coarse.vertices.size(), side * side) << c.stride;
    EXPECT_EQ(coarse.triangle_count(), (side - 1) * (side - 1) * 2) << c.stride;
    EXPECT_EQ(coarse.bounds.max().x, 8.0f) << c.stride;
    EXPECT_EQ(coarse.bounds.max().z, 12.0f) << c.stride;
    for (std::size_t j = 0; j < side; ++j) {
      for (std::size_t i = 0; i < side; ++i) {
        // `k` counts in the coarse grid and `f` in the full one, 5 wide. With stride 2, i = 1 and
        // j = 2 give k = 7 and f = 4 * 5 + 2 = 22.
        const std::size_t k = j * side + i, f = static_cast<std::size_t>(c.taken[j] * 5 + c.taken[i]);
        EXPECT_EQ(coarse.vertices[k], full.vertices[f]) << c.stride << " at " << i << ", " << j;
        EXPECT_EQ(coarse.normals[k], full.normals[f]) << c.stride << " at " << i << ", " << j;
        EXPECT_EQ(coarse.uv[k], full.uv[f]) << c.stride << " at " << i << ", " << j;
      }
    }
  }
}

TEST(TerrainMesh, LargeMapsAreDrawnWithinTheDrawnResolution) {
  const std::pair<int, int> cases[] = {{2, 1}, {257, 1}, {258, 2}, {513, 2}, {514, 3}, {1025, 4}, {4097, 16}};
  for (const auto& [resolution, stride] : cases) {
    EXPECT_EQ(drawn_stride(resolution), stride) << resolution;
    // Counts the samples drawn per side: the multiples of the stride below the last sample, plus
    // the last. 513 at stride 2 gives 511 / 2 + 2 = 257; 514 at stride 2 would give 258, so it
    // moves on to 3.
    EXPECT_LE((resolution - 2) / stride + 2, max_drawn_resolution) << resolution;
  }
}

}  // namespace
}  // namespace engine
