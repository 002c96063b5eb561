// The host's selection sets, the pick-first (implied) selection and entity names.
//
// Implementation notes:
// - An entity name is {id.asOldId(), 0}; a selection set's name is {serial, 0x5353}, serials counting
//   from 1 for the process. A set holds each entity once, in the order added.
// - The pick-first set and the grip set are one each for the session, emptied by the host reset.
// - Sets not freed by the end of a test fail the end check "host.selection".
// - acedSSGet takes only the implied selection ("_I") so far: a new set holding the pick-first set;
//   RTERROR when the pick-first set is empty or the fault point "host.ssget.implied" fires. Any other
//   mode answers RTERROR.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>

// An entity or selection-set name.
using ads_name = Adesk::LongPtr[2];

// The second word of a selection set's name.
inline constexpr Adesk::LongPtr kvsSelectionSetTag = 0x5353;

// A new selection set into ss (see the notes). pt1, pt2 and filter are accepted and ignored.
KVS_HOST_API int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
// With sname null: a new set into result, holding ename when it is not null (fault point "host.ssadd",
// which refuses the new set with RTERROR). Otherwise adds ename (when not null) to the set sname and
// copies sname into result. RTERROR for an unknown set, or an entity name of a null, stale or erased
// object.
KVS_HOST_API int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// Frees the set; RTERROR for an unknown set.
KVS_HOST_API int acedSSFree(const ads_name sname);
// The number of entities of the set; RTERROR for an unknown set or a null length.
KVS_HOST_API int acedSSLength(const ads_name sname, Adesk::Int32* length);
// The entity name at the index; RTERROR for an unknown set or an index outside it.
KVS_HOST_API int acedSSName(const ads_name sname, Adesk::Int32 index, ads_name entity);
// Makes the entities of pickSet the pick-first set and those of gripSet the grip set (a null name
// empties the set). When the pick-first set changes (its ids or their order), the editor reactors get
// pickfirstModified ("pickfirstModified" in "host.events") once. RTERROR, nothing changed, for an
// unknown set.
KVS_HOST_API int acedSSSetFirst(const ads_name pickSet, const ads_name gripSet);

// The entity name of an id: eNullObjectId for the null id.
KVS_HOST_API Acad::ErrorStatus acdbGetAdsName(ads_name& name, AcDbObjectId id);
// The id of an entity name: eNullObjectId for a null name, eInvalidInput for a selection set's name.
KVS_HOST_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
