// Values typed on the command line: reals and points, as the jig's acquisitions and the drawing commands
// read them.
#pragma once

#include <Host/AcGe.h>

#include <string_view>

namespace kvs::standin::host {

// A finite decimal real written as the whole text ("." decimal point, optional exponent); false
// otherwise (no blanks, no hexadecimal or named values).
bool ParseReal(std::u16string_view text, double& value);

// "x,y" or "x,y,z" (z 0 when left out); the number of coordinates, 0 when the text is no point.
int ParsePoint(std::u16string_view text, AcGePoint3d& point);

}  // namespace kvs::standin::host
