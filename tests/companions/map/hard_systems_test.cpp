// Systems that once made the map miss a point, invent one or name it wrongly:
// congruent points at the end of the phase sequence, changes that coincide,
// two gaps in one phase, a change hidden beside a pure component's
// transition, phases equal at their ends, and kinds named after which phase
// forms. Each is also mapped with A and B swapped, which must mirror it.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "map/map_tables.h"
#include "map/number_text.h"
#include "system_builder.h"

namespace {

using equilibrium::InvariantKind;

struct Expected {
  InvariantKind kind;
  double T;
  std::vector<double> x;  // compositions to 1e-7, when given
};

struct Case {
  const char* name;
  const char* answers;               // one line, "/" for a line end
  std::vector<Expected> invariants;  // every invariant but the pure components' transitions
  double step = 1.0;
  bool nearly_pure_solids = false;  // tie-lines within 1e-6 of an end are right
  bool no_liquid = false;
};

const Case kCases[] = {
    {"lens minimum",
     "2/0 0/0 0/-10000 10/-12000 10/0 0/0 0/0 0/8000 0/0 0/0 0/700 1300",
     {{InvariantKind::Congruent, 887.5, {0.375, 0.375}}}},
    {"congruent point at the B end of the sequence",
     "3/0 0/0 0/-12000 10/-10000 10/-13000 10/4000 0/0 0/0 0/0 0/8000 0/0 0/0 0/15000 0/0 0/0 0/700 1350",
     {{InvariantKind::Congruent, 887.5, {0.625, 0.625}}, {InvariantKind::Peritectic, 1001.1009524682, {}}}},
    {"two eutectics at one temperature",
     "4/0 0/0 0/-10000 10/-2000 10/-2000 10/-10000 10/0 10/0 10/-10000 0/0 0/0 0/10000 0/0 0/0 0/10000 0/0 0/0 "
     "0/-40000 0/0 0/0 0/500 1100",
     {{InvariantKind::Eutectic, 700.649971498, {}},
      {InvariantKind::Eutectic, 700.649971498, {}},
      {InvariantKind::Congruent, 750, {0.5, 0.5}}}},
    {"two gaps closing together",
     "1/0 0/0 0/0 0/-100000 0/100000 0/600 1200",
     {{InvariantKind::Critical, 1002.325394916, {0.0917517095}},
      {InvariantKind::Critical, 1002.325394916, {0.9082482905}}}},
    {"two gaps closing apart",
     "1/0 0/0 0/0 0/-103000 0/100000 0/600 1200",
     {{InvariantKind::Critical, 900.453425124, {0.912658726}}, {InvariantKind::Critical, 1046.06603963, {}}}},
    {"a change beside a pure component's transition",
     "4/0 0/0 0/-12007.4 12/2000 10/-10007 10/0 10/5000 10/-12000 10/-5000 0/0 0/0 0/15000 0/0 0/0 0/10000 0/0 0/0 "
     "0/10000 0/0 0/0 0/900 1100",
     {{InvariantKind::Metatectic, 1000.113107434, {}}}},
    {"metatectic",
     "4/0 0/0 0/-17600 12/0 10/-15000 10/-7000 10/10000 0/-6000 10/-20000 0/0 0/0 0/10000 0/0 0/0 0/10000 0/0 0/0 "
     "0/10000 0/0 0/0 0/400 1600",
     {{InvariantKind::Metatectic, 1275.079082354, {}}}},
    {"a phase below another with the same ends",
     "4/0 0/0 0/-4770 7.9419/-3030 13.9186/-2770 7.9419/-7030 13.9186/-4770 7.9419/-3030 13.9186/5000 0/0 0/0 "
     "0/1000 0/0 0/0 0/12000 0/0 0/0 0/900 0/0 0/0 0/400 610",
     {{InvariantKind::Eutectic, 454.8159515162, {}}}},
    {"the same, 1 J/mol apart at B",
     "4/0 0/0 0/-4770 7.9419/-3030 13.9186/-2770 7.9419/-7030 13.9186/-4770 7.9419/-3031 13.9186/5000 0/0 0/0 "
     "0/1000 0/0 0/0 0/12000 0/0 0/0 0/1000 0/0 0/0 0/400 610",
     {{InvariantKind::Eutectic, 454.3424775738, {}}}},
    // Every interaction 1e6 J/mol but a strongly negative liquid one: the
    // solids are pure to 1e-78 and better.
    {"extreme dilution",
     "4/0 0/0 0/-10000 10/20000 0/20000 0/-12000 10/1000000 0/1000000 0/0 0/0 0/0 0/1000000 0/0 0/0 0/1000000 0/0 0/0 "
     "0/-4000000 1000/0 0/0 0/400 2000",
     {{InvariantKind::Eutectic, 692.361394894, {}}},
     1.0,
     true},
    // Phase 2 lies 3.4e-4 J/mol above the gap's tangent at 1000 and 1001 K
    // and is stable only in between.
    {"a field within one grid interval",
     "2/-12814 0/-12814 0/0.7073386 1.979873/0.7073386 1.979873/20000 0/0 0/0 0/-40000 0/0 0/0 0/900 1100",
     {{InvariantKind::Eutectoid, 1000.081657189, {0.1691588666, 0.5, 0.8308411334}},
      {InvariantKind::Peritectoid, 1000.918397890, {0.1697376661, 0.5, 0.8302623339}}},
     1.0,
     false,
     true},
    {"two solids of A equal at a grid temperature",
     "3/0 0/0 0/-13260 9.7644/-17480 10.1157/-11260 8.1644/-12480 10.1157/11000 0/0 0/0 0/10000 0/0 0/0 0/5000 0/0 "
     "0/0 0/1200 1800",
     {{InvariantKind::Peritectic, 1453.650265440, {}}}},
};

std::vector<const equilibrium::Invariant*> inner(const equilibrium::PhaseMap& map) {
  std::vector<const equilibrium::Invariant*> found;
  for (const auto& invariant : map.invariants)
    if (invariant.kind != InvariantKind::Melting && invariant.kind != InvariantKind::Allotropic)
      found.push_back(&invariant);
  return found;
}

void expect_invariants(const equilibrium::PhaseMap& map, const std::vector<Expected>& expected, bool mirror) {
  EXPECT_TRUE(equilibrium::complete(map));
  const auto found = inner(map);
  ASSERT_EQ(found.size(), expected.size());
  for (const Expected& e : expected) {
    bool matched = false;
    for (const equilibrium::Invariant* f : found) {
      if (f->kind != e.kind || std::fabs(f->T - e.T) > 1e-8) continue;
      if (!e.x.empty()) {
        ASSERT_EQ(f->compositions.size(), e.x.size());
        bool same = true;
        for (std::size_t k = 0; k < e.x.size(); ++k) {
          const double want = mirror ? 1.0 - e.x[e.x.size() - 1 - k] : e.x[k];
          same = same && std::fabs(f->compositions[k] - want) < 1e-7;
        }
        if (!same) continue;
      }
      matched = true;
    }
    EXPECT_TRUE(matched) << equilibrium::kind_name(e.kind) << " at " << e.T;
  }
}

TEST(HardSystems, EveryPointFoundOnceNamedRightInBothOrders) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const equilibrium::System system = maptest::answers(c.answers, !c.no_liquid);
    const equilibrium::Grid grid{double(system.TLOW), double(system.THIGH), c.step};
    {
      SCOPED_TRACE("as given");
      expect_invariants(equilibrium::compute_map(system, grid), c.invariants, false);
    }
    {
      SCOPED_TRACE("A and B swapped");
      expect_invariants(equilibrium::compute_map(maptest::mirrored(system), grid), c.invariants, true);
    }
  }
}

// Phases equal at the ends must not give tie-lines between them there, nor
// points where they touch, nor single-phase slivers at a tie.
TEST(HardSystems, NoPhaseIsStableAboveTheTangentOfOthers) {
  const equilibrium::System system = maptest::answers(kCases[10].answers, false);
  ASSERT_STREQ(kCases[10].name, "a field within one grid interval");
  equilibrium::EnvelopeSolver solver(system);
  for (double T : {1000.0, 1001.0}) {
    const equilibrium::Envelope envelope = solver.at(T);
    EXPECT_EQ(envelope.phases, (std::vector<int>{1, 1})) << T;
  }
  EXPECT_EQ(solver.at(1000.5).phases, (std::vector<int>{1, 2, 1}));
}

TEST(HardSystems, PhasesEqualAtTheirEndsInventNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const equilibrium::System system = maptest::answers(c.answers, !c.no_liquid);
    const equilibrium::PhaseMap map =
        equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), c.step});
    for (const equilibrium::TieLine& t : map.tielines) {
      ASSERT_GT(t.x_b - t.x_a, 1e-9) << "at " << t.T;
      if (c.nearly_pure_solids) continue;
      ASSERT_GT(t.x_a, 1e-6) << "at " << t.T;
      ASSERT_LT(t.x_b, 1.0 - 1e-6) << "at " << t.T;
    }
    // No slivers: at most the five fields that the two eutectics have
    // between them at any one temperature.
    std::size_t at_one_T = 0;
    for (std::size_t k = 0; k < map.single_phase.size(); ++k) {
      at_one_T = k > 0 && map.single_phase[k].T == map.single_phase[k - 1].T ? at_one_T + 1 : 1;
      ASSERT_LE(at_one_T, 5u) << "at " << map.single_phase[k].T;
    }
  }
}

}  // namespace

// Two fcc phases with the same pure energies, one lower towards A and one
// towards B: each point names the phase stable there, the melting points too.
TEST(HardSystems, PhasesSharingPureEnergiesAreNamedWhereEachIsStable) {
  const std::string answers =
      "3/0 0/0 0/-11280 9.1341/-13260 9.7644/-11280 9.1341/-13260 9.7644/19044.4 -6.77438/-3320 4.62/0 0/"
      "28217.1 -6.79363/13203.8 -2.65994/0 0/30217.1 -6.79363/9203.8 -2.65994/0 0/900 1400";
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "A and B swapped" : "as given");
    equilibrium::System system = maptest::answers(answers);
    if (mirror) system = maptest::mirrored(system);
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, {900, 1400, 1});
    std::vector<std::vector<int>> phases;
    for (const auto& invariant : map.invariants) phases.push_back(invariant.phases);
    const std::vector<std::vector<int>> as_given{{2, 1, 3}, {2, 1}, {3, 1}};
    const std::vector<std::vector<int>> swapped{{3, 1, 2}, {2, 1}, {3, 1}};  // by temperature
    EXPECT_EQ(phases, mirror ? swapped : as_given);
  }
}

// Every interaction 1e6 J/mol: phase 2 dissolves B to about 1e-135 at 400 K,
// where μB = GB + R·T·ln x + L1 in it equals G(B) of nearly pure phase 3.
TEST(HardSystems, AnExtremeSolubilityKeepsItsRelativeAccuracy) {
  const equilibrium::System system = maptest::answers(
      "4/0 0/0 0/-10000 10/20000 0/20000 0/-12000 10/1000000 0/1000000 0/0 0/0 0/0 0/1000000 0/0 0/0 0/1000000 0/0 0/0 "
      "0/1000000 0/0 0/0 0/400 2000");
  equilibrium::EnvelopeSolver solver(system);
  for (double T : {400.0, 401.0, 550.0}) {
    SCOPED_TRACE(T);
    const equilibrium::Envelope envelope = solver.at(T);
    ASSERT_EQ(envelope.phases, (std::vector<int>{2, 3}));
    const double RT = equilibrium::kGasConstant * T;
    const double closed = std::exp(-(20000 + 1e6 - (-12000 + 10 * T)) / RT);
    EXPECT_NEAR(envelope.tielines[0].x_a / closed, 1.0, 1e-9);
  }
}

// At the eutectic of the extreme dilution, phase 3 holds A to about 1e-76,
// which a double x cannot tell from 1. Its complement satisfies
// μA = G(A) + R·T·ln y + L1·x² of phase 3 equal to μA of the phase between,
// and the table writes x from it.
TEST(HardSystems, ANearlyPureCompositionNearOneKeepsItsComplement) {
  const equilibrium::System system = maptest::answers(kCases[9].answers);
  ASSERT_STREQ(kCases[9].name, "extreme dilution");
  const equilibrium::PhaseMap map = equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), 1.0});
  const auto found = inner(map);
  ASSERT_EQ(found.size(), 1u);
  const equilibrium::Invariant& eutectic = *found[0];
  ASSERT_EQ(eutectic.phases.size(), 3u);
  ASSERT_EQ(eutectic.phases[2], 3);
  ASSERT_EQ(eutectic.complements.size(), 3u);
  const double y = eutectic.complements[2];
  const auto liquid =
      equilibrium::phase_model(system.phases[std::size_t(eutectic.phases[1] - 1)])->curve_at(eutectic.T);
  const double RT = equilibrium::kGasConstant * eutectic.T;
  const double mu_A = liquid->mu_A(equilibrium::Composition::from_x(eutectic.compositions[1]));
  const double closed = std::exp((mu_A - 20000 - 1e6) / RT);
  EXPECT_NEAR(y / closed, 1.0, 1e-9);
  EXPECT_LT(y, 1e-60);

  const std::string csv = mapcli::invariants_csv(map, false, cli::Units{});
  const std::string row = csv.substr(csv.find("\n" + mapcli::shortest(eutectic.T) + ",eutectic,") + 1);
  const std::string compositions = row.substr(0, row.find('\n')).substr(row.rfind(',', row.find('\n')) + 1);
  EXPECT_EQ(compositions.substr(compositions.rfind(';') + 1), mapcli::one_less(y));
}
