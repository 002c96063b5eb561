// The pick-first and grip sets the host keeps for each document.
#pragma once

#include <Host/AcAp.h>

namespace kvs::standin::host {

struct PickFirstSets {
  // The document is being destroyed: its pick-first and grip sets go, without pickfirstModified.
  static void Forget(const AcApDocument* document);
};

}  // namespace kvs::standin::host
