/*
 * Runs the whole phase-diagram dialogue and sweep, then returns zero.
 */
#include "driver/phase_diagram.h"

int main() {
  driver::run_phase_diagram();
  return 0;
}
