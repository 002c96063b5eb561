// The journal of dimension writes: every setter that changed a dimension adds "set <id> <NAME>" to the
// channel "host.dim" (variables by their name, DIMSCALE; other data by its getter's name, textPosition).
#pragma once

#include "db/ObjectAccess.h"

#include <Windows/Testing/Journal.h>

#include <string>
#include <string_view>

namespace kvs::standin::host {

inline void JournalDimSet(const AcDbObject& dimension, std::string_view name) {
  kvs::testing::record("host.dim", "set", ObjectAccess::Name(dimension) + " " + std::string(name));
}

// Journals a setter's write when it succeeded; answers its status.
inline Acad::ErrorStatus JournalDimSet(const AcDbObject& dimension, Acad::ErrorStatus status,
                                       std::string_view name) {
  if (status == Acad::eOk) JournalDimSet(dimension, name);
  return status;
}

}  // namespace kvs::standin::host
