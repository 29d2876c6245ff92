// Silhouette outline: the current colour where the surface is seen edge-on,
// fading to black where it faces the viewer.
#version 120

varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    float facing = abs(dot(normalize(normal), normalize(-eyePosition)));
    float edge = 1.0 - smoothstep(0.2, 0.45, facing);
    gl_FragColor = vec4(gl_Color.rgb * edge, gl_Color.a * edge);
}
