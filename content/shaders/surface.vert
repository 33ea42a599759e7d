#version 120
// World position, normal, texture coordinates and colour for the surface shaders.
uniform mat4 u_view_inverse;
// 0: the mesh's own uvs. Else uvs in metres, projected on the face of the object's box that the normal
// faces, so that a scaled box shows its texture at the same size whatever its size.
uniform float _UVMetres;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;

// Axes along the face's u and v, chosen so that u x v is the outward normal.
vec2 box_uv(vec3 p, vec3 n) {
  vec3 a = abs(n);
  if (a.x >= a.y && a.x >= a.z) return vec2(-sign(n.x) * p.z, p.y);
  if (a.y >= a.z) return vec2(p.x, -sign(n.y) * p.z);
  return vec2(sign(n.z) * p.x, p.y);
}

void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  v_world_pos = (u_view_inverse * eye).xyz;
  v_world_normal = normalize(mat3(u_view_inverse) * (gl_NormalMatrix * gl_Normal));
  v_uv = gl_MultiTexCoord0.xy;
  if (_UVMetres > 0.5) {
    mat4 model = u_view_inverse * gl_ModelViewMatrix;
    vec3 size = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    v_uv = box_uv(gl_Vertex.xyz * size, gl_Normal);
  }
  v_eye_pos = eye.xyz;
  v_color = gl_Color;
  gl_Position = gl_ProjectionMatrix * eye;
}
