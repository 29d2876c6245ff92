// Cube-map reflection: the eye-space view direction mirrored about the
// normal, handed to the fragment stage as the lookup direction.
#version 120

varying vec3 reflection;

void main()
{
    vec3 eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    reflection = reflect(normalize(eyePosition), normal);
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
