// Water: a normal map in the surface's plane, a fresnel blend from the surface colour to the sky
// (the ambient light) and a sharp specular highlight of the lights.
uniform sampler2D _BumpMap;
uniform vec4 _BumpMap_ST;
uniform vec4 _Color;
vec3 bump;
// Two layers of the normal map, the second larger, turned and drifting the other way, so that the crests
// interfere and move instead of one pattern sliding under the reflection.
vec3 ocean_normal() {
  vec3 near = texture2D(_BumpMap, v_uv * _BumpMap_ST.xy + _BumpMap_ST.zw).xyz * 2.0 - 1.0;
  vec3 far = texture2D(_BumpMap, v_uv.yx * _BumpMap_ST.yx * 0.61 - _BumpMap_ST.wz * 1.37).xyz * 2.0 - 1.0;
  bump = vec3(near.xy + far.xy, near.z * far.z);
  vec3 n = normalize(v_world_normal);
  vec3 t = normalize(vec3(1.0, 0.0, 0.0) - n * n.x);
  vec3 b = cross(n, t);
  return normalize(t * bump.x + b * bump.y + n * max(bump.z, 0.2));
}
float fresnel(vec3 n, vec3 v) { return 0.02 + 0.98 * pow(1.0 - max(dot(n, v), 0.0), 5.0); }
vec3 ocean_look(vec3 n, vec3 v) {
  vec3 body = _Color.rgb * (u_ambient.rgb + direct_light(n));
  vec3 sky = u_ambient.rgb * 1.5 + u_fog_color.rgb * 0.25;
  return mix(body, sky, fresnel(n, v));
}
