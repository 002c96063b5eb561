// The measured value of a host dimension and its text as the dimension's own variables format it.
#pragma once

#include <KT/KT.h>

class AcDbDimension;

// The measured value: the host's measurement, angles (three-point and two-line angular dimensions,
// other than the module's arc-length dimension) in degrees. The module's arc-length dimension measures
// its arc length, the offset dimension its factor times its measured length, the jogged radius its
// radius (as its host parent). 0 for a null dimension or one without a measurement.
double KvGetDimMeasurement(const AcDbDimension* pDim);

// The measurement as text, with its value in dValue (as KvGetDimMeasurement answers it):
// - angular dimensions (the arc-length one of the module included) by DIMADEC (DIMDEC when DIMADEC is
//   negative) and DIMAZIN, the others by DIMDEC and DIMZIN: rounded half away from zero at the
//   decimals, with none the value as an integer (saturated to the integer range, 0 for a value that is
//   not a number);
// - trailing zeros and then a trailing decimal point dropped under DIMAZIN 0x2 or DIMZIN 0x8;
// - a leading zero added before a leading decimal point unless DIMAZIN 0x1 or DIMZIN 0x4, and dropped
//   before the decimal point when it is set;
// - the decimal point then replaced by DIMDSEP, unless that is no usable separator.
// An offset dimension whose value is negative gives 0 and an empty text.
void KvGetDimMeasurementText(KvsStringW& sText, const AcDbDimension* pDim, double& dValue);

// Whether a DIMDSEP can stand for the decimal point: not the null character, a digit, a sign or an
// exponent letter, which would read as part of the number.
bool IsUsableDecimalSeparator(WCHAR separator);
