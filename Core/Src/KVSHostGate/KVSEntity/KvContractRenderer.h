// The contract renderer: the default of drawEntityGeometry until the full renderer is installed. It
// draws a geometry list with the host's primitives in the one edge numbering of KvEdgeWalk.h, and can
// log what each call was given.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>
#include <vector>

// What one call of the contract renderer was given, and the kinds it left undrawn.
struct KvContractRendererCall {
  int listSize = 0;
  DWORD flags = 0;
  std::int32_t styleCode = 0;
  std::vector<KvElementOverride> overrides;
  bool hatchCacheSlot = false;  // an address for the hatch cache was given
  AcDbEntity* entity = nullptr;
  AcDbDatabase* database = nullptr;
  bool extra = false;  // an extra item was given
  double scale = 0.0;
  std::vector<std::int32_t> skippedKinds;  // items of kinds it does not draw, in list order
};

// While a log is installed, every call of the contract renderer appends its record there; null
// removes it. Answers the log installed before.
std::vector<KvContractRendererCall>* SetContractRendererLog(std::vector<KvContractRendererCall>* log);
