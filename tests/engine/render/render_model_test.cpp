/*
 * Tests the render data model: camera projection, the camera registry, materials, shader lists,
 * render textures and guide lines; no test draws a frame. The state under test hangs mostly off a
 * World, whose singletons hold the asset root, shader list, registry, settings and material
 * library, so the new fixture that gtest builds for each test gives it a clean set. Tests that
 * look up shaders set the asset root first, because the shader list is found through it. The
 * fixture captures the log, so failures are checked both by return value and by the number of
 * lines they leave.
 */
#include "engine/render/render_model.hpp"
#include "engine/render/register.hpp"

#include "engine/assets/assets.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/material_files.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <climits>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace engine {
namespace {

// The World is a plain member, so it lives exactly as long as one test, and camera references
// returned by the helper must not outlive it.
class RenderModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs again for every test in the same process, so registration has to tolerate being
    // repeated. It comes before any test adds a component or looks up a field by name.
    register_render_types();
    world.log.set_stderr(false);
    // Without capture the log.count() and log.captured() checks below would have nothing to look
    // at.
    world.log.set_capture(true);
  }
  Camera& camera(Vec3 position, Vec3 euler_degrees = Vec3(0.0f)) {
    SceneObject& o = world.create_object("cam");
    o.set_position(position);
    o.set_rotation(euler(euler_degrees));
    Camera& c = o.add_component<Camera>();
    // Aspect 1 with a 90 degree view makes the half-extent equal to the depth, as tan(45) = 1. The
    // expected numbers in the perspective tests depend on both values: a point 5 up at depth 10 is
    // 0.5 in [-1, 1], which maps to 0.5 * 0.5 + 0.5 = 0.75.
    c.aspect = 1.0f;
    c.field_of_view = 90.0f;
    return c;
  }
  World world;
};

struct ViewportCase {
  Vec3 point;
  Vec3 expected;  // x, y in [0, 1] from the bottom left, z the distance along the view
};

TEST_F(RenderModel, WorldToViewportProjectsThroughTheLeftHandedFrame) {
  // A 90 degree view with aspect 1 from (0, 0, -10): the frustum's edges at distance d are +-d.
  Camera& c = camera({0.0f, 0.0f, -10.0f});
  const ViewportCase cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 10.0f}},
      {{10.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 10.0f}},   // x right
      {{0.0f, 5.0f, 0.0f}, {0.5f, 0.75f, 10.0f}},   // y up
      {{-2.0f, -2.0f, -8.0f}, {0.0f, 0.0f, 2.0f}},  // bottom-left corner, near
  };
  for (const ViewportCase& k : cases) {
    const Vec3 v = c.world_to_viewport(k.point);
    EXPECT_NEAR(v.x, k.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, k.expected.y, 1e-5f);
    EXPECT_NEAR(v.z, k.expected.z, 1e-4f);
  }
}

TEST_F(RenderModel, ViewFollowsTheCameraRotationAndExplicitMatricesWin) {
  // Turned 90 degrees about y, the camera looks along +x: a point ahead projects to the centre.
  Camera& c = camera({0.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f});
  const Vec3 ahead = c.world_to_viewport({5.0f, 0.0f, 0.0f});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.z, 5.0f, 1e-4f);
  EXPECT_NEAR(c.world_to_viewport({5.0f, 0.0f, -5.0f}).x, 1.0f, 1e-5f);  // -z is to the right

  c.use_explicit_view = true;
  // The explicit matrix replaces the view derived from the object's transform. The camera sits at
  // the origin, so its own view would give the origin depth 0; the translation gives 3, which also
  // shows that view-space depth grows along +z.
  c.explicit_view = glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, 3.0f));
  EXPECT_NEAR(c.world_to_viewport({0.0f, 0.0f, 0.0f}).z, 3.0f, 1e-5f);
}

TEST_F(RenderModel, ProjectionDepthAndOrthographicSize) {
  Camera& c = camera({0.0f, 0.0f, 0.0f});
  c.near_clip_plane = 1.0f;
  c.far_clip_plane = 100.0f;
  // Divides by w to reach normalised device depth. The matrix is fetched on each call, so the
  // lambda sees the camera's current settings. The near plane must land on -1 and the far plane on
  // +1, the OpenGL depth range.
  const auto ndc_z = [&](float z) {
    const Vec4 clip = c.projection_matrix() * Vec4(0.0f, 0.0f, z, 1.0f);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndc_z(1.0f), -1.0f, 1e-5f);
  EXPECT_NEAR(ndc_z(100.0f), 1.0f, 1e-4f);
  c.orthographic = true;
  // The size is half the view's height, and with aspect 1 also half its width. For the point (2,
  // 1, 50), x is 2 / 2 = 1, the right edge, and y is 1 / 2 = 0.5, giving 0.75. The depth of 50 has
  // no influence on either.
  c.orthographic_size = 2.0f;
  EXPECT_NEAR(c.world_to_viewport({2.0f, 1.0f, 50.0f}).x, 1.0f, 1e-5f);
  EXPECT_NEAR(c.world_to_viewport({2.0f, 1.0f, 50.0f}).y, 0.75f, 1e-5f);
}

TEST_F(RenderModel, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
  Camera& c = camera({0.0f, 0.0f, 0.0f});
  // The camera-space plane y + 0.5 z - 2 = 0, seen from a camera on its negative side.
  const Vec4 plane = glm::normalize(Vec4(0.0f, 1.0f, 0.5f, -2.0f));
  const Mat4 m = c.oblique_projection(plane);
  // All three points satisfy y + 0.5 z = 2, for example -1 + 0.5 * 6 = 2, so each must get the
  // near depth of -1 although their z values differ. Normalising the plane scales its four
  // components alike and leaves these points on it.
  for (const Vec3 p : {Vec3(0.0f, 1.5f, 1.0f), Vec3(1.0f, 1.0f, 2.0f), Vec3(-3.0f, -1.0f, 6.0f)}) {
    const Vec4 clip = m * Vec4(p, 1.0f);
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f) << p.x << " " << p.y << " " << p.z;
  }
  // x, y and w are the plain projection's.
  const Mat4 plain = c.projection_matrix();
  // glm indexes the column first, so [col][0] is the x row and [col][3] the w row. The comparison
  // is exact: these rows must be carried over unchanged, not merely come out close.
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(m[col][0], plain[col][0]);
    EXPECT_EQ(m[col][3], plain[col][3]);
  }
}

TEST_F(RenderModel, MainCameraIsTheFirstEnabledMarkedMain) {
  EXPECT_EQ(Camera::main_camera(world), nullptr);
  Camera& a = camera({0.0f, 0.0f, 0.0f});
  Camera& b = camera({0.0f, 0.0f, 0.0f});
  // With no camera marked main, the first enabled one stands in, so a scene with an unmarked
  // camera still has a main camera.
  EXPECT_EQ(Camera::main_camera(world), &a);
  b.main = true;
  EXPECT_EQ(Camera::main_camera(world), &b);
  // Deactivating the object takes its camera out of the choice even though b.main is still true,
  // and the choice returns to the unmarked camera.
  b.game_object().set_active(false);
  EXPECT_EQ(Camera::main_camera(world), &a);
}

// The registry keeps the order components were enabled in (the camera ties and the first shadowed light depend on
// it) through removals, including the ones that make it close its gaps, and holds each component once.
TEST_F(RenderModel, RegistryKeepsEnableOrderThroughRemovals) {
  // Raw pointers are kept while more cameras are created, so this relies on components staying at
  // their address as the world grows.
  std::vector<Camera*> all;
  for (int i = 0; i < 9; ++i) all.push_back(&camera({0.0f, 0.0f, 0.0f}));
  auto live = [&] {
    std::vector<Camera*> out;
    // A removed entry can remain as a handle that resolves to null, so anyone walking the list has
    // to skip those.
    for (const ComponentHandle& h : world.singleton<RenderRegistry>().cameras) {
      if (auto* c = static_cast<Camera*>(h.get())) out.push_back(c);
    }
    return out;
  };
  all[0]->set_enabled(true);  // already in: stays once, in place
  for (int i : {1, 3, 4, 6, 7}) all[i]->set_enabled(false);
  EXPECT_EQ(live(), (std::vector<Camera*>{all[0], all[2], all[5], all[8]}));
  // size() must report the live entries, not the slots including gaps: nine cameras less five
  // disabled is 4.
  EXPECT_EQ(world.singleton<RenderRegistry>().cameras.size(), 4u);
  all[3]->set_enabled(true);
  // Enabling again appends at the end instead of restoring the old place. The live order becomes
  // 0, 2, 5, 8, 3, 1, and removing 3 leaves 1 last.
  all[1]->set_enabled(true);
  all[3]->set_enabled(false);
  all[3]->set_enabled(false);  // not in: nothing to remove
  EXPECT_EQ(live(), (std::vector<Camera*>{all[0], all[2], all[5], all[8], all[1]}));
  EXPECT_EQ(world.singleton<RenderRegistry>().cameras.size(), 5u);
}

TEST_F(RenderModel, MaterialSettersKeepTheSlotsTilingAndPropertiesComeFromTheShaderList) {
  // has_property() answers from the shader's entry in the content folder's list, not from the
  // values set on the material, so it needs the asset root.
  world.singleton<Assets>().set_root(TOWN_CONTENT_DIR);
  Material m("unlit");
  m.set_color("_Color", Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  m.set_float("_Refl_mix_factor", 0.25f);
  m.set_texture("_MainTex", TextureRef{"textures/a.png"});
  m.set_texture_scale("_MainTex", Vec2(2.0f));
  m.set_texture_offset("_MainTex", Vec2(0.5f));
  EXPECT_EQ(m.get_texture("_MainTex")->scale, Vec2(2.0f));
  m.set_texture("_MainTex", TextureRef{"textures/b.png"});  // keeps the slot's tiling
  EXPECT_EQ(m.get_texture("_MainTex")->scale, Vec2(2.0f));
  EXPECT_EQ(m.get_float("_Refl_mix_factor"), 0.25f);
  EXPECT_TRUE(m.has_property(world, "_Color"));
  EXPECT_FALSE(m.has_property(world, "_Nope"));
  EXPECT_TRUE(Material("my_shaders/ocean_spec_reflect").has_property(world, "_ReflMap"));
  // The two ocean shaders differ in this property, which shows that the answer belongs to the
  // material's own shader.
  EXPECT_FALSE(Material("my_shaders/ocean_spec_fresnel").has_property(world, "_ReflMap"));
}

TEST_F(RenderModel, TheBundledShaderListNamesEveryShaderAndReadsTheirFiles) {
  world.singleton<Assets>().set_root(TOWN_CONTENT_DIR);
  for (const char* name : {"standard", "unlit", "my_shaders/ocean_spec_fresnel", "my_shaders/ocean_spec_reflect",
                           "skybox", "flare", "glare", "fallback"}) {
    EXPECT_TRUE(Shader::exists(world, name)) << name;
    EXPECT_TRUE(Shader::is_supported(world, name)) << name;
  }
  EXPECT_FALSE(Shader::exists(world, "my_shaders/none"));
  EXPECT_FALSE(Shader::is_supported(world, "my_shaders/none"));
  EXPECT_TRUE(world.singleton<ShaderList>().find(world, "glare")->additive);
  EXPECT_FALSE(world.singleton<ShaderList>().find(world, "standard")->additive);
  // Covers the unknown name as well: asking about a shader that is not listed returns false
  // without logging.
  EXPECT_TRUE(world.log.captured().empty());
}

// A list of our own: shaders whose files are missing, lie outside the folder or are listed wrongly are known
// but not supported, each with one log line; the built-in fallback is known whatever the list holds.
class ShaderListFiles : public RenderModel {
 protected:
  void SetUp() override {
    RenderModel::SetUp();
    root = std::filesystem::temp_directory_path() / ("shader_list_" + std::to_string(::getpid()));
    // The folder must exist before write() is called, since an ofstream does not create
    // directories and would fail silently. The process id in the name keeps test processes running
    // side by side out of each other's files.
    std::filesystem::create_directories(root / "shaders");
    world.singleton<Assets>().set_root(root);
    write("a.vert", "#version 120\nvoid main() { gl_Position = ftransform(); }\n");
    write("a.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before any shader lookup reads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(root / "shaders" / name) << text; }
  std::filesystem::path root;
};

TEST_F(ShaderListFiles, UnreadableShadersAreKnownButNotSupported) {
  write("shaders.json", R"({
    "good": {"vertex": ["a.vert"], "fragment": ["a.frag"], "properties": ["_Color"]},
    "missing_file": {"vertex": ["a.vert"], "fragment": ["gone.frag"]},
    "outside": {"vertex": ["../../a.vert"], "fragment": ["a.frag"]},
    "no_stage": {"fragment": ["a.frag"]},
    "bad_blend": {"vertex": ["a.vert"], "fragment": ["a.frag"], "blend": "sometimes"}})");
  EXPECT_TRUE(Shader::is_supported(world, "good"));
  EXPECT_TRUE(Material("good").has_property(world, "_Color"));
  for (const char* name : {"missing_file", "outside", "no_stage", "bad_blend"}) {
    EXPECT_TRUE(Shader::exists(world, name)) << name;
    EXPECT_FALSE(Shader::is_supported(world, name)) << name;
    // Both exists() and is_supported() have been called by now, yet only one line is expected, so
    // a failed shader must not be reported on every query.
    EXPECT_EQ(world.log.count(std::string("shader \"") + name + "\" not read"), 1u) << name;
  }
  EXPECT_TRUE(Shader::is_supported(world, fallback_shader));
  EXPECT_EQ(world.log.captured().size(), 4u);
}

TEST_F(ShaderListFiles, AMissingOrBrokenListLeavesOnlyTheFallback) {
  for (const char* list : {"", "{not json", "[1, 2]"}) {
    // The list belongs to a World's singleton, so each variant needs its own World; reusing one
    // would carry over the outcome of the previous list.
    World fresh;
    fresh.log.set_stderr(false);
    fresh.log.set_capture(true);
    fresh.singleton<Assets>().set_root(root);
    // Removing a file that is not there is no error, which matters on the first pass. The empty
    // string then writes nothing and stands for the missing list, while "[1, 2]" is valid JSON of
    // the wrong shape.
    std::filesystem::remove(root / "shaders" / "shaders.json");
    if (*list) write("shaders.json", list);
    EXPECT_TRUE(Shader::is_supported(fresh, fallback_shader)) << list;
    EXPECT_FALSE(Shader::exists(fresh, "standard")) << list;
    // Asked twice on purpose of the log check below: a list that failed to load must be reported
    // once, not again on the next lookup.
    EXPECT_FALSE(Shader::exists(fresh, "standard")) << list;
    EXPECT_EQ(fresh.log.count("shader list"), 1u) << list;
  }
}

TEST_F(RenderModel, RenderTextureNeedsASize) {
  const std::pair<int, int> sizes[] = {{0, 2}, {2, 0}, {-1, 4}};
  for (auto [w, h] : sizes) {
    RenderTexture rt;
    rt.width = w;
    rt.height = h;
    EXPECT_FALSE(rt.create(world));
    EXPECT_FALSE(rt.created);
  }
  RenderTexture rt;
  rt.width = rt.height = 2;
  EXPECT_TRUE(rt.create(world));
  EXPECT_TRUE(rt.pixels.empty()) << "pixels come with the first read-back";
  // Reading a pixel before any read-back must give zeros instead of indexing the empty vector. The
  // log check that follows also covers the rejected sizes above, which fail without a message.
  EXPECT_EQ(rt.pixel(1, 1), Vec4(0.0f));
  EXPECT_TRUE(world.log.captured().empty());
}

// A cap of 0 leaves the default setting in place; the made_ fields are the sizes expected after
// create().
struct CapCase {
  const char* name;
  int cap;
  int width;
  int height;
  int made_width;
  int made_height;
};

class RenderTextureCap : public RenderModel, public ::testing::WithParamInterface<CapCase> {};

// A side above the cap is brought down to it, with one line naming the texture; nothing is allocated for it.
TEST_P(RenderTextureCap, SidesAboveTheCapAreBroughtDownToIt) {
  const CapCase& k = GetParam();
  // create() reads the cap from the settings, so it has to be set beforehand.
  if (k.cap != 0) world.singleton<RenderSettings>().max_render_texture_size = k.cap;
  RenderTexture rt;
  rt.name = "MIRROR_RTocean";
  rt.width = k.width;
  rt.height = k.height;
  ASSERT_TRUE(rt.create(world));
  // create() writes the reduced size back into the texture. Each side is limited separately, so
  // the proportions may change: 2000000000 x 2 becomes 4096 x 2.
  EXPECT_EQ(rt.width, k.made_width);
  EXPECT_EQ(rt.height, k.made_height);
  EXPECT_TRUE(rt.pixels.empty());
  const bool capped = k.width != k.made_width || k.height != k.made_height;
  // One line per texture, even when both sides are reduced as in the 40000 x 40000 case.
  EXPECT_EQ(world.log.count("render texture \"MIRROR_RTocean\""), capped ? 1u : 0u);
  EXPECT_EQ(world.log.captured().size(), capped ? 1u : 0u);
}

// A setting below one acts as a cap of 1, so -3 turns 2 x 2 into 1 x 1. The case names become part
// of the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderTextureCap,
                         ::testing::Values(CapCase{"default_cap_kept", 0, 4096, 4096, 4096, 4096},
                                           CapCase{"forty_thousand", 0, 40000, 40000, 4096, 4096},
                                           CapCase{"two_billion_wide", 0, 2000000000, 2, 4096, 2},
                                           CapCase{"int_max_high", 0, 8, INT_MAX, 8, 4096},
                                           CapCase{"setting_lowered", 512, 1024, 256, 512, 256},
                                           CapCase{"setting_below_one", -3, 2, 2, 1, 1}),
                         [](const ::testing::TestParamInfo<CapCase>& i) { return std::string(i.param.name); });

TEST_F(RenderModel, SceneFieldsAndMaterialsByName) {
  world.singleton<MaterialLibrary>().add("brick", std::make_shared<Material>("standard"));
  SceneObject& o = world.create_object("wall");
  // The object is inactive while its field is read, so the renderer gets its material name before
  // it is first enabled. By the time it is active, the name must have resolved to the library's
  // shared material.
  o.set_active(false);
  auto& r = o.add_component<MeshRenderer>();
  ASSERT_EQ(r.type().field("material_name")->read(r, "brick", FieldReader{world, {}, o.ref()}), std::nullopt);
  o.set_active(true);
  EXPECT_EQ(r.material, world.singleton<MaterialLibrary>().find("brick"));
  // instance_material() must hand out a separate object, or changing one renderer's material would
  // change every user of "brick".
  EXPECT_NE(&r.instance_material(), world.singleton<MaterialLibrary>().find("brick").get());

  auto& c = o.add_component<Camera>();
  // Enum fields are read from their number, here 1 for solid_color; an empty optional from read()
  // means success.
  ASSERT_EQ(c.type().field("clear_flags")->read(c, 1, FieldReader{world, {}, o.ref()}), std::nullopt);
  EXPECT_EQ(c.clear_flags, CameraClear::solid_color);
}

TEST_F(RenderModel, MissingMaterialFileLogsAndFallsBack) {
  const auto m = load_material(world, "no_such_material");
  EXPECT_EQ(m->shader, "fallback");
  EXPECT_EQ(world.log.count("no_such_material"), 1u);
  // The fallback is remembered under the missing name: the second load returns the same pointer
  // and adds no log line.
  EXPECT_EQ(load_material(world, "no_such_material"), m);
  EXPECT_EQ(world.log.count("no_such_material"), 1u);
}

TEST_F(RenderModel, MaterialJsonRoundTrip) {
  Material m;
  const Json j = Json::parse(R"({"shader": "unlit", "colors": {"_Color": [1, 0.5, 0, 1]},
      "floats": {"_X": 2}, "textures": {"_MainTex": {"name": "t.png", "scale": [2, 3]}}})");
  ASSERT_EQ(material_from_json(m, j), std::nullopt);
  EXPECT_EQ(m.shader, "unlit");
  EXPECT_EQ(m.get_color("_Color"), Vec4(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(m.get_texture("_MainTex")->scale, Vec2(2.0f, 3.0f));
  Material back;
  // Writes the material out and reads it into an empty one, so a value dropped by either direction
  // shows up in the comparisons.
  ASSERT_EQ(material_from_json(back, material_to_json(m)), std::nullopt);
  EXPECT_EQ(back.floats, m.floats);
  EXPECT_EQ(back.textures, m.textures);
  // A colour needs more than two components; the reader reports this through the returned error
  // text holder instead of filling in the rest.
  EXPECT_TRUE(material_from_json(m, Json::parse(R"({"colors": {"_Color": [1, 2]}})")).has_value());
}

TEST_F(RenderModel, GuidesCollectLinesUntilCleared) {
  Guides g;
  g.line(Vec3(0.0f), Vec3(1.0f), Vec4(1.0f));
  g.ray(Vec3(0.0f), Vec3(0.0f, 2.0f, 0.0f), Vec4(1.0f));
  // A ray is stored as a line whose end is origin plus direction; from the origin that equals the
  // direction itself.
  EXPECT_EQ(g.lines()[1].b, Vec3(0.0f, 2.0f, 0.0f));
  g.sphere(Vec3(1.0f), 2.0f, Vec4(1.0f));
  // The sphere's segments follow the line and the ray, so they start at index 2. Each start point
  // must lie 2 from the centre, however many segments are used.
  for (std::size_t i = 2; i < g.lines().size(); ++i) EXPECT_NEAR(glm::length(g.lines()[i].a - Vec3(1.0f)), 2.0f, 1e-5f);
  g.clear();
  EXPECT_TRUE(g.lines().empty());
}

}  // namespace
}  // namespace engine
