// The compiled-in envelope tables: shape, value range, scaling, silence,
// and that their events sit where the show expects them.
#include <gtest/gtest.h>

#include <cmath>

#include "music/envelope_tables.h"

namespace {
constexpr double patternSeconds = 16.0 * 60.0 / 131.0;

// Row of the stream moment at which show time t sounds.
int rowAt(double showTime) { return int(std::floor((showTime + 0.25) * patternSeconds / 0.04)); }

const EnvelopeTable* const allTables[3] = {&envelopeTable1, &envelopeTable2, &envelopeTable3};

bool rowIsZero(const EnvelopeTable& table, int row) {
  return table[row][0] == 0.0f && table[row][1] == 0.0f && table[row][2] == 0.0f && table[row][3] == 0.0f;
}
float rowSum(const EnvelopeTable& table, int row) {
  return table[row][0] + table[row][1] + table[row][2] + table[row][3];
}
}  // namespace

static_assert(sizeof(EnvelopeTable) == 6140 * 4 * sizeof(float), "6140 rows of four floats");

TEST(AudioTables, ValuesAreFiniteNonNegativeWithColumnMeansNearHalf) {
  for (int t = 0; t < 3; ++t) {
    const EnvelopeTable& table = *allTables[t];
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int r = 0; r < envelopeRowCount; ++r) {
        const float v = table[r][c];
        ASSERT_TRUE(std::isfinite(v)) << "table " << t + 1 << " row " << r << " column " << c;
        ASSERT_GE(v, 0.0f) << "table " << t + 1 << " row " << r << " column " << c;
        sum += v;
      }
      const double mean = sum / envelopeRowCount;
      EXPECT_NEAR(mean, 0.5, 0.05) << "table " << t + 1 << " column " << c;
    }
  }
}

TEST(AudioTables, SilentStemsAreExactlyZero) {
  // Row 0 is silence in every stem (sampleEnvelope returns it before the song).
  for (const EnvelopeTable* table : allTables) EXPECT_TRUE(rowIsZero(*table, 0));
  // Kick and bass arrive with the first accent at show time 0.5.
  for (int r = 0; r < rowAt(0.5); ++r) ASSERT_TRUE(rowIsZero(envelopeTable1, r)) << "row " << r;
  EXPECT_GT(rowSum(envelopeTable1, rowAt(0.5) + 1), 1.0f);
  // The lead enters with its pickup at 3.375 and is gone (echoes included)
  // well before the outro ends.
  for (int r = 0; r < rowAt(3.375) - 1; ++r) ASSERT_TRUE(rowIsZero(envelopeTable2, r)) << "row " << r;
  bool leadSounds = false;
  for (int r = rowAt(3.375); r < rowAt(3.5); ++r) leadSounds = leadSounds || !rowIsZero(envelopeTable2, r);
  EXPECT_TRUE(leadSounds);
  for (int r = rowAt(29.5); r < envelopeRowCount; ++r) ASSERT_TRUE(rowIsZero(envelopeTable2, r)) << "row " << r;
  // The percussion starts with the shaker at show time 0.
  for (int r = 0; r < rowAt(0.0) - 1; ++r) ASSERT_TRUE(rowIsZero(envelopeTable3, r)) << "row " << r;
  EXPECT_FALSE(rowIsZero(envelopeTable3, rowAt(0.0) + 1));
}

TEST(AudioTables, FlashHitsStandOutInThePercussionTable) {
  // The director lights its gradient when 0.125 (2 c2 + c1 + c3) exceeds 1;
  // every flash of the picture has a cymbal hit that gets there.
  for (double flash : {13.0, 13.4375, 13.5, 16.9375, 17.1875, 17.4375, 20.96875}) {
    double strongest = 0.0;
    for (int r = rowAt(flash) - 1; r <= rowAt(flash) + 3; ++r) {
      const EnvelopeTable& t3 = envelopeTable3;
      strongest = std::max(strongest, 0.125 * (2.0 * t3[r][2] + t3[r][1] + t3[r][3]));
    }
    EXPECT_GT(strongest, 1.0) << "flash at show time " << flash;
  }
}

TEST(AudioTables, DropStartsOnItsRow) {
  // Two beats of held breath before the drop at show time 4.4375: the low
  // stem is close to silent up to the last row whose 1024-sample window
  // ends before the drop, and loud on the next.
  const int drop = rowAt(4.4375);
  const float after = rowSum(envelopeTable1, drop + 1);
  EXPECT_GT(after, 2.0f);
  for (int r = drop - 6; r <= drop; ++r) EXPECT_LT(rowSum(envelopeTable1, r), 0.05f * after) << "row " << r;
}
