// The module's custom entity that carries one platform object, as the conversions reach it: its class,
// looked up by name, and the platform object it carries. A minimal holder until the full class is
// installed; it keeps no data of its own.
#pragma once

#include "Pseudo/CKVSEntity2.h"

#include <Host/AcDb.h>

class kvsDbObject : public AcDbEntity, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbObject)
  // Registers the class "kvsDbObject" under "AcDbEntity" when the host does not know it yet; the class.
  static AcRxClass* rxInit();
};

// The class registered under the name "AcDbTable" (the host's table, or the module's stand-in for it
// while old tables are converted); null when none is.
AcRxClass* TableClass();
