// Host text of an entity's records taken as platform text.
#include "EntCvt/CEntCvt.h"

#include <Host/AcDb.h>
#include <Host/AcDbXdata.h>

ACHAR* GetEntityLayerName(const AcDbEntity* entity) {
  return entity ? entity->layer() : nullptr;
}

KvsStringW TakeHostString(ACHAR* text) {
  KvsStringW value(text ? text : u"");
  if (text) acutDelString(text);
  return value;
}
