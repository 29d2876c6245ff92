// The relief programs' shared part, included by the three fragment
// programs after their uniforms: the search of the height map (unit 1,
// t_disp, white = high) along the view ray in tangent space, the per-light
// shading and the linear fog. The includer declares t_disp and
// parallaxHeight, and may define RELIEF_MAX_STEPS (48 by default), the
// search loop's bound: the rasteriser unrolls a loop by its bound, and the
// texture reads inside take their mip level from neighbouring pixels, so
// the bound is part of the picture.
//
// With FLAT_RELIEF defined (a benchmark floor only) there is no search: the
// surface is shaded at the pixel's own texture coordinate, plain normal
// mapping.

#ifndef RELIEF_MAX_STEPS
#define RELIEF_MAX_STEPS 48
#endif
const int maxSearchSteps = RELIEF_MAX_STEPS;

float depthAt(vec2 uv, float lodBias)
{
    return 1.0 - texture2D(t_disp, uv, lodBias).r;
}

// Where the view ray entering at uv meets the relief (view: unit vector to
// the eye, z > 0), searched in `steps` equal layers read at lodBias, and a
// secant step between the last two.
vec2 reliefHit(vec2 uv, vec3 view, float steps, float lodBias)
{
#ifdef FLAT_RELIEF
    return uv;
#else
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
#endif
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
