#include "equilibrium/invariant_kind.h"

namespace equilibrium {

InvariantKind invariant_kind(const PhaseModels& models, std::span<const int> phases,
                             std::span<const double> compositions, MiddlePhase middle) {
  const auto liquid = [&](int phase) { return models[std::size_t(phase - 1)]->liquid(); };
  if (compositions.empty()) return InvariantKind::Unsolved;
  if (phases.size() == 1) return InvariantKind::Critical;
  if (phases.size() == 2) {
    const double x = compositions[0];
    if (x == 0.0 || x == 1.0) return liquid(phases[1]) ? InvariantKind::Melting : InvariantKind::Allotropic;
    return liquid(phases[0]) || liquid(phases[1]) ? InvariantKind::Congruent : InvariantKind::CongruentTransformation;
  }
  const int outer_liquids = int(liquid(phases[0])) + int(liquid(phases[2]));
  if (middle == MiddlePhase::Above) {
    if (liquid(phases[1])) return outer_liquids > 0 ? InvariantKind::Monotectic : InvariantKind::Eutectic;
    if (outer_liquids > 0) return InvariantKind::Metatectic;
    const bool own_gap = phases[0] == phases[1] || phases[2] == phases[1];
    return own_gap ? InvariantKind::Monotectoid : InvariantKind::Eutectoid;
  }
  if (outer_liquids == 2) return InvariantKind::Syntectic;
  return outer_liquids == 1 ? InvariantKind::Peritectic : InvariantKind::Peritectoid;
}

}  // namespace equilibrium
