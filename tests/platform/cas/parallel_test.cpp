// Pieces made side by side and taken in order: the pages of a long fax are
// written one after the other while the next are coded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/cas/pages/parallel.h"

namespace cas {
namespace {

TEST(ParallelTest, PiecesAreTakenInOrderWithFewWaiting) {
  constexpr std::size_t kCount = 2000;
  std::atomic<int> waiting{0};
  int mostWaiting = 0;
  std::vector<std::size_t> taken;
  const bool ok = ForEachInOrder(
      kCount,
      [&](std::size_t i) {
        ++waiting;
        return std::vector<std::size_t>(100, i);
      },
      [&](std::size_t i, std::vector<std::size_t> made) {
        mostWaiting = std::max(mostWaiting, waiting--);
        EXPECT_EQ(made.front(), i);
        taken.push_back(i);
        return true;
      });
  EXPECT_TRUE(ok);
  ASSERT_EQ(taken.size(), kCount);
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
  // Sixteen threads at the most, two pieces each ahead of the taker.
  EXPECT_LE(mostWaiting, 16 * 2 + 16);
}

TEST(ParallelTest, AFailedTakeStopsTheMaking) {
  std::atomic<std::size_t> made{0};
  std::vector<std::size_t> taken;
  const bool ok = ForEachInOrder(
      100000, [&](std::size_t i) { return ++made, i; },
      [&](std::size_t i, std::size_t) {
        taken.push_back(i);
        return i < 9;
      });
  EXPECT_FALSE(ok);
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_LT(made.load(), 1000u);
}

}  // namespace
}  // namespace cas
