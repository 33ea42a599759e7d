#version 120
// A panorama (longitude, latitude) tinted by "_Tint"; its alpha and the horizon fade it into "_FogTint".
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
