#include "map/all_pairs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "cli/command_line.h"
#include "map/database_show.h"
#include "map/number_text.h"
#include "map/picture_run.h"
#include "map/task_processes.h"
#include "files/output_file.h"

namespace mapcli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A running index is rewritten at most this often: often enough to follow a
// long run, seldom enough to cost nothing beside the pairs.
constexpr auto kIndexInterval = std::chrono::seconds(1);

std::string status_text(PairStatus status) {
  switch (status) {
    case PairStatus::ok:
      return "ok";
    case PairStatus::incomplete:
      return "incomplete";
    case PairStatus::failed:
      break;
  }
  return "failed";
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k) text += (k == 0 ? "" : between) + parts[k];
  return text;
}

// What the index keeps of a pair: its map without the files' contents.
struct IndexRow {
  std::string status;  // ok, incomplete, failed; pending or interrupted before it ends
  std::vector<std::string> phases;
  std::size_t invariants = 0;
  std::vector<std::string> messages;
};

IndexRow index_row(const PairMap& map) { return {status_text(map.status), map.phases, map.invariants, map.messages}; }

std::string index_csv(const std::vector<ElementPair>& pairs, const std::vector<std::optional<IndexRow>>& rows,
                      const std::string& unfinished) {
  std::string text = "pair,phases,invariants,status,message\n";
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const IndexRow row = rows[k].value_or(IndexRow{unfinished, {}, 0, {}});
    text += csv_field(pairs[k].name()) + "," + csv_field(joined(row.phases, ";")) + "," +
            std::to_string(row.invariants) + "," + row.status + "," + csv_field(joined(row.messages, " | ")) + "\n";
  }
  return text;
}

// A row crosses from the pair's process to this one as fields, each with its
// length first.
void put(std::string& out, const std::string& field) { out += std::to_string(field.size()) + ":" + field; }

std::string encoded(const IndexRow& row) {
  std::string out;
  put(out, row.status);
  put(out, std::to_string(row.invariants));
  put(out, std::to_string(row.phases.size()));
  for (const std::string& phase : row.phases) put(out, phase);
  for (const std::string& message : row.messages) put(out, message);
  return out;
}

std::optional<IndexRow> decoded(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos) return std::nullopt;
    const std::size_t length = std::stoul(text.substr(at, colon - at));
    if (length > text.size() - colon - 1) return std::nullopt;
    fields.push_back(text.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  if (fields.size() < 3) return std::nullopt;
  IndexRow row;
  row.status = fields[0];
  row.invariants = std::stoul(fields[1]);
  const std::size_t phases = std::stoul(fields[2]);
  if (phases > fields.size() - 3) return std::nullopt;
  row.phases.assign(fields.begin() + 3, fields.begin() + 3 + long(phases));
  row.messages.assign(fields.begin() + 3 + long(phases), fields.end());
  return row;
}

// The folder, made when missing, and held for this run alone; what is wrong
// with it, or nothing. The lock is the folder's own, so that it leaves no
// file behind; it ends with the process.
std::optional<std::string> ready_folder(const fs::path& folder, int& lock) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return folder.string() + ": cannot be made: " + error.message();
  if (!fs::is_directory(folder, error)) return folder.string() + ": is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return folder.string() + ": cannot be written: " + std::strerror(errno);
  lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) return folder.string() + ": cannot be opened: " + std::strerror(errno);
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
    return folder.string() + ": another run of phasediagram-map is writing into it";
  return std::nullopt;
}

// The files a pair may leave, by name in the folder.
std::vector<std::string> pair_files(const ElementPair& pair) {
  return {pair.name() + ".json", pair.name() + "-invariants.csv", pair.name() + ".png"};
}

// Files of the pair's names that this run did not write. Only files: a
// folder in the way stays, and the failure it caused says so.
void remove_stale(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    struct stat status {};
    const std::string path = (folder / name).string();
    if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
  }
}

// A pair's process ended from outside leaves its staged files (and its
// picture's) behind: ".NAME.PID.N.tmp".
void remove_temporaries(const fs::path& folder, const std::vector<std::string>& names) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    for (const std::string& name : names)
      if (file.starts_with("." + name + ".") && file.ends_with(".tmp")) ::unlink(entry.path().c_str());
  }
}

// A folder named like an option ("-x") would be taken for one by the plot.
std::string safe_folder(const std::string& folder) { return folder.starts_with("-") ? "./" + folder : folder; }

// Maps one pair and writes its files: the JSON and the invariants together
// or neither, then the picture drawn from that JSON.
PairMap map_and_write(const tdb::DatabaseDescription& database, const ElementPair& pair, const AllPairsRequest& request,
                      const std::optional<std::string>& plot) {
  const fs::path folder(safe_folder(request.folder));
  for (const std::string& element : {pair.A, pair.B})
    if (!file_safe(element)) {
      PairMap refused;
      refused.A = pair.A;
      refused.B = pair.B;
      refused.messages = {"the element name \"" + element +
                          "\" cannot be part of a file name: only letters, digits and _ can"};
      return refused;
    }
  const std::vector<std::string> names = pair_files(pair);
  PairMap map = map_pair(database, pair.A, pair.B, request.pair);
  if (map.status == PairStatus::failed) {
    remove_stale(folder, names);
    return map;
  }
  const std::string json = (folder / names[0]).string();
  try {
    files::StagedFile json_file(json, map.json);
    files::StagedFile invariants_file((folder / names[1]).string(), map.invariants_csv);
    json_file.commit();
    invariants_file.commit();
  } catch (const files::OutputFileError& error) {
    map.status = PairStatus::failed;
    map.messages.push_back(error.path() + ": cannot be written: " + error.what());
    remove_stale(folder, names);
    return map;
  }
  // The pair's own work is done; what is left of its memory is the picture's.
  map.json.clear();
  map.json.shrink_to_fit();
  const std::string picture = (folder / names[2]).string();
  if (!plot) {
    remove_stale(folder, {names[2]});
    return map;
  }
  if (!map.boundaries) {
    // The plot refuses a map without a boundary, and rightly: it is one field.
    map.messages.push_back("no picture: one phase throughout, no boundary to draw");
    remove_stale(folder, {names[2]});
    return map;
  }
  std::vector<std::string> arguments{"-o", picture, "--title", pair.name()};
  if (request.pair.units.celsius) arguments.push_back("--celsius");
  if (request.pair.units.weight_percent) arguments.push_back("--wt");
  arguments.insert(arguments.end(), {"--", json});
  if (const auto fault = run_plot(*plot, arguments)) {
    map.status = PairStatus::failed;
    map.messages.push_back("no picture: " + *fault);
    remove_stale(folder, {names[2]});
  }
  return map;
}

}  // namespace

bool file_safe(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::vector<ElementPair> element_pairs(const tdb::DatabaseDescription& database) {
  std::vector<std::string> elements;
  for (const tdb::ElementDescription& element : database.elements)
    if (element.name != equilibrium::kVacancy && element.name != "/-") elements.push_back(element.name);
  std::vector<ElementPair> pairs;
  for (std::size_t a = 0; a < elements.size(); ++a)
    for (std::size_t b = a + 1; b < elements.size(); ++b) pairs.push_back({elements[a], elements[b]});
  return pairs;
}

std::vector<ElementPair> named_pairs(const tdb::DatabaseDescription& database, const std::string& list) {
  const std::vector<ElementPair> all = element_pairs(database);
  std::vector<bool> named(all.size(), false);
  for (const std::string& name : upper_case_list(list)) {
    const auto is = [&](const ElementPair& pair) { return name == pair.name() || name == pair.B + "-" + pair.A; };
    const auto found = std::find_if(all.begin(), all.end(), is);
    if (found == all.end())
      throw cli::UsageError("--pairs: \"" + name + "\" is no pair A-B of the database's elements");
    named[std::size_t(found - all.begin())] = true;
  }
  std::vector<ElementPair> pairs;
  for (std::size_t k = 0; k < all.size(); ++k)
    if (named[k]) pairs.push_back(all[k]);
  return pairs;
}

AllPairsResult map_all_pairs(const tdb::DatabaseDescription& database, const AllPairsRequest& request,
                             const std::function<void(const std::string&)>& report) {
  int lock = -1;
  if (const auto fault = ready_folder(request.folder, lock)) {
    if (lock >= 0) ::close(lock);
    report(*fault);
    return {AllPairsOutcome::folder_unwritable};
  }
  const std::vector<ElementPair>& pairs = request.pairs;
  const fs::path folder(request.folder);
  const std::string index_path = (folder / "index.csv").string();
  std::vector<std::optional<IndexRow>> rows(pairs.size());
  const auto write_index = [&](const std::string& unfinished) -> bool {
    try {
      files::write_output_file(index_path, index_csv(pairs, rows, unfinished));
      return true;
    } catch (const files::OutputFileError& error) {
      report(error.path() + ": cannot be written: " + error.what());
      return false;
    }
  };
  // The old index describes files this run is about to replace.
  if (!write_index("pending")) {
    ::close(lock);
    return {AllPairsOutcome::folder_unwritable};
  }

  std::optional<std::string> plot;
  if (request.pictures) {
    plot = plot_beside_self();
    if (!plot) report("phasediagram-plot is not beside this program: the maps are written without pictures");
  }

  std::size_t reported = 0;
  bool complete = true;
  Clock::time_point written = Clock::now();
  const auto task = [&](std::size_t k) { return encoded(index_row(map_and_write(database, pairs[k], request, plot))); };
  const auto ended = [&](std::size_t k, const TaskEnd& end) {
    std::optional<IndexRow> row = end.reported ? decoded(end.report) : std::nullopt;
    if (!row) {
      remove_temporaries(folder, pair_files(pairs[k]));
      remove_stale(folder, pair_files(pairs[k]));
      const std::string why = end.reported ? "its report was malformed"
                              : end.failure == "time limit"
                                  ? "time limit: not mapped within " + table_number(request.pair_seconds) + " s"
                                  : end.failure;
      row = IndexRow{"failed", {}, 0, {why}};
    }
    complete = complete && row->status == "ok";
    rows[k] = std::move(row);
    for (; reported < pairs.size() && rows[reported]; ++reported)
      for (const std::string& message : rows[reported]->messages) report(pairs[reported].name() + ": " + message);
    if (Clock::now() - written >= kIndexInterval) {
      write_index("pending");
      written = Clock::now();
    }
  };
  const unsigned jobs = request.jobs > 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
  const int signal = run_tasks(pairs.size(), {jobs, request.pair_seconds}, task, ended);

  AllPairsResult result{complete ? AllPairsOutcome::complete : AllPairsOutcome::incomplete, signal};
  if (signal != 0) {
    for (std::size_t k = 0; k < pairs.size(); ++k)
      if (!rows[k]) remove_temporaries(folder, pair_files(pairs[k]));
    remove_temporaries(folder, {"index.csv"});
    result.outcome = AllPairsOutcome::interrupted;
  }
  if (!write_index(signal != 0 ? "interrupted" : "pending")) result.outcome = AllPairsOutcome::folder_unwritable;
  ::close(lock);
  return result;
}

}  // namespace mapcli
