// Queries of insertion units.
#include "PropManager2/BlockUnitQueries.h"

#include <iterator>

namespace {

// Metres per insertion unit, indexed by the host's code: unitless, inches, feet, miles, millimetres,
// centimetres, metres, kilometres, microinches, mils, yards, angstroms, nanometres, microns, decimetres,
// decametres, hectometres, gigametres, astronomical units, light years, parsecs.
constexpr double kMetresPerUnit[] = {
    0.0,    0.0254, 0.3048, 1609.344, 0.001, 0.01,  1.0,   1000.0,       2.54e-08,           2.54e-05, 0.9144,
    1e-10,  1e-09,  1e-06,  0.1,      10.0,  100.0, 1e9,   149597870000.0, 9460530000000000.0, 3.085677e16};
static_assert(std::size(kMetresPerUnit) == 21);

// The size of a code's unit; 0 for a code the table does not size (unitless, or past its end).
double MetresPerUnit(int code) {
  if (code <= 0 || code >= static_cast<int>(std::size(kMetresPerUnit))) return 0.0;
  return kMetresPerUnit[code];
}

}  // namespace

double GetInsertUnitsFactor(int from, int to) {
  const double metresFrom = MetresPerUnit(from);
  const double metresTo = MetresPerUnit(to);
  if (metresFrom <= 0.0 || metresTo <= 0.0) return 1.0;
  return metresFrom / metresTo;
}
