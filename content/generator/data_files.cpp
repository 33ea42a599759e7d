#include "data_files.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;

// Keys of (time, value) with tangents of the neighbouring slopes, so the curve runs smoothly through them.
Json curve(const std::vector<std::pair<float, float>>& points) {
  Json keys = Json::array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& prev = points[i == 0 ? i : i - 1];
    const auto& next = points[i + 1 == points.size() ? i : i + 1];
    const float dt = next.first - prev.first;
    const float slope = dt > 0 ? (next.second - prev.second) / dt : 0.0f;
    keys.push_back({points[i].first, points[i].second, slope, slope});
  }
  return {{"keys", keys}};
}

Json texture(const std::string& name, float scale) {
  return {{"name", "textures/" + name + ".png"}, {"scale", {scale, scale}}, {"offset", {0, 0}}};
}

// Lit surfaces are mapped in metres on their object's box: `metres` is the side of ground one texture covers.
Json lit(const std::string& tex, float metres, bool relief) {
  Json m = {{"shader", "standard"},
            {"colors", {{"_Color", {1, 1, 1, 1}}}},
            {"floats", {{"_UVMetres", 1}}},
            {"textures", {{"_MainTex", texture(tex, 1.0f / metres)}}}};
  if (relief) {
    m["floats"]["_BumpScale"] = 1;
    m["textures"]["_BumpMap"] = texture(tex + "_bump", 1.0f / metres);
  }
  return m;
}

}  // namespace

void write_curves(Output& out) {
  const auto save = [&](const std::string& name, const Json& curve) {
    out.json(std::filesystem::path("curves") / (name + ".json"), curve);
  };
  // The sky and the fog are the ambient light scaled up: the ambient light is a share of the sunlight.
  save("fog_by_hour", curve({{0, 1.6f}, {6, 1.8f}, {12, 2.3f}, {18, 1.8f}, {24, 1.6f}}));
  // Skybox tint alphas, each over the hours of its own period; lower alphas sink the sky into the fog.
  save("fade_night_morning", curve({{0, 1.0f}, {4, 1.0f}, {5.83f, 0.4f}}));
  save("fade_morning_day", curve({{0, 0.4f}, {2, 1.0f}, {6.17f, 1.0f}}));
  save("fade_day_evening", curve({{0, 1.0f}, {5, 1.0f}}));
  save("fade_evening_night", curve({{0, 1.0f}, {2, 0.7f}, {7, 1.0f}}));
  save("ocean_reflection_by_ambient", curve({{0, 0.1f}, {0.3f, 0.35f}, {1, 0.6f}}));
}

void write_materials(Output& out) {
  const auto save = [&](const std::string& name, const Json& material) { write_material(out, name, material); };
  const struct {
    const char* name;
    const char* texture;
    float metres;
    bool relief;
  } lit_materials[] = {
      {"grass", "grass", 4, false},     {"sand", "sand", 3, false},      {"cobbles", "cobbles", 2, true},
      {"stone", "stone", 3, true},      {"plaster", "plaster", 3, true}, {"tiles", "tiles", 2, true},
      {"planks", "planks", 1.5f, true}, {"timber", "timber", 1, true},   {"brick", "brick", 2, true}};
  for (const auto& m : lit_materials) save(m.name, lit(m.texture, m.metres, m.relief));
  const struct {
    const char* name;
    float r, g, b;
  } tinted_plasters[] = {{"plaster_ochre", 0.95f, 0.8f, 0.55f}, {"plaster_rose", 0.95f, 0.75f, 0.7f}};
  for (const auto& t : tinted_plasters) {
    Json m = lit("plaster", 3, true);
    m["colors"]["_Color"] = {t.r, t.g, t.b, 1};
    save(t.name, m);
  }
  Json glass = lit("plaster", 3, false);
  glass["colors"]["_Color"] = {0.12f, 0.15f, 0.2f, 1};
  save("glass", glass);
  // Flames give their own light whatever the hour; the lanterns' glass only once dusk has come.
  const struct {
    const char* name;
    const char* shader;
    float r, g, b;
  } glowing[] = {{"flame", "unlit", 1.0f, 0.55f, 0.15f},
                 {"flame_core", "unlit", 1.0f, 0.9f, 0.5f},
                 {"lantern_glass", "glow", 1.0f, 0.85f, 0.5f}};
  for (const auto& g : glowing) {
    save(g.name, {{"shader", g.shader},
                  {"colors", {{"_Color", {g.r, g.g, g.b, 1}}}},
                  {"textures", {{"_MainTex", texture("embers", 1)}}}});
  }

  save("sea", {{"shader", "my_shaders/ocean_spec_fresnel"},
               {"colors", {{"_Color", {0.08f, 0.22f, 0.3f, 1}}}},
               {"floats", {{"_Refl_mix_factor", 0.4f}}},
               {"textures", {{"_BumpMap", texture("ocean_bump", 1.2f)}}}});
  for (const char* sky : {"sky_night", "sky_morning", "sky_day", "sky_evening"}) {
    save(sky, {{"shader", "skybox"},
               {"colors", {{"_Tint", {1, 1, 1, 1}}, {"_FogTint", {0.5f, 0.5f, 0.5f, 1}}}},
               {"floats", {{"_Stars", std::string_view(sky) == "sky_night" ? 1.0f : 0.0f}}},
               {"textures", {{"_MainTex", texture(sky, 1)}}}});
  }
  // The near glare shows where the sun is not hidden (its occlusion texture says so); the far one always.
  for (const auto& [glare, shader] : {std::pair{"glare_near", "flare"}, std::pair{"glare_far", "glare"}}) {
    save(glare, {{"shader", shader},
                 {"colors", {{"_Color", {1, 0.95f, 0.85f, 0.8f}}}},
                 {"textures", {{"_MainTex", texture(glare, 1)}}}});
  }
  save("embers", {{"shader", "unlit"},
                  {"colors", {{"_Color", {1, 1, 1, 1}}}},
                  {"textures", {{"_MainTex", texture("embers", 1)}}}});
}

}  // namespace content_gen
