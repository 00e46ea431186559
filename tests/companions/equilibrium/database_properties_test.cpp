// The relations every map keeps, on the shipped databases and on real
// assessments of other authors (tests/fixtures/corpus/): naming the
// elements the other way round mirrors the map, a phase that is never stable
// changes nothing, a coarser grid finds the same invariants, and a tie-line
// to a pure solid ends where its element's potential is the solid's G.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/database_system.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/phase_mapping.h"
#include "example_database.h"
#include "source_file.h"

namespace {

using equilibrium::PhaseMap;

struct Database {
  const char* file;  // in examples/databases/, or tests/fixtures/corpus/ with "corpus/"
  const char* A;
  const char* B;
  double from, to;  // every invariant inside; full ranges cost too much at 2 K
  // The functions the elements' reference states are written with.
  const char* reference_A;
  const char* reference_B;
};

const std::vector<Database>& databases() {
  static const std::vector<Database> all = {
      {"pbsn.tdb", "PB", "SN", 300, 0, "GHSERPB#", "GHSERSN#"},
      {"alzn_mey.tdb", "AL", "ZN", 300, 0, "GHSERAL#", "GHSERZN#"},
      {"cumg.tdb", "CU", "MG", 700, 1400, "GHSERCU#", "GHSERMG#"},
      {"corpus/cumg_parameters.tdb", "CU", "MG", 650, 1400, "GHSERCU#", "GHSERMG#"},
      {"corpus/crtiv_ghosh.tdb", "TI", "V", 1100, 2250, "GHSERTI#", "GHSERV#"},
      {"corpus/crtiv_ghosh.tdb", "CR", "V", 300, 2250, "GHSERCR#", "GHSERV#"},
      {"corpus/CrFeNb_Jacob2016.tdb", "CR", "FE", 700, 1850, "GHSERCR#", "GHSERFE#"},
      {"corpus/gibbs_phase_rule.tdb", "FE", "C", 1000, 1700, "GHSERFE#", "GHSERCC#"},
  };
  return all;
}

std::string database_text(const Database& d) {
  const std::string file = d.file;
  return file.starts_with("corpus/") ? test_support::source_file("tests/fixtures/" + file)
                                     : maptest::example_database_text(file);
}

equilibrium::System system_of(const Database& d, bool mirrored = false) {
  return mirrored ? maptest::database_system_of(database_text(d), d.B, d.A)
                  : maptest::database_system_of(database_text(d), d.A, d.B);
}

// The first line that declares a phase, where phases listed before it take
// the first numbers.
std::size_t first_phase_line(const std::string& text) {
  std::size_t line = 0;
  while (line < text.size()) {
    const std::size_t word = text.find_first_not_of(" \t", line);
    if (word != std::string::npos && text.compare(word, 6, "PHASE ") == 0) return line;
    const std::size_t end = text.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return std::string::npos;
}

PhaseMap map_of(const equilibrium::System& system, const Database& d, double step) {
  const double to = d.to > 0 ? d.to : equilibrium::default_database_to(system);
  return equilibrium::compute_map(system, {d.from, to, step});
}

std::string name(const PhaseMap& map, int phase) { return map.system.phases[std::size_t(phase - 1)].name; }

// An invariant as names and compositions, sorted, so that the order of its
// phases does not count (a mirror reverses three-phase points).
std::vector<std::pair<double, std::string>> members(const PhaseMap& map, const equilibrium::Invariant& point,
                                                    bool mirror) {
  std::vector<std::pair<double, std::string>> found;
  for (std::size_t k = 0; k < point.phases.size(); ++k) {
    const double x = k < point.compositions.size() ? point.compositions[k] : NAN;
    found.emplace_back(mirror ? 1.0 - x : x, name(map, point.phases[k]));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Same kinds and phases at temperatures within 1e-6 K, with compositions
// within 1e-7 (read as 1 − x in `b` when `mirror`).
void expect_same_invariants(const PhaseMap& a, const PhaseMap& b, bool mirror) {
  EXPECT_TRUE(equilibrium::complete(a));
  EXPECT_TRUE(equilibrium::complete(b));
  ASSERT_EQ(a.invariants.size(), b.invariants.size());
  for (std::size_t i = 0; i < a.invariants.size(); ++i) {
    const equilibrium::Invariant& p = a.invariants[i];
    const equilibrium::Invariant& q = b.invariants[i];
    SCOPED_TRACE(std::string(kind_name(p.kind)) + " at " + std::to_string(p.T) + " K");
    EXPECT_EQ(p.kind, q.kind);
    EXPECT_NEAR(p.T, q.T, 1e-6);
    const auto mp = members(a, p, false), mq = members(b, q, mirror);
    ASSERT_EQ(mp.size(), mq.size());
    for (std::size_t k = 0; k < mp.size(); ++k) {
      EXPECT_EQ(mp[k].second, mq[k].second);
      EXPECT_NEAR(mp[k].first, mq[k].first, 1e-7) << mp[k].second;
    }
  }
}

// Each database's map at 5 K, made once for every test here.
const std::vector<PhaseMap>& maps_at_5K() {
  static const std::vector<PhaseMap> maps = [] {
    std::vector<PhaseMap> made;
    for (const Database& d : databases()) made.push_back(map_of(system_of(d), d, 5.0));
    return made;
  }();
  return maps;
}

TEST(DatabaseProperties, NamingTheElementsTheOtherWayRoundMirrorsTheMap) {
  for (std::size_t i = 0; i < databases().size(); ++i) {
    const Database& d = databases()[i];
    SCOPED_TRACE(d.file);
    expect_same_invariants(maps_at_5K()[i], map_of(system_of(d, true), d, 5.0), true);
  }
}

// An ideal solution 50 kJ/mol above the elements' reference states, and a
// compound halfway between them as high, listed first so that every other
// phase's number moves too.
TEST(DatabaseProperties, APhaseThatIsNeverStableChangesNothing) {
  for (std::size_t i = 0; i < databases().size(); ++i) {
    const Database& d = databases()[i];
    SCOPED_TRACE(d.file);
    const std::string A = d.A, B = d.B, first = d.reference_A, second = d.reference_B;
    const std::string never =
        " PHASE NEVER_LIQUID % 1 1 !\n CONSTITUENT NEVER_LIQUID :" + A + "," + B + " : !\n PARAMETER G(NEVER_LIQUID," +
        A + ";0) 298.15 +50000+" + first + "; 3000 N !\n" + " PARAMETER G(NEVER_LIQUID," + B + ";0) 298.15 +50000+" +
        second + "; 3000 N !\n" + " PHASE NEVER_AB % 2 1 1 !\n CONSTITUENT NEVER_AB :" + A + " : " + B + " : !\n" +
        " PARAMETER G(NEVER_AB," + A + ":" + B + ";0) 298.15 +100000+" + first + "+" + second + "; 3000 N !\n";
    std::string text = database_text(d);
    const std::size_t phases = first_phase_line(text);
    ASSERT_NE(phases, std::string::npos);
    text.insert(phases, never);
    const PhaseMap with_never = map_of(maptest::database_system_of(text, d.A, d.B), d, 5.0);
    const PhaseMap& map = maps_at_5K()[i];
    ASSERT_EQ(with_never.system.phases.size(), map.system.phases.size() + 2);
    expect_same_invariants(map, with_never, false);
    ASSERT_EQ(map.tielines.size(), with_never.tielines.size());
    for (std::size_t k = 0; k < map.tielines.size(); ++k) {
      const equilibrium::TieLine& t = map.tielines[k];
      const equilibrium::TieLine& u = with_never.tielines[k];
      ASSERT_EQ(t.T, u.T);
      EXPECT_EQ(name(map, t.phase_a), name(with_never, u.phase_a)) << t.T;
      EXPECT_EQ(name(map, t.phase_b), name(with_never, u.phase_b)) << t.T;
      EXPECT_NEAR(t.x_a, u.x_a, 1e-7) << t.T;
      EXPECT_NEAR(t.x_b, u.x_b, 1e-7) << t.T;
    }
  }
}

TEST(DatabaseProperties, AGridOf2KAndOneOf5KFindTheSameInvariants) {
  for (std::size_t i = 0; i < databases().size(); ++i) {
    const Database& d = databases()[i];
    SCOPED_TRACE(d.file);
    expect_same_invariants(map_of(system_of(d), d, 2.0), maps_at_5K()[i], false);
  }
}

// Cu-Mg's hcp holds magnesium only; a solver that stopped short left the
// liquidus beside it at its starting grid composition.
TEST(DatabaseProperties, ATieLineToAPureSolidEndsWhereItsElementHasTheSolidsEnergy) {
  int checked = 0;
  for (std::size_t i = 0; i < databases().size(); ++i) {
    SCOPED_TRACE(databases()[i].file);
    const PhaseMap& map = maps_at_5K()[i];
    for (const equilibrium::TieLine& t : map.tielines) {
      const auto at = [&](int phase) {
        return equilibrium::phase_model(map.system.phases[std::size_t(phase - 1)])->curve_at(t.T);
      };
      const auto a = at(t.phase_a), b = at(t.phase_b);
      if (b->point() != 1.0 || a->point()) continue;
      ++checked;
      EXPECT_EQ(t.x_b, 1.0);
      EXPECT_NEAR(a->mu_B(equilibrium::Composition::from_x(t.x_a)), b->G(equilibrium::Composition::from_x(1.0)), 1e-4)
          << name(map, t.phase_a) << " at " << t.T << " K";
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
