// The host's annotative protocol extension: whether an object scales with the annotation scale.
//
// Implementation notes: the host attaches one AcDbAnnotativeObjectPE to "AcDbEntity" (found with
// object->queryX(AcDbAnnotativeObjectPE::desc())); other objects have none. The answer is kept per
// object id in the stand-in's table (not filed, not copied, not rolled back), cleared by the host reset.
#pragma once

#include <Host/AcDb.h>

class KVS_HOST_API AcDbAnnotativeObjectPE : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAnnotativeObjectPE)

  // True when the object is annotative (false at first; false for an object that is not resident). A
  // resident object must be open (reading it closed is misuse).
  virtual bool annotative(AcDbObject* object) const;
  // eNotOpenForWrite without write access; eNotApplicable for an object that is not resident.
  [[nodiscard]] virtual Acad::ErrorStatus setAnnotative(AcDbObject* object, bool isAnnotative);
};
