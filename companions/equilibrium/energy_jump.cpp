#include "equilibrium/energy_jump.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "equilibrium/tolerances.h"

namespace equilibrium {

// Method: at both ends of the phase's range, the change of G across the
// bracket against the mean of its changes across the brackets of the same
// width just below and just above: for a smooth G they differ by the order
// of the width cubed, and a jump is what remains beyond kEnergyJump of G.
// (The curves' T-derivatives are differences over 1e-2 K, which a jump
// within the bracket would enter.)
// Special cases: a bracket wider than kJumpBracket says nothing (a smooth G
// bends too much across it), nor does a pair of equal temperatures.
std::optional<EnergyJump> energy_jump(const PhaseModels& models, const std::vector<int>& phases, double T_from,
                                      double T_to) {
  const double width = T_to - T_from;
  if (!(width > 0.0 && width <= kJumpBracket)) return std::nullopt;
  std::optional<EnergyJump> largest;
  for (const int phase : phases) {
    const PhaseModel& model = *models[std::size_t(phase - 1)];
    const std::unique_ptr<const PhaseCurve> before = model.curve_at(T_from - width), from = model.curve_at(T_from),
                                            to = model.curve_at(T_to), after = model.curve_at(T_to + width);
    const auto excess = [&](double G_before, double G_from, double G_to, double G_after) {
      const double beyond = std::fabs(G_to - G_from - 0.5 * ((G_from - G_before) + (G_after - G_to)));
      return beyond > kEnergyJump * std::max(std::fabs(G_from), std::fabs(G_to)) ? beyond : 0.0;
    };
    const double size = std::max(excess(before->G_end_A(), from->G_end_A(), to->G_end_A(), after->G_end_A()),
                                 excess(before->G_end_B(), from->G_end_B(), to->G_end_B(), after->G_end_B()));
    if (std::isfinite(size) && size > 0.0 && (!largest || size > largest->size)) largest = EnergyJump{phase, size};
  }
  return largest;
}

}  // namespace equilibrium
