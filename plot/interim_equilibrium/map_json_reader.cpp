// The plot's own reader of the map's JSON document and its own row check,
// standing in for the equilibrium library until that library is built here:
// the same declarations (equilibrium/map_json.h, row_check.h), so the plot
// links against whichever is present.
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "equilibrium/map_json.h"

namespace equilibrium {

namespace {

using nlohmann::json;

// Every lookup goes through here, so a value that is not an object, or a missing key, fails with
// its path, such as "system.phases[2] has no \"GA\"".
const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object()) throw MapJsonError(where + " is not an object");
  const auto found = object.find(key);
  if (found == object.end()) throw MapJsonError(where + " has no \"" + key + "\"");
  return *found;
}

// Any JSON number is accepted, integers included, and get<double> converts it.
double real(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_number()) throw MapJsonError(where + "." + key + " is not a number");
  return value.get<double>();
}

// Only JSON integers pass. The value is read as a long long and must fit in a 32-bit int, so
// 3000000000 fails as out of range instead of wrapping.
int whole(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_number_integer()) throw MapJsonError(where + "." + key + " is not a whole number");
  const auto number = value.get<long long>();
  if (number < -2147483647LL - 1 || number > 2147483647LL) throw MapJsonError(where + "." + key + " is out of range");
  return static_cast<int>(number);
}

const json& array(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_array()) throw MapJsonError(where + "." + key + " is not an array");
  return value;
}

// Accepts only an array of exactly two numbers, [a, b]; any other size or element type fails.
Linear linear(const json& pair, const std::string& where) {
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
    throw MapJsonError(where + " is not a pair of numbers [a, b]");
  }
  return {pair[0].get<double>(), pair[1].get<double>()};
}

// The inverse of kind_name: it tries each of the nine kinds in turn and compares names exactly, so
// "Eutectic" with a capital fails.
InvariantKind kind_of(const std::string& name, const std::string& where) {
  static constexpr InvariantKind kinds[] = {
      InvariantKind::Eutectic,    InvariantKind::Peritectic, InvariantKind::Monotectic,
      InvariantKind::Eutectoid,   InvariantKind::Peritectoid, InvariantKind::Syntectic,
      InvariantKind::Congruent,   InvariantKind::Critical,   InvariantKind::Melting};
  for (const InvariantKind kind : kinds) {
    if (kind_name(kind) == name) return kind;
  }
  throw MapJsonError(where + ".kind \"" + name + "\" is not a kind of invariant");
}

}  // namespace

// These names are both written to the document and read back from it. A value outside the nine
// cases gives "invariant", which kind_of never accepts.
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
  return "invariant";
}

// Parses the whole text, checks the format tag and version 1, then reads the system, grid,
// tie-lines, single-phase ranges and invariants in that order. The first problem throws
// MapJsonError naming its path in the document, and no partial map is returned.
PhaseMap map_from_json(std::string_view text) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& error) {
    // The parse_error from nlohmann::json becomes a MapJsonError, so callers catch a single type.
    throw MapJsonError(std::string("not JSON: ") + error.what());
  }
  const json& format = member(document, "format", "the document");
  if (!format.is_string() || format.get<std::string>() != "phasediagram-map") {
    throw MapJsonError("the document's \"format\" is not \"phasediagram-map\"");
  }
  if (whole(document, "version", "the document") != 1) throw MapJsonError("the document's version is not 1");

  PhaseMap map;
  const json& system = member(document, "system", "the document");
  const json& phases = array(system, "phases", "system");
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const std::string where = "system.phases[" + std::to_string(k) + "]";
    Phase phase;
    // Phases must be listed in order: the entry at index k must carry number k+1, so the first
    // phase must have "number": 1.
    if (whole(phases[k], "number", where) != static_cast<int>(k + 1)) {
      throw MapJsonError(where + ".number is not " + std::to_string(k + 1));
    }
    const json& name = member(phases[k], "name", where);
    if (!name.is_string()) throw MapJsonError(where + ".name is not a string");
    phase.name = name.get<std::string>();
    phase.GA = linear(member(phases[k], "GA", where), where + ".GA");
    phase.GB = linear(member(phases[k], "GB", where), where + ".GB");
    const json& interaction = array(phases[k], "L", where);
    // Exactly three interaction pairs are required, filling L[0], L[1] and L[2].
    if (interaction.size() != 3) throw MapJsonError(where + ".L does not hold three pairs");
    for (std::size_t j = 0; j < 3; ++j) phase.L[j] = linear(interaction[j], where + ".L[" + std::to_string(j) + "]");
    map.system.phases.push_back(phase);
  }
  // TLOW and THIGH must be JSON integers, while the grid's bounds may be any number.
  map.system.TLOW = whole(system, "TLOW", "system");
  map.system.THIGH = whole(system, "THIGH", "system");

  const json& grid = member(document, "grid", "the document");
  map.grid = {real(grid, "from", "grid"), real(grid, "to", "grid"), real(grid, "step", "grid")};

  const json& tielines = array(document, "tielines", "the document");
  for (std::size_t k = 0; k < tielines.size(); ++k) {
    const std::string where = "tielines[" + std::to_string(k) + "]";
    const json& t = tielines[k];
    // Fields are taken in the order T, phase_a, x_a, phase_b, x_b. The phase numbers are not
    // checked against the phase list here.
    map.tielines.push_back({real(t, "T", where), whole(t, "phase_a", where), real(t, "x_a", where),
                            whole(t, "phase_b", where), real(t, "x_b", where)});
  }
  const json& single = array(document, "single_phase", "the document");
  for (std::size_t k = 0; k < single.size(); ++k) {
    const std::string where = "single_phase[" + std::to_string(k) + "]";
    const json& s = single[k];
    map.single_phase.push_back(
        {real(s, "T", where), whole(s, "phase", where), real(s, "x_from", where), real(s, "x_to", where)});
  }
  const json& invariants = array(document, "invariants", "the document");
  for (std::size_t k = 0; k < invariants.size(); ++k) {
    const std::string where = "invariants[" + std::to_string(k) + "]";
    const json& i = invariants[k];
    Invariant invariant;
    invariant.T = real(i, "T", where);
    const json& kind = member(i, "kind", where);
    if (!kind.is_string()) throw MapJsonError(where + ".kind is not a string");
    invariant.kind = kind_of(kind.get<std::string>(), where);
    const json& numbers = array(i, "phases", where);
    const json& compositions = array(i, "compositions", where);
    // Unlike whole, these phase numbers are clamped to ±1e9 through a double instead of being
    // refused, so 5000000000 becomes 1000000000.
    for (const json& n : numbers) {
      if (!n.is_number_integer()) throw MapJsonError(where + ".phases holds something that is not a phase number");
      invariant.phases.push_back(static_cast<int>(std::fmax(std::fmin(n.get<double>(), 1e9), -1e9)));
    }
    for (const json& x : compositions) {
      if (!x.is_number()) throw MapJsonError(where + ".compositions holds something that is not a number");
      invariant.compositions.push_back(x.get<double>());
    }
    // Both arrays are read in full first; their lengths must then match, one composition for each
    // phase.
    if (invariant.phases.size() != invariant.compositions.size()) {
      throw MapJsonError(where + " has not one composition for each phase");
    }
    map.invariants.push_back(invariant);
  }
  return map;
}

}  // namespace equilibrium
