/*
 * Chooses which tie-lines bound one phase at one temperature and appends them, as pairs, to the
 * 1-based BOUND table. select_boundaries dispatches on whether the lower list (TIEBELOW), the
 * upper list (TIEABOVE) or both hold rows. The helpers find the innermost edge: the largest lower
 * composition or the smallest upper one. Column 1 of a tie-line row is the phase's own composition
 * and column 2 its partner's.
 */
#include "driver/boundary_selection.h"

namespace driver {

namespace {

float largest_lower_edge(const PhaseLists& lists) {
  // Starts at 0, so with no lower composition above 0 the result stays 0.
  float XEXT = 0.0f;
  for (std::int32_t k = 1; k <= lists.NTBELOW; ++k) {
    if (lists.TIEBELOW(k, 1) > XEXT) XEXT = lists.TIEBELOW(k, 1);
  }
  return XEXT;
}

float smallest_upper_edge(const PhaseLists& lists) {
  float XEXT = 1.0f;
  for (std::int32_t k = 1; k <= lists.NTABOVE; ++k) {
    if (lists.TIEABOVE(k, 1) < XEXT) XEXT = lists.TIEABOVE(k, 1);
  }
  return XEXT;
}

// No converged lower edge may lie above a converged upper edge, stable or not.
bool admitted(const PhaseLists& lists) {
  // XMAXB and XMINA are taken over the XBELOW/XABOVE lists, not the tie-line tables.
  float XMAXB = 0.0f;
  for (std::int32_t k = 1; k <= lists.NBELOW; ++k) {
    if (lists.XBELOW(k) > XMAXB) XMAXB = lists.XBELOW(k);
  }
  float XMINA = 1.0f;
  for (std::int32_t k = 1; k <= lists.NABOVE; ++k) {
    if (lists.XABOVE(k) < XMINA) XMINA = lists.XABOVE(k);
  }
  return XMAXB <= XMINA;
}

void append(RealTable& BOUND, std::int64_t& NBOUND, float value) {
  // NBOUND is advanced before storing, so starting from 0 the first value lands at BOUND(1).
  NBOUND += 1;
  BOUND(NBOUND) = value;
}

void select_two_sided(const PhaseLists& lists, SelectionValues& s, RealTable& BOUND, std::int64_t& NBOUND) {
  float XEXT = largest_lower_edge(lists);
  for (std::int32_t k = 1; k <= lists.NTBELOW; ++k) {
    // Matching against its own extreme means every equal row overwrites the last, so the last
    // equal row is kept.
    if (lists.TIEBELOW(k, 1) == XEXT) {
      s.XLO = lists.TIEBELOW(k, 1);
      s.XLOP = lists.TIEBELOW(k, 2);
    }
  }
  XEXT = smallest_upper_edge(lists);
  bool upper_found = false;
  for (std::int32_t k = 1; k <= lists.NTABOVE; ++k) {
    if (lists.TIEABOVE(k, 1) == XEXT) {
      s.XHI = lists.TIEABOVE(k, 1);
      s.XHIP = lists.TIEABOVE(k, 2);
      upper_found = true;
    }
  }
  if (!upper_found) {
    append(BOUND, NBOUND, s.XLO);
    append(BOUND, NBOUND, s.XLOP);
    return;
  }
  // Only a strict gap is reported: equal or crossing edges append nothing for this phase.
  if (s.XLO < s.XHI) {
    append(BOUND, NBOUND, s.XLO);
    append(BOUND, NBOUND, s.XLOP);
    append(BOUND, NBOUND, s.XHI);
    append(BOUND, NBOUND, s.XHIP);
  }
}

void select_lower_side(const PhaseLists& lists, RealTable& BOUND, std::int64_t& NBOUND) {
  if (!admitted(lists)) return;
  const float XEXT = largest_lower_edge(lists);
  for (std::int32_t k = 1; k <= lists.NTBELOW; ++k) {
    // Every row at the innermost composition is appended, so duplicate tie-lines give several
    // pairs.
    if (lists.TIEBELOW(k, 1) == XEXT) {
      append(BOUND, NBOUND, lists.TIEBELOW(k, 1));
      append(BOUND, NBOUND, lists.TIEBELOW(k, 2));
    }
  }
}

void select_upper_side(const PhaseLists& lists, RealTable& BOUND, std::int64_t& NBOUND) {
  if (!admitted(lists)) return;
  const float XEXT = smallest_upper_edge(lists);
  for (std::int32_t k = 1; k <= lists.NTABOVE; ++k) {
    if (lists.TIEABOVE(k, 1) == XEXT) {
      append(BOUND, NBOUND, lists.TIEABOVE(k, 1));
      append(BOUND, NBOUND, lists.TIEABOVE(k, 2));
    }
  }
}

}  // namespace

void select_boundaries(const PhaseLists& lists, SelectionValues& selection, RealTable& BOUND, std::int64_t& NBOUND) {
  if (lists.NTBELOW > 0 && lists.NTABOVE > 0) {
    select_two_sided(lists, selection, BOUND, NBOUND);
  } else if (lists.NTBELOW > 0) {
    select_lower_side(lists, BOUND, NBOUND);
  } else if (lists.NTABOVE > 0) {
    select_upper_side(lists, BOUND, NBOUND);
  }
}

}  // namespace driver
