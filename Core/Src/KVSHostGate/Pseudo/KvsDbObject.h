// The module's custom entity that carries one platform object, as the gate reaches it: its class,
// found through its descriptor cache, the platform object it carries, the host class of the very object
// (a constructor slot's class) and the callbacks the low-level gate stores in it. A minimal holder until
// the full class is installed.
#pragma once

#include "IGate/KvsHostCallbacks.h"
#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>

class kvsDbObject : public AcDbCurve, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbObject)
  KVS_ENTITY2_HOST_ANSWERS(AcDbCurve)
  // Registers the class "kvsDbObject" under "AcDbCurve" (the module's registration routine) when the
  // host does not know it yet and rebuilds the hierarchy; the class.
  static AcRxClass* rxInit();
  // The pseudo-constructor the host is given: a new object on the host heap, null when the heap fails.
  static AcRxObject* pseudoConstructor();

  // The host class of this very object (set by a constructor slot); null for a plain kvsDbObject, whose
  // isA answers the class of kvsDbObject.
  AcRxClass* instanceClass() const { return m_pInstanceClass; }
  void setInstanceClass(AcRxClass* instanceClass) { m_pInstanceClass = instanceClass; }

  // The filing (converter) callback; null when none.
  KvsHostFilingCallback converter() const { return m_pfnConverter; }
  void setConverter(KvsHostFilingCallback callback) { m_pfnConverter = callback; }
  // The callback the low-level gate runs once, at the entity's first open through it; null when none
  // or already run.
  KvsHostOneTimeCallback oneTimeCallback() const { return m_pfnOneTime; }
  void setOneTimeCallback(KvsHostOneTimeCallback callback) { m_pfnOneTime = callback; }
  // With a converter, whether the host entity fields are read before it runs (true by default).
  bool hostFieldsFirst() const { return m_bHostFieldsFirst; }
  void setHostFieldsFirst(bool first) { m_bHostFieldsFirst = first; }

 private:
  AcRxClass* m_pInstanceClass = nullptr;
  KvsHostFilingCallback m_pfnConverter = nullptr;
  KvsHostOneTimeCallback m_pfnOneTime = nullptr;
  bool m_bHostFieldsFirst = true;
};

// The class registered under the name "AcDbTable" (the host's table, or the module's stand-in for it
// while old tables are converted); null when none is.
AcRxClass* TableClass();
