// phasediagram-map: the stable phase diagram of the system an answer file or
// a database describes, in double precision, and a check of phasediagram's
// rows against it.
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/input_error.h"
#include "cli/memory_reserve.h"
#include "files/exit_cleanup.h"
#include "files/output_file.h"
#include "map/map_options.h"
#include "map/run_files.h"
#include "map/runs.h"
#include "tdb/tdb_reader.h"

namespace {

int run(const mapcli::Options& options) {
  if (options.all_pairs) return mapcli::run_all_pairs(options);
  mapcli::refuse_shared_files(options);
  const std::string contents = mapcli::read_whole_file(options.answer_path);
  if (tdb::looks_like_tdb(contents)) return mapcli::run_database(options, contents);
  return mapcli::run_answer_file(options, contents);
}

}  // namespace

int main(int argc, char** argv) {
  cli::keep_memory_reserve();
  files::clean_up_on_signals();
  const cli::Program& program = mapcli::kProgram;
  try {
    const std::optional<mapcli::Options> options = mapcli::parse_options(argc, argv);
    if (!options) {
      mapcli::write_standard_output(std::string(mapcli::kHelp));
      return cli::kExitSuccess;
    }
    return run(*options);
  } catch (const cli::UsageError& error) {
    return program.usage_error(error.what());
  } catch (const cli::InputError& error) {
    program.say(error.what());
  } catch (const files::OutputFileError& error) {
    program.say(error.path() + ": cannot be written" + (*error.what() ? std::string(": ") + error.what() : ""));
  } catch (const std::bad_alloc&) {
    program.say("not enough memory");
  }
  return cli::kExitError;
}
