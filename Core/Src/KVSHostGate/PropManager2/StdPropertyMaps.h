// The standard property table and the maps built from it: the rows of read-only standard properties per
// entity kind (key), the per-key entries (names, getters, carrier positions), the property descriptions
// by name, and the localised texts and value-name lists the getters read. All live in the module's
// property state: the attach registers the rows, BuildStdPropertyMaps (run once from KVSInit) builds
// the rest.
#pragma once

#include "IGate/GateIdHash.h"

#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsMapEx.h>
#include <KvsStrings.h>
#include <Windows/Com.h>

#include <cstdint>

class AcDbEntity;

// Reads one value of a host entity (opened for read by the caller) into value.
using StdPropertyGetter = void (*)(const AcDbEntity* entity, KVSVariant& value);

// One row of the table, fields in the table's order. A consumed row (after the build) has the null key.
struct StdPropertyRecord {
  GUID key;                  // the entity kind; IID_IUnknown for the General rows
  const WCHAR* name;         // English name, the property's identifier with the suffix
  std::uint32_t nameId;      // KvxCtl string of the display name
  const WCHAR* suffix;       // " X", " Y", " Z", or null for a scalar
  std::uint32_t categoryId;  // KvxCtl string of the category; 0: none
  std::uint32_t kind;        // KvPropertyInfo's kind
  StdPropertyGetter getter;
};

using StdPropertyTable = KvsArray<StdPropertyRecord>;
using StdPropertyIndexMap = KvsMapEx<KvsStringW, const KvsStringW&, std::uint32_t, std::uint32_t>;

// The rows of one key: English names (name plus suffix) and getters in table order, and per name its
// index and its position in a property carrier's value list.
struct StdPropertyClassEntry {
  KvsArray<KvsStringW> names;
  KvsArray<StdPropertyGetter, StdPropertyGetter> getters;
  StdPropertyIndexMap indexByName;
  StdPropertyIndexMap positionByName;
};

using StdPropertyClassMap = KvsMapEx<GUID, const GUID&, StdPropertyClassEntry>;
using StdPropertyInfoMap = KvsMapEx<KvsStringW, const KvsStringW&, KvPropertyInfo>;
using StdPropertyTextMap = KvsMapEx<KvsStringW, const KvsStringW&, KvsStringW>;
using StdPropertyCodeTextMap = KvsMapEx<std::uint16_t, std::uint16_t, KvsStringW>;
using StdPropertyNameCache = KvsMapEx<AcDbObjectId, const AcDbObjectId&, KvsStringW>;
using StdPropertyNameList = KvsArray<KvsStringW>;

// How many General properties there are; the last, Thickness, only keys with thickness show.
inline constexpr int kStdGeneralCount = 8;

struct StdPropertyMaps {
  StdPropertyTable table;
  StdPropertyClassMap classMap;
  StdPropertyInfoMap infoMap;
  // Arrowhead block name ("" the default closed filled arrow) to its localised name.
  StdPropertyTextMap arrowBlockNames;
  // Host text vertical mode * 256 + horizontal mode, and host MText attachment (1 to 9), to the name.
  StdPropertyCodeTextMap textJustifyNames;
  StdPropertyCodeTextMap mtextAttachmentNames;
  // The value-name lists.
  StdPropertyNameList lineSpacingStyleNames, flowDirectionNames, splineMethodNames, hatchTypeNames,
      poly3dTypeNames, mlineJustificationNames, standardScaleNames, shadePlotNames, insertUnitNames;
  StdPropertyNameList centerMarkTypeNames, fractionTypeNames, decimalPrecisionNames, fractionalPrecisionNames,
      architecturalPrecisionNames, engineeringPrecisionNames, scientificPrecisionNames,
      toleranceAlignmentNames, tolerancePosVertNames, toleranceDisplayNames, altUnitFormatNames,
      angularUnitFormatNames, linearUnitFormatNames, dmsPrecisionNames, gradianPrecisionNames,
      radianPrecisionNames, textMovementNames, dimFitNames, textPosVertNames, textPosHorNames,
      leaderTypeNames;
  // The localised General category and display names (Color ... Thickness, the English order below).
  KvsStringW generalCategoryName;
  KvsStringW generalDisplayNames[kStdGeneralCount];
  // The English General names.
  const KvsStringW generalNames[kStdGeneralCount] = {
      KvsStringW(u"Color"),          KvsStringW(u"Layer"),       KvsStringW(u"Linetype"),
      KvsStringW(u"Linetype Scale"), KvsStringW(u"Line Weight"), KvsStringW(u"Transparency"),
      KvsStringW(u"Hyperlink"),      KvsStringW(u"Thickness")};
  // Dimension style and text style names by object id; empty at attach, emptied at every command start.
  StdPropertyNameCache dimStyleNameCache;
  StdPropertyNameCache textStyleNameCache;
};

// Appends a row to the table (the arguments in the record's order).
void RegisterStdProperty(REFGUID key, const WCHAR* name, std::uint32_t nameId, const WCHAR* suffix,
                         std::uint32_t categoryId, std::uint32_t kind, StdPropertyGetter getter);
// Puts an empty entry under the key (General properties only) and announces the key to the object
// manager (none when there is no object manager).
void RegisterStdPropertyKey(REFGUID key);
// Registers every row of the table of fields and the empty-entry keys, in the table's order; the
// attach runs it once the property state exists.
void RegisterStdPropertyRows();

// Builds the maps from the rows, consuming them (their keys become null, so a second run adds nothing),
// and loads the localised texts and lists from KvxCtl's string table; a missing text is empty.
void BuildStdPropertyMaps();

// True when the key has an entry (an empty one counts).
bool HasStdProperties(REFGUID key);
// True for the six keys whose General list includes Thickness.
bool HasGeneralThickness(REFGUID key);
// The entry of a key; null when it has none. Keys compare by value.
const StdPropertyClassEntry* FindStdPropertyClass(REFGUID key);
// The description kept under a property name (compared exactly), copied out; false, info untouched,
// when there is none.
bool FindStdPropertyInfo(const KvsStringW& name, KvPropertyInfo& info);
