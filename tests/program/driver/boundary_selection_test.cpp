// Which tie-lines bound a phase at one temperature, from hand-made lists.
#include <gtest/gtest.h>

#include <vector>

#include "driver/boundary_selection.h"

namespace {

using Rows = std::vector<std::pair<float, float>>;
using driver::SelectionValues;

// One scenario: tie-line rows and converged compositions for the lists, the selection values
// before the call, the values expected after the two preset BOUND entries, and the selection
// expected afterwards.
struct Case {
  const char* name;
  // Each pair is (own composition, partner composition), and rows are filed in list order, which
  // decides the outcome where equal rows tie.
  Rows tie_below, tie_above;
  std::vector<float> x_below, x_above;  // every converged result
  SelectionValues before;
  std::vector<float> appended;
  SelectionValues after;
};

// Exact == on all four fields, so the expected values must match the floats exactly; a NaN would
// never match.
bool same(const SelectionValues& a, const SelectionValues& b) {
  return a.XLO == b.XLO && a.XLOP == b.XLOP && a.XHI == b.XHI && a.XHIP == b.XHIP;
}

TEST(BoundarySelection, PicksTheInnermostTieLinesOfEachCase) {
  // These distinct values are planted in the selection so that a case expecting them back shows
  // select_boundaries left it alone. Every one-sided case expects them all back, and the case
  // without a pickable upper edge expects only XLO and XLOP replaced.
  const SelectionValues stale{0.11f, 0.12f, 0.91f, 0.92f};
  const Case cases[] = {
      {"no stable tie-line appends nothing", {}, {}, {0.3f}, {0.6f}, stale, {}, stale},
      {"lower side only", {{0.3f, 0.1f}}, {}, {0.3f}, {}, stale, {0.3f, 0.1f}, stale},
      {"lower side takes the largest edge",
       {{0.2f, 0.1f}, {0.3f, 0.05f}},
       {},
       {0.2f, 0.3f},
       {},
       stale,
       {0.3f, 0.05f},
       stale},
      {"lower side reports every equal row",
       {{0.3f, 0.1f}, {0.3f, 0.05f}},
       {},
       {0.3f, 0.3f},
       {},
       stale,
       {0.3f, 0.1f, 0.3f, 0.05f},
       stale},
      {"lower side refused by an unstable upper edge below it", {{0.3f, 0.1f}}, {}, {0.3f}, {0.2f}, stale, {}, stale},
      {"admission at equality", {{0.3f, 0.1f}}, {}, {0.3f}, {0.3f}, stale, {0.3f, 0.1f}, stale},
      {"upper side only", {}, {{0.6f, 0.9f}}, {}, {0.6f}, stale, {0.6f, 0.9f}, stale},
      {"upper side refused by a converged lower edge above it", {}, {{0.6f, 0.9f}}, {0.7f}, {0.6f}, stale, {}, stale},
      {"upper side with every edge at 1 or more appends nothing", {}, {{1.2f, 1.5f}}, {}, {1.2f}, stale, {}, stale},
      {"upper side edge exactly 1 is reported", {}, {{1.0f, 1.5f}}, {}, {1.0f}, stale, {1.0f, 1.5f}, stale},
      {"two-sided reports both tie-lines, lower first",
       {{0.3f, 0.1f}},
       {{0.6f, 0.9f}},
       {0.3f},
       {0.6f},
       stale,
       {0.3f, 0.1f, 0.6f, 0.9f},
       {0.3f, 0.1f, 0.6f, 0.9f}},
      {"two-sided keeps the last of equal rows",
       {{0.3f, 0.1f}, {0.3f, 0.05f}},
       {{0.6f, 0.9f}, {0.6f, 0.8f}},
       {0.3f, 0.3f},
       {0.6f, 0.6f},
       stale,
       {0.3f, 0.05f, 0.6f, 0.8f},
       {0.3f, 0.05f, 0.6f, 0.8f}},
      {"two-sided with touching edges appends nothing",
       {{0.4f, 0.1f}},
       {{0.4f, 0.9f}},
       {0.4f},
       {0.4f},
       stale,
       {},
       {0.4f, 0.1f, 0.4f, 0.9f}},
      {"two-sided ignores the admission test",
       {{0.3f, 0.1f}},
       {{0.6f, 0.9f}},
       {0.3f, 0.8f},
       {0.6f, 0.2f},
       stale,
       {0.3f, 0.1f, 0.6f, 0.9f},
       {0.3f, 0.1f, 0.6f, 0.9f}},
      {"two-sided without a pickable upper edge reports the lower tie-line alone",
       {{0.3f, 0.1f}},
       {{1.0001f, 1.2f}},
       {0.3f},
       {1.0001f},
       stale,
       {0.3f, 0.1f},
       {0.3f, 0.1f, 0.91f, 0.92f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for four entries per list, enough for the largest case's two rows. The tie tables hold
    // two columns, hence 2 * stride.
    const std::int32_t stride = 4;
    std::vector<float> tie_below(2 * stride), tie_above(2 * stride), x_below(stride), x_above(stride);
    // The lists only point at the local vectors, which must live until select_boundaries returns.
    driver::PhaseLists lists;
    lists.stride = stride;
    lists.TIEBELOW_data = tie_below.data();
    lists.TIEABOVE_data = tie_above.data();
    lists.XBELOW_data = x_below.data();
    lists.XABOVE_data = x_above.data();
    for (auto [own, partner] : c.tie_below) {
      // Counting up first makes the rows 1-based, so the first row filed is row 1.
      ++lists.NTBELOW;
      lists.TIEBELOW(lists.NTBELOW, 1) = own;
      lists.TIEBELOW(lists.NTBELOW, 2) = partner;
    }
    for (auto [own, partner] : c.tie_above) {
      ++lists.NTABOVE;
      lists.TIEABOVE(lists.NTABOVE, 1) = own;
      lists.TIEABOVE(lists.NTABOVE, 2) = partner;
    }
    for (float x : c.x_below) lists.XBELOW(++lists.NBELOW) = x;
    for (float x : c.x_above) lists.XABOVE(++lists.NABOVE) = x;

    // Eight slots hold the two preset entries plus at most four appended values in any case.
    driver::RealTable BOUND(8);
    BOUND(1) = 0.77f;  // an earlier phase's pair stays where it is
    BOUND(2) = 0.66f;
    // NBOUND counts the entries already in BOUND, so new values are expected from index 3 on.
    std::int64_t NBOUND = 2;
    SelectionValues selection = c.before;
    driver::select_boundaries(lists, selection, BOUND, NBOUND);

    std::vector<float> appended;
    // Only entries past the preset pair are collected; if NBOUND stays at 2 the list is empty.
    for (std::int64_t k = 3; k <= NBOUND; ++k) appended.push_back(BOUND(k));
    EXPECT_EQ(c.appended, appended);
    EXPECT_EQ(0.77f, BOUND(1));
    EXPECT_TRUE(same(c.after, selection));
  }
}

}  // namespace
