/*
 * Gives each kind of invariant point its lowercase English name.
 */
#include "equilibrium/phase_map.h"

namespace equilibrium {

std::string_view kind_name(InvariantKind kind) {
  switch (kind) {
    case InvariantKind::Eutectic: return "eutectic";
    case InvariantKind::Peritectic: return "peritectic";
    case InvariantKind::Monotectic: return "monotectic";
    case InvariantKind::Eutectoid: return "eutectoid";
    case InvariantKind::Peritectoid: return "peritectoid";
    case InvariantKind::Syntectic: return "syntectic";
    case InvariantKind::Congruent: return "congruent";
    case InvariantKind::Critical: return "critical";
    case InvariantKind::Melting: return "melting";
  }
  // Reached only by a value that matches none of the nine enumerators, such as one cast from an
  // out-of-range integer; each named kind returns inside the switch.
  return "unknown";
}

}  // namespace equilibrium
