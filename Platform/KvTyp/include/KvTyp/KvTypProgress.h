// The platform context's progress indicator (the context's slot 25).
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>

class IKvsProgress;

// A new progress indicator of the context (the system passes a = 0 and b = 0) with one reference for
// the caller; null without a context or when KT's allocator fails. The stand-in's indicator records
// its calls: "GetProgress <a> <b>" and then "progress SetPos <position>", "progress Step <step>",
// "progress SetRange <low> <high>", "progress SetCaption <text>", "progress Stop" and
// "progress released" go to kvtyp.context (numbers as %.6g).
KVS_KVTYP_API IKvsProgress* KvGetContextProgress(IKvContext* context, std::int32_t a, std::int32_t b);

namespace kvs::testing::kvtyp {
// Progress indicators handed out and not yet released.
KVS_KVTYP_API int liveProgress();
}  // namespace kvs::testing::kvtyp
