void main() {
  vec4 albedo = main_albedo();
  vec3 lit = albedo.rgb * (u_ambient.rgb + direct_light(surface_normal()));
  gl_FragColor = vec4(apply_fog(lit), albedo.a);
}
