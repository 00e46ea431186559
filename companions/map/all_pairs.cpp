#include "map/all_pairs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "cli/command_line.h"
#include "map/database_show.h"
#include "map/picture_run.h"
#include "files/output_file.h"

namespace mapcli {

namespace {

namespace fs = std::filesystem;

std::string status_text(PairStatus status) {
  switch (status) {
    case PairStatus::ok:
      return "ok";
    case PairStatus::unsolved:
      return "unsolved changes";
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

std::string index_csv(const std::vector<PairMap>& pairs) {
  std::string text = "pair,phases,invariants,status,message\n";
  for (const PairMap& pair : pairs)
    text += pair.A + "-" + pair.B + "," + joined(pair.phases, ";") + "," + std::to_string(pair.invariants) + "," +
            status_text(pair.status) + "," + csv_field(joined(pair.messages, " | ")) + "\n";
  return text;
}

// The folder, made when missing; what is wrong with it, or nothing.
std::optional<std::string> ready_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return folder.string() + ": cannot be made: " + error.message();
  if (!fs::is_directory(folder, error)) return folder.string() + ": is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return folder.string() + ": cannot be written: " + std::strerror(errno);
  return std::nullopt;
}

// Maps one pair and writes its files: the JSON and the invariants together
// or neither, then the picture drawn from that JSON.
PairMap map_and_write(const tdb::DatabaseDescription& database, const ElementPair& pair, const AllPairsRequest& request,
                      const std::optional<std::string>& plot) {
  PairMap map = map_pair(database, pair.A, pair.B, request.pair);
  if (map.status == PairStatus::failed) return map;
  const fs::path folder(request.folder);
  const std::string json = (folder / (pair.name() + ".json")).string();
  try {
    files::StagedFile json_file(json, map.json);
    files::StagedFile invariants_file((folder / (pair.name() + "-invariants.csv")).string(), map.invariants_csv);
    json_file.commit();
    invariants_file.commit();
  } catch (const files::OutputFileError& error) {
    map.status = PairStatus::failed;
    map.messages.push_back(error.path() + ": cannot be written: " + error.what());
    return map;
  }
  if (!plot) return map;
  if (!map.boundaries) {
    // The plot refuses a map without a boundary, and rightly: it is one field.
    map.messages.push_back("no picture: one phase throughout, no boundary to draw");
    return map;
  }
  std::vector<std::string> arguments{json, "-o", (folder / (pair.name() + ".png")).string(), "--title", pair.name()};
  if (request.pair.units.celsius) arguments.push_back("--celsius");
  if (request.pair.units.weight_percent) arguments.push_back("--wt");
  if (const auto fault = run_plot(*plot, arguments)) {
    map.status = PairStatus::failed;
    map.messages.push_back("no picture: " + *fault);
  }
  return map;
}

// The pairs' results as the workers finish them, handed over in any order
// and taken in the pairs' order.
class Results {
 public:
  explicit Results(std::size_t count) : slots_(count) {}

  void put(std::size_t k, PairMap map) {
    {
      std::lock_guard lock(mutex_);
      slots_[k] = std::move(map);
    }
    ready_.notify_all();
  }

  PairMap take(std::size_t k) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slots_[k].has_value(); });
    return std::move(*slots_[k]);
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::optional<PairMap>> slots_;
};

}  // namespace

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

AllPairsOutcome map_all_pairs(const tdb::DatabaseDescription& database, const AllPairsRequest& request,
                              const std::function<void(const std::string&)>& report) {
  if (const auto fault = ready_folder(request.folder)) {
    report(*fault);
    return AllPairsOutcome::folder_unwritable;
  }
  std::optional<std::string> plot;
  if (request.pictures) {
    plot = plot_beside_self();
    if (!plot) report("phasediagram-plot is not beside this program: the maps are written without pictures");
  }

  const std::vector<ElementPair>& pairs = request.pairs;
  Results results(pairs.size());
  std::atomic<std::size_t> next = 0;
  const unsigned jobs = request.jobs > 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> workers;
  for (unsigned j = 0; j < std::min<std::size_t>(jobs, pairs.size()); ++j)
    workers.emplace_back([&] {
      for (std::size_t k = next++; k < pairs.size(); k = next++) {
        try {
          results.put(k, map_and_write(database, pairs[k], request, plot));
        } catch (const std::bad_alloc&) {
          // Out of memory past the mapping: this pair fails, the others go on.
          PairMap failed;
          failed.A = pairs[k].A;
          failed.B = pairs[k].B;
          failed.messages = {"not enough memory"};
          results.put(k, std::move(failed));
        }
      }
    });

  std::vector<PairMap> done;
  bool complete = true;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    done.push_back(results.take(k));
    const PairMap& pair = done.back();
    complete = complete && pair.status == PairStatus::ok;
    for (const std::string& message : pair.messages) report(pairs[k].name() + ": " + message);
  }
  workers.clear();

  try {
    files::write_output_file((fs::path(request.folder) / "index.csv").string(), index_csv(done));
  } catch (const files::OutputFileError& error) {
    report(error.path() + ": cannot be written: " + error.what());
    return AllPairsOutcome::folder_unwritable;
  }
  return complete ? AllPairsOutcome::complete : AllPairsOutcome::incomplete;
}

}  // namespace mapcli
