// Cube-map reflection: the environment cube map on unit 0, seen in the
// reflection direction and tinted by the current colour.
#version 120

uniform samplerCube t_environment;
varying vec3 reflection;

void main()
{
    vec4 environment = textureCube(t_environment, reflection);
    gl_FragColor = vec4(environment.rgb * gl_Color.rgb, gl_Color.a);
}
