void main() {
  vec3 n = ocean_normal();
  vec3 v = normalize(camera_pos() - v_world_pos);
  vec3 c = ocean_look(n, v) + specular_light(n, v, 256.0);
  gl_FragColor = vec4(apply_fog(c), _Color.a);
}
