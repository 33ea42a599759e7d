#version 120
// World position, normal, texture coordinates and colour for the surface shaders.
uniform mat4 u_view_inverse;
// 0: the mesh's own uvs. 1: uvs in metres, projected on the face of the object's box that the normal
// faces, so that a scaled box shows its texture at the same size whatever its size. 2: those uvs worked
// out beforehand, with the tangent (unnormalised, before the root transform) in the second coordinates:
// static meshes merged in world space have no object box left.
uniform float _UVMetres;
varying vec3 v_world_pos;
varying vec3 v_world_normal;
varying vec2 v_uv;
varying vec3 v_eye_pos;
varying vec4 v_color;
varying vec3 v_world_tangent;  // along u on box-mapped faces; zero on the mesh's own uvs
// Skinned meshes (SKINNED): each vertex follows up to four bones, whose matrices take it from the mesh's
// space at binding to the object's space as the bones stand now. Defines rather than uniforms switch the
// skinning and the blend shapes on, as software rasterisers run a vertex shader's both branches.
#pragma import_defines(SKINNED, BLEND_SHAPES)
#ifdef SKINNED
uniform mat4 u_bones[64];
attribute vec4 a_bone_index;
attribute vec4 a_bone_weight;

mat4 skin_matrix() {
  return u_bones[int(a_bone_index.x)] * a_bone_weight.x + u_bones[int(a_bone_index.y)] * a_bone_weight.y +
         u_bones[int(a_bone_index.z)] * a_bone_weight.z + u_bones[int(a_bone_index.w)] * a_bone_weight.w;
}
#endif

// Blend shapes (BLEND_SHAPES), added before skinning: the renderer's heaviest four, their position and
// normal deltas in these attributes and their weights (0 to 1) in u_shape_weights; zero weights leave the
// mesh as is.
#ifdef BLEND_SHAPES
uniform vec4 u_shape_weights;
attribute vec3 a_shape_delta0;
attribute vec3 a_shape_delta1;
attribute vec3 a_shape_delta2;
attribute vec3 a_shape_delta3;
attribute vec3 a_shape_normal0;
attribute vec3 a_shape_normal1;
attribute vec3 a_shape_normal2;
attribute vec3 a_shape_normal3;

vec3 shape_delta() {
  return u_shape_weights.x * a_shape_delta0 + u_shape_weights.y * a_shape_delta1 +
         u_shape_weights.z * a_shape_delta2 + u_shape_weights.w * a_shape_delta3;
}

vec3 shape_normal_delta() {
  return u_shape_weights.x * a_shape_normal0 + u_shape_weights.y * a_shape_normal1 +
         u_shape_weights.z * a_shape_normal2 + u_shape_weights.w * a_shape_normal3;
}
#endif

// The object-space axis along the face's u; v runs along n x u, so that u x v is the outward normal.
vec3 box_tangent(vec3 n) {
  vec3 a = abs(n);
  if (a.x >= a.y && a.x >= a.z) return vec3(0.0, 0.0, -sign(n.x));
  if (a.y >= a.z) return vec3(1.0, 0.0, 0.0);
  return vec3(sign(n.z), 0.0, 0.0);
}

vec3 box_bitangent(vec3 n) {
  vec3 a = abs(n);
  if (a.y > a.x && a.y >= a.z) return vec3(0.0, 0.0, -sign(n.y));
  return vec3(0.0, 1.0, 0.0);
}

void main() {
  vec4 vertex = gl_Vertex;
  vec3 normal = gl_Normal;
#ifdef BLEND_SHAPES
  vertex.xyz += shape_delta();
  normal += shape_normal_delta();
#endif
#ifdef SKINNED
  mat4 skin = skin_matrix();
  vertex = skin * vertex;
  normal = mat3(skin) * normal;
#endif
  vec4 eye = gl_ModelViewMatrix * vertex;
  v_world_pos = (u_view_inverse * eye).xyz;
  v_world_normal = normalize(mat3(u_view_inverse) * (gl_NormalMatrix * normal));
  v_uv = gl_MultiTexCoord0.xy;
  v_world_tangent = vec3(0.0);
  if (_UVMetres > 1.5) {
    v_world_tangent = normalize(mat3(u_view_inverse * gl_ModelViewMatrix) * gl_MultiTexCoord1.xyz);
  } else if (_UVMetres > 0.5) {
    mat4 model = u_view_inverse * gl_ModelViewMatrix;
    vec3 size = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    vec3 p = vertex.xyz * size;
    vec3 t = box_tangent(normal);
    v_uv = vec2(dot(p, t), dot(p, box_bitangent(normal)));
    v_world_tangent = normalize(mat3(model) * t);
  }
  v_eye_pos = eye.xyz;
  v_color = gl_Color;
  gl_Position = gl_ProjectionMatrix * eye;
}
