#include "map/map_options.h"

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/molar_masses.h"
#include "cli/numbers.h"
#include "cli/phase_label_options.h"

namespace mapcli {

const std::string_view kHelp =
    "Usage: phasediagram-map [OPTIONS] ANSWER_FILE\n"
    "\n"
    "Computes the stable phase diagram of the binary system that an answer file of\n"
    "phasediagram describes: at every temperature of a grid, the lower convex\n"
    "envelope of the Gibbs energies of all phases (every phase also against\n"
    "itself), each tie-line refined to its exact common tangent, and the invariant\n"
    "points between grid temperatures. Without an output option or --check the\n"
    "tie-lines go to standard output as CSV.\n"
    "\n"
    "Options:\n"
    "  --step K             the grid's step in K (default 1)\n"
    "  --from K, --to K     the grid's first and last temperature (default: the\n"
    "                       answer file's range)\n"
    "  --csv FILE           the tie-lines: T,phase_a,x_a,phase_b,x_b\n"
    "  --invariants FILE    the invariant points: T,kind,phases,compositions\n"
    "  --json FILE          the whole map as JSON\n"
    "                       (FILE may be - for standard output; files are\n"
    "                       written together at the end, all or none)\n"
    "  --names A,B,...      names for the phases, in answer-file order\n"
    "  --liquid N[,M...]    the liquid phases, by number (default 1); 'none' for none\n"
    "  --show               print the system as read and exit\n"
    "  --check DATA         check the rows of a results file of phasediagram\n"
    "                       (ANSWER_FILE or DATA may be - for standard input)\n"
    "\n"
    "Questions about one alloy (one kind per run; text on standard output, or\n"
    "--csv FILE and, for points, --json FILE instead):\n"
    "  --at T,x             the equilibrium at T and overall composition x: its\n"
    "                       phases, compositions and amounts (mass fractions with\n"
    "                       --wt), mu and activity of A and B, G, H, S, Cp of each\n"
    "                       phase and of the mixture; repeatable; T or x may be a\n"
    "                       series FROM:TO:STEP (--at 500,0:1:0.02), one table\n"
    "  --activities T       a_A, a_B, mu_A, mu_B across x at T (or a series of T),\n"
    "                       x from 0 to 1 by 0.01 (0 to 100 wt% by 1)\n"
    "  --reference PA,PB    the phases whose pure A and pure B have activity 1\n"
    "                       (default: the stable phase of each at T)\n"
    "  --fractions x        the equilibrium path of x over the grid, every\n"
    "                       invariant it meets as a row of its own\n"
    "  --scheil x           the Scheil-Gulliver solidification of x from the top\n"
    "                       of the grid\n"
    "  --liquidus x         the liquidus and solidus of x and the first solid to\n"
    "                       form; repeatable, x may be a series FROM:TO:STEP\n"
    "\n"
    "Units, of the tables and of the values given on the command line:\n"
    "  --celsius            temperatures in degrees Celsius (also --from, --to)\n"
    "  --wt                 compositions in weight percent of B; needs --masses\n"
    "                       unless a database gives them\n"
    "  --masses MA,MB       the molar masses of A and B, g/mol\n"
    "  --label PHASE=TEXT   show PHASE as TEXT in every table (FCC_A1=\u03b1; the far\n"
    "                       side of a gap as FCC_A1#2=\u03b1\u2032); repeatable\n"
    "  --labels FILE        the same, one PHASE=TEXT a line ('#' starts a comment);\n"
    "                       --label wins over it\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "A TDB database in place of the answer file (told by its content):\n"
    "  --elements A,B       the binary's elements; x is the mole fraction of B\n"
    "  --phases P,Q,...     only these phases (default: all the binary takes)\n"
    "  --show               the elements, the phases with their models and\n"
    "                       parameters, and every phase left out and why\n"
    "  --csv, --invariants, --json map it as above; the default range is 300 K\n"
    "                       to the higher melting element plus 300 K\n"
    "  --at, --fractions, --scheil, --reference answer as above, phases by the\n"
    "                       database's names (the far side of a gap as its\n"
    "                       second set, FCC_A1#2); --wt takes its masses\n"
    "  --all-pairs DIR      map every pair of the database's elements into DIR:\n"
    "                       A-B.json, A-B-invariants.csv, A-B.png (drawn by\n"
    "                       phasediagram-plot) and index.csv; with --phases,\n"
    "                       --from, --to, --step, --celsius, --wt\n"
    "  --jobs N             pairs mapped side by side, 1 to 1024 (default: one per\n"
    "                       processor)\n"
    "  --pair-seconds S     a pair not mapped and drawn within S seconds fails\n"
    "                       (default 60)\n"
    "  --pairs A-B,C-D,...  only these pairs (to share the pairs among machines)\n"
    "  --pressure PA        the pressure P in the database's expressions, in Pa\n"
    "                       (default 101325)\n"
    "  --strict             the database's warnings (a function used but never\n"
    "                       defined, a parameter for no phase) are errors\n"
    "\n"
    "Exit status: 0 on success (with --check: every row agrees with the map);\n"
    "1 when --check finds a row that differs; 2 for an error; 3 when the map is\n"
    "written but incomplete: a change it could not solve is given as 'unsolved'\n"
    "with its bracket, or a phase of the database is left out because its model\n"
    "is missing, and a warning names them. With --all-pairs: 3 when a pair\n"
    "failed or is incomplete, 1 when DIR cannot be written or another run holds it.\n";

namespace {

// As many threads as the program itself takes.
constexpr int kMostJobs = 1024;
// A week: past it a limit is no limit, and the clock's arithmetic stays far
// from overflowing.
constexpr double kMostPairSeconds = 604800;

// A real number given to `option`, finite.
CLI::Validator real(const std::string& option) {
  return cli::checked([option](const std::string& text) {
    return cli::finite_number(text) ? "" : option + ": \"" + text + "\" is not a number";
  });
}

std::string masses_problem(const std::string& text) {
  const cli::MassesReading reading = cli::read_molar_masses(text);
  switch (reading.fault) {
    case cli::MassesFault::none:
      return "";
    case cli::MassesFault::not_two:
      return "--masses takes two molar masses in g/mol, as 207.2,118.71";
    case cli::MassesFault::not_a_number:
      return "--masses: \"" + reading.part + "\" is not a number";
    case cli::MassesFault::not_above_zero:
      return "--masses: both molar masses must be above 0";
  }
  return "";
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  CLI::App app;
  cli::prepare(app);
  bool answer_given = false;
  app.add_option("ANSWER_FILE")->each([&](const std::string& path) {
    o.answer_path = path;
    answer_given = true;
  });

  const auto text = [&](const std::string& name, std::optional<std::string>& target) {
    return app.add_option(name)->each([&target](const std::string& value) { target = value; });
  };
  const auto temperature = [&](const std::string& name, std::optional<double>& target) {
    return app.add_option(name)->check(real(name))->each([&target](const std::string& value) {
      target = *cli::finite_number(value);
    });
  };
  temperature("--from", o.from);
  temperature("--to", o.to);
  app.add_option("--step")
      ->check(real("--step"))
      ->check(cli::checked(
          [](const std::string& value) { return *cli::finite_number(value) > 0.0 ? "" : "--step must be above 0"; }))
      ->each([&](const std::string& value) { o.step = *cli::finite_number(value); });
  CLI::Option* csv = text("--csv", o.csv_path);
  CLI::Option* invariants = text("--invariants", o.invariants_path);
  CLI::Option* json = text("--json", o.json_path);
  CLI::Option* check = text("--check", o.check_path);
  CLI::Option* names = text("--names", o.names)->check(cli::checked([](const std::string& value) {
    return cli::valid_utf8(value) ? "" : "--names: the names are not valid UTF-8 text";
  }));
  CLI::Option* liquid = text("--liquid", o.liquids);
  CLI::Option* show = app.add_flag("--show", o.show);

  CLI::Option* at = app.add_option("--at")->each([&](const std::string& value) { o.questions.at.push_back(value); });
  CLI::Option* reference = text("--reference", o.questions.reference);
  CLI::Option* fractions = text("--fractions", o.questions.fractions);
  CLI::Option* scheil = text("--scheil", o.questions.scheil);
  CLI::Option* liquidus =
      app.add_option("--liquidus")->each([&](const std::string& value) { o.questions.liquidus.push_back(value); });
  CLI::Option* activities = text("--activities", o.questions.activities);

  app.add_flag("--celsius", o.units.celsius);
  app.add_flag("--wt", o.units.weight_percent);
  cli::add_label_options(app, o.units.labels);
  CLI::Option* masses =
      app.add_option("--masses")->check(cli::checked(masses_problem))->each([&](const std::string& value) {
        const cli::MolarMasses read = *cli::read_molar_masses(value).masses;
        o.units.mass_A = read.A;
        o.units.mass_B = read.B;
        o.masses_given = true;
      });

  CLI::Option* elements = text("--elements", o.elements);
  text("--phases", o.phases);
  CLI::Option* all_pairs = text("--all-pairs", o.all_pairs);
  CLI::Option* jobs =
      app.add_option("--jobs")
          ->check(cli::checked([](const std::string& value) {
            const std::optional<int> count = cli::whole_number(value);
            return count && *count >= 1 && *count <= kMostJobs
                       ? ""
                       : "--jobs: \"" + value + "\" is not a whole number from 1 to " + std::to_string(kMostJobs);
          }))
          ->each([&](const std::string& value) { o.jobs = unsigned(*cli::whole_number(value)); });
  CLI::Option* pairs = text("--pairs", o.pairs);
  CLI::Option* pair_seconds =
      app.add_option("--pair-seconds")
          ->check(real("--pair-seconds"))
          ->check(cli::checked([](const std::string& value) {
            const double seconds = *cli::finite_number(value);
            return seconds > 0.0 && seconds <= kMostPairSeconds
                       ? ""
                       : "--pair-seconds must be above 0 and at most " + std::to_string(int(kMostPairSeconds));
          }))
          ->each([&](const std::string& value) { o.pair_seconds = *cli::finite_number(value); });
  app.add_option("--pressure")
      ->check(real("--pressure"))
      ->check(cli::checked([](const std::string& value) {
        return *cli::finite_number(value) > 0.0 ? "" : "--pressure must be above 0";
      }))
      ->each([&](const std::string& value) { o.pressure = *cli::finite_number(value); });
  app.add_flag("--strict", o.strict);

  const std::string only_all_pairs = "--jobs, --pairs and --pair-seconds apply to --all-pairs";
  const std::string own_folder =
      "--all-pairs writes every pair's files into its folder: not with --elements, --show, --csv, --invariants or "
      "--json";
  const std::string database_only =
      "--all-pairs maps a database: --check, --names, --liquid, --masses, --at, --activities, --fractions, --scheil "
      "and --liquidus do not apply";
  std::vector<cli::Relation> relations = {{jobs, all_pairs, false, only_all_pairs},
                                          {pairs, all_pairs, false, only_all_pairs},
                                          {pair_seconds, all_pairs, false, only_all_pairs}};
  for (CLI::Option* other : {elements, show, csv, invariants, json})
    relations.push_back({all_pairs, other, true, own_folder});
  for (CLI::Option* other : {check, names, liquid, masses, at, reference, fractions, scheil, liquidus, activities})
    relations.push_back({all_pairs, other, true, database_only});

  if (cli::parse(app, argc, argv, relations, [](const std::string& second) {
        return "one answer file only, but " + second + " is a second";
      }) == cli::Parsed::help)
    return std::nullopt;
  if (!answer_given) throw cli::UsageError("no answer file given");
  return o;
}

}  // namespace mapcli
