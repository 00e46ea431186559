// Systems that once made the map leave a change unsolved, miss or duplicate
// an invariant, freeze a Scheil path too early, leave a value open or run a
// table's columns together: each mapped as a user maps it, with the values
// it must give.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map_run.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// Fixtures are read in place from the source tree; only the runs' outputs go to the temporary
// folder. Each case names a file relative to this directory.
const std::string kSystems = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/tests/fixtures/map-systems/";

using e2e::run_map;

// Every case must exit with 0 and write nothing to standard error, so a warning fails it even when
// the expected values appear.
TEST(MapCliSystems, EachSystemGivesItsValuesWithEveryChangeSolved) {
  // A tie-line row reads T,phase_a,x_a,phase_b,x_b, and an invariant row reads
  // T,kind,phases,compositions, with ';' joining the phases and the compositions. Expected strings
  // are often prefixes cut to the digits that matter, such as "883.70647108". A separate string
  // then checks the same row's kind and phases.
  struct Case {
    std::string name;
    // The .tdb fixtures are databases, and each of their cases gives --elements. The .txt fixtures
    // are given none.
    std::string file;
    std::vector<std::string> arguments;
    std::vector<std::string> present;  // each in standard output
    std::string absent;                // a pattern nowhere in it
  };
  // The cases named with B,A mirror the ones before them: a composition x becomes 1 − x, and an
  // invariant's phases come in reverse order. PHI's 0.3333333333333333 becomes 0.6666666666666666,
  // allotropic 0;0 becomes 1;1, BCC_A2's critical 0.86536632551443 becomes 0.13463367448556, and
  // eutectic PHI;LIQUID;FCC_A1 becomes FCC_A1;LIQUID;PHI.
  const Case cases[] = {
      {"a liquid splits long before the first solid forms at the monotectic",
       "liquid-gap-monotectic.txt",
       {"--scheil", "0.3"},
       {"1136 K: liquid 0.3, solid 0\n", "931.4465271 K: liquid 0.3, solid 0\n",
        "931.4465271 K: liquid 0.872712, solid 0.660675, forming phase 2\n931 K: liquid 0.873174"},
       "rest freezes"},
      {"a eutectic 1.2e-5 K below a melting point, the solid dissolving 7.5e-10",
       "eutectic-beside-a-melting-point.txt",
       {"--invariants", "-"},
       {"1069.5556248630207,eutectic,4;1;3,0.7120948896790984;0.99999998041211466788799;0.9999999992475396296378135\n"
        "1069.5556371648916,melting,3;1,1;1\n"},
       "unsolved"},
      {"a tangent from a solubility of 3.9e-15 to one of 1 - 7.7e-11",
       "tangent-to-a-tiny-solubility.txt",
       {},
       {"785,3,3.879547719429232e-15,2,0.9999999999228276686310115\n"},
       "unsolved"},
      {"a eutectic 1.9e-4 K below a congruent point, at a step of 7 K",
       "eutectic-beside-a-congruent-point.txt",
       {"--step", "7", "--invariants", "-"},
       {"1140.5223726766008,eutectic,4;1;3,", "1140.522558281508,congruent,1;4,0.9358889162812715;"},
       "unsolved"},
      {"a compound stable for 0.4 K about a grid temperature",
       "compound-stable-for-0.4-K.txt",
       {"--from", "790", "--to", "810", "--invariants", "-"},
       {"T,kind,phases,compositions\n"
        "799.8002856790243,eutectoid,2;4;3,0.015671524602789016;0.5;0.9843284753972109\n"
        "800.1996758243347,eutectic,2;1;4,0.015690287943417324;0.4998300306210383;0.49999006908657617\n"
        "800.199675824336,eutectic,4;1;3,0.5000099309134238;0.5001699693789627;0.9843097120565827\n"
        "800.1997418146234,congruent,1;4,0.5;0.5\n"},
       "peritectoid|2;1;3"},
      {"a compound stable for 0.01 K, its ends 4e-8 K apart",
       "compound-stable-for-0.01-K.txt",
       {"--invariants", "-"},
       {"T,kind,phases,compositions\n"
        "799.9950897392997,eutectoid,2;4;3,0.015688248580345673;0.5;0.9843117514196542\n"
        "800.0049298932602,eutectic,2;1;4,",
        "800.0049298932602,eutectic,4;1;3,", "800.0049299333235,congruent,1;4,0.5;0.5\n"},
       "peritectoid|2;1;3|unsolved"},
      {"tie-lines, invariants and melting of a phase (A)2(A,B)1 held at x = 1/3, the end of its range",
       "tie-lines-to-the-end-of-a-range.tdb",
       {"--elements", "A,B", "--to", "1100", "--invariants", "-", "--csv", "-"},
       {"301,FCC_A1,4.258315510729", ",PHI,0.3333333333333333\n301,PHI,0.3333333333333333,FCC_A1,0.99999994852101",
        "883.70647108", ",eutectic,PHI;LIQUID;FCC_A1,0.3333333333333333;0.62793774718", "998.68732959",
        ",eutectic,FCC_A1;LIQUID;PHI,0.00151975133945", "1082.60705425",
        ",congruent,LIQUID;PHI,0.3333333333333333;0.3333333333333333\n"},
       "unsolved"},
      {"the same with the elements named the other way round: the range then starts at x = 2/3",
       "tie-lines-to-the-end-of-a-range.tdb",
       {"--elements", "B,A", "--to", "1100", "--invariants", "-", "--csv", "-"},
       {",PHI,0.6666666666666666\n301,PHI,0.6666666666666666,FCC_A1,", "883.70647108",
        ",eutectic,FCC_A1;LIQUID;PHI,0.00339025331", ";0.6666666666666666\n998.68732959",
        ",eutectic,PHI;LIQUID;FCC_A1,0.6666666666666666;0.8359775066", "1082.60705425",
        ",congruent,LIQUID;PHI,0.6666666666666666;0.6666666666666666\n"},
       "unsolved"},
      {"a line compound and its second structure, which reaches past x = 0.6 by less than a double tells",
       "two-structures-of-one-compound.tdb",
       {"--elements", "A,B", "--from", "690", "--to", "790", "--invariants", "-", "--csv", "-"},
       {"700,congruent-transformation,A2B3_ALPHA;A2B3_BETA,0.6;0.6\n", "776.44186133",
        ",congruent,LIQUID;A2B3_BETA,0.6;0.6\n", "701,LIQUID,0.41658064156",
        ",A2B3_BETA,0.6\n701,A2B3_BETA,0.6,LIQUID,0.77577006087"},
       "unsolved"},
      {"fcc, bcc and liquid 1.4e-7 K above the allotropic point, the solids dissolving 1e-10",
       "three-phases-at-an-allotropic-point.tdb",
       {"--elements", "A,B", "--from", "990", "--to", "1010", "--invariants", "-"},
       {"1000.0000000004657,allotropic,FCC_A1;BCC_A2,0;0\n", "1000.00000013734",
        ",peritectic,BCC_A2;FCC_A1;LIQUID,6.2534017848", ";1.451274591341", ";0.277048057547"},
       "unsolved"},
      {"the same at pure B",
       "three-phases-at-an-allotropic-point.tdb",
       {"--elements", "B,A", "--from", "990", "--to", "1010", "--invariants", "-"},
       {"1000.0000000004657,allotropic,FCC_A1;BCC_A2,1;1\n", "1000.00000013734",
        ",peritectic,LIQUID;FCC_A1;BCC_A2,0.72295194245", ";0.99999999985487", ";0.99999999993746"},
       "unsolved"},
      {"a gap in fcc followed to its top, where G'' jumps as the Curie temperature crosses T",
       "gap-closing-at-a-curie-temperature.tdb",
       {"--elements", "A,B", "--from", "560", "--to", "580", "--invariants", "-", "--csv", "-"},
       {",critical,FCC_A1,0.98873638078831", "573,FCC_A1,0.98869248255", ",FCC_A1#2,0.98873771"},
       "unsolved|564,FCC_A1,0.988"},
      {"the same top at a step of 7 K",
       "gap-closing-at-a-curie-temperature.tdb",
       {"--elements", "A,B", "--from", "560", "--to", "580", "--step", "7", "--invariants", "-"},
       {"573.23079124459", ",critical,FCC_A1,0.98873638078831"},
       "unsolved"},
      {"a gap past a jump of G'' where a tangent came to rest with one end on the concave side",
       "gap-stalling-beside-a-curie-temperature.tdb",
       {"--elements", "A,B", "--from", "800", "--to", "900", "--invariants", "-", "--csv", "-"},
       {"860.63868790930", ",critical,BCC_A2,0.86536632551443", "\n852,BCC_A2,0.85865780074",
        "\n856,BCC_A2,0.86185269541"},
       "unsolved"},
      {"the same mirrored, at a step of 3 K",
       "gap-stalling-beside-a-curie-temperature.tdb",
       {"--elements", "B,A", "--from", "800", "--to", "900", "--step", "3", "--invariants", "-"},
       {"860.63868790930", ",critical,BCC_A2,0.13463367448556"},
       "unsolved"},
      {"two structures of pure A that dissolve nothing, each in a tie-line, at a step of 7 K",
       "two-structures-of-a-pure-component.tdb",
       {"--elements", "A,B", "--from", "900", "--to", "1100", "--step", "7", "--invariants", "-"},
       {"T,kind,phases,compositions\n1000.0000000004657,allotropic,ALPHA;BETA,0;0\n"},
       "unsolved"},
      {"the same at pure B",
       "two-structures-of-a-pure-component.tdb",
       {"--elements", "B,A", "--from", "900", "--to", "1100", "--step", "7", "--invariants", "-"},
       {"T,kind,phases,compositions\n1000.0000000004657,allotropic,ALPHA;BETA,1;1\n"},
       "unsolved"},
      {"a tie-line from a compound to a phase 3e-7 short of its ordered end member",
       "tie-line-beside-an-ordered-end-member.tdb",
       {"--elements", "A,B", "--from", "300", "--to", "400", "--csv", "-"},
       {"\n300,A4B5,0.5555555555555556,A3B5,0.62499967323", "\n400,A4B5,0.5555555555555556,A3B5,0.6249"},
       "unsolved"},
      {"tie-lines from pure A and a compound to a solution whose range starts at x = 1/4",
       "tie-lines-from-points-to-an-inner-end.tdb",
       {"--elements", "A,B", "--from", "300", "--to", "1200", "--step", "7", "--csv", "-"},
       {"\n300,FCC_A1,0,D022,0.25\n300,D022,0.25000052860",
        ",A2B,0.3333333333333333\n300,A2B,0.3333333333333333,HCP_A3,1\n"},
       "unsolved"},
      {"the same mirrored",
       "tie-lines-from-points-to-an-inner-end.tdb",
       {"--elements", "B,A", "--from", "300", "--to", "1200", "--step", "100", "--csv", "-"},
       {"\n300,A2B,0.6666666666666666,D022,0.74999947139", ",D022,0.75,FCC_A1,1\n"},
       "unsolved"},
      {"a field that leaves pure B where it melts and closes 8.5 K above, within a step of 25 K",
       "field-leaving-an-end-at-a-melting-point.txt",
       {"--step", "25", "--invariants", "-"},
       {"1180.2903703879565,melting,2;1,1;1\n1188.83127033170", ",congruent,1;2,0.9053878544729"},
       "unsolved"},
      {"an interstitial bcc whose site fractions once left their sublattices at 744 K",
       "interstitial-bcc-and-hcp.tdb",
       {"--elements", "C,HF", "--from", "740", "--to", "748", "--csv", "-", "--invariants", "-"},
       {"\n744,BCC_A2,0.498941319259", ",HCP_A3,0.738219108424", "\n744,HCP_A3,0.801275606195"},
       "unsolved"},
      {"energies given to six decimals are kept",
       "six-decimals.txt",
       {"--show"},
       {"G(A) = -10000.123456 + 10·T\n"},
       "^$"},
      {"and melt where they say",
       "six-decimals.txt",
       {"--invariants", "-"},
       {"1000.0123455999999,melting,2;1,0;0\n"},
       "^$"},
      {"Cp at a tie-line end that rounded to 1",
       "tie-line-end-rounded-to-one.txt",
       {"--at", "761.9199057612846,0.9814487257333508"},
       {"  mixture     0.981448726   1             -10932.3814   -10737.6399   0.2555931   0.4629301\n"},
       "open|[0-9]-"},
      {"Cp and columns at a tie-line end that rounded to 0",
       "tie-line-end-rounded-to-zero.txt",
       {"--at", "761.9199057612846,0.0185512742666492"},
       {"  phase 1     8.51309876e-41  0.913788577   -5.07074916e-35  -7.27955075e-37  6.559684e-38  0\n",
        "0.4629301\n"},
       "open|[0-9]-"},
      {"an amount of ten digits before a negative G",
       "liquid-gap-monotectic.txt",
       {"--at", "1100,0.3"},
       {"  phase 1     0.744386273   0.0908117155  -1392.91058"},
       "[0-9]-"},
  };
  // Each case gets a fresh folder. The cases write their outputs to "-", that is standard output,
  // where the checks below read them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    // The fixture path comes first, and the case's own arguments follow in their listed order.
    std::vector<std::string> arguments = {kSystems + c.file};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = run_map(arguments, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // One HasSubstr per piece lets the pieces appear anywhere in the output, among lines that are
    // not checked.
    for (const std::string& text : c.present) EXPECT_THAT(result.out, HasSubstr(text));
    // absent is a regular expression, with '|' joining alternatives. "^$" matches only an empty
    // output, so it just asks for some text. "[0-9]-" catches a digit running straight into a
    // minus sign, that is two columns written together.
    EXPECT_THAT(result.out, Not(ContainsRegex(c.absent)));
  }
}

// A database whose energy of pure A jumps by 1 J/mol where A melts has no
// temperature at which its phases meet: the change is unsolved, and the
// warning says why.
TEST(MapCliSystems, AChangeAtAJumpOfEnergyIsUnsolvedAndSaysWhy) {
  e2e::TempFolder folder;
  // The grid runs at half kelvins, from 990.5 to 1010.5 K, so no grid temperature falls on the
  // change near 1000 K.
  const auto result = run_map({kSystems + "melting-at-a-jump-of-energy.tdb", "--elements", "A,B", "--from", "990.5",
                               "--to", "1010.5", "--invariants", "-", "--json", "map.json"},
                              folder.path());
  // Status 3 marks a map that finished with an unsolved change. Its outputs are still written, as
  // the JSON read below shows.
  EXPECT_EQ(result.status, 3);
  // The unsolved row gives the two temperatures between which the change lies, joined by ';', and
  // leaves its compositions empty.
  EXPECT_EQ(result.out,
            "T,kind,phases,compositions\n999.9999999995343,melting,FCC_A1;LIQUID,0;0\n"
            "999.9999999995343;1000.0000000620344,unsolved,LIQUID;FCC_A1,\n");
  // The warning names the phases and the interval, and gives the size of LIQUID's energy jump as
  // the reason.
  EXPECT_EQ(result.err,
            "phasediagram-map: warning: a change of phases LIQUID;FCC_A1 between 999.9999999995343 and "
            "1000.0000000620344 K was not solved: the energy of LIQUID jumps by 1 J/mol there, where the pieces of "
            "its description in T do not meet\n");
  const auto json = e2e::read_file(result.folder / "map.json");
  // ASSERT stops here if map.json was not written, so the dereference below only runs on a present
  // file.
  ASSERT_TRUE(json);
  // The JSON records the same jump of 1 J/mol under energy_jump.
  EXPECT_THAT(*json, HasSubstr("\"energy_jump\":{\"J/mol\":1.00000000000"));
}

// A phase switched off with G(A) = G(B) = +200,000 J/mol is never stable and
// changes nothing, however close to each other the others are.
TEST(MapCliSystems, APhaseSwitchedOffWithAHugeEnergyChangesNothing) {
  e2e::TempFolder folder;
  // Both runs share one folder, so their invariant files take different names and the second run
  // does not overwrite the first's.
  const auto plain =
      run_map({kSystems + "near-degenerate.txt", "--csv", "-", "--invariants", "inv.csv"}, folder.path());
  const auto switched_off =
      run_map({kSystems + "near-degenerate-with-a-phase-switched-off.txt", "--csv", "-", "--invariants", "inv-off.csv"},
              folder.path());
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(switched_off.status, 0);
  // Only the switched-off run's standard error is required to be empty.
  EXPECT_EQ(switched_off.err, "");
  // The tie-lines printed to standard output must match exactly: the extra phase may not add or
  // move a single row.
  EXPECT_EQ(switched_off.out, plain.out);
  // read_file returns an optional; ASSERT_TRUE stops the check before the comparison if inv.csv is
  // absent.
  const auto invariants = e2e::read_file(plain.folder / "inv.csv");
  ASSERT_TRUE(invariants);
  // Comparing the two optionals fails both when inv-off.csv is absent and when its contents
  // differ.
  EXPECT_EQ(e2e::read_file(switched_off.folder / "inv-off.csv"), invariants);
}

}  // namespace
