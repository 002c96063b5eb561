// The table of fields the standard property rows are made from (StdPropertyFields.cpp): the types of
// its entries. RegisterStdPropertyRows (StdPropertyMaps.h) registers the rows.
#pragma once

#include <KvTyp/KvTypValues.h>
#include <Windows/Types.h>

#include <cstdint>

class AcDbEntity;

// How a value of a row is read: from the host entity, component 0, 1 or 2 of a point or vector (0 for a
// scalar), into value.
using StdValueRule = void (*)(const AcDbEntity* entity, int component, KVSVariant& value);

// The coordinate form of a field: one row, or rows " X", " Y" (and " Z") in that order.
enum class StdCoordinates : std::uint8_t { kScalar, kXY, kXYZ };

// The rule of an entry without one: leaves the value as it is.
inline void StdLeaveValue(const AcDbEntity*, int, KVSVariant&) {}

// One entry of the table: English name, display name id, category id (0: none), kind, coordinate form
// and value rule (StdValueRules.h).
struct StdField {
  const WCHAR* name;
  std::uint32_t nameId;
  std::uint32_t categoryId;
  std::uint32_t kind;
  StdCoordinates coordinates;
  StdValueRule rule = &StdLeaveValue;
};
