// Test controls of the platform's body holder and a body of the platform's own class.
#pragma once

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

class IKv3dBody;

namespace kvs::testing::kvtyp {

// While set (until the KvTyp reset), each new body holder carries a plain body of the platform's own
// class instead of one from the factory of CLSID_KvBodyConstructorFactory.
KVS_KVTYP_API void setHolderBodyForeign(bool foreign);

// A new plain body of the platform's own class, with one reference for the caller: it keeps its id and
// answers the interfaces' defaults.
KVS_KVTYP_API IKv3dBody* makeForeignBody();

}  // namespace kvs::testing::kvtyp
