// phasediagram-map on TDB databases, run as a user runs it in a temporary
// folder: what --show lists, and every refusal with its message, status and
// the files left behind.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map_run.h"

namespace {

// The shipped databases are read in place from the source tree by absolute path, so runs in a
// temporary folder reach them without copying. The trailing slash lets a bare file name be
// appended directly.
const std::string kDatabases = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/";

using e2e::run_map;

// Collects only the entry names, not full paths, into a sorted set, so the comparison ignores
// listing order and the temporary folder's own location. directory_iterator does not recurse, so
// anything inside a subfolder is not listed.
std::set<std::string> files_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A run that answers on standard output alone and leaves `files` in its folder.
void expect_answer(const e2e::ProgramRun& result, const std::string& out, const std::set<std::string>& files) {
  // Each check is an EXPECT, so one mismatch still lets the others report. An empty standard error
  // is required, so even a warning fails the run.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, out);
  // Comparing against the exact set catches both an output file that should not have appeared and
  // an input that was removed.
  EXPECT_EQ(files_in(result.folder), files);
}

// Named .txt on purpose: a database is told by its content.
const char* const kSmall = R"($ two phases of A-B and one of another element
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT A FCC_A1 10.5 0 0 !
 ELEMENT B HCP_A3 20 0 0 !
 ELEMENT C FCC_A1 30 0 0 !
 FUNCTION GA 300 -1000+2*T*LN(T); 1000 Y -1500; 3000 N !
 PHASE LIQUID:L % 1 1 !
 CONSTITUENT LIQUID:L :A,B,C : !
 PARAMETER G(LIQUID,A;0) 300 +GA#+500; 3000 N !
 PARAMETER G(LIQUID,B;0) 300 -T**(-1); 3000 N !
 PARAMETER G(LIQUID,A,B;1) 300 -7; 3000 N !
 PARAMETER G(LIQUID,A,C;0) 300 99; 3000 N !
 PHASE AB2 % 2 1 2 !
 CONSTITUENT AB2 :A : B : !
 PARAMETER G(AB2,A:B;0) 300 -3000; 3000 N !
 PHASE CC % 1 1 !
 CONSTITUENT CC :C : !
)";

// --elements is given in lower case and printed as A and B. C's only phase, CC, is listed as left
// out, and G(LIQUID,A,C;0) is not shown because it names C.
TEST(MapDatabase, ShowListsElementsPhasesParametersAndWhatIsLeftOut) {
  e2e::TempFolder folder;
  // The lambda writes small.txt into the work folder before the program starts. Afterwards the
  // folder must hold that file alone, so --show writes no file.
  const auto result = run_map({"small.txt", "--elements", "a,b", "--show"}, folder.path(),
                              [](const std::filesystem::path& work) { e2e::write_file(work / "small.txt", kSmall); });
  // G(A;0) is +GA#+500: GA's pieces, -1000+2·T·ln T from 300 to 1000 K and -1500 from 1000 to 3000
  // K, each shift by 500, giving the two ranges shown. AB2 with sites 1 and 2 sits at x = 2/(1+2)
  // = 0.6666666666666666.
  expect_answer(result,
                "elements: A = A (10.5 g/mol), B = B (20 g/mol); x is the mole fraction of B\n"
                "2 phases (energies J/mol of formula units, T in K)\n"
                "LIQUID, liquid: (A,B)1\n"
                "  model: a solution, one sublattice mixing, x from 0 to 1\n"
                "    G(A;0)\n"
                "      300 to 1000 K: -500 + 2·T·ln T\n"
                "      1000 to 3000 K: -1000\n"
                "    G(B;0)\n"
                "      300 to 3000 K: -1·T^-1\n"
                "    G(A,B;1)\n"
                "      300 to 3000 K: -7\n"
                "AB2: (A)1 (B)2\n"
                "  model: a compound at x = 0.6666666666666666\n"
                "    G(A:B;0)\n"
                "      300 to 3000 K: -3000\n"
                "1 phases left out\n"
                "  CC: other elements only (sublattice 1)\n",
                {"small.txt"});
}

// Only two summary lines are checked for each database: the phase count and the count of phases
// left out. The rest of the listing is not compared.
TEST(MapDatabase, ThePublishedDatabasesAreShownWhole) {
  e2e::TempFolder folder;
  struct Case {
    const char* file;
    const char* elements;
    const char* phases_line;
  };
  for (const Case& c : {Case{"pbsn.tdb", "PB,SN", "3 phases"}, Case{"alzn_mey.tdb", "AL,ZN", "3 phases"},
                        Case{"cumg.tdb", "CU,MG", "5 phases"}}) {
    SCOPED_TRACE(c.file);
    // There is no preparing lambda, because the database comes from the source tree. One folder
    // serves all three runs.
    const auto result = run_map({kDatabases + c.file, "--elements", c.elements, "--show"}, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Prefixing a newline anchors the count to the start of a line, so "13 phases" cannot satisfy
    // a search for "3 phases".
    EXPECT_NE(result.out.find(std::string("\n") + c.phases_line + " (energies"), std::string::npos);
    EXPECT_NE(result.out.find("\n0 phases left out\n"), std::string::npos);
  }
}

// Copies the whole file into a string. If the file cannot be opened, nothing is copied and an
// empty string comes back, so an absent output shows up as a failed find or starts_with.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// The whole path from the file to the tables: phases by their database names,
// the far side of a gap as its second set, the elements in the JSON.
TEST(MapDatabase, MapsADatabaseWithItsNamesAndElements) {
  e2e::TempFolder folder;
  // Elements are given in lower case. --to is left out, so the top of the grid is derived, as
  // checked on the JSON below.
  const auto result = run_map({kDatabases + "alzn_mey.tdb", "--elements", "al,zn", "--from", "500", "--step", "10",
                               "--csv", "ties.csv", "--invariants", "points.csv", "--json", "map.json"},
                              folder.path());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Every result goes to a named file, so nothing is printed.
  EXPECT_EQ(result.out, "");
  const std::string ties = read_file(result.folder / "ties.csv");
  // starts_with checks both the header and that the first row sits at --from, 500 K, with FCC_A1
  // first. On failure, the first 200 characters are printed.
  EXPECT_TRUE(ties.starts_with("T,phase_a,x_a,phase_b,x_b\n500,FCC_A1,")) << ties.substr(0, 200);
  // The far side of the FCC_A1 gap is written with the database's name plus #2, not under a
  // number.
  EXPECT_NE(ties.find(",FCC_A1#2,"), std::string::npos);
  const std::string points = read_file(result.folder / "points.csv");
  // An invariant lists its phases joined by semicolons, between the kind and the compositions.
  EXPECT_NE(points.find(",monotectoid,FCC_A1;FCC_A1#2;HCP_A3,"), std::string::npos) << points;
  EXPECT_NE(points.find(",eutectic,FCC_A1;LIQUID;HCP_A3,"), std::string::npos) << points;
  // Above the higher melting point (Al, 933 K) by 300 K, rounded up to 10 K.
  const std::string json = read_file(result.folder / "map.json");
  // 933 + 300 = 1233 K, and the next grid temperature from 500 K at 10 K steps is 1240 K.
  EXPECT_NE(json.find("\"to\":1240.0"), std::string::npos);
  // The masses come from the database's ELEMENT lines, and the elements are listed in the order
  // given to --elements. On failure, 400 characters from "system" are printed.
  EXPECT_NE(json.find("\"elements\":[{\"mass\":26.982,\"name\":\"AL\"},{\"mass\":65.39,\"name\":\"ZN\"}]"),
            std::string::npos)
      << json.substr(json.find("\"system\""), 400);
}

// 40 wt% B of masses 10 and 20 is x = 0.25; at 1000 K the liquid alone holds
// it, and an ideal solution's activities are its mole fractions with R =
// 8.31451: G = RT·(0.25·ln 0.25 + 0.75·ln 0.75), μA = RT·ln 0.75.
TEST(MapDatabase, APointInWeightPercentAndCelsiusTakesTheDatabasesMasses) {
  e2e::TempFolder folder;
  // This fixture is read from the source tree, so the folder stays empty, as the {} at the end
  // checks.
  const std::string database = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/tests/fixtures/ideal_and_compound.tdb";
  // 726.85 °C is 1000 K. For 40 wt% B, 60 g of A at mass 10 is 6 mol and 40 g of B at mass 20 is 2
  // mol, so x = 2/8 = 0.25.
  const auto result = run_map({database, "--elements", "a,b", "--celsius", "--wt", "--from", "500", "--to", "800",
                               "--step", "10", "--at", "726.85,40"},
                              folder.path());
  // With R·T = 8314.51, G = 8314.51·(0.25·ln 0.25 + 0.75·ln 0.75) = 8314.51·(-0.5623351) ≈
  // -4675.54. H is 0, so S = -G/T = 4.675541. mu_A = 8314.51·ln 0.75 ≈ -2391.94, and mu_B =
  // 8314.51·ln 0.25 ≈ -11526.36.
  expect_answer(result,
                "At 726.85 °C, wt% B = 40: one phase, LIQUID\n"
                "  phase       wt% B         mass frac.  G             H             S           Cp\n"
                "  LIQUID      40            1           -4675.54118   0             4.675541    0\n"
                "  mixture     40            1           -4675.54118   0             4.675541    0\n"
                "  mu_A = -2391.93547 J/mol, a_A = 0.75 (pure A as LIQUID)\n"
                "  mu_B = -11526.3583 J/mol, a_B = 0.25 (pure B as LIQUID)\n"
                "\n"
                "G and H in J/mol, S and Cp in J/(mol·K), amounts as mass fraction of phase (grams per gram of "
                "alloy).\nThe mixture's Cp is dH/dT along the equilibrium: in a two-phase field it holds the heat\n"
                "of the changing amounts.\n",
                {});
}

// The questions name a database's phases as it does, the far side of the fcc
// gap of Al-Zn as its second set; the paths end where the map says.
TEST(MapDatabase, PointsAndPathsOfTheShippedDatabases) {
  e2e::TempFolder folder;
  // A point with --csv goes to gap.csv alone, so standard output stays empty.
  const auto gap = run_map({kDatabases + "alzn_mey.tdb", "--elements", "al,zn", "--at", "600,0.4", "--csv", "gap.csv"},
                           folder.path());
  EXPECT_EQ(gap.err, "");
  EXPECT_EQ(gap.status, 0);
  EXPECT_EQ(gap.out, "");
  const std::string points = read_file(gap.folder / "gap.csv");
  // A point's file holds one row per phase and then a mixture row. At x = 0.4 inside the gap,
  // FCC_A1 lies near 0.22 and FCC_A1#2 near 0.49.
  EXPECT_TRUE(
      points.starts_with("T,x,phase,x_phase,phase_mole_fraction,G,H,S,Cp,mu_A,mu_B,a_A,a_B,reference_A,reference_B,"
                         "invariant\n600,0.4,FCC_A1,0.22"))
      << points;
  EXPECT_NE(points.find("\n600,0.4,FCC_A1#2,0.49"), std::string::npos) << points;
  // The mixture row carries the overall x = 0.4 and an amount of 1.
  EXPECT_NE(points.find("\n600,0.4,mixture,0.4,1,"), std::string::npos) << points;

  // Only the last line of the Scheil path is pinned, by ends_with, since the lines before it
  // depend on the step.
  const auto scheil = run_map({kDatabases + "pbsn.tdb", "--elements", "pb,sn", "--scheil", "0.2"}, folder.path());
  EXPECT_EQ(scheil.err, "");
  EXPECT_EQ(scheil.status, 0);
  // The final line has solid at 1, where the remaining liquid freezes at once.
  EXPECT_TRUE(scheil.out.ends_with(": liquid 0.737332, solid 1, the rest freezes\n")) << scheil.out;

  const auto path = run_map({kDatabases + "alzn_mey.tdb", "--elements", "al,zn", "--fractions", "0.4", "--step", "10"},
                            folder.path());
  EXPECT_EQ(path.status, 0);
  // By the lever rule, (0.4 − 0.220128)/(0.491532 − 0.220128) = 0.179872/0.271404 ≈ 0.662748 of
  // FCC_A1#2, and the two amounts add to 1.
  EXPECT_NE(path.out.find("\n600 K: FCC_A1 0.220128 0.337252, FCC_A1#2 0.491532 0.662748\n"), std::string::npos)
      << path.out;
}

TEST(MapDatabase, RefusalsNameTheProblemAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string database;  // written to db.tdb
    std::string message;
  };
  const Case cases[] = {
      {"malformed database",
       {"db.tdb", "--elements", "A,B", "--show"},
       std::string(kSmall) + " PHASEX Q % 1 1 !\n",
       "phasediagram-map: db.tdb:18: unknown keyword PHASEX; expected one of ELEMENT, SPECIES, FUNCTION, "
       "TYPE_DEFINITION, PHASE, CONSTITUENT, PARAMETER, DEFAULT_COMMAND, TEMPERATURE_LIMITS, DEFINE_SYSTEM_DEFAULT, "
       "DEFINE_SYSTEM_ELEMENT, REFERENCE, REFERENCE_FILE, LIST_OF_REFERENCES, ADD_REFERENCES, DATABASE_INFO, "
       "VERSION_DATE, VERSION_DATA, ASSESSED_SYSTEMS (or an abbreviation of one)\n"},
      {"undefined function under --strict",
       {"db.tdb", "--elements", "A,B", "--show", "--strict"},
       std::string(kSmall) + " PARAMETER G(CC,C;0) 300 +GC#; 3000 N !\n",
       "phasediagram-map: db.tdb:18: function GC is not defined (used by parameter G(CC,C;0))\n"},
      {"faults listed together",
       {"db.tdb", "--elements", "A,B", "--show"},
       std::string(kSmall) + " FUNCTION F 300 1+; 3000 N !\n FUNCTION G 300 (1; 3000 N !\n",
       "phasediagram-map: db.tdb:18: column 19: function F: expected a number, T, a function or (, found the end\n"
       "db.tdb:19: column 19: function G: expected ')', found the end\n"},
      {"no elements",
       {"db.tdb", "--show"},
       kSmall,
       "phasediagram-map: db.tdb is a database: name the binary's two elements with --elements A,B\n"},
      {"three elements",
       {"db.tdb", "--elements", "A,B,C", "--show"},
       kSmall,
       "phasediagram-map: --elements: \"A,B,C\" is not two elements A,B\n"},
      {"unknown element",
       {"db.tdb", "--elements", "A,D", "--show"},
       kSmall,
       "phasediagram-map: db.tdb: element D is not in the database\n"},
      {"unknown phase",
       {"db.tdb", "--elements", "A,B", "--phases", "LIQUID,GAS", "--show"},
       kSmall,
       "phasediagram-map: db.tdb: phase GAS is not in the database\n"},
      {"rows to check",
       {"db.tdb", "--elements", "A,B", "--check", "rows.txt", "--csv", "ties.csv"},
       kSmall,
       "phasediagram-map: --check applies to answer files only\n"},
      {"names for a database's phases",
       {"db.tdb", "--elements", "A,B", "--names", "L,C", "--csv", "ties.csv"},
       kSmall,
       "phasediagram-map: --names and --liquid apply to answer files only\n"},
      {"a compound as a pure component's reference",
       {"db.tdb", "--elements", "A,B", "--from", "500", "--to", "800", "--at", "600,0.5", "--reference", "LIQUID,AB2",
        "--csv", "p.csv"},
       kSmall,
       "phasediagram-map: --reference: AB2 holds no pure B: it is a compound at x = 0.6666666666666666\n"},
      {"a reference phase the database lacks",
       {"db.tdb", "--elements", "A,B", "--from", "500", "--to", "800", "--at", "600,0.5", "--reference", "LIQUID,FCC",
        "--csv", "p.csv"},
       kSmall,
       "phasediagram-map: --reference: no phase is named \"FCC\" (give a phase's name as the database writes it, such "
       "as LIQUID, or a number from 1 to 2)\n"},
      {"elements for an answer file",
       {"db.tdb", "--elements", "A,B"},
       "1\n0 0\n0 0\n0 0\n0 0\n0 0\n1 2\n",
       "phasediagram-map: --elements and --phases apply to databases only\n"},
  };
  // Every case gets its own folder, so an output written by one case could not hide in another's
  // listing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    // The lambda captures c by reference; it runs inside run_map, while c is still alive.
    const auto result = run_map(c.arguments, folder.path(), [&](const std::filesystem::path& work) {
      e2e::write_file(work / "db.tdb", c.database);
    });
    // Status 2 marks a refusal. No case may print to standard output.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    // Only db.tdb may remain, so outputs such as ties.csv and p.csv must not be created, even
    // empty.
    EXPECT_EQ(files_in(result.folder), (std::set<std::string>{"db.tdb"}));
  }
}

}  // namespace
