#pragma once
// RenderFlags, the option word of every drawing operation (the render state
// operations turn it into GL state), and the engine's RGBA colour record.
#include <cstdint>

using RenderFlags = std::uint32_t;

constexpr RenderFlags RF_NEAREST = 0x1;
constexpr RenderFlags RF_CLAMP = 0x2;
constexpr RenderFlags RF_SPHERE_MAP = 0x4;
constexpr RenderFlags RF_EYE_LINEAR = 0x8;
constexpr RenderFlags RF_OBJECT_LINEAR = 0x10;
constexpr RenderFlags RF_NO_MIPMAP = 0x20;
constexpr RenderFlags RF_NO_CULL = 0x40;
constexpr RenderFlags RF_CULL_FRONT = 0x80;
constexpr RenderFlags RF_NO_DEPTH_TEST = 0x100;
constexpr RenderFlags RF_NO_DEPTH_WRITE = 0x200;
constexpr RenderFlags RF_BLEND_ADD = 0x400;
constexpr RenderFlags RF_BLEND_MUL_INV = 0x800;
constexpr RenderFlags RF_BLEND_MUL = 0x1000;
constexpr RenderFlags RF_BLEND_ALPHA = 0x2000;
constexpr RenderFlags RF_BLEND_ALPHA_INV = 0x4000;
constexpr RenderFlags RF_BLEND_SCREEN = 0x40000;
constexpr RenderFlags RF_BLEND_INVERT = 0x80000;
constexpr RenderFlags RF_STENCIL_DECR = 0x200000;
constexpr RenderFlags RF_COMBINE_ADD_SIGNED = 0x400000;
constexpr RenderFlags RF_TRILINEAR = 0x4000000;
constexpr RenderFlags RF_REFLECTION_MAP = 0x8000000;
constexpr RenderFlags RF_BLEND_EXCLUSION = 0x10000000;
constexpr RenderFlags RF_BLEND_DST_ALPHA = 0x20000000;
constexpr RenderFlags RF_BLEND_INV_DST_ALPHA = 0x40000000;

constexpr RenderFlags RF_SAMPLING_MASK = 0x0C00003F;  // the bits setTextureSampling looks at

struct Color {
    float r, g, b, a;
};
static_assert(sizeof(Color) == 16);
