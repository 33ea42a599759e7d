// The carried map: a window of the town's map texture, unlit and unfogged as paper held in the hand, with a
// darker rim so that its edge reads against the street below.
uniform sampler2D _MapTex;
uniform vec4 _MapTex_ST;
uniform vec4 _Color;

void main() {
  vec4 c = texture2D(_MapTex, v_uv * _MapTex_ST.xy + _MapTex_ST.zw) * _Color;
  float edge = min(min(v_uv.x, 1.0 - v_uv.x), min(v_uv.y, 1.0 - v_uv.y));
  c.rgb *= mix(0.35, 1.0, smoothstep(0.0, 0.025, edge));
  gl_FragColor = c;
}
