/*
 * Writes a phase map as a JSON document of format "phasediagram-map", version 1, and reads one
 * back. to_json lays out the system's phases, numbered from 1 in their order, then the grid, tie
 * lines, single-phase ranges and invariants, adding optional keys (complements, energy jumps,
 * elements, database, pressure, left-out phases) only when they hold something. map_from_json
 * parses, checks the format and version, and rebuilds each part, turning any nlohmann exception
 * into a MapJsonError that carries its message. check_sense then tests the whole map, so a map
 * handed back has phase numbers within its system and temperatures and compositions within its
 * grid and 0 to 1.
 */
#include "map_files/map_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace map_files {

using equilibrium::complement_tells;
using equilibrium::Grid;
using equilibrium::Invariant;
using equilibrium::InvariantKind;
using equilibrium::kAllInvariantKinds;
using equilibrium::LeftOutPhase;
using equilibrium::Linear;
using equilibrium::Phase;
using equilibrium::PhaseMap;
using equilibrium::SinglePhaseRange;
using equilibrium::TieLine;

namespace {

using nlohmann::json;

// More steps than any picture or check can use: ten million.
constexpr double kMostGridSteps = 1e7;

// A coefficient pair is written as the array [a, b]; linear_from reads it back the same way.
json pair_of(const Linear& value) { return json::array({value.a, value.b}); }

Linear linear_from(const json& value) {
  // get<double> on an element that is not a number throws a json exception, which map_from_json
  // turns into a MapJsonError.
  if (!value.is_array() || value.size() != 2) throw MapJsonError("a coefficient pair must be [a, b]");
  return {value.at(0).get<double>(), value.at(1).get<double>()};
}

// Reverses kind_name by trying every kind in turn, so a name written by to_json reads back as the
// same kind.
InvariantKind kind_from(const std::string& name) {
  for (InvariantKind kind : kAllInvariantKinds)
    if (kind_name(kind) == name) return kind;
  throw MapJsonError("unknown invariant kind \"" + name + "\"");
}

// A whole number of the document, such as a phase number or a temperature of
// the answer file: a JSON integer within 32 bits. A real, however whole, is
// refused: converting one out of range would have no defined value.
std::int32_t whole_number_from(const json& value, const char* what) {
  if (!value.is_number_integer())
    throw MapJsonError(std::string("malformed map document: ") + what + " must be a whole number");
  // An unsigned JSON integer is compared as uint64 so that values above the int64 range are
  // refused too: 3000000000 and -2147483649 are both out of range, while -2147483648 is kept.
  const auto number = value.get<std::int64_t>();
  if (value.is_number_unsigned() ? value.get<std::uint64_t>() > 2147483647u
                                 : (number < -2147483648LL || number > 2147483647LL))
    throw MapJsonError(std::string("malformed map document: ") + what + " is out of range");
  return static_cast<std::int32_t>(number);
}

// Each element is checked like a single whole number, under the same name in any message.
std::vector<int> whole_numbers_from(const json& value, const char* what) {
  if (!value.is_array()) throw MapJsonError(std::string("malformed map document: ") + what + " must be a list");
  std::vector<int> numbers;
  for (const json& element : value) numbers.push_back(whole_number_from(element, what));
  return numbers;
}

[[noreturn]] void senseless(const std::string& what) { throw MapJsonError("the map document makes no sense: " + what); }

// Entries are counted from 1 in messages: index 0 of "tielines" gives "\"tielines\" entry 1: ".
std::string where(const char* list, std::size_t index) {
  return std::string("\"") + list + "\" entry " + std::to_string(index + 1) + ": ";
}

// to_chars writes the shortest text that reads back as the same double, well within 64 characters.
std::string number_text(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// What a map must hold to be drawn: a phase at least, a grid of finitely
// many positive temperatures, and every entry at a temperature of that grid
// (or between two of its steps beyond either end, where an invariant may
// fall), with compositions from 0 to 1 and phases the system has.
void check_sense(const PhaseMap& map) {
  const std::size_t phases = map.system.phases.size();
  if (phases == 0) senseless("the system has no phase");
  const Grid& grid = map.grid;
  // The test is negated so that a NaN in any field fails it; a grid from 300 to 2000 K by 10 has
  // 170 steps and passes.
  if (!(std::isfinite(grid.from) && std::isfinite(grid.to) && std::isfinite(grid.step) && grid.from > 0.0 &&
        grid.step > 0.0 && grid.to >= grid.from && (grid.to - grid.from) / grid.step <= kMostGridSteps)) {
    senseless("the grid must start above 0 K and rise by a positive step to an end at or above its start, in at most " +
              std::to_string(static_cast<long>(kMostGridSteps)) + " steps");
  }
  // One step of slack at each end: a grid from 300 to 2000 K by 10 accepts 290 to 2010 K; low is
  // clamped at 0, yet T must still be above 0.
  const double low = std::max(0.0, grid.from - grid.step);
  const double high = grid.to + grid.step;
  const auto check_T = [&](const std::string& at, double T) {
    if (!(std::isfinite(T) && T > 0.0 && T >= low && T <= high)) {
      senseless(at + "the temperature " + number_text(T) + " K lies outside the grid from " + number_text(grid.from) +
                " to " + number_text(grid.to) + " K");
    }
  };
  const auto check_phase = [&](const std::string& at, int phase) {
    // Phases are numbered from 1: with three phases only 1, 2 and 3 pass, and 0 is refused here.
    if (phase < 1 || static_cast<std::size_t>(phase) > phases) {
      senseless(at + "phase " + std::to_string(phase) + " is not one of the system's " + std::to_string(phases) +
                " phases");
    }
  };
  const auto check_x = [&](const std::string& at, double x) {
    // Written negated so that a NaN composition is refused as well.
    if (!(x >= 0.0 && x <= 1.0)) senseless(at + "the composition " + number_text(x) + " lies outside 0 to 1");
  };
  const auto check_entry = [&](const std::string& at, double T, const std::vector<int>& entry_phases,
                               const std::vector<double>& compositions) {
    check_T(at, T);
    for (const int phase : entry_phases) check_phase(at, phase);
    for (const double x : compositions) check_x(at, x);
  };
  // A complement must be 1 − x to the digits a double x holds.
  const auto check_complement = [&](const std::string& at, double x, double y) {
    // A NaN complement stands for none and is skipped; x 0.3 with y 0.7 passes, as does any y
    // within 1e-12 of 1 − x.
    if (!std::isnan(y) && !(y >= 0.0 && std::fabs((1.0 - x) - y) <= 1e-12))
      senseless(at + "the complement " + number_text(y) + " is not 1 − " + number_text(x));
  };
  for (std::size_t k = 0; k < map.tielines.size(); ++k) {
    const TieLine& t = map.tielines[k];
    check_entry(where("tielines", k), t.T, {t.phase_a, t.phase_b}, {t.x_a, t.x_b});
    check_complement(where("tielines", k), t.x_a, t.y_a);
    check_complement(where("tielines", k), t.x_b, t.y_b);
  }
  for (std::size_t k = 0; k < map.single_phase.size(); ++k) {
    const SinglePhaseRange& r = map.single_phase[k];
    check_entry(where("single_phase", k), r.T, {r.phase}, {r.x_from, r.x_to});
    if (r.x_from > r.x_to)
      senseless(where("single_phase", k) + "the range runs from a higher composition to a lower one");
  }
  for (std::size_t k = 0; k < map.invariants.size(); ++k) {
    const Invariant& i = map.invariants[k];
    // An unsolved change has phases and a bracket, but no compositions.
    if (i.kind == InvariantKind::Unsolved) {
      check_T(where("invariants", k), i.T_from);
      check_T(where("invariants", k), i.T_to);
      if (i.T_from > i.T_to)
        senseless(where("invariants", k) + "the bracket runs from a higher temperature to a lower one");
      for (const int phase : i.phases) check_phase(where("invariants", k), phase);
      if (i.jumping_phase) {
        check_phase(where("invariants", k), i.jumping_phase);
        if (!(std::isfinite(i.jump) && i.jump > 0.0))
          senseless(where("invariants", k) + "an energy's jump must be a positive number of J/mol");
      }
      continue;
    }
    // Every other kind needs at least one phase and exactly one composition per phase.
    if (i.phases.empty() || i.phases.size() != i.compositions.size()) {
      senseless(where("invariants", k) + "it must give one composition for each of its phases");
    }
    check_entry(where("invariants", k), i.T, i.phases, i.compositions);
    // Each complement is tested against the composition of the same index.
    for (std::size_t c = 0; c < i.complements.size(); ++c)
      check_complement(where("invariants", k), i.compositions[c], i.complements[c]);
  }
}

}  // namespace

std::string to_json(const PhaseMap& map) {
  json phases = json::array();
  for (std::size_t p = 0; p < map.system.phases.size(); ++p) {
    const Phase& phase = map.system.phases[p];
    // The number written is the position plus 1, matching the 1-based phase numbers of the
    // entries.
    phases.push_back({{"number", p + 1},
                      {"name", phase.name},
                      {"GA", pair_of(phase.GA)},
                      {"GB", pair_of(phase.GB)},
                      {"L", json::array({pair_of(phase.L[0]), pair_of(phase.L[1]), pair_of(phase.L[2])})},
                      {"liquid", phase.liquid}});
  }
  json tielines = json::array();
  // A complement is written only where it tells more than x, so that the
  // document of a map with no composition near 1 stays as it was.
  for (const TieLine& t : map.tielines) {
    // y_a and y_b are left out unless complement_tells finds them worth keeping.
    json tie = {{"T", t.T}, {"phase_a", t.phase_a}, {"x_a", t.x_a}, {"phase_b", t.phase_b}, {"x_b", t.x_b}};
    if (complement_tells(t.y_a)) tie["y_a"] = t.y_a;
    if (complement_tells(t.y_b)) tie["y_b"] = t.y_b;
    tielines.push_back(tie);
  }
  json ranges = json::array();
  for (const SinglePhaseRange& r : map.single_phase)
    ranges.push_back({{"T", r.T}, {"phase", r.phase}, {"x_from", r.x_from}, {"x_to", r.x_to}});
  json invariants = json::array();
  for (const Invariant& i : map.invariants) {
    // An unsolved change has no temperature, only the bracket it lies in.
    if (i.kind == InvariantKind::Unsolved)
      invariants.push_back({{"T", nullptr},
                            {"bracket", json::array({i.T_from, i.T_to})},
                            {"kind", kind_name(i.kind)},
                            {"phases", i.phases},
                            {"compositions", i.compositions}});
    else
      invariants.push_back(
          {{"T", i.T}, {"kind", kind_name(i.kind)}, {"phases", i.phases}, {"compositions", i.compositions}});
    // When any complement tells, the whole list is written, keeping indexes aligned with
    // compositions.
    if (std::any_of(i.complements.begin(), i.complements.end(), complement_tells))
      invariants.back()["complements"] = i.complements;
    // Written only when jumping_phase is nonzero; map_from_json reads it back only for unsolved
    // changes.
    if (i.jumping_phase) invariants.back()["energy_jump"] = {{"phase", i.jumping_phase}, {"J/mol", i.jump}};
  }
  json document = {
      {"format", "phasediagram-map"},
      {"version", 1},
      {"system", {{"phases", phases}, {"TLOW", map.system.TLOW}, {"THIGH", map.system.THIGH}}},
      {"grid", {{"from", map.grid.from}, {"to", map.grid.to}, {"step", map.grid.step}}},
      {"tielines", tielines},
      {"single_phase", ranges},
      {"invariants", invariants},
  };
  // A database's map names its elements, so that a plot can label the axes
  // and convert to mass fractions without being told.
  if (!map.elements.empty()) {
    json elements = json::array();
    for (std::size_t k = 0; k < map.elements.size(); ++k)
      elements.push_back({{"name", map.elements[k]}, {"mass", k < map.masses.size() ? map.masses[k] : 0.0}});
    document["system"]["elements"] = elements;
  }
  if (!map.database.empty()) document["system"]["database"] = map.database;
  if (map.pressure) document["system"]["pressure"] = *map.pressure;
  // A map drawn without a phase says so, so that no picture of it looks whole.
  if (!map.left_out.empty()) {
    json left_out = json::array();
    for (const LeftOutPhase& phase : map.left_out) left_out.push_back({{"name", phase.name}, {"reason", phase.reason}});
    document["system"]["left_out"] = left_out;
  }
  // A database's comments may be in any encoding; JSON holds UTF-8 only.
  return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Every key read with at() must be present, and a missing one raises a json exception reported as
// a malformed document.
PhaseMap map_from_json(std::string_view text) {
  PhaseMap map;
  try {
    const json document = json::parse(text);
    // value() gives an empty string when "format" is missing, so a missing and a different format
    // fail alike.
    if (!document.is_object() || document.value("format", std::string()) != "phasediagram-map")
      throw MapJsonError("not a phasediagram-map document (\"format\" is missing or different)");
    if (whole_number_from(document.at("version"), "\"version\"") != 1)
      throw MapJsonError("unknown version of the map document");
    const json& system = document.at("system");
    // The "number" key is not read; a phase's number comes from its position in the list.
    for (const json& phase : system.at("phases")) {
      Phase p;
      p.name = phase.at("name").get<std::string>();
      p.GA = linear_from(phase.at("GA"));
      p.GB = linear_from(phase.at("GB"));
      const json& L = phase.at("L");
      if (!L.is_array() || L.size() != 3) throw MapJsonError("\"L\" must hold three coefficient pairs");
      for (std::size_t m = 0; m < 3; ++m) p.L[m] = linear_from(L.at(m));
      // A phase without "liquid" is taken as not liquid.
      p.liquid = phase.value("liquid", false);
      map.system.phases.push_back(p);
    }
    if (system.contains("elements")) {
      const json& elements = system.at("elements");
      // Exactly two entries, for A and B, are accepted.
      if (!elements.is_array() || elements.size() != 2)
        throw MapJsonError("malformed map document: \"elements\" must name A and B");
      for (const json& element : elements) {
        map.elements.push_back(element.at("name").get<std::string>());
        map.masses.push_back(element.at("mass").get<double>());
      }
    }
    if (system.contains("database")) map.database = system.at("database").get<std::string>();
    if (system.contains("pressure")) {
      map.pressure = system.at("pressure").get<double>();
      // The negated test refuses NaN and infinity as well as zero or less.
      if (!(std::isfinite(*map.pressure) && *map.pressure > 0.0))
        throw MapJsonError("malformed map document: \"pressure\" must be a positive number of pascals");
    }
    if (system.contains("left_out"))
      for (const json& phase : system.at("left_out"))
        map.left_out.push_back({phase.at("name").get<std::string>(), phase.at("reason").get<std::string>(), true});
    map.system.TLOW = whole_number_from(system.at("TLOW"), "\"TLOW\"");
    map.system.THIGH = whole_number_from(system.at("THIGH"), "\"THIGH\"");
    const json& grid = document.at("grid");
    // The grid's values are not checked here; check_sense does that after parsing.
    map.grid = {grid.at("from").get<double>(), grid.at("to").get<double>(), grid.at("step").get<double>()};
    for (const json& t : document.at("tielines")) {
      map.tielines.push_back({t.at("T").get<double>(), whole_number_from(t.at("phase_a"), "\"phase_a\""),
                              t.at("x_a").get<double>(), whole_number_from(t.at("phase_b"), "\"phase_b\""),
                              t.at("x_b").get<double>()});
      if (t.contains("y_a")) map.tielines.back().y_a = t.at("y_a").get<double>();
      if (t.contains("y_b")) map.tielines.back().y_b = t.at("y_b").get<double>();
    }
    for (const json& r : document.at("single_phase"))
      map.single_phase.push_back({r.at("T").get<double>(), whole_number_from(r.at("phase"), "\"phase\""),
                                  r.at("x_from").get<double>(), r.at("x_to").get<double>()});
    for (const json& i : document.at("invariants")) {
      // T starts at 0.0 and is set below from the bracket or from "T".
      Invariant invariant{0.0, kind_from(i.at("kind").get<std::string>()),
                          whole_numbers_from(i.at("phases"), "\"phases\""),
                          i.at("compositions").get<std::vector<double>>()};
      if (i.contains("complements")) {
        invariant.complements = i.at("complements").get<std::vector<double>>();
        // When given, there must be one complement per composition.
        if (invariant.complements.size() != invariant.compositions.size())
          throw MapJsonError("malformed map document: \"complements\" must match \"compositions\"");
      }
      if (invariant.kind == InvariantKind::Unsolved) {
        const json& bracket = i.at("bracket");
        if (!bracket.is_array() || bracket.size() != 2)
          throw MapJsonError("malformed map document: an unsolved change's \"bracket\" must be [from, to]");
        invariant.T_from = bracket.at(0).get<double>();
        invariant.T_to = bracket.at(1).get<double>();
        // An unsolved change sits at the middle of its bracket: [900, 910] gives 905.
        invariant.T = 0.5 * (invariant.T_from + invariant.T_to);
        if (i.contains("energy_jump")) {
          const json& jump = i.at("energy_jump");
          invariant.jumping_phase = whole_number_from(jump.at("phase"), "\"phase\"");
          invariant.jump = jump.at("J/mol").get<double>();
        }
      } else {
        invariant.T = i.at("T").get<double>();
      }
      map.invariants.push_back(std::move(invariant));
    }
  } catch (const json::exception& malformed) {
    // Parse errors, missing keys and wrong types all surface as MapJsonError with the nlohmann
    // message appended.
    throw MapJsonError(std::string("malformed map document: ") + malformed.what());
  }
  // Outside the try, so its errors reach the caller as they are, without the "malformed" prefix.
  check_sense(map);
  return map;
}

}  // namespace map_files
