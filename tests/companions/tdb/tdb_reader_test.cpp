// Reading TDB databases: expressions expanded into powers of T, the records
// of phases and their parameters, the phases a binary takes, and every
// malformed file refused with its line and reason.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/binary_selection.h"
#include "tdb/tdb_reader.h"

namespace {

using tdb::DatabaseDescription;
using tdb::PhaseQuantity;

const char* const kFunctions = R"($ every form of term, continued lines, references in any order
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT A  FCC_A1 10.5 0 0 !
 ELEMENT B  BCC_A2 20.25 0 0 !
 FUNCTION F3 300 +2*F2#-T;  2000 N REF7 !
 FUNCTION F2 300 +F1#+1.5E-3*T**(3)
     -T**(-1); 1500 Y
     +F1#; 2000 N !
 funct F1 300 +1000-2*T+3*T*LN(T)+4E-3*T**2+5*T**-1+6*LN(T)
    +.5E2*T**(+2); 1000 Y  -500+T; 2000 N !
 PHASE LIQUID:L % 1 1 !
 CONST LIQUID:L :A,B: !
 PARA G(LIQUID,A;0) 300 +F3#; 2000 N !
 PARA G(LIQUID,B;0) 300 0; 2000 N !
)";

double F1(double T) {
  if (T > 1000) return -500 + T;
  return 1000 - 2 * T + 3 * T * std::log(T) + 4e-3 * T * T + 5 / T + 6 * std::log(T) + 50 * T * T;
}
double F1_slope(double T) {
  if (T > 1000) return 1;
  return -2 + 3 * (std::log(T) + 1) + 8e-3 * T - 5 / (T * T) + 6 / T + 100 * T;
}
double F3(double T) { return 2 * (F1(T) + (T <= 1500 ? 1.5e-3 * T * T * T - 1 / T : 0.0)) - T; }
double F3_slope(double T) { return 2 * (F1_slope(T) + (T <= 1500 ? 4.5e-3 * T * T + 1 / (T * T) : 0.0)) - 1; }

TEST(TdbReader, ExpressionsExpandIntoPowersOfTAcrossNestedReferences) {
  const DatabaseDescription db = tdb::read_tdb(kFunctions);
  ASSERT_EQ(db.phases.size(), 1u);
  const tdb::TemperatureFunction& f = db.phases[0].parameters.at(0).value;
  ASSERT_EQ(f.pieces.size(), 3u);  // split where F1 and F2 change
  EXPECT_EQ(f.lower, 300);
  EXPECT_EQ(f.pieces[0].upper, 1000);
  EXPECT_EQ(f.pieces[1].upper, 1500);
  EXPECT_EQ(f.pieces[2].upper, 2000);
  for (double T : {300.0, 500.0, 1000.0, 1200.0, 1500.0, 1800.0, 2500.0}) {
    SCOPED_TRACE(T);
    EXPECT_NEAR(f.value(T), F3(T), 1e-12 * std::abs(F3(T)));
    EXPECT_NEAR(f.slope(T), F3_slope(T), 1e-12 * std::abs(F3_slope(T)));
  }
  EXPECT_TRUE(db.phases[0].liquid);
  EXPECT_EQ(db.element("B")->mass, 20.25);
}

const char* const kPhases = R"(
 ELEMENT /- ELECTRON_GAS 0 0 0 !
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT CU FCC_A1 63.546 5004.1 33.15 !
 ELEMENT MG HCP_A3 24.305 4998 32.671 !
 ELEMENT O  GAS 15.999 0 0 !
 SPECIES CUMG2 CU1MG2 !
 SPECIES CU+2 CU/+2 !
 SPECIES MG1 MG !
 TYPE_DEFINITION % SEQ * !
 DEFINE_SYSTEM_DEFAULT ELEMENT 2 !
 DEFAULT_COMMAND DEF_SYS_ELEMENT VA /- !
 DEFAULT_COMMAND REJECT_PHASE GONE KEPT !
 DEFAULT_COMMAND RESTORE_PHASE KEPT !
 LIST_OF_REFERENCES
   NUMBER SOURCE
   REF1 'An assessment; of some kind' !
 TYPE_DEFINITION & GES A_P_D FCC_A1 MAGNETIC -3.0 2.80000E-01 !
 TYPE_DEFINITION ' GES A_P_D BCC_B2 DIS_PART BCC_A2,,, !
 PHASE FCC_A1 %& 2 1 1 !
 CONSTITUENT FCC_A1 :CU%,MG1,O : VA% : !
 PARAMETER G(FCC_A1,CU:VA;0) 298.15 -1000; 6000 N !
 PARAMETER G(FCC_A1,MG1:VA;0) 298.15 -2000; 6000 N !
 PARAMETER G(FCC_A1,O:VA;0) 298.15 +5000; 6000 N !
 PARAMETER G(FCC_A1,CU,MG1:VA;2) 298.15 +7; 6000 N !
 PARAMETER G(FCC_A1,CU,O:VA;0) 298.15 +9; 6000 N !
 PARAMETER TC(FCC_A1,CU:VA;0) 298.15 -300; 6000 N !
 PARAMETER BMAGN(FCC_A1,CU:VA;0) 298.15 -0.5; 6000 N !
 PHASE LAVES % 2 2 1 !
 CONSTITUENT LAVES :CU,MG : CU,MG : !
 PARAMETER G(LAVES,CU:CU;0) 298.15 1; 6000 N !
 PARAMETER G(LAVES,CU:MG;0) 298.15 2; 6000 N !
 PARAMETER G(LAVES,MG:CU;0) 298.15 3; 6000 N !
 PARAMETER G(LAVES,MG:MG;0) 298.15 4; 6000 N !
 PARAMETER G(LAVES,*:CU,MG;1) 298.15 5; 6000 N !
 PHASE OXIDE % 2 1 1 !
 CONSTITUENT OXIDE :O : O : !
 PHASE GONE % 1 1 !
 CONSTITUENT GONE :CU : !
 PHASE KEPT % 1 1 !
 CONSTITUENT KEPT :MG : !
 PARAMETER G(KEPT,MG;0) 298.15 0; 6000 N !
 PHASE BCC_B2 %' 1 1 !
 CONSTITUENT BCC_B2 :CU,MG : !
 PHASE IONIC:Y % 2 1 1 !
 CONSTITUENT IONIC :CU+2 : VA : !
 PHASE CHARGED % 1 1 !
 CONSTITUENT CHARGED :CU+2,MG : !
 PHASE ASSOC % 1 1 !
 CONSTITUENT ASSOC :CU,CUMG2 : !
 PHASE NOEND % 1 1 !
 CONSTITUENT NOEND :CU,MG : !
 PARAMETER G(NOEND,CU;0) 298.15 0; 6000 N !
 PHASE NEEL % 1 1 !
 CONSTITUENT NEEL :CU : !
 PARAMETER G(NEEL,CU;0) 298.15 0; 6000 N !
 PARAMETER NT(NEEL,CU;0) 298.15 300; 6000 N !
)";

TEST(TdbReader, PhasesWithTheirSublatticesTypesAndParameters) {
  const DatabaseDescription db = tdb::read_tdb(kPhases);
  ASSERT_EQ(db.phases.size(), 11u);
  const tdb::PhaseDescription& fcc = db.phases[0];
  EXPECT_EQ(fcc.sites, (std::vector<double>{1, 1}));
  EXPECT_EQ(fcc.species, (std::vector<std::vector<std::string>>{{"CU", "MG1", "O"}, {"VA"}}));
  ASSERT_TRUE(fcc.magnetic);
  EXPECT_EQ(fcc.magnetic->antiferromagnetic_factor, -3.0);
  EXPECT_EQ(fcc.magnetic->structure_factor, 0.28);
  ASSERT_EQ(fcc.parameters.size(), 7u);
  EXPECT_EQ(fcc.parameters[3].order, 2);
  EXPECT_EQ(fcc.parameters[5].quantity, PhaseQuantity::curie_temperature);
  EXPECT_EQ(fcc.parameters[6].quantity, PhaseQuantity::bohr_magnetons);
  const tdb::PhaseDescription& laves = db.phases[1];
  EXPECT_FALSE(laves.magnetic);
  EXPECT_EQ(laves.parameters[4].species, (std::vector<std::vector<std::string>>{{}, {"CU", "MG"}}));
  EXPECT_EQ(laves.parameters[4].order, 1);
  EXPECT_TRUE(db.phases[3].rejected_by_default);
  EXPECT_FALSE(db.phases[4].rejected_by_default);
  const tdb::SpeciesDescription* ion = db.species_named("CU+2");
  ASSERT_NE(ion, nullptr);
  EXPECT_EQ(ion->charge, 2.0);
  EXPECT_EQ(db.species_named("CUMG2")->formula,
            (std::vector<std::pair<std::string, double>>{{"CU", 1.0}, {"MG", 2.0}}));
}

TEST(BinarySelection, EveryPhaseTakenOrLeftOutWithItsReason) {
  const DatabaseDescription db = tdb::read_tdb(kPhases);
  const equilibrium::BinarySelection s = equilibrium::select_binary(db, "CU", "MG");
  std::vector<std::string> taken;
  for (const auto& p : s.phases) taken.push_back(p.name);
  EXPECT_EQ(taken, (std::vector<std::string>{"FCC_A1", "LAVES", "KEPT"}));
  std::vector<std::string> left;
  for (const auto& l : s.left_out) left.push_back(l.name + ": " + l.reason);
  EXPECT_EQ(left, (std::vector<std::string>{
                      "OXIDE: other elements only (sublattice 1)",
                      "GONE: rejected by the database's default commands",
                      "BCC_B2: needs order-disorder partitioning with BCC_A2, which is not modelled",
                      "IONIC: needs an ionic liquid, which is not modelled",
                      "CHARGED: needs the charged species CU+2, which is not modelled",
                      "ASSOC: needs the associate species CUMG2, which is not modelled",
                      "NOEND: has no Gibbs energy for its end member MG",
                      "NEEL: needs the parameter NT(NEEL,CU;0), which is not modelled",
                  }));
  // Cut down to the binary: O and its parameters gone, the species MG1 named MG.
  const tdb::PhaseDescription& fcc = s.phases[0];
  EXPECT_EQ(fcc.species, (std::vector<std::vector<std::string>>{{"CU", "MG"}, {"VA"}}));
  EXPECT_EQ(fcc.parameters.size(), 5u);
  EXPECT_EQ(s.A.mass, 63.546);

  const equilibrium::BinarySelection only =
      equilibrium::select_binary(db, "MG", "CU", std::vector<std::string>{"KEPT"});
  ASSERT_EQ(only.phases.size(), 1u);
  EXPECT_EQ(only.left_out.front().reason, "not among the phases asked for");
  EXPECT_THROW(equilibrium::select_binary(db, "CU", "ZN"), equilibrium::SelectionError);
  EXPECT_THROW(equilibrium::select_binary(db, "CU", "CU"), equilibrium::SelectionError);
  EXPECT_THROW(equilibrium::select_binary(db, "CU", "MG", std::vector<std::string>{"NONE"}),
               equilibrium::SelectionError);
}

TEST(TdbReader, EveryFaultIsRefusedWithItsLineAndWhatWasExpected) {
  const std::string elements = " ELEMENT A FCC 1 0 0 !\n ELEMENT B FCC 2 0 0 !\n";
  // The function F, whose record after its name is `ranges`.
  const auto function = [](const std::string& ranges) { return " FUNCTION F " + ranges + " !\n"; };
  const std::string phase = elements + " PHASE L % 1 1 !\n CONSTITUENT L :A: !\n";
  struct Case {
    const char* name;
    std::string contents;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"unknown keyword", elements + " PHASEX L % 1 1 !\n", 3,
       "unknown keyword PHASEX; expected one of ELEMENT, SPECIES, FUNCTION, TYPE_DEFINITION, PHASE, CONSTITUENT, "
       "PARAMETER, DEFAULT_COMMAND, TEMPERATURE_LIMITS, DEFINE_SYSTEM_DEFAULT, DEFINE_SYSTEM_ELEMENT, REFERENCE, "
       "REFERENCE_FILE, LIST_OF_REFERENCES, ADD_REFERENCES, DATABASE_INFO, VERSION_DATE, VERSION_DATA, "
       "ASSESSED_SYSTEMS (or an abbreviation of one)"},
      {"ambiguous abbreviation", elements + " DEF SOMETHING !\n", 3, "unknown keyword DEF; expected one of"},
      {"unfinished record", phase + " PARAMETER G(L,A;0) 300 1; 6000 N\n", 5,
       "the file ends inside a record that no '!' closes"},
      {"element without a phase", " ELEMENT A !\n", 1, "ELEMENT: expected a name, a reference phase and a mass"},
      {"bad mass", " ELEMENT A FCC heavy 0 0 !\n", 1, "the mass of A: expected a number, found \"HEAVY\""},
      {"element twice", elements + " ELEMENT A FCC 1 0 0 !\n", 3, "element A is defined twice"},
      {"species without formula", elements + " SPECIES AB !\n", 3, "SPECIES: expected a name and a formula"},
      {"species twice", elements + " SPECIES A A !\n", 3, "species A is defined twice"},
      {"species of no element", elements + " SPECIES AC A1C1 !\n", 3,
       "species AC: the formula A1C1 names no element at \"C1\""},
      {"species charge", elements + " SPECIES AP A/+X !\n", 3, "the charge of AP: expected a number, found \"X\""},
      {"function without body", elements + " FUNCTION F !\n", 3,
       "FUNCTION: expected a name, a lower limit and an expression"},
      {"function twice", elements + function("300 1; 6000 N") + function("300 2; 6000 N"), 4,
       "function F is defined twice"},
      {"type without code", elements + " TYPE_DEFINITION !\n", 3, "TYPE_DEFINITION: expected a type code"},
      {"magnetic without factors", elements + " TYPE_DEF & GES A_P_D L MAGNETIC -1 !\n", 3,
       "a MAGNETIC type definition: expected the antiferromagnetic and the structure factor"},
      {"phase without sublattices", elements + " PHASE L % !\n", 3,
       "PHASE: expected a name, type codes and the number of sublattices"},
      {"phase twice", phase + " PHASE L % 1 1 !\n", 5, "phase L is defined twice"},
      {"sublattice number", elements + " PHASE L % 1.5 1 !\n", 3,
       "phase L: \"1.5\" is not a number of sublattices from 1 to 10"},
      {"site numbers", elements + " PHASE L % 2 1 !\n", 3, "phase L has 2 sublattices but 1 site numbers"},
      {"no sites", elements + " PHASE L % 1 0 !\n", 3, "phase L: a sublattice needs sites above 0"},
      {"constituents of nothing", elements + " CONSTITUENT !\n", 3, "CONSTITUENT: expected a phase"},
      {"constituents of an unknown phase", elements + " CONSTITUENT M :A: !\n", 3,
       "constituents of phase M, which is not defined"},
      {"constituents without colons", elements + " PHASE L % 1 1 !\n CONSTITUENT L A !\n", 4,
       "the constituents of L: expected :A,B: ... :"},
      {"sublattice count", elements + " PHASE L % 2 1 1 !\n CONSTITUENT L :A: !\n", 4,
       "phase L has 2 sublattices but 1 lists of constituents"},
      {"unknown constituent", elements + " PHASE L % 1 1 !\n CONSTITUENT L :A,C: !\n", 4,
       "constituent \"C\" of L is neither an element nor a species"},
      {"empty sublattice", elements + " PHASE L % 2 1 1 !\n CONSTITUENT L :A: : !\n", 4,
       "phase L: a sublattice without constituents"},
      {"phase without constituents", elements + "\n PHASE L % 1 1 !\n", 4, "phase L has no CONSTITUENT record"},
      {"parameter without designation", phase + " PARAMETER G 300 1; 6000 N !\n", 5,
       "PARAMETER: expected a designation such as G(PHASE,A:B;0)"},
      {"parameter without constituents", phase + " PARAMETER G(L) 300 1; 6000 N !\n", 5,
       "parameter G(L): expected the phase, a comma and the constituents"},
      {"parameter order", phase + " PARAMETER G(L,A;-1) 300 1; 6000 N !\n", 5,
       "parameter G(L,A;-1): order -1 is not a whole number from 0 to 20"},
      {"limits without upper", elements + " TEMPERATURE_LIMITS 300 !\n", 3,
       "TEMPERATURE_LIMITS: expected a lower and an upper limit"},
      {"limits reversed", elements + " TEMP-LIM 3000 300 !\n", 3,
       "TEMPERATURE_LIMITS: the upper limit must lie above the lower"},
      {"no expression", elements + function("300 ; 6000 N"), 3,
       "column 17: function F: expected an expression, found the end"},
      {"dangling operator", elements + function("300 1+; 6000 N"), 3,
       "column 19: function F: expected a number, T, a function or (, found the end"},
      {"two operands", elements + function("300 2 T; 6000 N"), 3,
       "column 19: function F: expected an operator (+ - * / **) or the end of the expression, found \"T\""},
      {"unclosed parenthesis", elements + function("300 (1+T; 6000 N"), 3,
       "column 21: function F: expected ')', found the end"},
      {"unknown function call", elements + function("300 COS(T); 6000 N"), 3,
       "column 20: function F: expected one of LN, LOG, EXP or SQRT before '(' (\"COS\" is none), found \"(T)\""},
      {"misplaced symbol", elements + function("300 1+&; 6000 N"), 3,
       "column 19: function F: expected a number, T, a function or (, found \"&\""},
      {"number out of range", elements + function("300 1E999; 6000 N"), 3,
       "column 17: function F: the number 1E999 is out of range"},
      {"nesting", elements + function("300 " + std::string(300, '(') + "1" + std::string(300, ')') + "; 6000 N"), 3,
       "column 218: function F: the expression nests deeper than 200 parentheses or signs"},
      {"bad limit", elements + function("300 1; 600 X 2; 6000 N"), 3,
       "column 24: function F: expected Y (another range follows) or N (the last) after the limit 600"},
      {"range gap", elements + function("300 +1; 700 Y\n +2; 500 N"), 4,
       "column 6: function F: the range up to 500 K does not lie above its start at 700 K"},
      {"range not closed", elements + function("300 +1; 700 Y"), 3,
       "column 26: function F: expected ';' and the upper limit after the expression"},
      {"huge limit", elements + function("300 1; 1E999 N"), 3,
       "column 20: function F: expected a temperature (or \",,\" for the default), found \"1E999\""},
      {"circular functions", elements + function("300 +G#; 6000 N") + " FUNCTION G 300 +F#; 6000 N !\n", 3,
       "function F refers to itself through G"},
      {"overflowing product", phase + " PARAMETER G(L,A;0) 300 1E308*1E308; 6000 N !\n", 5,
       "parameter G(L,A;0) is not a finite number at 300 K"},
      {"overflowing power", phase + " PARAMETER G(L,A;0) 300 T**4000; 6000 N !\n", 5,
       "parameter G(L,A;0) is not a finite number at 300 K"},
      {"overflowing function",
       phase + " FUNCTION GA 300 -T; 6000 N !\n PARAMETER G(L,A;0) 300 1E300*GA#*1E300; 6000 N !\n", 6,
       "parameter G(L,A;0) is not a finite number at 300 K"},
      {"overflow at the top of the range", phase + " PARAMETER G(L,A;0) 300 EXP(T); 6000 N !\n", 5,
       "parameter G(L,A;0) is not a finite number at 6000 K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      tdb::read_tdb(c.contents);
      ADD_FAILURE() << "read without error";
    } catch (const tdb::TdbError& error) {
      EXPECT_EQ(error.line(), c.line);
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
      EXPECT_EQ(error.faults().size(), 1u);
    }
  }
}

// Notes that do not stop the reading; with --strict each is a fault.
TEST(TdbReader, WhatIsIgnoredIsNamedWithItsLine) {
  const std::string base =
      " ELEMENT A FCC 1 0 0 !\n ELEMENT B FCC 2 0 0 !\n PHASE L % 1 1 !\n CONSTITUENT L :A,B: !\n"
      " PARAMETER G(L,A;0) 300 1; 6000 N !\n";
  struct Case {
    const char* name;
    std::string record;
    const char* warning;
  };
  const Case cases[] = {
      {"parameter for no phase", " PARAMETER G(M,A;0) 300 0; 6000 N !\n",
       "parameter G(M,A;0) is for phase M, which the file does not define: ignored"},
      {"constituent not in the phase", " PARAMETER G(L,C;0) 300 0; 6000 N !\n",
       "parameter G(L,C;0): C is not a constituent of sublattice 1 of L: ignored"},
      {"sublattices not in the phase", " PARAMETER G(L,A:B;0) 300 0; 6000 N !\n",
       "parameter G(L,A:B;0) names 2 sublattices, but L has 1: ignored"},
      {"undefined function", " PARAMETER G(L,B;0) 300 1+NOPE#; 6000 N !\n",
       "function NOPE is not defined (used by parameter G(L,B;0)): taken as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DatabaseDescription db = tdb::read_tdb(base + c.record);
    ASSERT_EQ(db.warnings.size(), 1u);
    EXPECT_EQ(db.warnings[0].line, 6);
    EXPECT_EQ(db.warnings[0].message, c.warning);
    EXPECT_EQ(db.phases[0].parameters.size(), c.record.find("NOPE") == std::string::npos ? 1u : 2u);
    try {
      tdb::read_tdb(base + c.record, {101325.0, true});
      ADD_FAILURE() << "read without error under strict";
    } catch (const tdb::TdbError& error) {
      EXPECT_EQ(error.line(), 6);
      const std::string warning = c.warning;
      EXPECT_EQ(error.what(), warning.substr(0, warning.rfind(": ")));
    }
  }
}

// A user fixing a file by hand sees every fault at once, up to the bound.
TEST(TdbReader, FaultsAreCollectedUpToTheBound) {
  std::string three = " ELEMENT A FCC 1 0 0 !\n ELEMENT A FCC 1 0 0 !\n BOGUS !\n FUNCTION F 300 1+; 6000 N !\n";
  try {
    tdb::read_tdb(three);
    ADD_FAILURE() << "read without error";
  } catch (const tdb::TdbError& error) {
    std::vector<int> lines;
    for (const tdb::Fault& f : error.faults()) lines.push_back(f.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4}));
  }
  std::string many;
  for (int k = 0; k < 30; ++k) many += " BOGUS !\n";
  try {
    tdb::read_tdb(many);
    ADD_FAILURE() << "read without error";
  } catch (const tdb::TdbError& error) {
    EXPECT_EQ(error.faults().size(), tdb::kMaxFaults);
    EXPECT_EQ(error.faults().back().line, int(tdb::kMaxFaults));
  }
}

TEST(TdbReader, ToldFromAnAnswerFileByContent) {
  EXPECT_TRUE(tdb::looks_like_tdb("$ a database\n ELEMENT A FCC 1 0 0 !"));
  EXPECT_TRUE(tdb::looks_like_tdb("\n  element a fcc 1 0 0 !"));
  EXPECT_TRUE(tdb::looks_like_tdb("FUNCTION F 300 1; 6000 N !"));
  EXPECT_FALSE(tdb::looks_like_tdb("2\n0 0 1000 0\n"));
  EXPECT_FALSE(tdb::looks_like_tdb(""));
  EXPECT_FALSE(tdb::looks_like_tdb("PHASES 2"));
}

}  // namespace
