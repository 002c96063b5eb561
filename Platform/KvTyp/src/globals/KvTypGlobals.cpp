// The platform's global manager pointers and the layer's own managers they start at.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include "testing/KvTypReset.h"

namespace {

// Four of the global pointers start at recorder objects private to this file, and the accessors at
// the end return those same objects. What code does through a pointer therefore lands in the
// object a test inspects, as long as the pointer has not been reassigned.
kvs::testing::kvtyp::RecordingObjManager s_objManager;
kvs::testing::kvtyp::RecordingContext s_context;
kvs::testing::kvtyp::RecordingDefParamManager s_defParams;
kvs::testing::kvtyp::RecordingSubentIdent s_subentIdent;

}  // namespace

IKvObjManager* gpKvObjManager = &s_objManager;
IKvContext* gpKvContext = &s_context;
IKvDefParamManager* gpKvDefParamManager = &s_defParams;
IKvSubentIdent* gpKvSubentIdent = &s_subentIdent;
// No recorder backs this pointer or the four after it; they stay null until assigned.
IKvNativeGate* gpKvNativeGate = nullptr;
IKvDocumentsManager* gpKvDocManager = nullptr;
IKvStyleManager* gpKvStyleManager = nullptr;
IKvsTransactionManager* gpKvTransManager = nullptr;
m3dServer* gp3dServer = nullptr;
double gDefPolTol = DEF_TOL;

namespace kvs::testing::kvtyp {

RecordingContext& context() {
  // Runs before the reference is handed out, as in the other accessors.
  kvs::standin::kvtyp::EnsureReset();
  return s_context;
}

RecordingDefParamManager& defParams() {
  kvs::standin::kvtyp::EnsureReset();
  return s_defParams;
}

RecordingSubentIdent& subentIdent() {
  kvs::standin::kvtyp::EnsureReset();
  return s_subentIdent;
}

RecordingObjManager& objManager() {
  kvs::standin::kvtyp::EnsureReset();
  return s_objManager;
}

}  // namespace kvs::testing::kvtyp
