// The low-level gate: binds platform objects to the module's custom host entities and hands the
// platform's object libraries the gate's conversions of host colours, lineweights, linetypes, geometry
// and arrows. Stateless; a new one is made for each request of its factory.
#pragma once

#include "IGate/IKvLowLevelGate.h"

class CKvLowLevelGate : public IKvLowLevelGate {
 public:
  CKvLowLevelGate() = default;
  ~CKvLowLevelGate() override = default;

  // 0: a new custom entity for the class id (NewDbObjectForClass; null when the host heap fails) with
  // the callbacks and the flag stored; it keeps the platform object, with one reference, when that
  // object answers the platform-object prototype id.
  AcDbEntity* CreateHostObject(REFIID classId, IKvObject* object, KvsHostFilingCallback filing,
                               KvsHostOneTimeCallback oneTime, bool hostFieldsFirst) override;
  // 1: E_FAIL for a null host object, one without an id or a platform object that is no CDbObject.
  // The object takes the host id; when the host id has a work id already, the object manager hears of
  // the object's old work id and the object takes the known one; then the two ids are linked. S_OK.
  HRESULT BindHostObject(AcDbObject* hostObject, IKvObject* object) override;
  // 2: opens the custom entity for read and runs its one-time callback once, when it has one and a
  // platform object. S_OK, also when the id does not open as a custom entity.
  HRESULT OpenOwnObject(const AcDbObjectId& id) override;
  // 3: the work id of the host id, made when it has none.
  kvsWorkID GetWorkId(const AcDbObjectId& id) override;
  // 4-7: the colour, lineweight and linetype conversions.
  DWORD ColorToWord(const AcCmColor& color) override;
  AcCmColor WordToColor(DWORD word) override;
  std::int32_t LineWeightOf(std::int32_t hostLineWeight) override;
  std::int32_t LinetypeCodeOf(const AcDbObjectId& linetypeId) override;
  // 8: the list becomes the entity's one geometry item; the conversion's failure is answered (the list
  // then empty).
  HRESULT GetGeometryList(AcDbEntity* entity, kvsGeomEntArray& list) override;
  // 9-11: KvGetEntityStyle, KvGetArrowTypeByBlockId and KvGetArrowTypeByName.
  HRESULT GetEntityStyle(AcDbEntity* entity, KvsEntityGeometry& style) override;
  std::int32_t ArrowTypeByBlockId(const AcDbObjectId& blockId) override;
  std::int32_t ArrowTypeByName(const ACHAR* name) override;
  // 12: the platform object a custom entity carries; empty for any other object.
  MComQIPtr<IKvObject, &IID_IKvObject> PlatformObjectOf(AcDbObject* hostObject) override;
};

// The factory registered under CLSID_KvLowLevelGateFactory: a new gate, without a reference, in the
// output. E_POINTER for no output; E_OUTOFMEMORY, the output null, when the allocator fails.
HRESULT CreateKvLowLevelGate(IKvObject** object);
