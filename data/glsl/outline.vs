// Silhouette outline: passes the eye-space normal and position so that the
// fragment stage can find where the surface turns away from the viewer.
#version 120

varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    normal = gl_NormalMatrix * gl_Normal;
    eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
