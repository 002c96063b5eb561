// The value rules of the dimension rows: every DIM variable by its name (stddim::DIMASZ stands for the
// dimension's accessor of DIMASZ), made from the host's one table of dimension variables, and the
// converters only dimension rows use.
#pragma once

#include <Host/AcDbDimVariables.h>
#include <Host/AcDbDimensions.h>
#include <KvsStrings.h>

namespace stddim {

#define KVS_STD_DIM_VARIABLE(NAME, stem, KIND, DEFAULT) inline constexpr auto NAME = &AcDbDimension::dim##stem;
KVS_HOST_DIM_VARIABLES(KVS_STD_DIM_VARIABLE)
#undef KVS_STD_DIM_VARIABLE

// "Suppress zero feet" and "Suppress zero inches" of a zero-suppression value (DIMZIN, DIMALTZ, DIMTZIN,
// DIMALTTZ): feet when its two low bits are 0 or 3, inches when they are 0 or 2.
constexpr bool ZeroFeet(int zin) {
  return (zin & 3) == 0 || (zin & 3) == 3;
}
constexpr bool ZeroInches(int zin) {
  return (zin & 3) == 0 || (zin & 3) == 2;
}
// "Tolerance limit lower": DIMTM to 8 decimal places.
double LowerLimit(double dimtm);
// The prefix and the suffix of a DIMPOST or DIMAPOST host copy (taken over and freed).
KvsStringW PostPrefix(ACHAR* post);
KvsStringW PostSuffix(ACHAR* post);

}  // namespace stddim
