// SPDX-License-Identifier: GPL-3.0-or-later
// The transforms against grids small enough to walk by hand: each order
// below was worked out on paper from the transform's rule, not by the code.
#include "attack/transposition/transform.h"

#include "attack/transposition/candidates.h"
#include "attack/transposition/order_statistics.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace homofon::attack {
namespace {

Grid Rows(std::vector<std::size_t> lengths) {
  Grid grid;
  grid.row_lengths = lengths;
  for (std::size_t r = 0; r < lengths.size(); ++r) grid.row_lines.push_back(r + 1);
  return grid;
}

std::vector<std::uint32_t> Order(const Grid& grid, const std::vector<std::string>& written_chain) {
  std::vector<Transform> chain;
  for (const std::string& written : written_chain) {
    Expected<Transform> parsed = ParseTransform(written);
    EXPECT_TRUE(parsed) << written << ": " << parsed.error().message;
    if (!parsed) return {};
    chain.push_back(*parsed);
  }
  Expected<std::vector<std::uint32_t>> order = PlaintextOrder(grid, chain);
  EXPECT_TRUE(order) << order.error().message;
  return order ? *order : std::vector<std::uint32_t>{};
}

struct OrderCase {
  const char* what;
  std::vector<std::size_t> rows;
  std::vector<std::string> chain;
  std::vector<std::uint32_t> order;
};

TEST(TransformTest, EachTransformPutsTheLettersWhereItsRuleSays) {
  const std::vector<OrderCase> cases = {
      // (k mod 3, 2k mod 4); from k = 6 on every cell is taken and the next
      // free one in reading order is used.
      {"ndown", {4, 4, 4}, {"ndown:1,2"}, {0, 6, 8, 2, 4, 10, 1, 7, 9, 3, 5, 11}},
      {"period over rows of unequal length", {4, 3}, {"period:5"}, {0, 5, 3, 1, 6, 4, 2}},
      {"period landing on taken cells", {6}, {"period:2"}, {0, 2, 4, 1, 3, 5}},
      {"reverse", {5}, {"reverse:1-3"}, {0, 3, 2, 1, 4}},
      {"shift", {5}, {"shift:1-3"}, {0, 3, 1, 2, 4}},
      // The locked cells count as taken, and end the walk's section.
      {"lock, then a walk", {3, 3}, {"lock:0-1", "ndown:1,1"}, {2, 4, 3, 5, 0, 1}},
      // Columns of a grid three wide, in the order A B C of the key BCA.
      {"columnar", {7}, {"columnar:BCA"}, {2, 5, 0, 3, 6, 1, 4}},
      {"rotate 90", {3, 3}, {"rotate:90"}, {3, 0, 4, 1, 5, 2}},
      {"rotate 180", {3, 3}, {"rotate:180"}, {5, 4, 3, 2, 1, 0}},
      {"rotate 270", {3, 3}, {"rotate:270"}, {2, 5, 1, 4, 0, 3}},
      {"transpose", {3, 3}, {"transpose"}, {0, 3, 1, 4, 2, 5}},
      {"flip h", {3, 3}, {"flip:h"}, {2, 1, 0, 5, 4, 3}},
      {"flip v", {3, 3}, {"flip:v"}, {3, 4, 5, 0, 1, 2}},
      {"rows of a section alone", {2, 2, 2}, {"flip:h@1-2"}, {0, 1, 3, 2, 5, 4}},
      {"two sections walked apart",
       {2, 2, 2, 2},
       {"ndown:1,1@0-1", "ndown:1,1@2-3"},
       {0, 3, 1, 2, 4, 7, 5, 6}},
      // A quarter turn makes three rows of two: the next transform's row 0
      // is the first of them.
      {"rows as a turn left them", {3, 3}, {"rotate:90", "flip:h@0-0"}, {0, 3, 4, 1, 5, 2}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Order(Rows(c.rows), c.chain), c.order);
  }
}

TEST(TransformTest, TheChainIsAppliedInTheOrderGiven) {
  EXPECT_EQ(Order(Rows({3}), {"reverse:0-1", "shift:0-2"}), (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_EQ(Order(Rows({3}), {"shift:0-2", "reverse:0-1"}), (std::vector<std::uint32_t>{0, 2, 1}));
  // A lock holds the positions as they stand when it is given, and its
  // symbols travel with them.
  EXPECT_EQ(Order(Rows({4}), {"lock:0-0", "reverse:0-3", "period:1"}),
            (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(Order(Rows({4}), {"reverse:0-3", "lock:0-0", "period:1"}),
            (std::vector<std::uint32_t>{2, 1, 0, 3}));
}

TEST(TransformTest, BadTransformsAndTransformsThatDoNotFitTheGridAreRefusedInWords) {
  struct Refusal {
    std::string written;
    const char* says;
  };
  const std::vector<Refusal> unread = {
      {"spiral:3", "the transforms are"},
      {"ndown:1", "ndown takes D,A"},
      {"ndown:a,2", "ndown takes D,A"},
      {"ndown:1,2,3", "ndown takes D,A"},
      {"period:0", "period takes P"},
      {"period:", "period takes P"},
      {"reverse:3-1", "reverse takes the positions I-J"},
      {"shift:4", "shift takes the positions I-J"},
      {"lock:0-1@0-1", "lock names positions of the whole text: it takes no @"},
      {"ndown:1,2@2-1", "@ takes the rows R1-R2"},
      {"ndown:1,2@", "@ takes the rows R1-R2"},
      {"columnar:", "columnar takes a KEY"},
      {"columnar:\xff", "columnar takes a KEY"},
      {"rotate:45", "rotate takes 90, 180 or 270"},
      {"flip:d", "flip takes h"},
      {"transpose:1", "transpose takes nothing"},
  };
  for (const Refusal& r : unread) {
    SCOPED_TRACE(r.written);
    const Expected<Transform> parsed = ParseTransform(r.written);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().kind, ErrorKind::kUsage);
    EXPECT_NE(parsed.error().message.find("'" + r.written + "' is no transform: "),
              std::string::npos)
        << parsed.error().message;
    EXPECT_NE(parsed.error().message.find(r.says), std::string::npos) << parsed.error().message;
  }

  Grid ragged = Rows({4, 4, 3});
  ragged.row_lines = {1, 3, 4};  // an empty line 2 holds no row
  const std::vector<Refusal> unfit = {
      {"ndown:1,2", "it needs rows of one length, and line 4 holds 3 symbols, line 1 4"},
      {"rotate:90@1-2", "line 4 holds 3 symbols, line 3 4"},
      {"ndown:1,2@0-3", "the grid has 3 rows, 0 to 2"},
      {"reverse:5-11", "the text has 11 positions, 0 to 10"},
  };
  for (const Refusal& r : unfit) {
    SCOPED_TRACE(r.written);
    const Expected<std::vector<std::uint32_t>> order =
        PlaintextOrder(ragged, {ParseTransform(r.written).value()});
    ASSERT_FALSE(order);
    EXPECT_NE(order.error().message.find(r.says), std::string::npos) << order.error().message;
  }
  // What needs no rectangle reads a ragged grid, and a walk over the
  // rectangle of its first two rows leaves the third as it was.
  EXPECT_EQ(PlaintextOrder(ragged, {ParseTransform("period:3").value()})->size(), 11u);
  EXPECT_EQ(PlaintextOrder(ragged, {ParseTransform("ndown:1,1@0-1").value()})->back(), 10u);
}

// Repeats counted by hand: 1 2 1 2 1 2 holds (1,2) three times and (2,1)
// twice, so three repeats of neighbours; two places apart, (1,1) and (2,2)
// twice each.
TEST(TransformTest, RepeatsAndCoincidenceAreCountedAsTheyStand) {
  const std::vector<std::uint32_t> symbols = {1, 2, 1, 2, 1, 2};
  EXPECT_EQ(RepeatedPairs(symbols), 3u);
  EXPECT_EQ(RepeatedPairs(symbols, 2), 2u);
  EXPECT_EQ(RepeatedPairs(symbols, 6), 0u);
  EXPECT_EQ(RepeatedTriples(symbols), 2u);
  EXPECT_DOUBLE_EQ(IndexOfCoincidence(symbols), 12.0 / 30.0);
  EXPECT_DOUBLE_EQ(IndexOfCoincidence({4, 5, 6}), 0.0);
}

// A text whose symbols follow one another by habit, as a language's letters
// do, written into two sections of its grid along a walk: of all that the
// ranking tries, the walk that reads it back repeats the most pairs, as
// many as the text in its own order.
TEST(TransformTest, TheWalkThatReadsAGridBackRanksFirst) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> text = {0};
  while (text.size() < 340) {
    const std::uint32_t habit = (text.back() * 7 + 3) % 63;
    text.push_back(random() % 10 < 6 ? habit : random() % 63);
  }
  const std::vector<Transform> walk = {ParseTransform("ndown:1,2@0-9").value(),
                                       ParseTransform("ndown:1,2@10-19").value()};
  const Grid grid = Rows(std::vector<std::size_t>(20, 17));
  const std::vector<std::uint32_t> order = PlaintextOrder(grid, walk).value();
  std::vector<std::uint32_t> cells(340);
  for (std::size_t k = 0; k < 340; ++k) cells[order[k]] = text[k];
  const std::vector<TranspositionCandidate> ranked = RankedCandidates(grid, cells, 20);
  ASSERT_FALSE(ranked.empty());
  ASSERT_EQ(ranked.front().chain.size(), 2u);
  EXPECT_EQ(ranked.front().chain[0].written, "ndown:1,2@0-9");
  EXPECT_EQ(ranked.front().chain[1].written, "ndown:1,2@10-19");
  EXPECT_EQ(ranked.front().repeated_pairs, RepeatedPairs(text));
  EXPECT_LE(ranked.size(), 20u);
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    EXPECT_LE(ranked[i].repeated_pairs, ranked[i - 1].repeated_pairs);
  }
}

// The neighbours of a walk on two sections with the last row left: each
// boundary a row or two either way while the sections keep a row each, and
// the last row walked too.
TEST(TransformTest, ANearlyRightSplitHasTheRightOneAmongItsNeighbours) {
  const Grid grid = Rows(std::vector<std::size_t>(6, 2));
  const std::vector<Transform> chain = {ParseTransform("ndown:1,1@0-2").value(),
                                        ParseTransform("ndown:1,1@3-4").value()};
  std::vector<std::string> near;
  for (const std::vector<Transform>& neighbour : NeighbourChains(grid, chain)) {
    std::string words;
    for (const Transform& transform : neighbour)
      words += (words.empty() ? "" : " ") + transform.written;
    near.push_back(words);
  }
  const std::vector<std::string> expected = {
      "ndown:1,1@0-0 ndown:1,1@1-4", "ndown:1,1@0-1 ndown:1,1@2-4", "ndown:1,1@0-3 ndown:1,1@4-4",
      "ndown:1,1@0-2 ndown:1,1@3-3", "ndown:1,1@0-2 ndown:1,1@3-4 ndown:1,1@5-5"};
  EXPECT_EQ(near, expected);
  // Of a walk on all rows through to the end: its last rows left.
  near.clear();
  for (const std::vector<Transform>& neighbour :
       NeighbourChains(grid, {ParseTransform("ndown:1,1@0-5").value()})) {
    near.push_back(neighbour.back().written);
  }
  EXPECT_EQ(near, (std::vector<std::string>{"ndown:1,1@0-4", "ndown:1,1@0-3", "ndown:1,1@0-2"}));
  // Chains of other kinds have none.
  EXPECT_TRUE(NeighbourChains(grid, {ParseTransform("ndown:1,1").value()}).empty());
  EXPECT_TRUE(NeighbourChains(grid, {ParseTransform("ndown:1,1@1-3").value()}).empty());
  EXPECT_TRUE(NeighbourChains(grid, {ParseTransform("ndown:1,1@0-2").value(),
                                     ParseTransform("period:3@3-5").value()})
                  .empty());
}

}  // namespace
}  // namespace homofon::attack
