// Reading the answers of a run of host setters that take values from the platform or a file.
#pragma once

#include <Host/AcBase.h>

#include <initializer_list>

// True when the host took every value: each setter in the list has run (left to right) and none
// refused. A refused value leaves the host's own, so the caller answers the run as a failure.
inline bool AllTaken(std::initializer_list<Acad::ErrorStatus> answers) {
  for (const Acad::ErrorStatus answer : answers)
    if (answer != Acad::eOk) return false;
  return true;
}
