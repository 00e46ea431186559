// The records of a TDB file: split at '!', comments dropped, each record's
// keyword dispatched; references between records (functions, phases, type
// definitions, default commands) are resolved once the whole file is read.
#include "tdb/tdb_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tdb/temperature_expression.h"

namespace tdb {

namespace {

struct Record {
  std::string text;  // upper case, line breaks as spaces
  int line = 0;
};

// Splits the file into records ended by '!'. A '$' that opens a line, or a
// record, comments out the rest of that line.
std::vector<Record> records_of(std::string_view contents, bool& unfinished) {
  std::vector<Record> records;
  Record current;
  bool started = false;  // the record holds more than spaces
  int line = 1;
  bool line_start = true;
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const char c = contents[k];
    if (c == '$' && (line_start || !started)) {
      while (k + 1 < contents.size() && contents[k + 1] != '\n') ++k;
      continue;
    }
    if (c == '\n') {
      ++line;
      line_start = true;
      if (started) current.text += ' ';
      continue;
    }
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (space) {
      if (started) current.text += ' ';
      continue;
    }
    line_start = false;
    if (c == '!') {
      if (started) records.push_back(std::move(current));
      current = Record{};
      started = false;
      continue;
    }
    if (!started) current.line = line;
    started = true;
    current.text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
    // Information for people, or settings of an interactive session: none
    // changes a Gibbs energy.
    KeywordName{"DEFINE_SYSTEM_DEFAULT", Keyword::skipped},
    KeywordName{"REFERENCE", Keyword::skipped},
    KeywordName{"LIST_OF_REFERENCES", Keyword::skipped},
    KeywordName{"ADD_REFERENCES", Keyword::skipped},
    KeywordName{"DATABASE_INFO", Keyword::skipped},
    KeywordName{"VERSION_DATE", Keyword::skipped},
    KeywordName{"ASSESSED_SYSTEMS", Keyword::skipped},
    KeywordName{"TEMPERATURE_LIMITS", Keyword::skipped},
};

// A keyword written whole or shortened to a prefix that names one keyword only.
std::optional<Keyword> keyword_of(const std::string& word) {
  std::optional<Keyword> found;
  int matches = 0;
  for (const KeywordName& k : kKeywords) {
    const std::string_view name = k.name;
    if (name == word) return k.keyword;
    if (word.size() >= 3 && name.starts_with(word)) {
      found = k.keyword;
      ++matches;
    }
  }
  return matches == 1 ? found : std::nullopt;
}

double number_of(const std::string& word, int line, const std::string& what) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
    throw TdbError(line, what + ": \"" + word + "\" is not a number");
  return value;
}

// "NAME:L" → NAME and the suffix letter (0 when none).
std::pair<std::string, char> name_and_suffix(const std::string& word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string::npos) return {word, 0};
  return {word.substr(0, colon), colon + 1 < word.size() ? word[colon + 1] : char(0)};
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::string without(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out += c;
  return out;
}

struct PendingParameter {
  std::string phase;
  PhaseParameter parameter;
  WrittenFunction value;
  std::string designation;
};

struct TypeDefinition {
  char code = 0;
  std::string phase;
  std::optional<MagneticOrdering> magnetic;
  std::string disordered_part;
};

struct DefaultCommand {
  bool reject = true;
  std::vector<std::string> phases;
};

class Reader {
 public:
  DatabaseDescription read(std::string_view contents);

 private:
  void element(const Record& r, const std::vector<std::string>& w);
  void species(const Record& r, const std::vector<std::string>& w);
  void function(const Record& r, const std::vector<std::string>& w);
  void type_definition(const Record& r, const std::vector<std::string>& w);
  void phase(const Record& r, const std::vector<std::string>& w);
  void constituent(const Record& r, const std::vector<std::string>& w);
  void parameter(const Record& r);
  void default_command(const std::vector<std::string>& w);
  void resolve();

  PhaseDescription* phase_named(const std::string& name) {
    for (PhaseDescription& p : db_.phases)
      if (p.name == name) return &p;
    return nullptr;
  }
  bool species_known(const std::string& name) const {
    return db_.element(name) != nullptr || db_.species_named(name) != nullptr;
  }

  DatabaseDescription db_;
  FunctionTable functions_;
  std::vector<std::string> function_names_;
  std::map<std::string, std::string> type_codes_;  // phase → its type codes
  std::vector<TypeDefinition> type_definitions_;
  std::vector<PendingParameter> parameters_;
  std::vector<DefaultCommand> default_commands_;
};

void Reader::element(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 4) throw TdbError(r.line, "ELEMENT needs a name, a reference phase and a mass");
  if (db_.element(w[1]) != nullptr) throw TdbError(r.line, "element " + w[1] + " is defined twice");
  db_.elements.push_back({w[1], w[2], number_of(w[3], r.line, "the mass of " + w[1])});
}

// A formula such as CU1MG2 or FE/+2: element names, the longest that fits
// first, each with an optional amount, then an optional charge after '/'.
void Reader::species(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 3) throw TdbError(r.line, "SPECIES needs a name and a formula");
  if (species_known(w[1])) throw TdbError(r.line, "species " + w[1] + " is defined twice");
  SpeciesDescription s{w[1], {}, 0.0};
  std::string formula = w[2];
  if (const std::size_t slash = formula.find('/'); slash != std::string::npos) {
    std::string charge = formula.substr(slash + 1);
    formula.resize(slash);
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
      throw TdbError(r.line,
                     "the formula " + w[2] + " of " + s.name + " names no element at \"" + formula.substr(k) + "\"");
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
  if (w.size() < 3) throw TdbError(r.line, "FUNCTION needs a name, a lower limit and an expression");
  if (functions_.defined(w[1])) throw TdbError(r.line, "function " + w[1] + " is defined twice");
  const std::size_t after_name = r.text.find(w[1], r.text.find(w[0]) + w[0].size()) + w[1].size();
  functions_.define(w[1], parse_ranges(std::string_view(r.text).substr(after_name), "function " + w[1], r.line));
  function_names_.push_back(w[1]);
}

// "TYPE_DEFINITION c GES A_P_D PHASE MAGNETIC factor p" and "... DIS_PART
// PHASE"; every other amendment leaves G alone.
void Reader::type_definition(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 2) throw TdbError(r.line, "TYPE_DEFINITION needs a type code");
  TypeDefinition definition;
  definition.code = w[1][0];
  if (w.size() >= 6 && w[2] == "GES" && w[3].starts_with("A")) {
    definition.phase = name_and_suffix(w[4]).first;
    if (w[5].starts_with("MAG")) {
      if (w.size() < 8) throw TdbError(r.line, "a MAGNETIC type definition needs its factor and the structure factor");
      definition.magnetic = MagneticOrdering{number_of(w[6], r.line, "the antiferromagnetic factor"),
                                             number_of(w[7], r.line, "the structure factor")};
      if (definition.magnetic->antiferromagnetic_factor == 0.0 || !(definition.magnetic->structure_factor > 0.0))
        throw TdbError(r.line, "a MAGNETIC type definition needs a factor other than 0 and a structure factor above 0");
    } else if (w[5].starts_with("DIS")) {
      definition.disordered_part = w.size() > 6 ? split(w[6], ',').front() : "";
    }
  }
  type_definitions_.push_back(std::move(definition));
}

void Reader::phase(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 4) throw TdbError(r.line, "PHASE needs a name, type codes and the number of sublattices");
  const auto [name, suffix] = name_and_suffix(w[1]);
  if (phase_named(name) != nullptr) throw TdbError(r.line, "phase " + name + " is defined twice");
  PhaseDescription p;
  p.name = name;
  p.line = r.line;
  const double count = number_of(w[3], r.line, "the number of sublattices of " + name);
  if (count < 1 || count > 10 || count != std::floor(count))
    throw TdbError(r.line, "phase " + name + ": \"" + w[3] + "\" is not a number of sublattices from 1 to 10");
  if (w.size() != 4 + std::size_t(count))
    throw TdbError(r.line, "phase " + name + " has " + w[3] + " sublattices but " + std::to_string(w.size() - 4) +
                               " site numbers");
  for (std::size_t s = 0; s < std::size_t(count); ++s) {
    p.sites.push_back(number_of(w[4 + s], r.line, "the sites of " + name));
    if (!(p.sites.back() > 0.0)) throw TdbError(r.line, "phase " + name + ": a sublattice needs sites above 0");
  }
  p.liquid = suffix == 'L' || name.starts_with("LIQ");
  if (suffix == 'Y') p.unsupported.push_back("an ionic liquid");
  if (suffix == 'G') p.unsupported.push_back("a gas");
  if (suffix == 'A') p.unsupported.push_back("an aqueous solution");
  if (suffix == 'B' || suffix == 'F') p.unsupported.push_back("order-disorder partitioning");
  type_codes_[name] = w[2];
  db_.phases.push_back(std::move(p));
}

void Reader::constituent(const Record& r, const std::vector<std::string>& w) {
  if (w.size() < 2) throw TdbError(r.line, "CONSTITUENT needs a phase");
  const std::string name = name_and_suffix(w[1]).first;
  PhaseDescription* p = phase_named(name);
  if (p == nullptr) throw TdbError(r.line, "constituents of phase " + name + ", which is not defined");
  std::string rest;
  for (std::size_t k = 2; k < w.size(); ++k) rest += w[k];
  std::vector<std::string> sublattices = split(without(rest, "%"), ':');
  if (sublattices.size() < 2 || !sublattices.front().empty() || !sublattices.back().empty())
    throw TdbError(r.line, "the constituents of " + name + " must be written :A,B: ... :");
  sublattices.erase(sublattices.begin());
  sublattices.pop_back();
  if (sublattices.size() != p->sites.size())
    throw TdbError(r.line, "phase " + name + " has " + std::to_string(p->sites.size()) + " sublattices but " +
                               std::to_string(sublattices.size()) + " lists of constituents");
  p->species.clear();
  for (const std::string& list : sublattices) {
    p->species.push_back(split(list, ','));
    for (const std::string& s : p->species.back())
      if (!species_known(s))
        throw TdbError(r.line, "constituent \"" + s + "\" of " + name + " is neither an element nor a species");
  }
}

void Reader::parameter(const Record& r) {
  const std::size_t open = r.text.find('(');
  const std::size_t close = r.text.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    throw TdbError(r.line, "a PARAMETER needs a designation such as G(PHASE,A:B;0)");
  const std::string designation = without(r.text.substr(open, close - open + 1), " ");
  const std::vector<std::string> head = words_of(r.text.substr(0, open));
  const std::string quantity = head.size() == 2 ? head[1] : "";
  PendingParameter pending;
  pending.designation = quantity + designation;
  const std::string inside = designation.substr(1, designation.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string::npos) throw TdbError(r.line, "parameter " + pending.designation + " names no constituents");
  pending.phase = name_and_suffix(inside.substr(0, comma)).first;
  std::string array = inside.substr(comma + 1);
  if (const std::size_t semicolon = array.find(';'); semicolon != std::string::npos) {
    const std::string order = array.substr(semicolon + 1);
    array.resize(semicolon);
    const double value = number_of(order, r.line, "the order of " + pending.designation);
    if (value < 0 || value > 20 || value != std::floor(value))
      throw TdbError(r.line,
                     "parameter " + pending.designation + ": order " + order + " is not a whole number from 0 to 20");
    pending.parameter.order = int(value);
  }
  for (const std::string& list : split(without(array, "%"), ':')) {
    if (list == "*")
      pending.parameter.species.emplace_back();
    else
      pending.parameter.species.push_back(split(list, ','));
  }
  pending.parameter.line = r.line;
  if (quantity == "G" || quantity == "L")
    pending.parameter.quantity = PhaseQuantity::gibbs_energy;
  else if (quantity == "TC")
    pending.parameter.quantity = PhaseQuantity::curie_temperature;
  else if (quantity == "BMAGN" || quantity == "BM")
    pending.parameter.quantity = PhaseQuantity::bohr_magnetons;
  else
    pending.designation.insert(0, "?");  // a quantity this reader does not model: kept as unsupported
  pending.value = parse_ranges(std::string_view(r.text).substr(close + 1), "parameter " + pending.designation, r.line);
  parameters_.push_back(std::move(pending));
}

// REJECT_PHASE and RESTORE_PHASE (any abbreviation of both words); the
// session settings beside them do not touch the phases.
void Reader::default_command(const std::vector<std::string>& w) {
  if (w.size() < 2) return;
  const std::vector<std::string> parts = split(w[1], '_');
  if (parts.size() != 2 || !parts[1].starts_with("PH")) return;
  const bool reject = std::string_view("REJECT").starts_with(parts[0]) && parts[0].size() >= 3;
  const bool restore = std::string_view("RESTORE").starts_with(parts[0]) && parts[0].size() >= 3;
  if (!reject && !restore) return;
  DefaultCommand command{reject, {}};
  for (std::size_t k = 2; k < w.size(); ++k)
    for (const std::string& name : split(w[k], ','))
      if (!name.empty()) command.phases.push_back(name_and_suffix(name).first);
  default_commands_.push_back(std::move(command));
}

void Reader::resolve() {
  for (const std::string& name : function_names_) {
    WrittenFunction call;
    call.pieces.push_back({1.0, {WrittenTerm{1.0, 0, false, name}}});
    functions_.expand(call);  // reports an undefined or circular reference
  }
  for (PendingParameter& pending : parameters_) {
    PhaseDescription* p = phase_named(pending.phase);
    const int line = pending.parameter.line;
    if (p == nullptr)
      throw TdbError(line,
                     "parameter " + pending.designation + " for phase " + pending.phase + ", which is not defined");
    if (pending.designation.front() == '?') {
      functions_.expand(pending.value);
      p->unsupported.push_back("the parameter " + pending.designation.substr(1));
      continue;
    }
    if (pending.parameter.species.size() != p->sites.size())
      throw TdbError(line, "parameter " + pending.designation + " names " +
                               std::to_string(pending.parameter.species.size()) + " sublattices, but " + p->name +
                               " has " + std::to_string(p->sites.size()));
    for (std::size_t s = 0; s < p->sites.size(); ++s)
      for (const std::string& name : pending.parameter.species[s])
        if (s >= p->species.size() ||
            std::find(p->species[s].begin(), p->species[s].end(), name) == p->species[s].end())
          throw TdbError(line, "parameter " + pending.designation + ": " + name +
                                   " is not a constituent of sublattice " + std::to_string(s + 1) + " of " + p->name);
    pending.parameter.value = functions_.expand(pending.value);
    p->parameters.push_back(std::move(pending.parameter));
  }
  for (const TypeDefinition& definition : type_definitions_) {
    PhaseDescription* p = phase_named(definition.phase);
    if (p == nullptr || type_codes_[p->name].find(definition.code) == std::string::npos) continue;
    if (definition.magnetic) p->magnetic = definition.magnetic;
    if (!definition.disordered_part.empty())
      p->unsupported.push_back("order-disorder partitioning with " + definition.disordered_part);
  }
  for (const DefaultCommand& command : default_commands_)
    for (PhaseDescription& p : db_.phases)
      if (std::find(command.phases.begin(), command.phases.end(), p.name) != command.phases.end() ||
          std::find(command.phases.begin(), command.phases.end(), "*") != command.phases.end())
        p.rejected_by_default = command.reject;
  for (const PhaseDescription& p : db_.phases)
    if (p.species.empty()) throw TdbError(p.line, "phase " + p.name + " has no CONSTITUENT record");
}

DatabaseDescription Reader::read(std::string_view contents) {
  bool unfinished = false;
  const std::vector<Record> records = records_of(contents, unfinished);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Record& r = records[k];
    if (unfinished && k + 1 == records.size())
      throw TdbError(r.line, "the file ends inside a record that no '!' closes");
    const std::vector<std::string> w = words_of(r.text);
    const std::optional<Keyword> keyword = keyword_of(w[0]);
    if (!keyword) throw TdbError(r.line, "unknown keyword " + w[0]);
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
      case Keyword::skipped:
        break;
    }
  }
  resolve();
  return std::move(db_);
}

}  // namespace

DatabaseDescription read_tdb(std::string_view contents) { return Reader().read(contents); }

bool looks_like_tdb(std::string_view contents) {
  std::size_t k = contents.find_first_not_of(" \t\r\n");
  if (k == std::string_view::npos) return false;
  if (contents[k] == '$') return true;
  std::size_t end = k;
  while (end < contents.size() && (std::isalpha(static_cast<unsigned char>(contents[end])) || contents[end] == '_'))
    ++end;
  std::string word(contents.substr(k, end - k));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return keyword_of(word).has_value();
}

}  // namespace tdb
