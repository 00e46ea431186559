#include "driver/parallel_sweep.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/sweep.h"
#include "driver/temperature_row.h"
#include "os/run_end.h"

namespace driver {

namespace {

// Searches a thread may run ahead of the first row not yet written, beyond
// two temperatures' worth. A few dozen keep every thread busy past a slow
// search (one that finds no equilibrium runs about a thousand times longer
// than one that converges at once).
constexpr std::uint64_t kSearchesAheadPerThread = 64;

// A run that a search ended: it waits in the search's slot until the rows
// reach it, and then ends the run from the thread that writes them.
struct DeferredRunEnd {
  std::uint32_t status;
  std::string report;
};

[[noreturn]] void defer_run_end(std::uint32_t status, std::string_view report) {
  throw DeferredRunEnd{status, std::string(report)};
}

// While it lives, a run ended on this thread is deferred rather than ended.
class RunEndsDeferred {
 public:
  RunEndsDeferred() { os::set_run_ender_for_this_thread(defer_run_end); }
  ~RunEndsDeferred() { os::set_run_ender_for_this_thread(nullptr); }
  RunEndsDeferred(const RunEndsDeferred&) = delete;
  RunEndsDeferred& operator=(const RunEndsDeferred&) = delete;
};

struct Slot {
  std::uint64_t done = 0;  // k + 1 once search k's outcome is here
  SearchOutcome outcome;
  std::optional<DeferredRunEnd> run_end;
};

class SideBySideSweep {
 public:
  SideBySideSweep(DriverState& state, SearchRoutine search, std::int32_t count, std::int32_t threads);
  // Stops the workers, each after the search it is running, and waits for them.
  ~SideBySideSweep();
  SideBySideSweep(const SideBySideSweep&) = delete;
  SideBySideSweep& operator=(const SideBySideSweep&) = delete;

  // The calling thread's part: rows as soon as they can be written, searches
  // in between.
  void run();

 private:
  void work();
  bool room_for_a_search() const { return claimed_ < total_ && claimed_ < written_ + slots_.size(); }
  // A worker that found the window full sleeps until half of it is free
  // again (or nothing is left to claim): with searches far shorter than a
  // row, waking it for every row would cost the rows' thread more than the
  // row itself.
  bool half_the_window_free() const {
    return claimed_ == total_ || written_ + slots_.size() - claimed_ >= slots_.size() / 2;
  }
  // Claims the next search, runs it unlocked and files its outcome in its slot.
  void run_next_search(std::unique_lock<std::mutex>& lock);
  bool next_row_complete();
  void write_next_row();

  DriverState& state_;
  const model::PhaseTables tables_;
  const SearchRoutine search_;
  const std::uint64_t pairs_;  // searches per temperature
  const std::uint64_t total_;  // searches in the sweep

  std::mutex mutex_;
  std::condition_variable room_;      // workers wait for the window to move on
  std::condition_variable progress_;  // the rows wait for their searches
  std::vector<Slot> slots_;           // search k's outcome lives in slot k % size
  std::uint64_t claimed_ = 0;         // searches taken by some thread
  std::uint64_t complete_ = 0;        // searches 0 .. complete_ - 1 are all done
  std::uint64_t written_ = 0;         // searches whose rows are written
  std::int32_t sleeping_workers_ = 0;
  bool stopping_ = false;

  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

SideBySideSweep::SideBySideSweep(DriverState& state, SearchRoutine search, std::int32_t count, std::int32_t threads)
    : state_(state),
      tables_(state.phase_tables()),
      search_(search),
      pairs_(static_cast<std::uint64_t>(state.NPHASE) * static_cast<std::uint64_t>(state.NPHASE - 1)),
      total_(saturating_product(pairs_, static_cast<std::uint64_t>(count))),
      slots_(2 * pairs_ + kSearchesAheadPerThread * static_cast<std::uint64_t>(threads)) {
  workers_.reserve(static_cast<std::size_t>(threads - 1));
  try {
    for (std::int32_t k = 1; k < threads; ++k) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for (even none) still finish the sweep.
  }
}

SideBySideSweep::~SideBySideSweep() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
}

void SideBySideSweep::run_next_search(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t k = claimed_++;
  Slot& slot = slots_[k % slots_.size()];
  lock.unlock();

  // The slot's previous search has had its row written (the window ensures
  // it), so no other thread touches the slot until `done` says so.
  slot.run_end.reset();
  slot.outcome = SearchOutcome{};
  const auto T = static_cast<float>(temperature_at(state_.TLOW, static_cast<std::int32_t>(k / pairs_)));
  const std::uint64_t pair = k % pairs_;
  const auto I = static_cast<std::int32_t>(pair / static_cast<std::uint64_t>(state_.NPHASE - 1)) + 1;
  const auto partner = static_cast<std::int32_t>(pair % static_cast<std::uint64_t>(state_.NPHASE - 1)) + 1;
  const std::int32_t J = partner < I ? partner : partner + 1;
  try {
    const RunEndsDeferred deferred;
    search_(tables_, I, J, T, slot.outcome.X, slot.outcome.IFLAG, slot.outcome.ITER);
  } catch (DeferredRunEnd& end) {
    slot.run_end = std::move(end);
  }

  lock.lock();
  slot.done = k + 1;
  if (k < written_ + pairs_) progress_.notify_one();
}

void SideBySideSweep::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!stopping_ && !room_for_a_search() && claimed_ != total_) {
      ++sleeping_workers_;
      room_.wait(lock, [&] { return stopping_ || half_the_window_free(); });
      --sleeping_workers_;
    }
    if (stopping_ || claimed_ == total_) return;
    if (room_for_a_search()) run_next_search(lock);
  }
}

bool SideBySideSweep::next_row_complete() {
  while (complete_ < claimed_ && slots_[complete_ % slots_.size()].done == complete_ + 1) ++complete_;
  return complete_ >= written_ + pairs_;
}

// Files the searches of the next row in the serial sweep's order; a search
// that ended the run ends it here, after the rows before it.
void SideBySideSweep::write_next_row() {
  const std::uint64_t first = written_;
  const auto T = static_cast<float>(temperature_at(state_.TLOW, static_cast<std::int32_t>(first / pairs_)));
  std::uint64_t k = first;
  write_temperature_row(state_, T, [&](std::int32_t, std::int32_t) {
    Slot& slot = slots_[k++ % slots_.size()];
    if (slot.run_end) {
      const DeferredRunEnd end = std::move(*slot.run_end);
      slot.run_end.reset();
      os::end_run(end.status, end.report);
    }
    return slot.outcome;
  });
}

void SideBySideSweep::run() {
  std::unique_lock lock(mutex_);
  while (written_ < total_) {
    if (next_row_complete()) {
      // Its slots stay as they are until written_ moves on.
      lock.unlock();
      write_next_row();
      lock.lock();
      written_ += pairs_;
      if (sleeping_workers_ > 0 && half_the_window_free()) room_.notify_all();
    } else if (room_for_a_search()) {
      run_next_search(lock);
    } else {
      progress_.wait(lock);
    }
  }
}

}  // namespace

void sweep_side_by_side(DriverState& state, SearchRoutine search, std::int32_t count, std::int32_t threads) {
  SideBySideSweep sweep(state, search, count, threads);
  sweep.run();
}

}  // namespace driver
