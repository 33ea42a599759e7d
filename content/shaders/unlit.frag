void main() {
  vec4 c = main_albedo();
  gl_FragColor = vec4(apply_fog(c.rgb), c.a);
}
