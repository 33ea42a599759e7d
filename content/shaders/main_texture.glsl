// "_MainTex" with its scale and offset, tinted by "_Color": the surface of the textured shaders.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
vec4 main_albedo() { return texture2D(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color * v_color; }
