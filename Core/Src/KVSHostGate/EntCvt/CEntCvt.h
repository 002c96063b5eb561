// Display-property conversions between the platform and the host: colours, lineweights, linetypes,
// text styles, and appending entities to a space.
#pragma once

#include <Windows/Types.h>

#include <KvTyp/KvTypGeometry.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>

#include <cstdint>
#include <string>
#include <vector>

class AcDbEntity;
class AcDbHatch;

// Platform colour words beside those of KvTypGeometry.h (none, unset, by line style).
inline constexpr DWORD KVS_COLOR_BYBLOCK = 0xFD000000u;
inline constexpr DWORD KVS_COLOR_BYLAYER = 0xFE000000u;
inline constexpr DWORD KVS_COLOR_TRUE = 0xF0000000u;  // top byte of a colour that stays a true colour

// Platform lineweights below 0 beside those of KvTypGeometry.h (unset, by line style).
inline constexpr std::int32_t KVS_LINEWEIGHT_BYLAYER = -1;
inline constexpr std::int32_t KVS_LINEWEIGHT_BYBLOCK = -2;
inline constexpr std::int32_t KVS_LINEWEIGHT_DEFAULT = -5;

// Platform linetype codes.
inline constexpr std::int32_t KVS_LT_BYLAYER = -1;
inline constexpr std::int32_t KVS_LT_BYBLOCK = -2;

// The text line settings of a drawing standard: mode 0 none, 1 relative to the text height, 2 absolute.
struct KvsTextLineSettings {
  std::int32_t mode = 0;
  double value = 0.0;
  double secondValue = 0.0;  // default parameter 2009
  BYTE flag = 0;             // default parameter 6244
};

// A line code's colour word, lineweight and host linetype under a drawing standard.
struct KvsLineCodeRecord {
  DWORD color = 0;
  std::int32_t lineWeight = 0;
  AcDbObjectId linetypeId;
};

class CEntCvt {
 public:
  // ---- Colours ----
  static AcCmColor ColorToAc(DWORD color);
  static AcCmEntityColor ColorToAcEntityColor(DWORD color);
  static DWORD ColorFromAc(const AcCmColor& color);
  // A host colour index (0 by block, 256 by layer, 1-255 an index colour) as a colour word.
  static DWORD ColorFromIndex(Adesk::UInt16 index);
  // The host colour index of a colour word; true when that index's colour is the word exactly.
  static bool IndexFromColor(DWORD color, Adesk::UInt16& index);

  // ---- Lineweights ----
  static AcDb::LineWeight LineWeightToAc(std::int32_t lineWeight);
  static std::int32_t LineWeightFromAc(AcDb::LineWeight lineWeight);

  // ---- Linetypes ----
  // The host linetype of a code in a database (null: the working database); null when none.
  static AcDbObjectId GetLinetypeId(std::int32_t code, AcDbDatabase* database = nullptr);
  // The code of a host linetype; 0 when its record cannot be read or has no name. Linetypes that are
  // not standard get codes from 1001 upward, kept for the module's life.
  static std::int32_t GetLinetypeCode(const AcDbObjectId& linetypeId);
  // The linetype of a name (erased records included); with load, a missing one is looked for in the
  // ".lin" files of the support folders.
  static AcDbObjectId GetLinetypeIdByName(const WCHAR* name, AcDbDatabase* database = nullptr, bool load = false);

  // ---- Text styles ----
  // The text style record of a name (empty: the standard text style). E_INVALIDARG without a database
  // or for a shape-file style, E_FAIL when the table cannot be opened, E_HANDLE when there is no record.
  static HRESULT GetTextStyleId(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database, bool useCache);

  // ---- Per-drawing settings (cached while database, standard and the refresh stamp are unchanged) ----
  static KvsTextLineSettings GetTextLineSettings(AcDbDatabase* database, std::int32_t standard);
  static KvsLineCodeRecord GetLineCodeRecord(std::int32_t code, AcDbDatabase* database, std::int32_t standard);

  // ---- Hatches ----
  // Writes a platform hatch into a host hatch: origin, pattern or gradient settings, style, associativity
  // (only with one boundary id per loop) and the loops, which replace the hatch's own; then evaluates the
  // pattern lines. E_INVALIDARG without a hatch; E_FAIL when a spline's fit data cannot be read (the loops
  // written before it stay).
  static HRESULT ConvertHatch(AcDbHatch* pH, const kvsHatch& hatch);

  // Drops the handed-out linetype codes and the text style cache (module unload and tests).
  static void ResetCaches();
};

// The host's support folders in search order (original case), then the platform folder when it is not
// among them (compared ignoring case).
void GetSupportFolders(std::vector<std::u16string>& folders);
// Loads a linetype from the first ".lin" file under a folder (searched recursively, directory links not
// followed) that defines it; the id once loaded, null when none does.
AcDbObjectId FindLinetypeInFolder(const WCHAR* folder, const WCHAR* name, AcDbDatabase* database);

// Appends an entity to a space (a block table record); true when appended, id set to the entity's id.
bool AddToSpace(AcDbEntity* entity, AcDbObjectId& id, const AcDbObjectId& spaceId);
