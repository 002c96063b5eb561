// Writers of a platform entity's pending common properties into its host entity, shared by the entity
// write-backs (the platform entity's update, the dimension adapter's, the host-properties writer).
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>

class AcDbDatabase;
class AcDbEntity;
struct KvHyperlink;

// Replaces the hyperlinks of an entity open for write with the given ones, in order. E_INVALIDARG
// (reported) for no entity or one not open for write; E_FAIL (reported) without the host's hyperlink
// extension or collection, or when the collection is not stored back.
HRESULT WriteHyperlinks(AcDbEntity* pObj, const KvsArray<KvHyperlink>& hyperlinks);

// The pending layer (769) set on the entity and its sub-entities, the layer made in database (null:
// the entity's, else the working one) when missing. False when nothing was pending; a layer that cannot
// be made or set is reported.
bool WritePendingLayer(AcDbEntity* pEnt, const KvGeomExtendedPropArray& pending, AcDbDatabase* database = nullptr);

// The pending linetype, by name (777) before code (262), set on the entity and its sub-entities; a
// linetype the drawing lacks is reported and left as it is. False when neither is pending. code (when
// given) receives the pending code, or for a name the code of the entity's linetype afterwards.
bool WritePendingLinetype(AcDbEntity* pObj, const KvGeomExtendedPropArray& pending, std::int32_t* code = nullptr);
