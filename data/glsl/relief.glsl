// The relief programs' shared part, included by the three fragment
// programs right after their #version line: the uniforms and varyings they
// take, the start of the pixel, the search of the height map (unit 1,
// t_disp, white = high) along the view ray in tangent space, the per-light
// shading and the linear fog. An includer lit by two lights defines
// RELIEF_TWO_LIGHTS first: it takes light 1's direction too, and the
// search's tuning (adaptiveSteps, extraLod) and the shimmer's time. The
// includer declares what else it takes.
//
// Every texture read takes its level of detail from the entry coordinate's
// screen gradients (reliefFootprint), taken once at the start of main, in
// uniform control flow: the search's reads sit in a loop that each pixel
// leaves at its own depth, where implicit derivatives are undefined, and
// the hit coordinate jumps at every ridge. The height map is the same
// surface for every read of a pixel: its level is the entry footprint's,
// made coarser by the caller's bias (2^bias times the gradients).
//
// The search follows what the pixel can show: the ray's travel across the
// relief, measured in screen pixels through the footprint, gets a layer per
// pixel (as many per pixel as the caller asks; at most the caller's count,
// at most 256); the layer that holds the hit is halved while it spans more
// than half a pixel (at most three times), and a secant step between the
// two depths left places the hit. A face seen head-on, whose ray crosses
// less than a pixel, costs one layer; the grazing rows of a field get every
// pixel they cross. The loop's bound is a constant far above any count, so
// the rasteriser runs a real loop: with a small bound it unrolls the loop
// and every pixel pays for every layer.
//
// With RELIEF_REFERENCE defined the search is the converged one the shipped
// search is measured against: 256 layers and 8 bisections for every pixel.
// With FLAT_RELIEF defined (a benchmark floor only) there is no search: the
// surface is shaded at the pixel's own texture coordinate, plain normal
// mapping.

#extension GL_ARB_shader_texture_lod : require

uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform float parallaxHeight;

varying vec3 viewDir;
varying vec3 lightDir0;
varying float eyeDepth;
#ifdef RELIEF_TWO_LIGHTS
uniform float adaptiveSteps;
uniform float extraLod;
uniform float time;
varying vec3 lightDir1;
#endif

const int maxReliefLayers = 256;
#ifdef RELIEF_REFERENCE
const int reliefBisections = 8;
#else
const int reliefBisections = 3;
#endif
const float bisectedSpan = 0.5;  // screen pixels a layer is halved down to

// The entry coordinate's change from one pixel to the next, along x and y,
// and the footprint's size: the longer of the two (the GL's scale factor
// for a square map, in map widths per pixel).
struct ReliefFootprint {
    vec2 dx, dy;
    float size;
};

// Call first in main, before any branch.
ReliefFootprint reliefFootprint(vec2 uv)
{
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    return ReliefFootprint(dx, dy, max(length(dx), length(dy)));
}

// A read of a (square) map at the level of a footprint of `size`. The
// gradients are handed over as the square of that size: the GL may
// approximate the scale factor of slanted gradients (a drivers' choice that
// moves the level by up to half a step, enough to flip a nearest-level
// read), but every approximation agrees on a square.
vec4 readAtSize(sampler2D map, vec2 uv, float size)
{
    return texture2DGradARB(map, uv, vec2(size, 0.0), vec2(0.0, size));
}

// A read at the pixel's own footprint.
vec4 readAtFootprint(sampler2D map, vec2 uv, ReliefFootprint f)
{
    return readAtSize(map, uv, f.size);
}

// A tangent-space direction as seen from the side of the face in view:
// back faces are lit as seen from their own side.
vec3 seenFrom(float side, vec3 direction)
{
    return direction * vec3(1.0, 1.0, side);
}

// The start of every relief pixel: the entry footprint (first, before any
// branch), and the view and light directions turned to the side of the
// face in view.
struct ReliefPixel {
    ReliefFootprint footprint;
    vec3 view;
    vec3 toLight0;
#ifdef RELIEF_TWO_LIGHTS
    vec3 toLight1;
#endif
};

ReliefPixel beginReliefPixel()
{
    ReliefPixel pixel;
    pixel.footprint = reliefFootprint(gl_TexCoord[0].st);
    float side = gl_FrontFacing ? 1.0 : -1.0;
    pixel.view = normalize(seenFrom(side, viewDir));
    pixel.toLight0 = seenFrom(side, lightDir0);
#ifdef RELIEF_TWO_LIGHTS
    pixel.toLight1 = seenFrom(side, lightDir1);
#endif
    return pixel;
}

// The pixels a uv step spans on screen: the footprint's inverse applied to
// it. A footprint folded flat (a face seen edge-on) spans "infinitely many".
float pixelsSpanned(vec2 step, ReliefFootprint f)
{
    float area = abs(f.dx.x * f.dy.y - f.dx.y * f.dy.x);
    vec2 across = vec2(f.dy.y * step.x - f.dy.x * step.y, f.dx.x * step.y - f.dx.y * step.x);
    return length(across) / max(area, 1.0e-30);
}

float depthAt(vec2 uv, float size)
{
    return 1.0 - readAtSize(t_disp, uv, size).r;
}

// Where the view ray entering at uv meets the relief (view: unit vector to
// the eye, z > 0): `perPixel` layers per screen pixel of the ray's travel,
// at most `layers`, then the bisections and the secant. The height map is
// read lodBias levels coarser than the footprint.
vec2 reliefHit(vec2 uv, vec3 view, float layers, float perPixel, float lodBias, ReliefFootprint f)
{
#ifdef FLAT_RELIEF
    return uv;
#else
    vec2 travel = -view.xy / max(view.z, 0.2) * parallaxHeight;  // uv shift from depth 0 to 1
    float size = f.size * exp2(lodBias);
    float pixels = pixelsSpanned(travel, f);
#ifdef RELIEF_REFERENCE
    float count = float(maxReliefLayers);
#else
    float count = clamp(ceil(min(pixels * perPixel, layers)), 1.0, float(maxReliefLayers));
#endif
    float layer = 1.0 / count;

    // Layers from the top: the first ray depth at or below the surface.
    float upper = 0.0, upperSurface = depthAt(uv, size);
    float lower = 0.0, lowerSurface = upperSurface;
    for (int i = 0; i < maxReliefLayers; ++i) {
        if (lower >= lowerSurface || float(i) >= count) break;
        upper = lower;
        upperSurface = lowerSurface;
        lower = min(lower + layer, 1.0);
        lowerSurface = depthAt(uv + travel * lower, size);
    }
    // Halve the layer that holds the hit (the ray is above the surface at
    // `upper` and at or below it at `lower`) while it spans more than half
    // a pixel on screen.
    float span = pixels * layer;
    for (int i = 0; i < reliefBisections; ++i) {
#ifndef RELIEF_REFERENCE
        if (span <= bisectedSpan) break;
#endif
        span *= 0.5;
        float middle = 0.5 * (upper + lower);
        float surface = depthAt(uv + travel * middle, size);
        if (middle >= surface) {
            lower = middle;
            lowerSurface = surface;
        } else {
            upper = middle;
            upperSurface = surface;
        }
    }
    float above = upperSurface - upper;
    float below = lower - lowerSurface;
    float hit = mix(upper, lower, clamp(above / max(above + below, 1.0e-5), 0.0, 1.0));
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
