// The module's protocol extension class KvRxObjectExtension: host classes of foreign entities carry an
// instance of it (attached from outside the module) that tells the platform about those entities. The
// module registers the class at load and holds no implementation of its operations.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGe.h>

class KvRxObjectExtension : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(KvRxObjectExtension)

  // Registers the class with the host (parent AcRxObject, no constructor, DXF name or version) and caches
  // it. Nothing when the cached class is still the host's class of that name; the host's abort with
  // "Class mismatch" when the host holds another class of that name.
  static void rxInit();
  // Deletes the cached class from the host when the host still holds it, and forgets it.
  static void rxUninit();
  // Forgets the cached class without touching the host (the module's objects are rebuilt).
  static void ForgetClass();

  // Operations in the platform's order after those of AcRxObject (its slots 7 to 16).
  // 7: the point at a curve parameter of the entity; false when there is none.
  virtual bool getPointAtParam(AcDbEntity* entity, double param, AcGePoint3d& point) = 0;
  // 8: the curve parameter of a point on the entity; false when there is none.
  virtual bool getParamAtPoint(AcDbEntity* entity, const AcGePoint3d& point, double& param) = 0;
  // 9: true when the entity covers others (a foreign entity the platform treats as an alien object).
  virtual bool isCovering(AcDbEntity* entity) = 0;
  // 10, 11: the ids of the entities it covers.
  virtual bool getCoveredIds(AcDbEntity* entity, AcDbObjectIdArray& ids) = 0;
  virtual bool setCoveredIds(AcDbEntity* entity, const AcDbObjectIdArray& ids) = 0;
  // 12, 13: its own linetype scale.
  virtual bool hasLinetypeScale(AcDbEntity* entity) = 0;
  virtual double linetypeScale(AcDbEntity* entity) = 0;
  // 14: true when the extension keeps the entity's drawing scale (15 and 16 then answer for it).
  virtual bool hasDrawingScale(AcDbEntity* entity) = 0;
  // 15, 16: the entity's drawing scale, and setting it (the entity open for write).
  virtual double drawingScale(AcDbEntity* entity) = 0;
  virtual bool setDrawingScale(AcDbEntity* entity, double scale) = 0;
};
