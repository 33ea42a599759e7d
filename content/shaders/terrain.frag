// Grass, sand and rock blended by height and slope; each layer tiles over the ground plane, its scale
// being repeats per unit. In the shaders' world frame the ground plane is x, y and up is z.
uniform sampler2D _Grass;
uniform sampler2D _Sand;
uniform sampler2D _Rock;
uniform vec4 _Grass_ST;
uniform vec4 _Sand_ST;
uniform vec4 _Rock_ST;
uniform vec4 _Color;
uniform float _SandHeight;
uniform float _SandBlend;
uniform float _RockSlope;
uniform float _RockBlend;
vec3 layer(sampler2D tex, vec4 st) { return texture2D(tex, v_world_pos.xy * st.xy + st.zw).rgb; }
// The same texture again at about a quarter of its scale, turned, and mixed in: two periods that do not divide
// each other hide the repeat that one layer shows as a checker over a hillside.
vec3 varied(sampler2D tex, vec4 st) {
  vec2 p = v_world_pos.xy * st.xy * 0.27;
  vec3 wide = texture2D(tex, vec2(p.y - p.x, p.x + p.y) * 0.707 + st.zw).rgb;
  return mix(layer(tex, st), wide, 0.45);
}
void main() {
  vec3 normal = normalize(v_world_normal);
  float sand = 1.0 - smoothstep(_SandHeight - _SandBlend, _SandHeight + _SandBlend, v_world_pos.z);
  float rock = 1.0 - smoothstep(_RockSlope - _RockBlend, _RockSlope + _RockBlend, normal.z);
  vec3 ground = mix(varied(_Grass, _Grass_ST), layer(_Sand, _Sand_ST), sand);
  vec3 albedo = mix(ground, varied(_Rock, _Rock_ST), rock) * _Color.rgb;
  vec3 lit = albedo * (u_ambient.rgb + direct_light(normal));
  gl_FragColor = vec4(apply_fog(lit), 1.0);
}
