#version 120
// World position, normal, texture coordinates and colour for the surface shaders.
uniform mat4 u_view_inverse;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;
void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  v_world_pos = (u_view_inverse * eye).xyz;
  v_world_normal = normalize(mat3(u_view_inverse) * (gl_NormalMatrix * gl_Normal));
  v_uv = gl_MultiTexCoord0.xy;
  v_eye_pos = eye.xyz;
  v_color = gl_Color;
  gl_Position = gl_ProjectionMatrix * eye;
}
