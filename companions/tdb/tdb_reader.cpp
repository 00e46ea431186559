// The records of a TDB file: split at '!', comments dropped, each record's
// keyword dispatched; references between records (functions, phases, type
// definitions, default commands) are resolved once the whole file is read.
#include "tdb/tdb_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/fields.h"
#include "tdb/function_table.h"
#include "tdb/temperature_expression.h"

namespace tdb {

namespace {

using files::split;

struct Record {
  std::string text;                  // upper case, line breaks as spaces
  std::vector<std::uint32_t> where;  // the offset in the file of each character of `text`
  int line = 0;
};

// The text without a UTF-8 byte-order mark before it and without the
// end-of-file bytes (0x1A) some editors leave after the last record.
std::string_view without_marks(std::string_view contents) {
  if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);
  if (const std::size_t eof = contents.find('\x1A'); eof != std::string_view::npos)
    if (contents.find_first_not_of("\x1A \t\r\n", eof) == std::string_view::npos) contents = contents.substr(0, eof);
  return contents;
}

// Splits the file into records ended by '!'. A '$' that opens a line, or a
// record, comments out the rest of that line.
std::vector<Record> records_of(std::string_view contents, bool& unfinished) {
  std::vector<Record> records;
  Record current;
  bool started = false;  // the record holds more than spaces
  int line = 1;
  bool line_start = true;
  const auto space = [&](std::size_t k) {
    if (started) {
      current.text += ' ';
      current.where.push_back(std::uint32_t(k));
    }
  };
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const char c = contents[k];
    if (c == '$' && (line_start || !started)) {
      while (k + 1 < contents.size() && contents[k + 1] != '\n') ++k;
      continue;
    }
    if (c == '\n') {
      ++line;
      line_start = true;
      space(k);
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) || c == '\0' || c == '\x1A') {
      space(k);
      continue;
    }
    line_start = false;
    if (c == '!') {
      if (started) records.push_back(std::move(current));
      current = Record{};
      started = false;
      continue;
    }
    // A quote left after a '!' (the end of a quoted text) opens no record.
    if (!started && (c == '"' || c == '\'')) continue;
    if (!started) current.line = line;
    started = true;
    current.text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    current.where.push_back(std::uint32_t(k));
  }
  unfinished = started;
  if (unfinished) records.push_back(std::move(current));
  return records;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && text[k] == ' ') ++k;
    const std::size_t start = k;
    while (k < text.size() && text[k] != ' ') ++k;
    if (k > start) words.emplace_back(text.substr(start, k - start));
  }
  return words;
}

enum class Keyword {
  element,
  species,
  function,
  type_definition,
  phase,
  constituent,
  parameter,
  default_command,
  temperature_limits,
  skipped
};

struct KeywordName {
  const char* name;
  Keyword keyword;
};

constexpr std::array kKeywords{
    KeywordName{"ELEMENT", Keyword::element},
    KeywordName{"SPECIES", Keyword::species},
    KeywordName{"FUNCTION", Keyword::function},
    KeywordName{"TYPE_DEFINITION", Keyword::type_definition},
    KeywordName{"PHASE", Keyword::phase},
    KeywordName{"CONSTITUENT", Keyword::constituent},
    KeywordName{"PARAMETER", Keyword::parameter},
    KeywordName{"DEFAULT_COMMAND", Keyword::default_command},
    KeywordName{"TEMPERATURE_LIMITS", Keyword::temperature_limits},
    // Information for people, or settings of an interactive session: none
    // changes a Gibbs energy.
    KeywordName{"DEFINE_SYSTEM_DEFAULT", Keyword::skipped},
    KeywordName{"DEFINE_SYSTEM_ELEMENT", Keyword::skipped},
    KeywordName{"REFERENCE", Keyword::skipped},
    KeywordName{"REFERENCE_FILE", Keyword::skipped},
    KeywordName{"LIST_OF_REFERENCES", Keyword::skipped},
    KeywordName{"ADD_REFERENCES", Keyword::skipped},
    KeywordName{"DATABASE_INFO", Keyword::skipped},
    KeywordName{"VERSION_DATE", Keyword::skipped},
    KeywordName{"VERSION_DATA", Keyword::skipped},
    KeywordName{"ASSESSED_SYSTEMS", Keyword::skipped},
};

std::vector<std::string_view> parts_of(std::string_view word) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= word.size(); ++k)
    if (k == word.size() || word[k] == '_' || word[k] == '-') {
      parts.push_back(word.substr(start, k - start));
      start = k + 1;
    }
  return parts;
}

// Whether `word` abbreviates `name` part by part: each of its parts, between
// '_' or '-', a prefix of the name's part in the same place.
bool abbreviates(std::string_view word, std::string_view name) {
  const std::vector<std::string_view> written = parts_of(word);
  const std::vector<std::string_view> full = parts_of(name);
  if (written.size() > full.size() || written.front().empty()) return false;
  for (std::size_t k = 0; k < written.size(); ++k)
    if (!full[k].starts_with(written[k])) return false;
  return true;
}

// A keyword written whole or abbreviated so that it names one keyword only
// (abbreviations of several records that are all skipped skip as well).
std::optional<Keyword> keyword_of(const std::string& word) {
  std::optional<Keyword> found;
  bool ambiguous = false;
  for (const KeywordName& k : kKeywords) {
    if (word == k.name) return k.keyword;
    if (abbreviates(word, k.name)) {
      ambiguous = ambiguous || (found && *found != k.keyword);
      found = k.keyword;
    }
  }
  return ambiguous ? std::nullopt : found;
}

std::string keyword_list() {
  std::string list;
  for (const KeywordName& k : kKeywords) list += (list.empty() ? "" : ", ") + std::string(k.name);
  return list;
}

double number_of(const std::string& word, int line, const std::string& what) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
    throw TdbError(line, what + ": expected a number, found \"" + word + "\"");
  return value;
}

// "NAME:L" → NAME and the suffix letter (0 when none).
std::pair<std::string, char> name_and_suffix(const std::string& word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string::npos) return {word, 0};
  return {word.substr(0, colon), colon + 1 < word.size() ? word[colon + 1] : char(0)};
}

// Names separated by commas or blanks, the empty ones dropped.
std::vector<std::string> names_in(std::string_view text) {
  std::vector<std::string> names;
  for (const std::string& part : split(text, ','))
    for (std::string& name : words_of(part)) names.push_back(std::move(name));
  return names;
}

std::string without(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out += c;
  return out;
}

// Quantities that are no part of G: mobilities, diffusivities, volumes and
// their expansivities, viscosity, conductivities, resistivity.
bool outside_gibbs_energy(std::string_view quantity) {
  static const std::set<std::string_view> kQuantities{"MQ", "MF", "DQ",   "DF",  "V0",   "VA",   "VB",  "VC",
                                                      "VK", "VS", "VISC", "ETA", "THCD", "ELRS", "RHO", "SIGM"};
  return kQuantities.count(quantity) != 0;
}

struct PendingParameter {
  std::string phase;
  PhaseParameter parameter;
  WrittenFunction value;
  std::string designation;
  bool modelled = true;  // a quantity the phases take
};

struct TypeDefinition {
  char code = 0;
  std::string phase;  // "@": every phase with this type code
  std::optional<MagneticOrdering> magnetic;
  std::string refused;  // why the phases of this type cannot be taken; empty when they can
  std::string disordered_part;
  int line = 0;
};

struct DefaultCommand {
  bool reject = true;
  std::vector<std::string> phases;
};

class Reader {
 public:
  Reader(std::string_view contents, const ReadOptions& options)
      : contents_(contents), options_(options), functions_({options.pressure, 8.31451}) {}
  DatabaseDescription read();

 private:
  void element(const Record& r, const std::vector<std::string>& w);
  void species(const Record& r, const std::vector<std::string>& w);
  void function(const Record& r, const std::vector<std::string>& w);
  void type_definition(const Record& r, const std::vector<std::string>& w);
  void phase(const Record& r, const std::vector<std::string>& w);
  void constituent(const Record& r, const std::vector<std::string>& w);
  void parameter(const Record& r);
  void default_command(const std::vector<std::string>& w);
  void temperature_limits(const Record& r, const std::vector<std::string>& w);
  void resolve();
  void resolve_parameter(PendingParameter& pending);

  WrittenFunction ranges(const Record& r, std::size_t from, const std::string& what);
  void fault(int line, const std::string& message) {
    if (faults_.size() < kMaxFaults) faults_.push_back({line, message});
  }
  // `consequence` ("ignored") closes a warning; a fault under --strict
  // states the problem alone.
  void warn(int line, const std::string& message, const std::string& consequence) {
    if (options_.strict)
      fault(line, message);
    else
      db_.warnings.push_back({line, message + ": " + consequence});
  }

  PhaseDescription* phase_named(const std::string& name) {
    const auto found = phase_index_.find(name);
    return found == phase_index_.end() ? nullptr : &db_.phases[found->second];
  }
  bool species_known(const std::string& name) const {
    return db_.element(name) != nullptr || db_.species_named(name) != nullptr;
  }

  std::string_view contents_;
  ReadOptions options_;
  DatabaseDescription db_;
  FunctionTable functions_;
  DefaultLimits limits_;
  std::map<std::string, std::size_t> phase_index_;
  std::vector<TypeDefinition> type_definitions_;
  std::vector<PendingParameter> parameters_;
  std::vector<DefaultCommand> default_commands_;
  std::vector<Fault> faults_;
};

// The expression of `r` from `from` in its text; a fault in it names its
// line and column in the file.
WrittenFunction Reader::ranges(const Record& r, std::size_t from, const std::string& what) {
  try {
    WrittenFunction f = parse_ranges(std::string_view(r.text).substr(from), what, limits_);
    f.line = r.line;
    return f;
  } catch (const ExpressionFault& e) {
    const std::size_t at = std::min(from + e.offset, r.where.size() - 1);
    const std::size_t offset = r.where[at];
    const int line = 1 + int(std::count(contents_.begin(), contents_.begin() + std::ptrdiff_t(offset), '\n'));
    const std::size_t line_start = contents_.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t column = line_start == std::string_view::npos || offset == 0 ? offset + 1 : offset - line_start;
    throw TdbError(line, "column " + std::to_string(column) + ": " + e.message);
  }
}

void Reader::element(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 3) throw TdbError(r.line, "ELEMENT: expected a name, a reference phase and a mass");
  if (db_.element(w[1]) != nullptr) throw TdbError(r.line, "element " + w[1] + " is defined twice");
  db_.elements.push_back({w[1], w[2], w.size() > 3 ? number_of(w[3], r.line, "the mass of " + w[1]) : 0.0});
}

// A formula such as CU1MG2, (AL)2O3 or FE/+2: element names, the longest that
// fits first, each with an optional amount, then an optional charge after
// '/' (or a sign at the end).
void Reader::species(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 3) throw TdbError(r.line, "SPECIES: expected a name and a formula");
  if (species_known(w[1])) throw TdbError(r.line, "species " + w[1] + " is defined twice");
  SpeciesDescription s{w[1], {}, 0.0};
  std::string formula = without(w[2], "()");
  std::size_t sign = formula.find('/');
  if (sign == std::string::npos) sign = formula.find_first_of("+-");
  if (sign != std::string::npos) {
    std::string charge = formula.substr(sign + (formula[sign] == '/' ? 1 : 0));
    formula.resize(sign);
    if (charge == "+" || charge == "-") charge += '1';
    if (!charge.empty() && charge.front() == '+') charge.erase(0, 1);
    s.charge = number_of(charge, r.line, "the charge of " + s.name);
  }
  std::size_t k = 0;
  while (k < formula.size()) {
    std::size_t best = 0;
    for (const auto& e : db_.elements)
      if (e.name.size() > best && formula.compare(k, e.name.size(), e.name) == 0) best = e.name.size();
    if (best == 0)
      throw TdbError(
          r.line, "species " + s.name + ": the formula " + w[2] + " names no element at \"" + formula.substr(k) + "\"");
    const std::string element = formula.substr(k, best);
    k += best;
    std::size_t end = k;
    while (end < formula.size() && (std::isdigit(static_cast<unsigned char>(formula[end])) || formula[end] == '.'))
      ++end;
    s.formula.emplace_back(element,
                           end > k ? number_of(formula.substr(k, end - k), r.line, "the formula of " + s.name) : 1.0);
    k = end;
  }
  db_.species.push_back(std::move(s));
}

void Reader::function(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 3) throw TdbError(r.line, "FUNCTION: expected a name, a lower limit and an expression");
  if (functions_.defined(w[1])) throw TdbError(r.line, "function " + w[1] + " is defined twice");
  const std::size_t after_name = r.text.find(w[1], r.text.find(w[0]) + w[0].size()) + w[1].size();
  functions_.define(w[1], ranges(r, after_name, "function " + w[1]));
}

// "TYPE_DEFINITION c GES A_P_D PHASE MAGNETIC factor p" and "... DIS_PART
// PHASE"; the other amendments (composition sets, never-stable flags, ...)
// leave G alone.
void Reader::type_definition(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 2) throw TdbError(r.line, "TYPE_DEFINITION: expected a type code");
  TypeDefinition definition;
  definition.code = w[1][0];
  definition.line = r.line;
  if (w.size() >= 6 && w[2].starts_with("G") && w[3].starts_with("A")) {
    definition.phase = name_and_suffix(w[4]).first;
    if (abbreviates(w[5], "MAGNETIC")) {
      if (w.size() < 8)
        throw TdbError(r.line, "a MAGNETIC type definition: expected the antiferromagnetic and the structure factor");
      definition.magnetic = MagneticOrdering{number_of(without(w[6], ","), r.line, "the antiferromagnetic factor"),
                                             number_of(without(w[7], ","), r.line, "the structure factor")};
      if (definition.magnetic->antiferromagnetic_factor == 0.0 || !(definition.magnetic->structure_factor > 0.0))
        definition.refused = "a magnetic ordering with antiferromagnetic factor " + w[6] + " and structure factor " +
                             w[7] + " (line " + std::to_string(r.line) + ")";
    } else if (abbreviates(w[5], "DISORDERED_PART") || abbreviates(w[5], "DIS_PART")) {
      definition.disordered_part = w.size() > 6 ? split(w[6], ',').front() : "";
    }
  }
  type_definitions_.push_back(std::move(definition));
}

void Reader::phase(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 4) throw TdbError(r.line, "PHASE: expected a name, type codes and the number of sublattices");
  const auto [name, suffix] = name_and_suffix(w[1]);
  if (phase_named(name) != nullptr) throw TdbError(r.line, "phase " + name + " is defined twice");
  PhaseDescription p;
  p.name = name;
  p.line = r.line;
  const double count = number_of(w[3], r.line, "the number of sublattices of " + name);
  if (count < 1 || count > 10 || count != std::floor(count))
    throw TdbError(r.line, "phase " + name + ": \"" + w[3] + "\" is not a number of sublattices from 1 to 10");
  if (w.size() < 4 + std::size_t(count))
    throw TdbError(r.line, "phase " + name + " has " + w[3] + " sublattices but " + std::to_string(w.size() - 4) +
                               " site numbers");
  for (std::size_t s = 0; s < std::size_t(count); ++s) {
    p.sites.push_back(number_of(w[4 + s], r.line, "the sites of " + name));
    if (!(p.sites.back() > 0.0)) throw TdbError(r.line, "phase " + name + ": a sublattice needs sites above 0");
  }
  p.liquid = suffix == 'L' || name.starts_with("LIQ");
  p.ionic_liquid = suffix == 'Y';
  if (suffix == 'Y') p.unsupported.push_back("an ionic liquid");
  if (suffix == 'G') p.unsupported.push_back("a gas");
  if (suffix == 'A') p.unsupported.push_back("an aqueous solution");
  if (suffix == 'B' || suffix == 'F') p.unsupported.push_back("order-disorder partitioning");
  p.type_codes = w[2];
  phase_index_[name] = db_.phases.size();
  db_.phases.push_back(std::move(p));
}

// ":A,B%:VA:" or ": A B : VA :": sublattices between colons, constituents
// between commas or blanks, '%' marking the major ones.
void Reader::constituent(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 2) throw TdbError(r.line, "CONSTITUENT: expected a phase");
  const std::string name = name_and_suffix(w[1]).first;
  PhaseDescription* p = phase_named(name);
  if (p == nullptr) throw TdbError(r.line, "constituents of phase " + name + ", which is not defined");
  const std::size_t after_name = r.text.find(w[1], r.text.find(w[0]) + w[0].size()) + w[1].size();
  std::string rest = r.text.substr(after_name);
  rest = rest.substr(0, rest.find_last_of(':') == std::string::npos ? rest.size() : rest.find_last_of(':') + 1);
  std::vector<std::string> sublattices = split(rest, ':');
  if (sublattices.size() < 3 || !words_of(sublattices.front()).empty())
    throw TdbError(r.line, "the constituents of " + name + ": expected :A,B: ... :");
  sublattices.erase(sublattices.begin());
  sublattices.pop_back();
  if (sublattices.size() != p->sites.size())
    throw TdbError(r.line, "phase " + name + " has " + std::to_string(p->sites.size()) + " sublattices but " +
                               std::to_string(sublattices.size()) + " lists of constituents");
  p->species.clear();
  p->major_species.clear();
  for (const std::string& list : sublattices) {
    p->species.emplace_back();
    p->major_species.emplace_back();
    for (const std::string& written : names_in(list)) {
      const std::string s = without(written, "%");
      if (s.empty()) continue;
      if (!species_known(s))
        throw TdbError(r.line, "constituent \"" + s + "\" of " + name + " is neither an element nor a species");
      p->species.back().push_back(s);
      if (written.find('%') != std::string::npos) p->major_species.back().push_back(s);
    }
    if (p->species.back().empty()) throw TdbError(r.line, "phase " + name + ": a sublattice without constituents");
  }
}

void Reader::parameter(const Record& r) {
  const std::size_t open = r.text.find('(');
  const std::size_t close = r.text.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos)
    throw TdbError(r.line, "PARAMETER: expected a designation such as G(PHASE,A:B;0)");
  const std::string designation = without(r.text.substr(open, close - open + 1), " ");
  const std::vector<std::string> head = words_of(r.text.substr(0, open));
  const std::string quantity = head.size() == 2 ? head[1] : "";
  PendingParameter pending;
  pending.designation = quantity + designation;
  const std::string inside = designation.substr(1, designation.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string::npos)
    throw TdbError(r.line, "parameter " + pending.designation + ": expected the phase, a comma and the constituents");
  // "MQ(FCC_A1&FE,...)": the species after '&' is the one a mobility moves.
  pending.phase = name_and_suffix(split(inside.substr(0, comma), '&').front()).first;
  std::string array = inside.substr(comma + 1);
  if (const std::size_t semicolon = array.find(';'); semicolon != std::string::npos) {
    const std::string order = array.substr(semicolon + 1);
    array.resize(semicolon);
    const double value = order.empty() ? 0.0 : number_of(order, r.line, "the order of " + pending.designation);
    if (value < 0 || value > 20 || value != std::floor(value))
      throw TdbError(r.line,
                     "parameter " + pending.designation + ": order " + order + " is not a whole number from 0 to 20");
    pending.parameter.order = int(value);
  }
  for (const std::string& list : split(without(array, "%"), ':')) {
    if (list == "*") {
      pending.parameter.species.emplace_back();
      continue;
    }
    std::vector<std::string> names = split(list, ',');
    // The constituents of an interaction in alphabetical order, the value as
    // written: G(L,W,C;1) is G(L,C,W;1).
    std::sort(names.begin(), names.end());
    pending.parameter.species.push_back(std::move(names));
  }
  pending.parameter.line = r.line;
  if (quantity == "G" || quantity == "L")
    pending.parameter.quantity = PhaseQuantity::gibbs_energy;
  else if (quantity == "TC")
    pending.parameter.quantity = PhaseQuantity::curie_temperature;
  else if (quantity == "BMAGN" || quantity == "BM")
    pending.parameter.quantity = PhaseQuantity::bohr_magnetons;
  else if (quantity == "THETA")
    pending.parameter.quantity = PhaseQuantity::einstein_temperature;
  else if (quantity == "LNTH" || quantity == "LNTHETA")
    pending.parameter.quantity = PhaseQuantity::log_einstein_temperature;
  else if (quantity == "GD")
    pending.parameter.quantity = PhaseQuantity::two_state_energy;
  else
    pending.modelled = false;
  pending.value = ranges(r, close + 1, "parameter " + pending.designation);
  parameters_.push_back(std::move(pending));
}

// REJECT_PHASE and RESTORE_PHASE (any abbreviation of both words); the
// session settings beside them do not touch the phases.
void Reader::default_command(const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  const bool reject = abbreviates(w[1], "REJECT_PHASE") && parts_of(w[1]).size() == 2;
  const bool restore = abbreviates(w[1], "RESTORE_PHASE") && parts_of(w[1]).size() == 2;
  if (reject == restore) return;
  DefaultCommand command{reject, {}};
  for (std::size_t k = 2; k < w.size(); ++k)
    for (const std::string& name : split(w[k], ','))
      if (!name.empty()) command.phases.push_back(name_and_suffix(name).first);
  default_commands_.push_back(std::move(command));
}

void Reader::temperature_limits(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 3) throw TdbError(r.line, "TEMPERATURE_LIMITS: expected a lower and an upper limit");
  const double lower = number_of(w[1], r.line, "the lower temperature limit");
  const double upper = number_of(w[2], r.line, "the upper temperature limit");
  if (!(upper > lower)) throw TdbError(r.line, "TEMPERATURE_LIMITS: the upper limit must lie above the lower");
  limits_ = {lower, upper};
}

std::string shortest(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Energies that overflow (1E308*1E308, T**4000) would make every state of a
// phase unstable without a word: a parameter must be finite at both ends of
// each of its ranges.
void check_finite(const PhaseParameter& p, const std::string& designation) {
  double from = p.value.lower;
  for (const TemperaturePiece& piece : p.value.pieces) {
    // At 0 K, T·ln T is 0·(−∞): the check starts at 1 K.
    for (double T : {std::max(from, 1.0), std::max(piece.upper, 1.0)}) {
      const double v = p.value.value(T), s = p.value.slope(T);
      if (!std::isfinite(v) || !std::isfinite(s))
        throw TdbError(p.line, "parameter " + designation + " is not a finite number at " + shortest(T) + " K");
    }
    from = piece.upper;
  }
}

void Reader::resolve_parameter(PendingParameter& pending) {
  const int line = pending.parameter.line;
  PhaseDescription* p = phase_named(pending.phase);
  if (p == nullptr) {
    warn(line,
         "parameter " + pending.designation + " is for phase " + pending.phase + ", which the file does not define",
         "ignored");
    return;
  }
  if (!pending.modelled) {
    const std::string quantity = pending.designation.substr(0, pending.designation.find('('));
    if (outside_gibbs_energy(quantity))
      p->other_parameters.push_back({pending.designation, line});
    else
      p->unsupported.push_back("the parameter " + pending.designation);
    return;
  }
  // An ionic liquid's neutral species are written on the second sublattice
  // alone: the first takes any cation.
  if (p->ionic_liquid && p->sites.size() == 2 && pending.parameter.species.size() == 1)
    pending.parameter.species.insert(pending.parameter.species.begin(), std::vector<std::string>{});
  if (pending.parameter.species.size() != p->sites.size()) {
    warn(line,
         "parameter " + pending.designation + " names " + std::to_string(pending.parameter.species.size()) +
             " sublattices, but " + p->name + " has " + std::to_string(p->sites.size()),
         "ignored");
    return;
  }
  for (std::size_t s = 0; s < p->sites.size(); ++s)
    for (const std::string& name : pending.parameter.species[s])
      if (s >= p->species.size() ||
          std::find(p->species[s].begin(), p->species[s].end(), name) == p->species[s].end()) {
        warn(line,
             "parameter " + pending.designation + ": " + name + " is not a constituent of sublattice " +
                 std::to_string(s + 1) + " of " + p->name,
             "ignored");
        return;
      }
  try {
    pending.parameter.value = functions_.expand(pending.value, "parameter " + pending.designation);
  } catch (const ExpansionFault& e) {
    throw TdbError(e.line, e.message);
  }
  check_finite(pending.parameter, pending.designation);
  p->parameters.push_back(std::move(pending.parameter));
}

void Reader::resolve() {
  try {
    functions_.expand_all();
  } catch (const ExpansionFault& e) {
    fault(e.line, e.message);
    return;  // the parameters would repeat the fault
  }
  for (PendingParameter& pending : parameters_) {
    try {
      resolve_parameter(pending);
    } catch (const TdbError& e) {
      fault(e.line(), e.what());
    }
  }
  for (const ReadWarning& w : functions_.undefined_references()) warn(w.line, w.message, "taken as 0");
  for (const TypeDefinition& definition : type_definitions_)
    for (PhaseDescription& p : db_.phases) {
      if (p.type_codes.find(definition.code) == std::string::npos) continue;
      if (definition.phase != "@" && definition.phase != p.name) continue;
      if (!definition.refused.empty())
        p.unsupported.push_back(definition.refused);
      else if (definition.magnetic)
        p.magnetic = definition.magnetic;
      if (!definition.disordered_part.empty()) {
        p.disordered_part = definition.disordered_part;
        p.unsupported.push_back("order-disorder partitioning with " + definition.disordered_part);
      }
    }
  for (const DefaultCommand& command : default_commands_)
    for (PhaseDescription& p : db_.phases)
      if (std::find(command.phases.begin(), command.phases.end(), p.name) != command.phases.end() ||
          std::find(command.phases.begin(), command.phases.end(), "*") != command.phases.end())
        p.rejected_by_default = command.reject;
  for (const PhaseDescription& p : db_.phases)
    if (p.species.empty()) fault(p.line, "phase " + p.name + " has no CONSTITUENT record");
}

DatabaseDescription Reader::read() {
  bool unfinished = false;
  const std::vector<Record> records = records_of(contents_, unfinished);
  for (std::size_t k = 0; k < records.size() && faults_.size() < kMaxFaults; ++k) {
    const Record& r = records[k];
    try {
      if (unfinished && k + 1 == records.size())
        throw TdbError(r.line, "the file ends inside a record that no '!' closes");
      const std::vector<std::string> w = words_of(r.text);
      const std::optional<Keyword> keyword = keyword_of(w[0]);
      if (!keyword)
        throw TdbError(r.line, "unknown keyword " + w[0].substr(0, 40) + "; expected one of " + keyword_list() +
                                   " (or an abbreviation of one)");
      switch (*keyword) {
        case Keyword::element:
          element(r, w);
          break;
        case Keyword::species:
          species(r, w);
          break;
        case Keyword::function:
          function(r, w);
          break;
        case Keyword::type_definition:
          type_definition(r, w);
          break;
        case Keyword::phase:
          phase(r, w);
          break;
        case Keyword::constituent:
          constituent(r, w);
          break;
        case Keyword::parameter:
          parameter(r);
          break;
        case Keyword::default_command:
          default_command(w);
          break;
        case Keyword::temperature_limits:
          temperature_limits(r, w);
          break;
        case Keyword::skipped:
          break;
      }
    } catch (const TdbError& e) {
      fault(e.line(), e.what());
    }
  }
  if (faults_.empty()) resolve();
  if (!faults_.empty()) throw TdbError(std::move(faults_));
  return std::move(db_);
}

}  // namespace

DatabaseDescription read_tdb(std::string_view contents, const ReadOptions& options) {
  return Reader(without_marks(contents), options).read();
}

bool looks_like_tdb(std::string_view contents) {
  contents = without_marks(contents);
  std::size_t k = contents.find_first_not_of(" \t\r\n");
  if (k == std::string_view::npos) return false;
  if (contents[k] == '$') return true;
  std::size_t end = k;
  while (end < contents.size() &&
         (std::isalpha(static_cast<unsigned char>(contents[end])) || contents[end] == '_' || contents[end] == '-'))
    ++end;
  std::string word(contents.substr(k, end - k));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return !word.empty() && keyword_of(word).has_value();
}

std::string_view quantity_keyword(PhaseQuantity quantity) {
  switch (quantity) {
    case PhaseQuantity::gibbs_energy:
      return "G";
    case PhaseQuantity::curie_temperature:
      return "TC";
    case PhaseQuantity::bohr_magnetons:
      return "BMAGN";
    case PhaseQuantity::einstein_temperature:
      return "THETA";
    case PhaseQuantity::log_einstein_temperature:
      return "LNTH";
    case PhaseQuantity::two_state_energy:
      return "GD";
  }
  return "?";
}

}  // namespace tdb
