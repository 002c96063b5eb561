// The class rows and their defaults: the multi-mode grip extension's class.
#include "Pseudo/EntityClassRows.h"

#include "kvsBaseObject/CKvMultiModesGripPE.h"

constinit WiringRow<void(const ACHAR*)> RegisterEntityClass(&RegisterMultiModesGripClass);
constinit WiringRow<void(const ACHAR*)> DeleteEntityClass(&DeleteMultiModesGripClass);
