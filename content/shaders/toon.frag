// Toons: a vertex colour whose alpha is below one marks hair, eyebrows and beards, whose texels take the
// toon's "_HairsColor" in place of the painted colour by as much as the alpha falls short of one; the
// other parts keep their paint. The mark survives merging the parts, as vertex colours are carried over.
uniform vec4 _HairsColor;

void main() {
  float hair = 1.0 - clamp(v_color.a, 0.0, 1.0);
  vec3 paint = mix(v_color.rgb, _HairsColor.rgb, hair);
  vec3 albedo = texture2D(_MainTex, main_uv()).rgb * _Color.rgb * paint;
  vec3 lit = albedo * (u_ambient.rgb + direct_light(surface_normal()));
  gl_FragColor = vec4(apply_fog(lit), 1.0);
}
