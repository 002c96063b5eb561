// Exporting host objects of the working drawing to a new drawing file.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>

// The options of an export, as the platform passes them.
struct KvsExportParams {
  KvsStringW path;           // the file to write; empty: the user is asked
  bool bAllObjects = false;  // every entity of the working drawing's current space, whatever ids are given
  bool bFormat = false;      // a drawing format around the objects
  bool bEditFormat = false;  // the user places the format
  bool bExplode = false;     // the platform objects of the new drawing are exploded
};

// The drawing format's class.
inline constexpr CLSID CLSID_KvDrawingFormat = KvsPlatformGuid(0xF000001C, KVS_GUID_GROUP_0004);
// The default parameter that asks for the standard styles in a new drawing.
inline constexpr std::int32_t KVS_PARAM_STANDARD_STYLES = 1052;

// Writes the objects to a new drawing whose origin is their base point: a single block reference's
// position, the format's base point when there is a format, else the lower corner of their extents.
// ids: host ids of the working drawing; empty, the user selects objects. The new drawing is zoomed to
// its extents and saved, its path asked when options.path is empty.
// S_OK when saved; S_FALSE when the user cancelled the path; E_FAIL when nothing was selected, the
// current space is missing, the objects could not be written out or copied, or the save failed;
// E_OUTOFMEMORY when no new drawing can be made. The new drawing is deleted on every way out and no
// file is written unless the save succeeds.
HRESULT ExportObjectsToFile(const KvsArray<AcDbObjectId>& ids, const KvsExportParams& options);
