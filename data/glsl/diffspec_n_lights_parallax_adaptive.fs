// Relief-mapped surface lit per pixel by GL light 0, scaled by brimul, in
// linear fog. The height map (unit 1, white = high) is searched along the
// view ray in tangent space with a step count that grows with the grazing
// angle, one mip level coarse, and a secant step refines the hit. Colour
// (unit 0) and normal (unit 2) are read at the hit, the colour's brightness
// doubling as the specular mask. Diffuse and specular colours come from the
// light state, the specular exponent from the fourth specular component.
// Back faces are lit as seen from their own side.
#version 120

uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform float parallaxHeight;
uniform float brimul;

varying vec3 viewDir;
varying vec3 lightDir0;
varying float eyeDepth;

const int maxSearchSteps = 16;

float depthAt(vec2 uv, float lodBias)
{
    return 1.0 - texture2D(t_disp, uv, lodBias).r;
}

// Where the view ray entering at uv meets the relief (view: unit vector to
// the eye, z > 0).
vec2 reliefHit(vec2 uv, vec3 view)
{
    const float lodBias = 1.0;
    float steps = mix(6.0, 16.0, 1.0 - view.z);
    vec2 travel = -view.xy / max(view.z, 0.2) * parallaxHeight;  // uv shift from depth 0 to 1
    float layer = 1.0 / steps;

    float rayDepth = 0.0, surface = depthAt(uv, lodBias);
    float previousRay = 0.0, previousSurface = surface;
    for (int i = 0; i < maxSearchSteps; ++i) {
        if (rayDepth >= surface || float(i) >= steps) break;
        previousRay = rayDepth;
        previousSurface = surface;
        rayDepth += layer;
        surface = depthAt(uv + travel * rayDepth, lodBias);
    }
    float before = previousSurface - previousRay;
    float after = rayDepth - surface;
    float hit = mix(previousRay, rayDepth, clamp(before / max(before + after, 1.0e-5), 0.0, 1.0));
    return uv + travel * hit;
}

vec3 lightContribution(int index, vec3 toLight, vec3 normal, vec3 view, vec3 albedo, float specularMask)
{
    vec3 l = normalize(toLight);
    // Light from behind the surface plane reaches no bump, however it leans.
    float facing = smoothstep(0.0, 0.15, l.z);
    float diffuse = max(dot(normal, l), 0.0) * facing;
    float exponent = max(gl_LightSource[index].specular.a, 1.0);
    float specular = pow(max(dot(normal, normalize(l + view)), 0.0), exponent) * facing;
    return albedo * (gl_LightSource[index].ambient.rgb + gl_LightSource[index].diffuse.rgb * diffuse)
           + gl_LightSource[index].specular.rgb * specular * specularMask;
}

float fogVisibility(float depth)
{
    float range = gl_Fog.end - gl_Fog.start;
    if (range <= 0.0) return depth < gl_Fog.end ? 1.0 : 0.0;
    return clamp((gl_Fog.end - depth) / range, 0.0, 1.0);
}

void main()
{
    float side = gl_FrontFacing ? 1.0 : -1.0;
    vec3 view = normalize(viewDir * vec3(1.0, 1.0, side));
    vec3 toLight0 = lightDir0 * vec3(1.0, 1.0, side);

    vec2 uv = reliefHit(gl_TexCoord[0].st, view);
    vec4 albedo = texture2D(t_color, uv);
    vec3 normal = normalize(texture2D(t_normal, uv).xyz * 2.0 - 1.0);
    float specularMask = 0.5 + dot(albedo.rgb, vec3(0.3333));

    vec3 colour = lightContribution(0, toLight0, normal, view, albedo.rgb, specularMask) * brimul;
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), albedo.a);
}
