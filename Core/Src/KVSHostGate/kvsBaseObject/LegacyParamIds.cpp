// The queue of legacy parameter objects to erase.
#include "kvsBaseObject/LegacyParamIds.h"

AcDbObjectIdArray gLegacyParamIds;
