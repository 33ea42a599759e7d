#version 120
// The cube around the eye, drawn at the far plane whatever the camera's position.
varying vec3 v_dir;
void main() {
  v_dir = gl_Vertex.xyz;
  vec4 p = gl_ProjectionMatrix * vec4(mat3(gl_ModelViewMatrix) * gl_Vertex.xyz, 1.0);
  gl_Position = p.xyww;
}
