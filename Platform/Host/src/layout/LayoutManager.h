// The working drawing's current layout: switching, the TILEMODE follow-up and deleting a layout.
#pragma once

#include <Host/AcDb.h>

namespace kvs::standin::host {

struct LayoutManager {
  // TILEMODE of the database was just set through its variable (its own notifications sent): when its
  // value changed, the current layout changed with it.
  static void TilemodeSet(AcDbDatabase& database, bool before);
};

}  // namespace kvs::standin::host
