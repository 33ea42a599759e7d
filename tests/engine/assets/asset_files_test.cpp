/*
 * Feeds valid, damaged and oversized input to the mesh, image, text and curve readers and checks
 * that each refusal gives its reason. The mesh and image readers are tested from tables in which
 * an empty error text means success. A fixture then builds a content folder on disk and asks for
 * assets by name, looking at the captured log for the refusals. The last tests cover size limits,
 * numbers that are not finite and the escaping of names for the log.
 */
#include "engine/assets/assets.hpp"
#include "engine/assets/obj_loader.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using engine::Assets;
using engine::Image;
using engine::Log;
using engine::Mesh;

struct ObjCase {
  const char* name;
  const char* faces;
  const char* error;  // empty: the mesh is read
};
// Lets GoogleTest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ObjCase& c, std::ostream* os) { *os << c.name; }

class ObjFiles : public ::testing::TestWithParam<ObjCase> {};

// Three positions, two normals, one uv: the faces below index them, some past their ends.
TEST_P(ObjFiles, FacesNamingNoVertexRefuseTheMesh) {
  const ObjCase& c = GetParam();
  Mesh m;
  std::string error;
  const bool ok =
      engine::parse_obj(m, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nvt 0 0\n") + c.faces, error);
  if (*c.error == '\0') {
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(m.triangle_count(), 1u);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Indices count from 1, and negative ones back from the newest entry: with three vertices -3 is
// the first and -4 falls before the start. Each kind of index is checked against its own list, so
// 2 is fine for a normal but too large for the single texture coordinate.
const ObjCase obj_cases[] = {
    {"Plain", "f 1 2 3\n", ""},
    {"Relative", "f -3 -2 -1\n", ""},
    {"WithNormalsAndUv", "f 1/1/1 2/1/2 3/1/1\n", ""},
    {"VertexPastTheEnd", "f 1 2 4\n", "a face names a vertex that the file does not have"},
    {"VertexFarPastTheEnd", "f 1 2 2000000000\n", "a face names a vertex"},
    {"RelativeBeforeTheStart", "f -1 -2 -4\n", "a face names a vertex"},
    {"NormalPastTheEnd", "f 1//1 2//2 3//3\n", "a face names a normal"},
    {"UvPastTheEnd", "f 1/1 2/2 3/1\n", "a face names a texture coordinate"},
    {"UvBeforeTheStart", "f 1/-3 2/1 3/1\n", "a face names a texture coordinate"},
    // A skin weight's joint far past an integer's range: such statements are not read at all.
    {"SkinWeightOutOfRange", "vw 0 1e39 0.5\nf 1 2 3\n", ""},
    {"SkinWeightAfterACarriageReturn", "v 0 0 0 \rvw 0 1e39 0.5\nf 1 2 3\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Faces, ObjFiles, ::testing::ValuesIn(obj_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Most significant byte first, as PNG stores its numbers: 13 becomes 00 00 00 0d.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The checksum PNG uses, worked out one bit at a time. It covers a chunk's type and data but not
// its length.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    // Subtracting the lowest bit from zero gives a mask of all ones or all zeros, so the
    // polynomial is mixed in only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A PNG signature, a well-formed IHDR chunk claiming a size, and an empty data chunk.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  // The length is passed because the literal contains zero bytes, where a plain C string would
  // end. Width and height take 8 bytes and these 5 more, the 13 written as the chunk's length
  // below.
  const std::string header = "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + header + be32(crc32(header)) + be32(0) + "IDAT" +
         be32(crc32("IDAT"));
}

// Goes through the engine's own writer, so the bytes are a complete PNG. It also runs while
// GoogleTest builds the parameter list, which happens in each test process, even one that runs no
// image test.
std::string small_png(int side) {
  // Each test process writes its own: ctest runs several at once.
  const fs::path file =
      fs::path(::testing::TempDir()) / ("small_" + std::to_string(side) + "_" + std::to_string(::getpid()) + ".png");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 200);
  EXPECT_TRUE(engine::write_png(file, side, side, rgba.data()));
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file that cannot be opened gives an empty string, which then fails its case as not being an
// image.
std::string test_image(const char* name) {
  std::ifstream in(fs::path(TOWN_TEST_DATA_DIR) / "images" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ImageCase {
  const char* name;
  std::string bytes;
  int max_side;
  const char* error;  // empty: decoded
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageFiles : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFiles, OnlyPngAndJpegWithinTheSizeCapAreDecoded) {
  const ImageCase& c = GetParam();
  Image img;
  std::string error;
  const bool ok = engine::decode_image(img, reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                                       error, c.max_side);
  if (*c.error == '\0') {
    ASSERT_TRUE(ok) << error;
    // Four bytes per pixel whatever the source format, so a JPEG without alpha is widened too.
    EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A refusal must leave no pixels behind, even when the header had already given a size.
    EXPECT_TRUE(img.rgba.empty());
  }
}

// The cap applies to each side: 16384 x 8192 is refused for its width alone. That header is 45
// bytes long yet claims 512 MB of pixels, so the size has to be checked before memory is reserved.
// Strings with zero bytes inside carry an explicit length; the PNM one is a complete 1 x 1
// picture, refused for its format only.
INSTANTIATE_TEST_SUITE_P(
    Headers, ImageFiles,
    ::testing::Values(ImageCase{"SmallPng", small_png(4), engine::default_max_image_side, ""},
                      ImageCase{"PngOverTheCap", small_png(16), 8, "16 x 16 pixels, larger than the limit of 8 x 8"},
                      ImageCase{"PnmNamedPng", std::string("P6\n1 1\n255\n\xff\0\0", 14), 8192,
                                "not a PNG or JPEG image"},
                      ImageCase{"Bmp", "BM" + std::string(36, '\0'), 8192, "not a PNG or JPEG image"},
                      ImageCase{"PngClaimingHalfAGigabyte", png_header(16384, 8192), 8192,
                                "16384 x 8192 pixels, larger than the limit of 8192 x 8192"},
                      ImageCase{"PngClaimingTwoGigabytes", png_header(32768, 16384), 8192,
                                "32768 x 16384 pixels, larger than the limit of 8192 x 8192"},
                      ImageCase{"PngZeroWide", png_header(0, 16), 8192, "Invalid IHDR data"},
                      ImageCase{"Empty", "", 8192, "not a PNG or JPEG image"},
                      ImageCase{"SmallJpeg", test_image("small.jpg"), 8192, ""},
                      ImageCase{"JpegOverTheCap", test_image("small.jpg"), 4, "8 x 6 pixels, larger than the limit"},
                      // Nine bytes whose Huffman table claims more codes than a table holds.
                      ImageCase{"JpegWithAnOverfullHuffmanTable", std::string("\xff\xd8\xff\xc4\xff\0\0\xea\x98", 9),
                                8192, "Huffman"},
                      ImageCase{"JpegSignatureOnly", "\xff\xd8\xff", 8192, "no pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

class AssetFolder : public ::testing::Test {
 protected:
  AssetFolder() {
    // Clears what an earlier run left; creating the symlink below would throw if it already
    // existed.
    fs::remove_all(root.parent_path());
    fs::create_directories(root / "meshes");
    std::ofstream(root / "meshes" / "tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // A valid mesh one level above the content folder, so a refusal can only be about where it
    // lies and not what it holds. The link gives it a name that looks as if it were inside.
    std::ofstream(root.parent_path() / "outside.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    fs::create_symlink(root.parent_path() / "outside.obj", root / "meshes" / "link.obj");
    assets.set_root(root);
    log.set_stderr(false);
    log.set_capture(true);
  }
  // One folder per test: ctest runs them side by side.
  const fs::path root =
      fs::path(::testing::TempDir()) /
      ("asset_folder_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) / "content";
  Assets assets;
  Log log;
};

// Names resolve inside the content folder only; each refusal is one line and the name stays refused.
TEST_F(AssetFolder, NamesThatLeaveTheContentFolderAreRefused) {
  // Two spellings of one path, both accepted: "." and doubled slashes do not leave the folder.
  ASSERT_NE(assets.load_mesh("meshes/tri.obj", log), nullptr);
  ASSERT_NE(assets.load_mesh("./meshes//tri.obj", log), nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/zero", "an asset name is a relative path inside the content folder"},
      {"../outside.obj", "may not contain \"..\""},
      {"meshes/../../outside.obj", "may not contain \"..\""},
      {"meshes/link.obj", "leads outside the content folder"},
      {"meshes", "is a folder, not a file"},
      {"meshes/none.obj", "no such file"},
  };
  for (const auto& [name, reason] : cases) {
    // Cleared for each name, so the count of one belongs to that name alone.
    log.clear_captured();
    EXPECT_EQ(assets.load_mesh(name, log), nullptr) << name;
    ASSERT_EQ(log.captured().size(), 1u) << name;
    EXPECT_NE(log.captured()[0].find(reason), std::string::npos) << log.captured()[0];
  }
  log.clear_captured();
  // A refused texture comes back as a placeholder to draw, where a refused mesh is null.
  const auto img = assets.texture("/etc/passwd", log);
  EXPECT_TRUE(img->placeholder);
  EXPECT_TRUE(log.contains("texture \"/etc/passwd\" not loaded (an asset name is a relative path"));
}

TEST_F(AssetFolder, TexturesOverTheSettingAreDrawnMagenta) {
  fs::create_directories(root / "textures");
  std::ofstream(root / "textures" / "big.png", std::ios::binary) << small_png(16);
  // A PNM picture under a .png name: the format is judged by the bytes, not the extension.
  std::ofstream(root / "textures" / "fake.png", std::ios::binary) << std::string("P6\n1 1\n255\n\xff\0\0", 14);
  assets.set_max_texture_side(8);
  EXPECT_TRUE(assets.texture("textures/big.png", log)->placeholder);
  EXPECT_TRUE(assets.texture("textures/fake.png", log)->placeholder);
  EXPECT_TRUE(log.contains("texture \"textures/big.png\" not loaded (16 x 16 pixels, larger than the limit of 8 x 8)"));
  EXPECT_TRUE(log.contains("texture \"textures/fake.png\" not loaded (not a PNG or JPEG image)"));
  // The limit is inclusive, so 16 now admits a side of 16. The file is decoded directly, since its
  // name has already been refused by this Assets object.
  assets.set_max_texture_side(16);
  Image img;
  std::string error;
  EXPECT_TRUE(engine::decode_image(img, root / "textures" / "big.png", error, assets.max_texture_side())) << error;
}

TEST(AssetFiles, AreReadWholeUpToTheirLimit) {
  const fs::path file = fs::path(::testing::TempDir()) / "eleven.txt";
  std::ofstream(file) << "eleven byte";
  std::string text;
  // An empty result means success; a value is the reason for failure. Exactly 11 bytes pass a
  // limit of 11.
  EXPECT_FALSE(engine::read_whole_file(file, 11, text).has_value());
  EXPECT_EQ(text, "eleven byte");
  const auto err = engine::read_whole_file(file, 10, text);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "is 11 bytes, larger than the limit of 10 bytes");
}

TEST(Curves, NonFiniteTimesGiveTheEndValues) {
  const engine::Curve c({{0.0f, 1.0f, 0.0f, 0.0f}, {12.0f, 5.0f, 0.0f, 0.0f}, {24.0f, 2.0f, 0.0f, 0.0f}});
  // NaN compares false with every key time, so it needs a defined answer: the first value, as for
  // minus infinity.
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::infinity()), 2.0f);
  EXPECT_EQ(c.evaluate(-std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_EQ(c.evaluate(12.0f), 5.0f);
  engine::Curve read;
  // 1e39 is valid JSON but too large for a float, whose limit is about 3.4e38. Keys are numbered
  // from 0 in the message, so key 1 is the second.
  const engine::FieldError e = engine::Curve::from_json(read, engine::Json::parse(R"([[0, 1], [1e39, 2]])"));
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(*e, "key 1: a key's time and value are finite numbers");
  // The same number as a slope is accepted, and a key may leave its slopes out.
  EXPECT_FALSE(engine::Curve::from_json(read, engine::Json::parse(R"([[0, 1, 0, 1e39], [2, 2]])")).has_value());
}

TEST(LogNames, ControlCharactersBecomeEscapes) {
  // Bytes of a UTF-8 letter pass unchanged; only control characters are escaped, so a name holding
  // a line break cannot split its log line.
  EXPECT_EQ(engine::printable("plain /path é"), "plain /path é");
  EXPECT_EQ(engine::printable("a\nb\rc\td"), "a\\nb\\rc\\td");
  EXPECT_EQ(engine::printable(std::string("\x1b[2J\0\x7f", 6)), "\\x1b[2J\\x00\\x7f");
}

}  // namespace
