// The stable state of a binary system at one temperature: the lower convex
// envelope of the Gibbs energies of all its phases, every phase also against
// itself, with each two-phase segment refined to its exact common tangent.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "equilibrium/phase_curve.h"
#include "equilibrium/phase_map.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

// From x = 0 to x = 1: phases[0], tielines[0], phases[1], tielines[1], ...
// tielines[k] joins phases[k] (its x_a) and phases[k+1] (its x_b); a gap
// inside one phase repeats its number. Phases are numbered from 1.
struct Envelope {
  double T = 0.0;
  std::vector<int> phases;
  std::vector<TieLine> tielines;
  // One for each tie-line: whether its common tangent converged. One that did
  // not holds the hull's vertices, good only to a grid spacing.
  std::vector<bool> refined;
  // One for each phase of the system: its least height above the envelope
  // on the composition samples (J/mol), 0 for a phase in it.
  std::vector<double> height;

  std::vector<SinglePhaseRange> single_phase_ranges() const;
};

// Computes envelopes of one system at any temperatures, keeping its
// composition grid and work space between calls.
class EnvelopeSolver {
 public:
  explicit EnvelopeSolver(const System& system);

  // The system's phases, phase k + 1 at index k.
  const PhaseModels& models() const { return models_; }

  // `hints`: compositions to sample besides the grid, such as the ends of the
  // tie-lines of a neighbouring temperature, so that a field narrower than the
  // grid spacing that was found there is followed here.
  Envelope at(double T, std::span<const double> hints = {});
  // As above, and `gaps`, the gaps of one phase against itself at a
  // neighbouring temperature (their own T), followed here by their common
  // tangent where the samples miss them: near its top a gap can be narrower
  // than the grid spacing while its tangent still solves.
  Envelope at(double T, std::span<const double> hints, std::span<const TieLine> gaps);

  // The lowest value of G_p(x) − (line through (0, mu_A) and (1, mu_B)) over
  // every phase and composition, found on the grid and polished by Newton's
  // method at each local minimum (a compound at its point alone): negative
  // when some phase lies below the line.
  double lowest_above_line(double T, double mu_A, double mu_B);

  // Energies closer than this are equal at T (J/mol).
  double energy_tolerance(double T) const;

 private:
  using Curves = std::vector<std::unique_ptr<const PhaseCurve>>;
  struct Candidate;
  struct Trouble;
  // Step 5: where a gap of `gaps` is not in the envelope, the ends of its
  // tangent at T, and their middle, to sample in another round.
  void follow_gaps(const Envelope& envelope, std::span<const TieLine> gaps, std::vector<double>& trouble) const;
  // One round of steps 1 to 4 of the method (lower_envelope.cpp) on the
  // current samples: true when nothing is left in trouble.
  bool assemble(const Curves& at, Envelope& envelope, std::vector<double>& trouble);
  // Step 1: every phase's energy at every sample, less the common line, and
  // the phase lowest at each sample. Returns the energy tolerance at T.
  double sample(const Curves& at, double T);
  // 1e-9 of the largest energy of the phases that come within their own
  // tolerance of the lowest at some sample (at least R·T, at least 1 J/mol).
  double tolerance_in_play(const Curves& at, double T) const;
  // Step 2: the lower convex hull of the lowest energies, and the two-phase
  // segments between its vertices.
  std::vector<Candidate> lower_hull(double eps);
  // Step 3: each segment refined to its common tangent, into the envelope.
  void refine_segments(const Curves& at, const std::vector<Candidate>& candidates, double eps, Envelope& envelope,
                       Trouble& trouble) const;
  // Step 4: every phase against the envelope, piece by piece.
  void check_phases(const Curves& at, const Envelope& envelope, double eps, Trouble& trouble) const;
  // Phases within `eps` of the lowest at a point are equal there: such a
  // point takes the phase of its neighbour when it can, so that rounding
  // does not make two phases alternate along x (two structures of one
  // element near its end, or one phase entered twice). The pass from the
  // right and then the one from the left let the phase that is lowest beyond
  // a run of ties take it over.
  void settle_ties(std::size_t m, double eps);
  void measure_heights(const Curves& at, Envelope& envelope) const;
  // The common line at c.
  double reference(const Composition& c) const { return ref_A_ * c.y + ref_B_ * c.x; }

  PhaseModels models_;
  std::vector<Composition> grid_;
  std::vector<Composition> points_;
  std::vector<double> reduced_;  // G of phase p at point i, less a common line: [p * points + i]
  // The previous round's samples and energies at this temperature.
  std::vector<Composition> previous_points_;
  std::vector<double> previous_reduced_;
  std::vector<Composition> fresh_;    // the samples of this round not known from the previous one
  std::vector<double> fresh_G_;       // one phase's energies at them
  double ref_A_ = 0.0, ref_B_ = 0.0;  // the common line's ends: the lowest pure energies
  std::vector<int> lowest_;           // the phase lowest at each point (ties settled)
  std::vector<double> minimum_;       // the lowest reduced energy at each point
  std::vector<std::size_t> hull_;     // indices of the lower hull's vertices
};

}  // namespace equilibrium
