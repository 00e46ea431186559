#include "equilibrium/phase_map.h"

namespace equilibrium {

std::string_view kind_name(InvariantKind kind) {
  switch (kind) {
    case InvariantKind::Eutectic:
      return "eutectic";
    case InvariantKind::Peritectic:
      return "peritectic";
    case InvariantKind::Monotectic:
      return "monotectic";
    case InvariantKind::Eutectoid:
      return "eutectoid";
    case InvariantKind::Peritectoid:
      return "peritectoid";
    case InvariantKind::Syntectic:
      return "syntectic";
    case InvariantKind::Congruent:
      return "congruent";
    case InvariantKind::Critical:
      return "critical";
    case InvariantKind::Melting:
      return "melting";
    case InvariantKind::Metatectic:
      return "metatectic";
    case InvariantKind::Monotectoid:
      return "monotectoid";
    case InvariantKind::CongruentTransformation:
      return "congruent-transformation";
    case InvariantKind::Allotropic:
      return "allotropic";
    case InvariantKind::Unsolved:
      return "unsolved";
  }
  return "unknown";
}

bool named_by_database(const System& system) {
  return !system.phases.empty() && system.phases.front().model != nullptr;
}

bool complete(const PhaseMap& map) {
  if (!map.left_out.empty()) return false;
  for (const Invariant& invariant : map.invariants)
    if (invariant.kind == InvariantKind::Unsolved) return false;
  return true;
}

}  // namespace equilibrium
