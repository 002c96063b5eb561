// The host ids behind a list of work ids.
#pragma once

#include <Host/AcDb.h>
#include <KVSTypes.h>
#include <KvsArray.h>

#include "Managers/IdLinkMap.h"

// The host id of each work id that has one, in order; work ids without a host object are left out.
inline AcDbObjectIdArray MappedHostIds(const KvsArray<kvsWorkID>& ids) {
  AcDbObjectIdArray mapped, hostIds;
  gIdsManager.getIdsByKvsIds(mapped, ids);
  for (int i = 0; i < mapped.length(); ++i)
    if (!mapped[i].isNull()) hostIds.append(mapped[i]);
  return hostIds;
}
