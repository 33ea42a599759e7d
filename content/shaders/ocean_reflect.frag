// The water mixed with the planar reflection, looked up in screen space and perturbed by the waves.
uniform sampler2D _ReflMap;
uniform float _Refl_mix_factor;
void main() {
  vec3 n = ocean_normal();
  vec3 v = normalize(camera_pos() - v_world_pos);
  vec2 suv = gl_FragCoord.xy / max(u_viewport, vec2(1.0)) + bump.xy * 0.025;
  vec3 refl = texture2D(_ReflMap, clamp(suv, 0.001, 0.999)).rgb;
  vec3 glint = specular_light(n, v, 256.0);
  vec3 c = mix(ocean_look(n, v), refl, clamp(_Refl_mix_factor, 0.0, 1.0)) + glint;
  gl_FragColor = vec4(apply_fog(c), _Color.a);
}
