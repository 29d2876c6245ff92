// The table of the table sine.
#include "render/maths.h"

// ---- module state ---------------------------------------------------------
float sineTable[sineTableSize];

static bool fillSineTable() {
    for (int k = 0; k < sineTableSize; ++k)
        sineTable[k] = static_cast<float>(std::sin(k / 2048.0 * 2.0 * std::numbers::pi));
    return true;
}
static const bool sineTableFilled = fillSineTable();
