#pragma once
// The scene camera applied through GLU, per-unit texture-matrix operations,
// CPU point transforms by the current modelview matrix, the shared random
// generator and power-of-two rounding. The easing and the table sine are in
// render/maths.h, which comes with this header.
#include <cstdint>

#include "render/maths.h"

struct Camera {
    float eye[3];
    float target[3];
    float up[3];
    float shiftX;     // lens shift after projection, normalised device units
    float shiftY;
    float nearPlane;
    float farPlane;
    float fovY;       // vertical field of view, degrees
    float roll;       // image rotation about the view axis, degrees
};

// Eye at (0, 0, -d) looking at the origin, up +y, near 0.1, far 1000, 90 degrees.
Camera defaultCamera(float distance);
// Viewport of the current target, identity texture matrix (active unit),
// projection shift * perspective * roll, modelview look-at.
void applyCamera(const Camera& camera);
// The first three components of the current modelview matrix times (p, 1).
void transformPoint(const float point[3], float result[3]);
// Multiply the texture matrix of unit 1, 2 or 3 (any other value: unit 0);
// unit 0 stays active and the matrix mode is restored.
void scaleTextureMatrix(int unit, float sx, float sy, float sz);
void translateTextureMatrix(int unit, float tx, float ty, float tz);

// The shared linear congruential generator: state * 69069 + 1. It starts at
// 0 and is never reseeded; scenes step randomState with the same formula.
extern std::uint32_t randomState;
constexpr std::uint32_t randomMultiplier = 69069;

int randomInt();      // 0..32767: the new state's top 15 bits
float randomFloat();  // the new state * 2^-32, rounded to float: [0, 1]

int nextPowerOfTwo(int n); // smallest power of two >= n for 1..65536, else 0
