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
void main() {
  vec3 normal = normalize(v_world_normal);
  float sand = 1.0 - smoothstep(_SandHeight - _SandBlend, _SandHeight + _SandBlend, v_world_pos.z);
  float rock = 1.0 - smoothstep(_RockSlope - _RockBlend, _RockSlope + _RockBlend, normal.z);
  vec3 ground = mix(layer(_Grass, _Grass_ST), layer(_Sand, _Sand_ST), sand);
  vec3 albedo = mix(ground, layer(_Rock, _Rock_ST), rock) * _Color.rgb;
  vec3 lit = albedo * (u_ambient.rgb + direct_light(normal));
  gl_FragColor = vec4(apply_fog(lit), 1.0);
}
