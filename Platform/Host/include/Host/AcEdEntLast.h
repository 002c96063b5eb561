// The working drawing's last entity by entity name.
#pragma once

#include <Host/AcEdSelection.h>

// The name of the working drawing's last entity: of the entities of its model and paper spaces not
// erased, the one appended last (the largest handle). RTNORM; RTERROR, and the null name, without a
// working drawing or an entity.
KVS_HOST_API int acdbEntLast(ads_name result);
