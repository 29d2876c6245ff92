// Glassy relief mapping lit by GL lights 0 and 1: moves the view and light
// vectors into the tangent frame of the vertex. The tangent comes on texture unit 7
// with the mesh builder's handedness in w (the t texture direction is
// w * cross(tangent, normal)), texture coordinates on unit 0; lightpos and
// lightpos2 are the lights in eye space.
#version 120

uniform vec3 lightpos;
uniform vec3 lightpos2;

varying vec3 viewDir;     // surface to eye, tangent space, not normalised
varying vec3 lightDir0;   // surface to light 0, tangent space
varying vec3 lightDir1;   // surface to light 1, tangent space
varying float eyeDepth;   // distance along the view axis, for the fog

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 t = mat3(gl_ModelViewMatrix) * gl_MultiTexCoord7.xyz;
    t -= n * dot(n, t);
    // A mesh without tangents still gets a usable (if arbitrary) frame.
    if (dot(t, t) < 1.0e-10)
        t = cross(n, abs(n.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0));
    t = normalize(t);
    vec3 b = (gl_MultiTexCoord7.w < 0.0 ? -1.0 : 1.0) * cross(t, n);
    mat3 toTangent = mat3(t.x, b.x, n.x, t.y, b.y, n.y, t.z, b.z, n.z);

    viewDir = toTangent * -eye.xyz;
    lightDir0 = toTangent * (lightpos - eye.xyz);
    lightDir1 = toTangent * (lightpos2 - eye.xyz);
    eyeDepth = -eye.z;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
