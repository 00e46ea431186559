// The natural logarithm of the model's ideal-mixing terms.
#pragma once

namespace numeric {

// ln ARG in double. A zero argument (either sign) ends the run with the
// logarithm's SING report; a negative one, a negative infinity or a NaN with
// its DOMAIN report; both with exit status 3.
double NATURAL_LOG(double ARG);

}  // namespace numeric
