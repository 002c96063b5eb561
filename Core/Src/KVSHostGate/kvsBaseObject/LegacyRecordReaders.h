// The readers of the old pseudo-entity record: its header, references and links, which are read and
// dropped, and its three geometry lists of old host entity records, each converted into platform
// geometry. Every count and length is checked before anything is read or allocated for it.
#pragma once

#include <Host/AcBase.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

class AcDbDwgFiler;
class AcDbEntity;
struct LegacyReadRecord;

// The answer of ReadLegacyData for any failure.
inline constexpr HRESULT KVS_E_LEGACY_RECORD = static_cast<HRESULT>(0x8004BA10);
// The largest byte block and the largest item count an old record may claim.
inline constexpr Adesk::Int32 kLegacyMaxBytes = 0x10000000;
inline constexpr Adesk::Int32 kLegacyMaxItems = 0x1000000;

// The old record after the pseudo-primitive's own version: record version (1 or 2), header, three
// geometry lists, then data that is dropped. Fills the record's scale, lists and placement. S_OK, or
// KVS_E_LEGACY_RECORD at the first failure.
HRESULT ReadLegacyData(AcDbDwgFiler* filer, LegacyReadRecord& record);
// The header: placement from its origin and direction, scale its kept value. 301 for a version above 3,
// a sub-version above 1, a bad count or length, or a failing reference or link; else the filer status.
Acad::ErrorStatus ReadLegacyHeader(AcDbDwgFiler* filer, KvGeMatrix3d& placement, double& scale);
// One reference or one link, dropped: 301 for a version above 1 or a bad length; else the filer status.
Acad::ErrorStatus ReadLegacyReference(AcDbDwgFiler* filer);
Acad::ErrorStatus ReadLegacyLink(AcDbDwgFiler* filer);
// A count and that many entity records; each entity that converts is appended with its colour,
// lineweight and linetype code. A failing record's code, 301 for a bad count, else the filer status.
Acad::ErrorStatus ReadLegacyGeometryList(AcDbDwgFiler* filer, KvsArray<KvsEntityGeometry>& list);
// One entity record: entity is the host entity it gives (the caller deletes it) or null. 301 for
// version 2 or above 3 and for a bad count or length; else the filer status (entity null on failure).
Acad::ErrorStatus ReadLegacyEntity(AcDbDwgFiler* filer, AcDbEntity*& entity);

class CKVSEntity2;

// The old pseudo-entity record read into a new platform geometry object that the entity then carries:
// the first list goes to its sink's geometry, the second to its IKvCdEntity part, and the bound block
// is that geometry's. An entity that carries a platform object already keeps it and the data read is
// dropped. id is what the pseudo-primitive stands for: a hatch's lists are not moved by the placement.
// S_OK; E_FAIL when the record is refused, no object is made or the second list is empty (the object
// then stays attached).
HRESULT ReadLegacyPseudoEntity(AcDbDwgFiler* filer, CKVSEntity2* entity, REFIID id);
