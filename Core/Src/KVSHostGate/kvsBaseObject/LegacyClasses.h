// The classes registered under names of older releases: the pseudo-constructors that build the current
// object for each old name, and the converter of old host tables through the outside module.
#pragma once

#include <Host/AcRx.h>
#include <KvsIds.h>
#include <Windows/Types.h>

class AcDbDwgFiler;
class AcDbObjectIdArray;
class IKvsStream;
struct LegacyReadRecord;

// The platform class of the object an old table becomes.
inline constexpr CLSID kLegacyTableClass = KvsPlatformGuid(0x0000001D, KVS_GUID_GROUP_0004);
// The outside module that converts old tables and its export (looked up, never loaded).
inline constexpr const WCHAR* kTableConverterModule = u"kvHostAppGate";
inline constexpr const char* kTableConverterExport = "KvConvertAcDbTable";

// "AcDbMarker": a marker that converts the old special symbols of its text when it is read.
AcRxObject* NewLegacyMarker();
// "AcDbTable": the kvsDbObject bound to kLegacyTableClass (a plain one when none is bound), read
// through ConvertLegacyTable with the host fields first; null when the host heap fails.
AcRxObject* NewLegacyTable();

// The converter of an old table record: the outside module's export, when the process has the module
// loaded, called with the arguments unchanged and answering its result; E_FAIL when the module or its
// export is missing.
HRESULT ConvertLegacyTable(AcDbDwgFiler* filer, GUID* classId, IKvsStream* stream, double* scale,
                           LegacyReadRecord* record, AcDbObjectIdArray* ids);
