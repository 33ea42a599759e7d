// "_MainTex" with its scale and offset, tinted by "_Color": the surface of the textured shaders. "_BumpMap" is
// its normal map, on the same coordinates, weighed by "_BumpScale" (0, the default, leaves the mesh's normal, as
// does a material without the map).
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform sampler2D _BumpMap;
uniform float _BumpScale;

vec2 main_uv() { return v_uv * _MainTex_ST.xy + _MainTex_ST.zw; }

vec4 main_albedo() { return texture2D(_MainTex, main_uv()) * _Color * v_color; }

varying vec3 v_world_tangent;

// Box-mapped faces bring their tangent from the vertex shader. On the mesh's own uvs it comes from the
// screen-space derivatives of the position and the uvs, so meshes need no tangents of their own.
vec3 surface_normal() {
  vec3 n = normalize(v_world_normal);
#ifdef SIMPLE_LIGHTING
  return n;
#endif
  if (_BumpScale <= 0.0) return n;
  vec2 uv = main_uv();
  vec3 m = texture2D(_BumpMap, uv).xyz * 2.0 - 1.0;
  // A material whose normal map was taken away samples black: no normal map leans into the surface.
  if (m.z <= 0.0) return n;
  m.xy *= _BumpScale;
  if (dot(v_world_tangent, v_world_tangent) > 0.0) {
    vec3 t = normalize(v_world_tangent - n * dot(n, v_world_tangent));
    return normalize(t * m.x + cross(n, t) * m.y + n * m.z);
  }
  vec3 dp1 = dFdx(v_world_pos), dp2 = dFdy(v_world_pos);
  vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
  float len = max(dot(t, t), dot(b, b));
  if (len <= 0.0) return n;
  float k = inversesqrt(len);
  return normalize(mat3(t * k, b * k, n) * m);
}
