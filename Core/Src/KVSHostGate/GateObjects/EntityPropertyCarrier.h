// The property carrier of a platform entity over a host entity (CDbEntity::m_pCarrier): the standard
// property carrier of the rows its entity part stands for, or the platform's own carrier for an entity
// without rows, filled once per refresh stamp of the object manager.
#pragma once

#include <CDbEntity.h>
#include <IKvEntities.h>

#include "PropManager2/FillGeneralProperties.h"

// The key of the standard property table the carrier of an entity part shows: the multiline text,
// 3D polyline and 2D polyline keys for a text or polyline part that is also of that kind; for a hatch
// part the wipeout key (hatch kind 2), IKvHatch's id (another hatch) or IUnknown's (no hatch geometry);
// otherwise the part's class id.
GUID StdCarrierKeyOf(IKvEntity* part);

// Once per refresh stamp (S_FALSE otherwise, and for an unbound entity): opens the host entity for
// read (E_FAIL, reported, when it does not open) and fills the entity's carrier: none for a module
// entity (S_FALSE); without an entity part, or when the part's class id has no rows, the platform
// carrier through FillGeneralProperties (its answer); else a standard property carrier bound to the
// entity's work id and the part's key (S_OK). A carrier of the other kind than the one needed is
// replaced rather than reused, so a part that changed between stamps does not keep the old rows.
HRESULT RefreshEntityCarrier(CDbEntity& entity);

// The property-source part of the entity's carrier; empty when it has none.
PropertyCarrierPtr EntityCarrier(const CDbEntity& entity);
