// The near glare shows only where the occlusion texture holds the red of an unobstructed sun.
uniform sampler2D _ConditionTex;
void main() {
  vec4 c = main_albedo();
  vec3 k = texture2D(_ConditionTex, v_uv).rgb;
  float red = step(0.5, k.r) * step(k.g, 0.25) * step(k.b, 0.25);
  gl_FragColor = vec4(c.rgb, c.a * red);
}
