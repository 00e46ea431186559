// The tolerances of the double-precision solvers, each named once with the
// reason for its size. Compositions are mole fractions of B, temperatures K.
// The values are part of the results: a map, a path or a point computed with
// another value differs in its last digits, so none is to be tuned lightly.
//
// Stopping rules of the map's event search (phase_mapping, event_finder):
// - an interval between two envelopes is halved until every change in it
//   has a known shape and the bracket is at most kSolveBracket (1e-3 K) wide;
//   each change is then solved for directly, never taken from the bracket;
// - halving gives up at a depth of kMaxHalvings (60), at a bracket narrower
//   than kNarrowestBracket, or after kMaxEnvelopesPerInterval envelopes,
//   whichever comes first: where every change then has a known shape, each
//   is solved as above; otherwise all of them (but the pure components'
//   transitions) are reported together as one unsolved change with the
//   bracket.
#pragma once

namespace equilibrium {

// --- The map's event search ---

// Changes of known shape are solved once their bracket is this narrow (K):
// the direct solvers start from the bracket's middle and converge from
// anywhere this close, while halving further costs envelopes and tells
// nothing more.
inline constexpr double kSolveBracket = 1e-3;
// Halving stops at this depth, a backstop: 60 halvings take any step of
// less than 1e11 K below kNarrowestBracket, which ends the search first.
inline constexpr int kMaxHalvings = 60;
// Nor is a bracket halved below this width (K): an envelope that flickers
// between two sequences of phases (energies equal to the last digit) would
// otherwise be chased to the depth limit.
inline constexpr double kNarrowestBracket = 1e-7;
// Halving stops after this many envelopes between two grid temperatures, so
// that a system whose envelope flickers costs a bounded time.
inline constexpr int kMaxEnvelopesPerInterval = 400;
// Envelopes this far on either side of a pure component's transition (K) are
// compared, to see what else changed across it: close enough that nothing
// else lies between, far enough that the end's phase is decided.
inline constexpr double kAroundTransition = 1e-6;
// A solution is taken within a step of the interval it was sought in, and
// this much (K) beyond, past the rounding of a grid temperature formed as
// from + k·step.
inline constexpr double kWindowSlack = 1e-6;
// Two single-phase ranges of one phase in neighbouring envelopes are the
// same field when they overlap within this much (x): a range that shrank to
// a point still meets the one it came from.
inline constexpr double kSameFieldOverlap = 1e-9;
// A three-phase solution whose compositions do not rise by more than this
// (x, of the distance to the nearer pure component where that is below 1/2)
// from one phase to the next is no invariant: two of its phases fell onto
// one tangent, or out of their order.
inline constexpr double kDistinctCompositions = 1e-9;
// A gap's critical point may lie this far (x) outside the tie-line in which
// it was seen: the envelope saw the gap at a temperature where it was wider.
inline constexpr double kCriticalOutsideGap = 1e-3;
// Two solutions of one set of phases this close (K) are one event seen from
// two brackets: the solvers stall at their residuals' rounding within 1e-5 K.
inline constexpr double kSameEvent = 1e-5;
// ... and with compositions this close (x): where they stall, the solvers
// are still far closer than this.
inline constexpr double kSameEventComposition = 1e-6;
// The grid's last temperature counts when `to` lies within this fraction of
// a step of it: (to − from)/step is rarely a whole number in doubles.
inline constexpr double kGridEndSlack = 1e-6;

// An energy that changes across a narrow bracket by more than this fraction
// of itself, beyond what its changes just below and above account for,
// jumps there (energy_jump.h): a database whose pieces in T meet only to the
// digits printed (COST507's pure lithium, by 1.5e-3 J/mol at 453.6 K). The
// rounding of G is about 1e-15 of it.
inline constexpr double kEnergyJump = 1e-10;
// ... and it is looked for only across a bracket this narrow (K), where a
// smooth G departs from the mean of its neighbouring changes by far less.
inline constexpr double kJumpBracket = 1e-3;

// --- Newton's method on invariant points (invariant_solver) ---

// A step in x below this has reached the solution: about a hundred roundings
// of a composition near 1.
inline constexpr double kInvariantConverged = 1e-14;
// A step below this that no longer shrinks by kStallRatio has reached the
// rounding of the residuals (near a critical point the potentials are flat).
inline constexpr double kInvariantStalled = 1e-9;
// A step that is more than this fraction of the one before no longer
// converges quadratically: it is rounding.
inline constexpr double kStallRatio = 0.25;
// A step of one kelvin counts as this step in x when convergence is judged:
// temperatures come to 1e-10 K where compositions come to 1e-14.
inline constexpr double kKelvinInX = 1e-4;
// A step in a logit is a relative step of the minor fraction; weighted so,
// it counts beside the step in x near an end, where a solubility of 1e-100
// moves by less than any step in x.
inline constexpr double kMinorFractionWeight = 1e-5;
// A transition of a pure component between sampled energies is bisected to
// this width (K).
inline constexpr double kPureTransitionBracket = 1e-9;

// --- Common tangents (common_tangent) ---

// Both compositions moving by less than this have reached the solution: the
// rounding of x itself.
inline constexpr double kTangentConverged = 1e-15;
// A tangent whose end would lie closer than this to a pure element is not
// solved in double precision: there the minor fraction nears the smallest
// normal double (2.2e-308), and its logarithm and the energies formed from it
// are no longer the model's own, so that an iteration can come to rest on a
// point that is no tangent. Such a tangent is left unsolved, not written
// where the iteration stopped.
inline constexpr double kSmallestTangentFraction = 1e-300;
// A step below this that no longer shrinks by kStallRatio has reached the
// rounding of the potentials (about 1e-12 J/mol near a critical point).
inline constexpr double kTangentStalled = 1e-10;
// G″ differing by more than this share of its size across neighbouring
// doubles jumps there (a Curie temperature equal to T): its rounding is far
// smaller, and a magnetic jump is about as large as G″ itself.
inline constexpr double kJumpOfCurvature = 1e-6;
// The jump that bounds a gap is sought this far (x) beyond the gap's width
// on either side of it: near the gap's top the jump moves by about 2e-4 per
// kelvin, and the solver's steps are fractions of a kelvin.
inline constexpr double kJumpWindow = 1e-4;
// A step of the guarded tangent that does not lower the residuals is halved
// at most this many times: a share of 1e-12 of a step is below any distance
// an end on its own branch of G″ still has to a jump.
inline constexpr int kGuardedHalvings = 40;
// Two ends of a tangent this close (x) are one phase against itself, the
// trivial solution.
inline constexpr double kTrivialTangent = 1e-9;
// A start on or past an inner end of a phase's span (a sublattice of one
// element keeps it from x = 0 or 1) begins this share of the span inside it:
// far enough that its logit is finite, close enough to be in the basin of a
// tie-line that ends at the end.
inline constexpr double kInsideSpan = 1e-6;
// A tie-line end this close to such an inner end (as a share of the span) is
// at the end: the phase's minor site fraction, about (hi − x)/(hi − lo), is
// formed from x with an absolute rounding near 1e-16, so that below this it
// holds no digit that a solver could trust, and the curve's slope is noise.
inline constexpr double kSpanEndRounding = 1e-14;
// A congruent point sought this close to such an end (as a share of the
// span) that Newton's method in (T, x) does not reach lies at the end: the
// map's bracket saw the phase's field there no wider than this.
inline constexpr double kCongruentNearEnd = 1e-3;

// --- The lower envelope (lower_envelope) ---

// A minimum's Newton steps stop below this fraction of x (at least of 1):
// the spacing of doubles there.
inline constexpr double kMinimumStep = 1e-16;
// Energies within this fraction of the largest energy in play (taken as at
// least 1 J/mol) are equal: the roundings of G and its sums reach about that.
inline constexpr double kRelativeEnergyTolerance = 1e-9;
// A bulge above a chord (a gap's curve, or a phase raised between two
// tie-lines) counts from this fraction of the energy tolerance: near a
// critical point a real gap bulges by far less than the tolerance, and
// Newton's method then tells it from rounding.
inline constexpr double kBulgeOfTolerance = 1e-3;

// A gap is followed from a neighbouring temperature in steps no smaller than
// this (K): its tangent then starts from ends that moved by about 1e-7, and
// one that fails from so close has closed.
inline constexpr double kSmallestFollowStep = 1e-3;

// --- Points, paths and solidification (point_equilibrium, alloy_path, scheil) ---

// Temperatures this close to an invariant's (K) are on its line.
inline constexpr double kOnInvariant = 1e-7;
// The liquidus is bisected to this fraction of its temperature.
inline constexpr double kLiquidusBracket = 1e-12;
// The first solid of an alloy is read this far below its liquidus (K): close
// enough that its composition is the liquidus tie-line's, far enough that
// the envelope already holds the solid.
inline constexpr double kBelowLiquidus = 1e-6;
// An invariant this close (x) to the alloy's composition is the alloy's own
// (a pure component, a congruent point).
inline constexpr double kSameComposition = 1e-12;
// An invariant within this fraction of the liquidus bracket widened by 1 K
// is the alloy's melting point: the bisection sees it only to within the
// envelope's energy tolerance.
inline constexpr double kNearLiquidus = 1e-3;

// --- The phase models ---

// The step of the central differences in T that give a database phase's
// slope curve and its ∂²G/∂T² (K): large enough for the difference to be far
// above the model's rounding (1e-16 of 1e5 J/mol over 2·h), small enough that
// the cubic error h²·G‴/6 stays below 1e-7 of the slope.
inline constexpr double kTemperatureStep = 1e-2;

// The steps in x of the central differences of G″ that give a database
// phase's G‴ and G⁗, which only the critical-point solver asks for: the
// rounding of G″ (about 1e-16 of R·T/(x(1−x))) divided by the step, or by its
// square, stays far below the Newton step's needs, and the truncation error
// (h² times the next derivative) below 1e-6 of the value.
inline constexpr double kThirdStep = 1e-5;
inline constexpr double kFourthStep = 1e-4;

// A composition this far beyond a solution's range (in its site fraction) is
// rounding of one at its end, and is taken as the end.
inline constexpr double kSiteFractionRounding = 1e-12;

// --- The site-fraction minimum of a phase that mixes on two sublattices ---

// A composition this far outside the range, relative to N, is rounding of
// one at its end.
inline constexpr double kOutsideTheLine = 1e-12;
// Newton's error squares at each step, so after a step below this (relative
// to max(1, |u|)) the next point is as close as rounding allows.
inline constexpr double kSiteNewtonStep = 1e-8;
// An interval of u narrower than this is not halved: both ends are kept.
inline constexpr double kNarrowestSiteInterval = 1e-9;

// --- A map's carried database, checked against the map ---

// A tie-line's ends lie on one common tangent to this much of R·T: the map's
// tangents are solved to the last digits, so a true database misses by far
// less, while one whose energies were changed by even 10 J/mol misses by
// far more.
inline constexpr double kCarriedTangent = 1e-4;

// --- The site-fraction minimum of a phase on any number of sublattices ---

// At most this many lattice points over all the sublattices' fractions are
// evaluated once per temperature as starts: a few thousand evaluations of a
// phase's energy cost about what the envelope spends on its grid, and put
// about five points along each of four free fractions.
inline constexpr int kSiteSamples = 2000;
// Nor finer than this many steps on any sublattice: a phase of one or two
// free fractions is covered closer than any assessed ordering needs.
inline constexpr int kSiteMostSpacing = 40;
// The samples nearest in x that may start a search at one composition, and
// how many of them are tried: enough to hold every distinct ordering the
// lattice sees near x, few enough that a composition costs a few searches.
inline constexpr int kSiteWindow = 24;
inline constexpr int kSiteTries = 3;
// A sample is tried only where its energy, carried to x, lies this far
// (in units of R·T) below the minimum found from the previous composition:
// one that does not is in that minimum's basin or above it.
inline constexpr double kSiteBelowFound = 1e-3;
// Newton's steps per search: from a sample or a neighbouring composition the
// quadratic convergence takes under ten; the rest is for steps held back at
// a fraction's 0.
inline constexpr int kSiteNewtonIterations = 60;
// A step goes at most this share of the way to a fraction's 0: a fraction
// may fall a hundredfold in one step and never reach 0.
inline constexpr double kSiteBoundaryShare = 0.99;
// Steps end where no fraction moves by more than this share of itself: G′ is
// then good to about this much of R·T.
inline constexpr double kSiteRelativeStep = 1e-11;
// A step below this share that no longer shrinks by kStallRatio has reached
// the rounding of the bordered system: a fraction of 1e-9 beside fractions
// near 1 moves by their rounding, some 1e-8 of itself, back and forth.
inline constexpr double kSiteStalled = 1e-2;
// A step whose predicted fall in g is below this share of |g| + R·T is in
// the rounding of g (about 1e-16 of it, summed over a few dozen terms): it is
// taken whole rather than halved against noise.
inline constexpr double kSiteEnergyRounding = 1e-13;
// A fraction below this moves by its logarithm (y·e^(Δy/y)), not by Δy:
// its entropy then rules its energy, and Newton's step in ln y lands on
// the balance at once where a step in y would stop short of 0 a
// hundredfold at a time.
inline constexpr double kSiteLogarithmicBelow = 1e-3;
// ... by at most this much of its logarithm in one step (a factor 1e-10),
// so that a fraction whose balance lies below the smallest double steps
// down to it rather than to 0, where it would leave the bordered system
// singular.
inline constexpr double kSiteMostLogarithmicFall = 23.0;
// A step's fractions may leave [0, 1], and their sums 1, by this much: the
// rounding of a step from the bordered system is some 1e-15; a step beyond
// is a near-singular system's, and g there means nothing.
inline constexpr double kSiteSumRounding = 1e-9;
// A step is halved at most this many times before the search ends there.
inline constexpr int kSiteHalvings = 40;
// The entropy's curvature is added to a Hessian not positive along its step
// in doublings up to this multiple: then the step is taken as it is.
inline constexpr double kSiteMostStiffening = 1e6;

}  // namespace equilibrium
