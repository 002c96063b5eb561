// The KvTyp layer's per-test reset hook and end check, registered on first use.
#include "testing/KvTypReset.h"

#include "objects/KvBodyHolder.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypHitsTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Testing.h>

namespace kvs::standin::kvtyp {

// Registers, once and only while the test main is active, the function that puts the layer's fakes
// back to their defaults and into the global pointers, along with two end checks for objects left
// over.
void EnsureReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  // Set before registering, so a call that comes back here meanwhile returns at once.
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp", [] {
    namespace fakes = kvs::testing::kvtyp;
    fakes::context().reset();
    ResetSettingsBaseline();
    fakes::defParams().reset();
    fakes::objManager().reset();
    // The globals are assigned again as well, so a manager that one test put in their place does
    // not stay for the next.
    gpKvObjManager = &fakes::objManager();
    gpKvContext = &fakes::context();
    gpKvDefParamManager = &fakes::defParams();
    fakes::subentIdent().reset();
    gpKvSubentIdent = &fakes::subentIdent();
    fakes::styleManager().reset();  // its answers only: tests install style managers themselves
    fakes::areaManager().reset();
    gpKvAreaManager = &fakes::areaManager();
    ResetShxText();
    ResetBodyHolders();
  });
  kvs::testing::registerEndCheck("kvtyp.objmgr",
                                 [] { return kvs::testing::kvtyp::objManager().checkBalanced(); });
  kvs::testing::registerEndCheck("kvtyp.settings", UnreleasedSettings);
}

}  // namespace kvs::standin::kvtyp
