/*
 * Keeps the GLSL sources as string pieces, joins them by shader name into OSG programs and hands
 * these out from a cache. ShaderLibrary::get looks in its map first and calls build only for a
 * name it has not stored yet; build picks the pieces and make_program wraps them. Programs on
 * vertex_main start their fragment source with fragment_common, followed by an optional surface
 * piece and a main, so each piece may use what an earlier one declares. Texture units are separate
 * from the programs: they follow from the order of texture_names.
 */
#include "engine/render/osg_shaders.hpp"

#include <osg/Shader>

#include <cstring>

namespace engine {
namespace {

// The index of a name is its texture unit, so reordering moves textures to other units and an
// eighth name would land on shadow_map_unit, 7. The null ends the loop in texture_unit and the
// list handed out by texture_properties.
const char* const texture_names[] = {"_MainTex", "_BumpMap", "_ReflMap", "_ConditionTex", nullptr};

// The fixed matrices lead only from object to eye space, so u_view_inverse takes positions and
// normals on to world space. The varyings have to match those in fragment_common by name and type,
// or the program does not link.
const char* const vertex_main = R"(#version 120
uniform mat4 u_view_inverse;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;
void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  v_world_pos = (u_view_inverse * eye).xyz;
  v_world_normal = normalize(mat3(u_view_inverse) * (gl_NormalMatrix * gl_Normal));
  v_uv = gl_MultiTexCoord0.xy;
  v_eye_pos = eye.xyz;
  v_color = gl_Color;
  gl_Position = gl_ProjectionMatrix * eye;
}
)";

// Lighting, shadows and fog shared by the lit shaders. Positions and normals are in OSG world space.
const char* const fragment_common = R"(#version 120
uniform mat4 u_view_inverse;
uniform vec2 u_viewport;
uniform vec4 u_ambient;
uniform vec4 u_fog_color;
uniform vec4 u_fog_params;  // start, end, density, mode: -1 off, 0 linear, 1 exponential, 2 squared
uniform int u_light_count;
uniform vec4 u_light_pos[4];    // w 0: xyz towards the light; w 1: its position
uniform vec4 u_light_color[4];  // colour times intensity
uniform vec4 u_light_spot[4];   // xyz the cone's axis, w the cosine of its half angle; -2 for no cone
uniform float u_light_range[4];
uniform int u_shadow_light;
uniform float u_shadow_strength;
uniform float u_receive_shadows;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;

vec3 camera_pos() { return u_view_inverse[3].xyz; }

float shadow_factor() {
  vec4 sc = u_shadow_matrix * vec4(v_world_pos, 1.0);
  if (sc.x <= 0.0 || sc.x >= 1.0 || sc.y <= 0.0 || sc.y >= 1.0 || sc.z >= 1.0) return 1.0;
  float lit = shadow2D(u_shadow_map, sc.xyz).r;
  return mix(1.0, lit, u_shadow_strength * u_receive_shadows);
}

vec3 light_dir(int i, out float att) {
  att = 1.0;
  if (u_light_pos[i].w == 0.0) return normalize(u_light_pos[i].xyz);
  vec3 d = u_light_pos[i].xyz - v_world_pos;
  float dist = length(d);
  vec3 l = d / max(dist, 1e-4);
  float r = max(u_light_range[i], 1e-4);
  float x = clamp(1.0 - dist * dist / (r * r), 0.0, 1.0);
  att = x * x;
  if (u_light_spot[i].w > -1.5) {
    float c = dot(-l, u_light_spot[i].xyz);
    att *= smoothstep(u_light_spot[i].w, mix(u_light_spot[i].w, 1.0, 0.2), c);
  }
  return l;
}

vec3 direct_light(vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= u_light_count) break;
    float att;
    vec3 l = light_dir(i, att);
    float s = (i == u_shadow_light) ? shadow_factor() : 1.0;
    sum += u_light_color[i].rgb * max(dot(n, l), 0.0) * att * s;
  }
  return sum;
}

vec3 specular_light(vec3 n, vec3 v, float power) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= u_light_count) break;
    float att;
    vec3 l = light_dir(i, att);
    vec3 h = normalize(l + v);
    sum += u_light_color[i].rgb * pow(max(dot(n, h), 0.0), power) * att * step(0.0, dot(n, l));
  }
  return sum;
}

vec3 apply_fog(vec3 c) {
  if (u_fog_params.w < 0.0) return c;
  float d = length(v_eye_pos);
  float f;
  if (u_fog_params.w < 0.5) {
    f = (u_fog_params.y - d) / max(u_fog_params.y - u_fog_params.x, 1e-4);
  } else if (u_fog_params.w < 1.5) {
    f = exp(-u_fog_params.z * d);
  } else {
    float k = u_fog_params.z * d;
    f = exp(-k * k);
  }
  return mix(u_fog_color.rgb, c, clamp(f, 0.0, 1.0));
}
)";

// "_MainTex" with its scale and offset, tinted by "_Color": the surface of the textured shaders.
const char* const main_texture = R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
vec4 main_albedo() { return texture2D(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color * v_color; }
)";

// Needs fragment_common and main_texture in front of it. The normal is normalized again because
// interpolation between vertices shortens it. Light and fog change only the colour; alpha passes
// through.
const char* const fragment_standard = R"(
void main() {
  vec4 albedo = main_albedo();
  vec3 lit = albedo.rgb * (u_ambient.rgb + direct_light(normalize(v_world_normal)));
  gl_FragColor = vec4(apply_fog(lit), albedo.a);
}
)";

// Leaves out ambient and direct light but still fades into the fog, so unlit objects do not stand
// out at a distance.
const char* const fragment_unlit = R"(
void main() {
  vec4 c = main_albedo();
  gl_FragColor = vec4(apply_fog(c.rgb), c.a);
}
)";

// Water: a normal map in the surface's plane, a fresnel blend from the surface colour to the sky
// (the ambient light) and a sharp specular highlight of the lights.
const char* const ocean_common = R"(
uniform sampler2D _BumpMap;
uniform vec4 _BumpMap_ST;
uniform vec4 _Color;
vec3 bump;
vec3 ocean_normal() {
  bump = texture2D(_BumpMap, v_uv * _BumpMap_ST.xy + _BumpMap_ST.zw).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_world_normal);
  vec3 t = normalize(vec3(1.0, 0.0, 0.0) - n * n.x);
  vec3 b = cross(n, t);
  return normalize(t * bump.x + b * bump.y + n * max(bump.z, 0.2));
}
float fresnel(vec3 n, vec3 v) { return 0.02 + 0.98 * pow(1.0 - max(dot(n, v), 0.0), 5.0); }
vec3 ocean_look(vec3 n, vec3 v) {
  vec3 body = _Color.rgb * (u_ambient.rgb + direct_light(n));
  vec3 sky = u_ambient.rgb * 1.5 + u_fog_color.rgb * 0.25;
  return mix(body, sky, fresnel(n, v));
}
)";

// The highlight is added after the fresnel blend, so neither the surface colour nor the blend
// weakens it. Alpha comes from "_Color" alone.
const char* const fragment_ocean_fresnel = R"(
void main() {
  vec3 n = ocean_normal();
  vec3 v = normalize(camera_pos() - v_world_pos);
  vec3 c = ocean_look(n, v) + specular_light(n, v, 256.0);
  gl_FragColor = vec4(apply_fog(c), _Color.a);
}
)";

// ocean_normal has to run before suv is computed, because it fills the global bump that shifts the
// lookup. A bump.x of 1 moves it by 0.03 of the screen's width, 30 pixels in 1000. The clamp keeps
// shifted lookups inside the image, and the max avoids a division by zero while u_viewport is
// unset.
const char* const fragment_ocean_reflect = R"(
uniform sampler2D _ReflMap;
uniform float _Refl_mix_factor;
void main() {
  vec3 n = ocean_normal();
  vec3 v = normalize(camera_pos() - v_world_pos);
  vec2 suv = gl_FragCoord.xy / max(u_viewport, vec2(1.0)) + bump.xy * 0.03;
  vec3 refl = texture2D(_ReflMap, clamp(suv, 0.001, 0.999)).rgb;
  vec3 glint = specular_light(n, v, 256.0);
  vec3 c = mix(ocean_look(n, v), refl, clamp(_Refl_mix_factor, 0.0, 1.0)) + glint;
  gl_FragColor = vec4(apply_fog(c), _Color.a);
}
)";

// The glare shows only where the occlusion texture holds the red of an unobstructed sun.
const char* const fragment_flare = R"(
uniform sampler2D _ConditionTex;
void main() {
  vec4 c = main_albedo();
  vec3 k = texture2D(_ConditionTex, v_uv).rgb;
  float red = step(0.5, k.r) * step(k.g, 0.25) * step(k.b, 0.25);
  gl_FragColor = vec4(c.rgb, c.a * red);
}
)";

// Plain magenta without light or fog, so that an object with an unknown shader name is easy to
// spot.
const char* const fragment_fallback = R"(
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// mat3 drops the translation, so the sky stays centred on the viewer wherever the camera goes.
// Writing w as z gives a depth of w / w = 1, the far plane; a depth test of LESS against a buffer
// cleared to 1 would reject it, LEQUAL lets it through.
const char* const vertex_skybox = R"(#version 120
varying vec3 v_dir;
void main() {
  v_dir = gl_Vertex.xyz;
  vec4 p = gl_ProjectionMatrix * vec4(mat3(gl_ModelViewMatrix) * gl_Vertex.xyz, 1.0);
  gl_Position = p.xyww;
}
)";

// A panorama (longitude, latitude) tinted by "_Tint"; its alpha and the horizon fade it into "_FogTint".
const char* const fragment_skybox = R"(#version 120
uniform sampler2D _MainTex;
uniform vec4 _Tint;
uniform vec4 _FogTint;
varying vec3 v_dir;
void main() {
  vec3 d = normalize(vec3(v_dir.x, v_dir.z, v_dir.y));
  // Longitude wraps from 1 to 0 behind the viewer; of two readings of it, the one without the jump
  // keeps the texture's level of detail, so the wrap leaves no seam. Both are equal in a pixel quad.
  float u = atan(d.z, d.x) / 6.2831853 + 0.5;
  float u_shifted = fract(u + 0.5) - 0.5;
  u = fwidth(u) <= fwidth(u_shifted) + 0.0001 ? u : u_shifted;
  vec2 uv = vec2(u, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
  vec3 sky = texture2D(_MainTex, uv).rgb * _Tint.rgb;
  gl_FragColor = vec4(mix(_FogTint.rgb, sky, _Tint.a * smoothstep(-0.02, 0.2, d.y)), 1.0);
}
)";

// Uses only the current fixed matrices, so the pass that draws the casters has to load the light's
// view and projection into them.
const char* const vertex_caster = R"(#version 120
void main() { gl_Position = ftransform(); }
)";
// The colour is a constant and no texture is read, so transparent texels cast a shadow like solid
// ones.
const char* const fragment_caster = R"(#version 120
void main() { gl_FragColor = vec4(1.0); }
)";

// The program is returned with a reference count of zero: the caller has to put it into a ref_ptr,
// as get and shadow_caster do. The program itself holds the references to its two shaders.
osg::Program* make_program(const std::string& name, const char* vertex, std::string fragment) {
  auto* p = new osg::Program;
  p->setName(name);
  p->addShader(new osg::Shader(osg::Shader::VERTEX, vertex));
  p->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragment));
  return p;
}

// Names are compared whole and by case. fragment_common has to come first in each joined source,
// since it carries the #version line and the varyings the later pieces read.
osg::Program* build(const std::string& name) {
  const std::string common = fragment_common;
  if (name == "standard") return make_program(name, vertex_main, common + main_texture + fragment_standard);
  if (name == "unlit") return make_program(name, vertex_main, common + main_texture + fragment_unlit);
  if (name == "my_shaders/ocean_spec_fresnel") {
    return make_program(name, vertex_main, common + ocean_common + fragment_ocean_fresnel);
  }
  if (name == "my_shaders/ocean_spec_reflect") {
    return make_program(name, vertex_main, common + ocean_common + fragment_ocean_reflect);
  }
  if (name == "flare") return make_program(name, vertex_main, common + main_texture + fragment_flare);
  // The sky's fragment source has its own #version line and varying, so it is not joined to
  // fragment_common.
  if (name == "skybox") return make_program(name, vertex_skybox, fragment_skybox);
  // The program is named "fallback" rather than by the name asked for; get recognizes an unknown
  // shader by that.
  return make_program("fallback", vertex_main, common + fragment_fallback);
}

}  // namespace

// Whole names are compared: "_ReflMap" gives 2, while "_ReflMap_ST" gives -1.
int texture_unit(const std::string& property) {
  for (int i = 0; texture_names[i]; ++i) {
    if (property == texture_names[i]) return i;
  }
  return -1;
}

const char* const* texture_properties() { return texture_names; }

// The library keeps the reference, and nothing here removes entries, so the raw pointer holds as
// long as the library does; a caller that needs it longer takes its own ref_ptr.
osg::Program* ShaderLibrary::get(const std::string& name) {
  auto it = programs_.find(name);
  if (it != programs_.end()) return it->second.get();
  // For an unknown name this first program is a spare: the nested get returns the shared one, and
  // assigning that to p frees the spare. The nested call goes one level deep, because the name
  // "fallback" fails the test below.
  osg::ref_ptr<osg::Program> p = build(name);
  // Names no shader has share the fallback's program.
  if (p->getName() == "fallback" && name != "fallback") p = get("fallback");
  // Stored under the name asked for, so an unknown name is also built only once.
  programs_[name] = p;
  return p.get();
}

// Kept apart from programs_, so a material cannot reach it by name: get("shadow_caster") gives the
// fallback.
osg::Program* ShaderLibrary::shadow_caster() {
  if (!caster_) caster_ = make_program("shadow_caster", vertex_caster, fragment_caster);
  return caster_.get();
}

}  // namespace engine
