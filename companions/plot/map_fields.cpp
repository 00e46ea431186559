#include "plot/map_fields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace plot {

namespace {

// Compositions closer than this still overlap: a field narrower than its
// boundaries move in one grid step keeps together.
constexpr double kOverlapTolerance = 0.01;
// An invariant row farther than this from the field's end row belongs to
// another field.
constexpr double kFarthestInvariantRow = 0.3;

struct Piece {
  double T;
  int phase_left;
  int phase_right;
  double x_left;
  double x_right;
};

double largest_gap(const equilibrium::PhaseMap& map) {
  const double step = std::fabs(map.grid.step);
  return 1.5 * (std::isfinite(step) && step > 0.0 ? step : 1.0);
}

std::vector<Field> chain(std::vector<Piece> pieces, double gap) {
  std::erase_if(pieces, [](const Piece& p) {
    return !std::isfinite(p.T) || !std::isfinite(p.x_left) || !std::isfinite(p.x_right);
  });
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.T != b.T ? a.T < b.T : a.x_left < b.x_left; });
  std::vector<Field> fields;
  std::vector<std::size_t> open;  // fields whose last row is at the previous temperature
  std::size_t k = 0;
  while (k < pieces.size()) {
    const double T = pieces[k].T;
    std::vector<std::size_t> still_open;
    std::vector<bool> taken(open.size(), false);
    for (; k < pieces.size() && pieces[k].T == T; ++k) {
      const Piece& p = pieces[k];
      std::optional<std::size_t> best;
      double best_overlap = -std::numeric_limits<double>::infinity();
      for (std::size_t j = 0; j < open.size(); ++j) {
        const Field& f = fields[open[j]];
        const FieldRow& last = f.rows.back();
        if (taken[j] || f.phase_left != p.phase_left || f.phase_right != p.phase_right || T - last.T > gap) continue;
        const double overlap = std::min(last.x_right, p.x_right) - std::max(last.x_left, p.x_left);
        if (overlap >= -kOverlapTolerance && overlap > best_overlap) {
          best = j;
          best_overlap = overlap;
        }
      }
      const FieldRow row{T, std::min(p.x_left, p.x_right), std::max(p.x_left, p.x_right), false};
      if (best) {
        taken[*best] = true;
        fields[open[*best]].rows.push_back(row);
        still_open.push_back(open[*best]);
      } else {
        fields.push_back({p.phase_left, p.phase_right, {row}});
        still_open.push_back(fields.size() - 1);
      }
    }
    open = std::move(still_open);
  }
  return fields;
}

// The rows an invariant offers a field: for two phases, every pair of the
// invariant's compositions of those phases in composition order; for one
// phase, each of its compositions as a point; and the point itself when the
// invariant is a single composition holding one of the field's phases.
std::vector<FieldRow> invariant_rows(const equilibrium::Invariant& invariant, const Field& field) {
  std::vector<FieldRow> rows;
  const std::size_t n = std::min(invariant.phases.size(), invariant.compositions.size());
  const auto& x = invariant.compositions;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) continue;
    if (field.single_phase()) {
      if (invariant.phases[i] == field.phase_left) rows.push_back({invariant.T, x[i], x[i], true});
      continue;
    }
    for (std::size_t j = 0; j < n; ++j) {
      if (i != j && std::isfinite(x[j]) && invariant.phases[i] == field.phase_left &&
          invariant.phases[j] == field.phase_right && (x[i] < x[j] || (x[i] == x[j] && i < j))) {
        rows.push_back({invariant.T, x[i], x[j], true});
      }
    }
  }
  if (rows.empty() && n > 0) {
    const bool one_point =
        std::all_of(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), [&](double c) { return c == x[0]; });
    const bool holds = std::any_of(invariant.phases.begin(), invariant.phases.begin() + static_cast<std::ptrdiff_t>(n),
                                   [&](int p) { return p == field.phase_left || p == field.phase_right; });
    if (one_point && holds && std::isfinite(x[0])) rows.push_back({invariant.T, x[0], x[0], true});
  }
  return rows;
}

// The invariant row closest to `end` at a temperature beyond it (below for
// the lowest row, above for the highest) within `gap`.
std::optional<FieldRow> closing_row(const equilibrium::PhaseMap& map, const Field& field, const FieldRow& end,
                                    bool below, double gap) {
  std::optional<FieldRow> best;
  double best_distance = kFarthestInvariantRow;
  for (const equilibrium::Invariant& invariant : map.invariants) {
    const double beyond = below ? end.T - invariant.T : invariant.T - end.T;
    if (!std::isfinite(invariant.T) || !(beyond > 0.0 && beyond <= gap)) continue;
    for (const FieldRow& row : invariant_rows(invariant, field)) {
      const double distance = std::fabs(row.x_left - end.x_left) + std::fabs(row.x_right - end.x_right);
      if (distance < best_distance) {
        best = row;
        best_distance = distance;
      }
    }
  }
  return best;
}

void close_at_invariants(const equilibrium::PhaseMap& map, std::vector<Field>& fields, double gap) {
  for (Field& field : fields) {
    const FieldRow lowest = field.rows.front();
    const FieldRow highest = field.rows.back();
    if (const auto row = closing_row(map, field, lowest, true, gap)) field.rows.insert(field.rows.begin(), *row);
    if (const auto row = closing_row(map, field, highest, false, gap)) field.rows.push_back(*row);
  }
}

std::string phase_name(const equilibrium::PhaseMap& map, int phase, const cli::PhaseLabels& labels) {
  if (phase >= 1 && static_cast<std::size_t>(phase) <= map.system.phases.size()) {
    return labels.shown(map.system.phases[static_cast<std::size_t>(phase) - 1].name);
  }
  return "phase " + std::to_string(phase);
}

}  // namespace

std::vector<Field> two_phase_fields(const equilibrium::PhaseMap& map) {
  std::vector<Piece> pieces;
  for (const equilibrium::TieLine& t : map.tielines) {
    // The phase at the lower composition is the left one, whichever the map
    // names first.
    const bool in_order = t.x_a <= t.x_b;
    pieces.push_back({t.T, in_order ? t.phase_a : t.phase_b, in_order ? t.phase_b : t.phase_a, in_order ? t.x_a : t.x_b,
                      in_order ? t.x_b : t.x_a});
  }
  for (Piece& p : pieces) {
    if (p.phase_right == 0) p.phase_right = -1;  // 0 marks a single-phase field
  }
  std::vector<Field> fields = chain(std::move(pieces), largest_gap(map));
  close_at_invariants(map, fields, largest_gap(map));
  return fields;
}

std::vector<Field> single_phase_fields(const equilibrium::PhaseMap& map) {
  std::vector<Piece> pieces;
  for (const equilibrium::SinglePhaseRange& s : map.single_phase) pieces.push_back({s.T, s.phase, 0, s.x_from, s.x_to});
  std::vector<Field> fields = chain(std::move(pieces), largest_gap(map));
  close_at_invariants(map, fields, largest_gap(map));
  return fields;
}

std::vector<std::size_t> connected_groups(const equilibrium::PhaseMap& map, const std::vector<Field>& fields) {
  const double gap = largest_gap(map);
  std::vector<std::size_t> parent(fields.size());
  for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
  const auto root = [&](std::size_t k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
  };
  const auto touch = [&](const Field& a, const Field& b) {
    // Both row lists rise in T: walk them together.
    std::size_t j = 0;
    for (const FieldRow& row : a.rows) {
      while (j < b.rows.size() && b.rows[j].T < row.T - gap) ++j;
      for (std::size_t k = j; k < b.rows.size() && b.rows[k].T <= row.T + gap; ++k) {
        const FieldRow& other = b.rows[k];
        const double overlap = std::min(row.x_right, other.x_right) - std::max(row.x_left, other.x_left);
        if (other.T != row.T && overlap >= -kOverlapTolerance) return true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    for (std::size_t j = i + 1; j < fields.size(); ++j) {
      if (fields[i].phase_left == fields[j].phase_left && fields[i].phase_right == fields[j].phase_right &&
          root(i) != root(j) && touch(fields[i], fields[j])) {
        parent[root(j)] = root(i);
      }
    }
  }
  std::vector<std::size_t> number(fields.size(), fields.size());
  std::vector<std::size_t> groups;
  std::size_t next = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    std::size_t& of_root = number[root(k)];
    if (of_root == fields.size()) of_root = next++;
    groups.push_back(of_root);
  }
  return groups;
}

std::string field_name(const equilibrium::PhaseMap& map, const Field& field, const cli::PhaseLabels& labels) {
  if (field.single_phase()) return phase_name(map, field.phase_left, labels);
  if (field.phase_left == field.phase_right) {
    const std::string name = phase_name(map, field.phase_left, labels);
    // A far side the user named (FCC_A1#2=α′) is shown by that name.
    const std::string own = map.system.phases[static_cast<std::size_t>(field.phase_left) - 1].name;
    if (labels.names(own + "#2")) return name + " + " + labels.shown(own + "#2");
    return name + "\xE2\x82\x81 + " + name + "\xE2\x82\x82";  // subscripts 1 and 2
  }
  const int first = std::min(field.phase_left, field.phase_right);
  const int second = std::max(field.phase_left, field.phase_right);
  return phase_name(map, first, labels) + " + " + phase_name(map, second, labels);
}

}  // namespace plot
