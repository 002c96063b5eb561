// The property carrier of the native gate's object query.
#include "IGate/QueryObjectCarrier.h"

// The carriers come with the standard property carrier; until then no carrier is made.
MComQIPtr<IKvObject, &IID_IKvObject> QueryStdPropertyCarrier(AcDbEntity* /*pEnt*/, const kvsWorkID& /*id*/) {
  return MComQIPtr<IKvObject, &IID_IKvObject>();
}
