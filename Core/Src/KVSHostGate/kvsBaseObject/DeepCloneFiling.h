// The deep clone's bookkeeping of the custom objects it files: the id-translation filer writes such an
// object out and then reads it into its clone; the event bridge keeps the ids written and not yet read.
#pragma once

#include "EventsCaller/DeepCloneState.h"

#include <Host/AcDbFiler.h>

// True when the filer is a deep clone's id translation: a translation runs and the filer's type is 4.
inline bool TranslatesForDeepClone(const AcDbDwgFiler* filer) {
  return gDeepCloneState.IsRunning() && filer->filerType() == AcDb::kIdXlateFiler;
}
// After a write: the object's id joins the deep clone's filed set under the translation.
inline void NoteFiledForDeepClone(const AcDbDwgFiler* filer, const AcDbObjectId& id) {
  if (TranslatesForDeepClone(filer)) gDeepCloneState.AddFiled(id);
}
// On a read: the object's id leaves the set under the translation.
inline void NoteReadForDeepClone(const AcDbDwgFiler* filer, const AcDbObjectId& id) {
  if (TranslatesForDeepClone(filer)) gDeepCloneState.RemoveFiled(id);
}
