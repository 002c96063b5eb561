// The property objects' module-wide state: the countdown of the writes of one palette edit, the table
// of property categories and the standard property table with its maps. Made with the module's other
// global objects, so each attach starts with a countdown of 0, no categories, no linetype list and the
// standard rows registered but not built.
#pragma once

#include "PropManager2/StdPropertyMaps.h"
#include "Styles/CKvLinetypeList.h"

#include <KvsArray.h>
#include <KvsMap.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

struct PropertyState {
  // The writes still to come in the current palette edit; the last one finishes the edit.
  LONG writeCountdown = 0;
  // Category name to number (2 on; 1 is the product's own category), and the names in the order met.
  KvsMap<KvsStringW, const KvsStringW&, std::int32_t, std::int32_t> categoryNumbers;
  KvsArray<KvsStringW> categoryNames;
  // The linetype names the linetype lists offer (WorkingLinetypeNames, GetAcadProps.h).
  CKvLinetypeList linetypes;
  // The standard property table and maps (StdPropertyMaps.h).
  StdPropertyMaps stdMaps;
  // The index of "Thickness" among the General names; unset (0xFFFFFFFF) until a carrier first needs it.
  std::uint32_t thicknessIndex = 0xFFFFFFFFu;
};

extern PropertyState& gPropertyState;
