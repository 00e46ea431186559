// The searches of a sweep, run side by side on worker threads and handed out
// one by one, in the sweep's order, to the one thread that files them and
// writes the rows.
//
// The order is the serial sweep's: temperature after temperature, and at each
// the phase I = 1 to NPHASE against every other phase J in increasing order.
// The workers take searches in that order and run at most a fixed window of
// them (a few dozen per worker) ahead of the one the rows wait for, so the
// memory held does not depend on the range: a range of two billion
// temperatures writes its first row as soon as its first searches are done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/search_routine.h"
#include "driver/temperature_row.h"
#include "model/phase_tables.h"

namespace driver {

class ParallelSearches {
 public:
  // Starts `workers` threads over `count` temperatures from TLOW (NPHASE of
  // `tables` must be at least 2). Fewer start when the system refuses
  // threads; see workers().
  ParallelSearches(const model::PhaseTables& tables, std::int32_t TLOW, std::int32_t count, SearchRoutine search,
                   std::int32_t workers);
  // Stops the workers, each after the search it is running, and waits for them.
  ~ParallelSearches();
  ParallelSearches(const ParallelSearches&) = delete;
  ParallelSearches& operator=(const ParallelSearches&) = delete;

  // The number of workers that started.
  std::int32_t workers() const { return static_cast<std::int32_t>(workers_.size()); }

  // The outcome of the next search in the sweep's order, waiting until it is
  // done. A search that ended the run on its worker (an elementary function's
  // domain error) ends it here instead, from the calling thread: exactly
  // where a serial sweep would have ended, after the same rows.
  SearchOutcome next();

 private:
  struct Slot;
  struct Position {
    std::int32_t step = 0;
    std::int32_t I = 1;
    std::int32_t J = 2;
  };

  void work();
  void advance(Position& position) const;

  const model::PhaseTables tables_;
  const std::int32_t TLOW_;
  const std::int32_t count_;
  const SearchRoutine search_;

  std::mutex mutex_;
  std::condition_variable room_;   // a worker waits for the window to move on
  std::condition_variable ready_;  // the rows wait for their next search
  std::vector<Slot> slots_;        // search k's outcome lives in slot k % size
  Position next_position_;         // the next search to hand to a worker
  std::uint64_t claimed_ = 0;      // searches handed to workers
  std::uint64_t consumed_ = 0;     // searches handed on by next()
  bool stopping_ = false;

  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

}  // namespace driver
