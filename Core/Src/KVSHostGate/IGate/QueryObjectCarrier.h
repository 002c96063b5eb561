// The property carrier the native gate's object query hands out for a plain host entity while the
// platform reads properties: the standard carrier of the entity's class, or the platform's own carrier
// filled with the entity's general properties.
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvsIds.h>
#include <KvsPtr.h>

class AcDbEntity;

// The carrier for the entity (open for read) behind the work id, bound to it; null when none can be
// made. The entity stays open.
MComQIPtr<IKvObject, &IID_IKvObject> QueryStdPropertyCarrier(AcDbEntity* pEnt, const kvsWorkID& id);
