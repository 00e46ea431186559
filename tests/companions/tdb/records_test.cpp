// The records of the language as files write them: abbreviations, line ends
// and encodings, constituents, parameters the phases do not take, type
// definitions for every phase of a type, and the order of an interaction's
// constituents.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/sublattice_phase.h"
#include "tdb/tdb_reader.h"

namespace {

using tdb::DatabaseDescription;

const std::string kPlain =
    "$ a comment\n"
    " TEMPERATURE_LIMITS 250 5000 !\n"
    " DEFINE_SYSTEM_DEFAULT ELEMENT 2 !\n"
    " DEFAULT_COMMAND DEFINE_SYSTEM_ELEMENT VA !\n"
    " ELEMENT VA VACUUM 0 0 0 !\n"
    " ELEMENT A FCC_A1 10 0 0 !\n"
    " ELEMENT B FCC_A1 20 0 0 !\n"
    " FUNCTION GA 298.15 -10*T; 6000 N !\n"
    " TYPE_DEFINITION & GES AMEND_PHASE_DESCRIPTION FCC_A1 MAGNETIC -3 0.28 !\n"
    " PHASE FCC_A1 %& 2 1 1 !\n"
    " CONSTITUENT FCC_A1 :A,B:VA: !\n"
    " PARAMETER G(FCC_A1,A:VA;0) 298.15 +GA#; 6000 N !\n"
    " PARAMETER G(FCC_A1,A,B:VA;1) ,, -100+T; ,, N !\n";

// What a reading gives, as text to compare.
std::string summary(const DatabaseDescription& db) {
  std::string text;
  for (const auto& e : db.elements) text += e.name + " ";
  for (const auto& p : db.phases) {
    text += p.name + (p.magnetic ? " magnetic" : "") + ":";
    for (const auto& list : p.species)
      for (const auto& s : list) text += " " + s;
    for (const auto& parameter : p.parameters) {
      text += " [";
      for (const auto& list : parameter.species)
        for (const auto& s : list) text += s + " ";
      text += std::to_string(parameter.order) + " " + std::to_string(parameter.value.lower) + " " +
              std::to_string(parameter.value.value(1000)) + " " + std::to_string(parameter.value.pieces.back().upper) +
              "]";
    }
  }
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t k = 0; (k = text.find(from, k)) != std::string::npos; k += to.size())
    text.replace(k, from.size(), to);
  return text;
}

TEST(TdbRecords, EveryWayOfWritingAFileReadsAlike) {
  const std::string expected = summary(tdb::read_tdb(kPlain));
  EXPECT_EQ(expected,
            "VA A B FCC_A1 magnetic: A B VA [A VA 0 298.150000 -10000.000000 6000.000000] [A B VA 1 250.000000 "
            "900.000000 5000.000000]");
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"CR LF line ends", replaced(kPlain, "\n", "\r\n")},
      {"no final newline", kPlain.substr(0, kPlain.size() - 1)},
      {"tabs", replaced(kPlain, " ", "\t")},
      {"byte-order mark", "\xEF\xBB\xBF" + kPlain},
      {"end-of-file byte", kPlain + "\x1A"},
      {"Latin-1 comment", "$ d\xE9j\xE0 vu\n" + kPlain},
      {"lower case", replaced(replaced(kPlain, "PARAMETER", "parameter"), "FUNCTION GA", "function ga")},
      {"keywords abbreviated part by part",
       replaced(replaced(replaced(replaced(replaced(replaced(replaced(kPlain, "TEMPERATURE_LIMITS", "TEMP-LIM"),
                                                             "DEFINE_SYSTEM_DEFAULT", "DEF-SYS-DEF"),
                                                    "ELEMENT", "ELEM"),
                                           "FUNCTION", "FUN"),
                                  "PARAMETER", "PARA"),
                         "CONSTITUENT", "CONST"),
                "TYPE_DEFINITION", "TYPE-DEF")},
      {"constituents separated by blanks", replaced(kPlain, ":A,B:VA:", ": A B : VA :")},
      {"major constituents", replaced(kPlain, ":A,B:VA:", ":A%,B:VA%:")},
      {"no order index", replaced(kPlain, "A:VA;0)", "A:VA)")},
      {"records over several lines", replaced(kPlain, "+GA#; 6000", "\n   +GA#;\n 6000")},
      {"text for people", kPlain + " DATABASE_INFO 'a database ; of sorts' !\n VERSION_DATE 2020 !\n"
                                   " LIST_OF_REFERENCES\n NUMBER SOURCE\n REF1 'Someone (1999)' !\n"
                                   " ADD_REFERENCES REF2 'Other' !\n ASSESSED_SYSTEMS A-B(;G) !\n"},
      {"the constituents of an interaction in either order", replaced(kPlain, "A,B:VA;1", "B,A:VA;1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(tdb::read_tdb(c.contents)), expected);
  }
}

// An assessment of W-C writes G(LIQUID,W,C;1); another file the same with
// C,W. Both mean (y_C − y_W): the map of each is the same.
TEST(TdbRecords, AnOddInteractionMeansTheSameInEitherOrder) {
  const auto file = [](const std::string& pair) {
    return " ELEMENT C GRAPHITE 12 0 0 !\n ELEMENT W BCC_A2 184 0 0 !\n PHASE LIQUID:L % 1 1 !\n"
           " CONSTITUENT LIQUID :C,W: !\n PARAMETER G(LIQUID,C;0) 298.15 -T; 6000 N !\n"
           " PARAMETER G(LIQUID,W;0) 298.15 -2*T; 6000 N !\n PARAMETER G(LIQUID," +
           pair + ";1) 298.15 -9000+2*T; 6000 N !\n";
  };
  const auto G = [](const std::string& text, double x) {
    const DatabaseDescription db = tdb::read_tdb(text);
    const auto phase = equilibrium::sublattice_phase(db.phases.at(0), "C", "W");
    return phase->energy_at(1000)->at(x, 1 - x).G;
  };
  for (double x : {0.2, 0.5, 0.7}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(G(file("W,C"), x), G(file("C,W"), x));
    // L1·x(1−x)(y_C − y_W) with y_C = 1 − x.
    const double L1 = -9000 + 2000;
    const double mixing = 1000 * 8.31451 * (x * std::log(x) + (1 - x) * std::log(1 - x));
    EXPECT_NEAR(G(file("C,W"), x), -1000 * (1 - x) - 2000 * x + mixing + L1 * x * (1 - x) * (1 - 2 * x), 1e-9);
  }
}

TEST(TdbRecords, SpeciesAndParametersThePhasesDoNotTake) {
  const DatabaseDescription db = tdb::read_tdb(
      " ELEMENT A FCC 10 0 0 !\n ELEMENT O GAS 16 0 0 !\n"
      " SPECIES A+2 A/+2 !\n SPECIES O-2 O/-2 !\n SPECIES A2O3 (A)2O3 !\n SPECIES AO3/2 A1O1.5 !\n"
      " PHASE L % 1 1 !\n CONSTITUENT L :A,A2O3: !\n"
      " PARAMETER G(L,A;0) 298.15 0; 6000 N !\n"
      " PARAMETER MQ(L&A,A;0) 298.15 -1E5+R*T*LN(1E-4); 6000 N !\n"
      " PARAMETER V0(L,A) 298.15 1E-5; 6000 N !\n"
      " PARAMETER NT(L,A;0) 298.15 300; 6000 N !\n");
  EXPECT_EQ(db.species_named("A+2")->charge, 2.0);
  EXPECT_EQ(db.species_named("O-2")->charge, -2.0);
  EXPECT_EQ(db.species_named("A2O3")->formula, (std::vector<std::pair<std::string, double>>{{"A", 2}, {"O", 3}}));
  EXPECT_EQ(db.species_named("AO3/2")->formula, (std::vector<std::pair<std::string, double>>{{"A", 1}, {"O", 1.5}}));
  const tdb::PhaseDescription& L = db.phases.at(0);
  EXPECT_EQ(L.parameters.size(), 1u);
  ASSERT_EQ(L.other_parameters.size(), 2u);
  EXPECT_EQ(L.other_parameters[0].designation, "MQ(L&A,A;0)");
  EXPECT_EQ(L.other_parameters[1].line, 11);
  // A quantity of unknown meaning may change G: the phase needs it and is
  // not taken without it.
  EXPECT_EQ(L.unsupported, (std::vector<std::string>{"the parameter NT(L,A;0)"}));
}

TEST(TdbRecords, TypeDefinitionsReachEveryPhaseOfTheirCode) {
  const DatabaseDescription db = tdb::read_tdb(
      " ELEMENT A FCC 10 0 0 !\n"
      " TYPE_DEFINITION & GES A_P_D @ MAGNETIC -1 0.4 !\n"
      " TYPE_DEFINITION Z GES A_P_D @ MAGNETIC 0 0.4 !\n"
      " TYPE_DEFINITION X GES A_P_D ORDERED DIS_PART DISORDERED,,,!\n"
      " TYPE_DEFINITION Q GES A_P_D BCC C_S 2 A:VA !\n"
      " PHASE BCC %& 1 1 !\n CONSTITUENT BCC :A: !\n"
      " PHASE OTHER %&Q 1 1 !\n CONSTITUENT OTHER :A: !\n"
      " PHASE ODD %Z 1 1 !\n CONSTITUENT ODD :A: !\n"
      " PHASE ORDERED %X 1 1 !\n CONSTITUENT ORDERED :A: !\n"
      " PHASE DISORDERED % 1 1 !\n CONSTITUENT DISORDERED :A: !\n");
  ASSERT_EQ(db.phases.size(), 5u);
  for (int p : {0, 1}) {
    SCOPED_TRACE(db.phases[p].name);
    ASSERT_TRUE(db.phases[p].magnetic);
    EXPECT_EQ(db.phases[p].magnetic->structure_factor, 0.4);
    EXPECT_TRUE(db.phases[p].unsupported.empty());
  }
  EXPECT_EQ(db.phases[2].unsupported,
            (std::vector<std::string>{"a magnetic ordering with antiferromagnetic factor 0 and structure factor 0.4 "
                                      "(line 3)"}));
  EXPECT_EQ(db.phases[3].disordered_part, "DISORDERED");
  EXPECT_EQ(db.phases[3].type_codes, "%X");
  EXPECT_TRUE(db.phases[4].unsupported.empty());
}

}  // namespace

namespace {

// Parameters of one factor are summed once per temperature: three pieces of
// one interaction, with ranges of their own, give the G of the one they add
// up to.
TEST(TdbRecords, ParametersOfOneFactorAddUp) {
  const std::string head =
      " ELEMENT A FCC 10 0 0 !\n ELEMENT B FCC 20 0 0 !\n PHASE L % 1 1 !\n CONSTITUENT L :A,B: !\n"
      " PARAMETER G(L,A;0) 298.15 -T; 6000 N !\n PARAMETER G(L,B;0) 298.15 -2*T; 6000 N !\n";
  const auto G = [](const std::string& text, double T) {
    const tdb::DatabaseDescription db = tdb::read_tdb(text);
    return equilibrium::sublattice_phase(db.phases.at(0), "A", "B")->energy_at(T)->at(0.3, 0.7).G;
  };
  const std::string split = head + " PARAMETER L(L,A,B;0) 298.15 -1000; 6000 N !\n" +
                            " PARAMETER L(L,A,B;0) 298.15 -2*T; 1000 Y EXP(T/1000); 6000 N !\n" +
                            " PARAMETER L(L,A,B;0) 298.15 500; 1500 Y 700; 6000 N !\n";
  const std::string whole = head +
                            " PARAMETER L(L,A,B;0) 298.15 -1000-2*T+500; 1000 Y -1000+EXP(T/1000)+500; 1500 Y"
                            " -1000+EXP(T/1000)+700; 6000 N !\n";
  for (double T : {400.0, 1200.0, 2000.0}) {
    SCOPED_TRACE(T);
    EXPECT_NEAR(G(split, T), G(whole, T), 1e-9 * std::abs(G(whole, T)));
  }
}

}  // namespace
