// Lamp glass: lit like any surface by day, glowing by itself once the ambient light has fallen to dusk.
void main() {
  vec4 albedo = main_albedo();
  float day = smoothstep(0.15, 0.3, dot(u_ambient.rgb, vec3(0.299, 0.587, 0.114)));
  vec3 lit = albedo.rgb * 0.35 * (u_ambient.rgb + direct_light(normalize(v_world_normal)));
  gl_FragColor = vec4(apply_fog(mix(albedo.rgb, lit, day)), albedo.a);
}
