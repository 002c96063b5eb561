// The host's query of the pick-first and grip sets as selection sets.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcEdSelection.h>

// The result-buffer type of a selection set's name (resval.rlname), as acedSSGetFirst answers it.
inline constexpr Adesk::Int16 RTPICKS = 5007;

// New selection sets holding the grip set (into gripSet) and the pick-first set (into pickSet), each as
// one RTPICKS result buffer with the set's name in resval.rlname; an empty set, or a null pointer
// passed, gives null. The caller frees each set (acedSSFree) and releases each buffer (acutRelRb).
// RTERROR, both outputs null, when the host heap refuses a buffer (nothing left behind).
KVS_HOST_API int acedSSGetFirst(resbuf** gripSet, resbuf** pickSet);
