#version 120
// Lighting, shadows and fog shared by the lit shaders. Positions and normals are in OSG world space;
// the first part of each lit fragment shader, so it carries the version.
// SIMPLE_LIGHTING (a camera's): the first light alone, without shadows or normal maps. The renderer puts the
// first directional light there.
#pragma import_defines(SIMPLE_LIGHTING)
#ifdef SIMPLE_LIGHTING
#define LIGHT_SLOTS 1
#else
#define LIGHT_SLOTS 4
#endif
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
uniform vec4 u_shadow_offset;  // xyz towards the shadow light, w a map texel's width in metres (per metre for a spot)
uniform sampler2DShadow u_shadow_map;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;

vec3 camera_pos() { return u_view_inverse[3].xyz; }

float shadow_factor() {
#ifdef SIMPLE_LIGHTING
  return 1.0;
#endif
  // The map stores a face's depth only at its texel centres, so a face the light grazes reads its own depth as
  // nearer than itself between them and shadows itself in bands. Looking up from a point moved off the face,
  // along its geometric normal, by up to two texels as the light grazes it, keeps the face out of its own shadow.
  // The normal is left as interpolated, a little short inside a face: the offset needs no exact length. The
  // map's w row gives a spot light's distance (1 for the sun) without a second full product.
  vec3 n = v_world_normal;
  float grazing = 1.0 - clamp(dot(n, u_shadow_offset.xyz), 0.0, 1.0);
  vec4 w_row = vec4(u_shadow_matrix[0][3], u_shadow_matrix[1][3], u_shadow_matrix[2][3], u_shadow_matrix[3][3]);
  float texel = u_shadow_offset.w * dot(w_row, vec4(v_world_pos, 1.0));
  vec4 h = u_shadow_matrix * vec4(v_world_pos + n * (2.0 * grazing * texel), 1.0);
  // A spot light's map is a perspective one; the sun's w is 1.
  vec3 sc = h.xyz / h.w;
  if (sc.x <= 0.0 || sc.x >= 1.0 || sc.y <= 0.0 || sc.y >= 1.0 || sc.z >= 1.0) return 1.0;
  float lit = shadow2D(u_shadow_map, sc).r;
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

// The shadow map is read once, before the loop: software rasterisers run both sides of a branch, so a
// look-up inside it would be paid for every light.
vec3 direct_light(vec3 n) {
  vec3 sum = vec3(0.0);
  float shadow = shadow_factor();
  for (int i = 0; i < LIGHT_SLOTS; ++i) {
    if (i >= u_light_count) break;
    float att;
    vec3 l = light_dir(i, att);
    float s = (i == u_shadow_light) ? shadow : 1.0;
    sum += u_light_color[i].rgb * max(dot(n, l), 0.0) * att * s;
  }
  return sum;
}

vec3 specular_light(vec3 n, vec3 v, float power) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < LIGHT_SLOTS; ++i) {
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
