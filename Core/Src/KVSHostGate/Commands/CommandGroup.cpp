// The product's command group.
#include "Commands/CommandGroup.h"

#include <KvTyp/KvTyp.h>

const WCHAR* GetCommandGroupName() {
  switch (gpKvContext->GetProductCode()) {
    case 2:
      return u"TKVLPlenvo";
    case 8:
      return u"Morvelt";
    case 32:
      return u"MorveltADT";
    default:
      return u"Kavrix";
  }
}
