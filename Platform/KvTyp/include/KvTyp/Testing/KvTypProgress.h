// The stand-in context's progress indicators (the context's slot 25), for tests.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>

class IKvsProgress;

// The stand-in context's progress indicator (IKvContext::GetProgress, null when KT's allocator fails)
// records its calls: "GetProgress <a> <b>" and then "progress SetPos <position>", "progress Step <step>",
// "progress SetRange <low> <high>", "progress SetCaption <text>", "progress Stop" and
// "progress released" go to kvtyp.context (numbers as %.6g).

namespace kvs::testing::kvtyp {
// Progress indicators handed out and not yet released.
KVS_KVTYP_API int liveProgress();
}  // namespace kvs::testing::kvtyp
