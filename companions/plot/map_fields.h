// The fields of a phase map as regions of the (composition, temperature)
// plane: every two-phase field a stack of tie-lines, every single-phase field
// a stack of single-phase ranges, each stack running from its lowest grid
// temperature to its highest and closed at an invariant where it ends on one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/phase_labels.h"
#include "equilibrium/phase_map.h"

namespace plot {

// The field at one temperature: compositions from x_left to x_right.
struct FieldRow {
  double T = 0.0;  // K
  double x_left = 0.0;
  double x_right = 0.0;
  bool invariant = false;  // the row an invariant closes the field with
};

struct Field {
  int phase_left = 0;          // the phase at x_left, or the field's one phase
  int phase_right = 0;         // the phase at x_right; 0 for a single-phase field
  std::vector<FieldRow> rows;  // increasing T

  bool single_phase() const { return phase_right == 0; }
};

// Tie-lines (single-phase ranges) belong to one field when they join the same
// phases at successive grid temperatures, at most 1.5 grid steps apart, and
// overlap in composition. A field whose lowest or highest row lies within 1.5
// grid steps of an invariant holding its phases gets one more row at the
// invariant's temperature: the invariant's compositions of its two phases, or
// the single composition where a single-phase field closes. Rows with a
// temperature or composition that is not finite are left out.
std::vector<Field> two_phase_fields(const equilibrium::PhaseMap& map);
std::vector<Field> single_phase_fields(const equilibrium::PhaseMap& map);

// Which of `fields` make one connected field: the same phases, and rows at
// most 1.5 grid steps apart that overlap in composition (or come within
// 0.01, as the rows of one field do). The fields of one group share a number,
// numbered from 0 in the order their first field appears.
std::vector<std::size_t> connected_groups(const equilibrium::PhaseMap& map, const std::vector<Field>& fields);

// The name shown in the field: the phase's name, or both phases' names in
// phase order joined by " + " ("L + (Pb)"); a miscibility gap names its phase
// twice with subscripts 1 and 2. A phase number the map does not hold is
// "phase N".
std::string field_name(const equilibrium::PhaseMap& map, const Field& field, const cli::PhaseLabels& labels = {});

}  // namespace plot
