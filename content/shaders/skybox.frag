#version 120
// A panorama (longitude, latitude) tinted by "_Tint"; its alpha and the horizon fade it into "_FogTint".
// "_Stars" adds a star field computed per pixel, so the stars stay points of one or two pixels at any
// resolution instead of texels of the panorama magnified into blobs.
uniform sampler2D _MainTex;
uniform vec4 _Tint;
uniform vec4 _FogTint;
uniform float _Stars;
varying vec3 v_dir;

float cell_hash(vec2 c) { return fract(sin(dot(c, vec2(127.1, 311.7))) * 43758.5453); }

// One candidate star per cell of a longitude-latitude grid, at a hashed spot in it, drawn as a disc whose
// radius is measured in pixels through the grid's screen-space derivative.
float stars(vec2 uv, float derivative) {
  vec2 grid = uv * vec2(900.0, 450.0);
  vec2 cell = floor(grid);
  float h = cell_hash(cell);
  if (h < 0.985) return 0.0;
  vec2 spot = vec2(cell_hash(cell + 17.0), cell_hash(cell + 31.0)) * 0.6 + 0.2;
  float pixels = length(grid - cell - spot) / max(derivative * 450.0, 0.0001);
  return smoothstep(1.3, 0.4, pixels) * (0.35 + 0.65 * fract(h * 67.0));
}

void main() {
  vec3 d = normalize(vec3(v_dir.x, v_dir.z, v_dir.y));
  // Longitude wraps from 1 to 0 behind the viewer; of two readings of it, the one without the jump
  // keeps the texture's level of detail, so the wrap leaves no seam. Both are equal in a pixel quad.
  float u = atan(d.z, d.x) / 6.2831853 + 0.5;
  float u_shifted = fract(u + 0.5) - 0.5;
  u = fwidth(u) <= fwidth(u_shifted) + 0.0001 ? u : u_shifted;
  vec2 uv = vec2(u, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
  vec3 sky = texture2D(_MainTex, uv).rgb * _Tint.rgb;
  float above = smoothstep(-0.02, 0.2, d.y);
  vec3 c = mix(_FogTint.rgb, sky, _Tint.a * above);
  if (_Stars > 0.0) c += vec3(0.9, 0.92, 1.0) * _Stars * above * stars(uv, fwidth(uv.y));
  gl_FragColor = vec4(c, 1.0);
}
