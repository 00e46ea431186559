#include "driver/parallel_searches.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "driver/sweep.h"
#include "os/run_end.h"

namespace driver {

namespace {

// Searches a worker may run ahead of the one the rows wait for. A few dozen
// keep every worker busy past a slow search (one that finds no equilibrium
// runs about a thousand times longer than one that converges at once).
constexpr std::size_t kSearchesAheadPerWorker = 64;

// A run that a search ended on a worker: it waits in the search's slot until
// the rows reach it.
struct DeferredRunEnd {
  std::uint32_t status;
  std::string report;
};

[[noreturn]] void defer_run_end(std::uint32_t status, std::string_view report) {
  throw DeferredRunEnd{status, std::string(report)};
}

}  // namespace

struct ParallelSearches::Slot {
  std::uint64_t done = 0;  // k + 1 once search k's outcome is here
  SearchOutcome outcome;
  std::optional<DeferredRunEnd> run_end;
};

ParallelSearches::ParallelSearches(const model::PhaseTables& tables, std::int32_t TLOW, std::int32_t count,
                                   SearchRoutine search, std::int32_t workers)
    : tables_(tables),
      TLOW_(TLOW),
      count_(count),
      search_(search),
      slots_(kSearchesAheadPerWorker * static_cast<std::size_t>(workers)) {
  workers_.reserve(static_cast<std::size_t>(workers));
  try {
    for (std::int32_t k = 0; k < workers; ++k) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The workers that did start are enough to finish the sweep.
  }
}

ParallelSearches::~ParallelSearches() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
}

void ParallelSearches::advance(Position& position) const {
  const std::int32_t NPHASE = tables_.NPHASE;
  position.J += 1;
  if (position.J == position.I) position.J += 1;
  if (position.J <= NPHASE) return;
  position.I += 1;
  if (position.I > NPHASE) {
    position.step += 1;
    position.I = 1;
  }
  position.J = position.I == 1 ? 2 : 1;
}

void ParallelSearches::work() {
  // A search that would end the run hands its end to the rows instead.
  os::set_run_ender_for_this_thread(defer_run_end);
  const std::uint64_t window = slots_.size();
  std::unique_lock lock(mutex_);
  for (;;) {
    room_.wait(lock, [&] { return stopping_ || next_position_.step == count_ || claimed_ < consumed_ + window; });
    if (stopping_ || next_position_.step == count_) return;
    const std::uint64_t k = claimed_++;
    const Position at = next_position_;
    advance(next_position_);
    Slot& slot = slots_[k % window];
    lock.unlock();

    // The slot's previous search has been handed on (the window ensures it),
    // so nothing else reads or writes it until `done` says so.
    slot.run_end.reset();
    slot.outcome = SearchOutcome{};
    const auto T = static_cast<float>(temperature_at(TLOW_, at.step));
    try {
      search_(tables_, at.I, at.J, T, slot.outcome.X, slot.outcome.IFLAG, slot.outcome.ITER);
    } catch (DeferredRunEnd& end) {
      slot.run_end = std::move(end);
    }

    lock.lock();
    slot.done = k + 1;
    if (k == consumed_) ready_.notify_one();
  }
}

SearchOutcome ParallelSearches::next() {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[consumed_ % slots_.size()];
  ready_.wait(lock, [&] { return slot.done == consumed_ + 1; });
  if (slot.run_end) {
    const DeferredRunEnd end = std::move(*slot.run_end);
    slot.run_end.reset();
    lock.unlock();
    os::end_run(end.status, end.report);
  }
  const SearchOutcome outcome = slot.outcome;
  ++consumed_;
  lock.unlock();
  room_.notify_one();
  return outcome;
}

}  // namespace driver
