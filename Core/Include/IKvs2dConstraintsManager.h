// The platform's 2D constraints manager: geometric and dimensional constraints between host entities,
// kept in one constraint group of one plane. The system implements it (the gate's C2dConstrMan); the
// native gate hands out managers (IKvNativeGate::Get2dConstraintsManager).
//
// Slots 0-2 are IMObject's (deleting destructor, AddRef, Release; the count starts at 1). A constraint
// is known by a platform work id that encodes its group and its node in the group. S_FALSE (1) means
// that there was nothing to do.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsMapEx.h>
#include <Windows/Types.h>

#include <cstdint>
#include <new>

// Platform object id → the ids of the constraints that touch it (each id once). The manager makes each
// array it puts in the map from KT's allocator (NewConstraintIdArray); the caller owns them and frees
// them with FreeConstraintsByObject.
using Kvs2dConstraintsByObject = KvsMapEx<kvsWorkID, const kvsWorkID&, kvsWorkIDArray*, kvsWorkIDArray*>;

// A new empty array in a KT block; null when the allocation fails.
inline kvsWorkIDArray* NewConstraintIdArray() {
  void* block = KvsNew(sizeof(kvsWorkIDArray));
  return block ? new (block) kvsWorkIDArray : nullptr;
}
// Frees one array of NewConstraintIdArray (null: nothing).
inline void FreeConstraintIdArray(kvsWorkIDArray* array) {
  if (!array) return;
  array->~kvsWorkIDArray();
  KvsDelete(array);
}
// Frees every array of the map and empties it.
inline void FreeConstraintsByObject(Kvs2dConstraintsByObject& byObject) {
  KvsMapExPosition position;
  const kvsWorkID* key = nullptr;
  kvsWorkIDArray** value = nullptr;
  if (byObject.StartWalk(position)) {
    while (byObject.WalkNext(position, key, value))
      if (value) FreeConstraintIdArray(*value);
  }
  byObject.RemoveAll();
}

// Constraint kinds (Kvs2dConstraintInfo::type).
inline constexpr std::int32_t KVS_2DC_COINCIDENT = 1;
inline constexpr std::int32_t KVS_2DC_COLINEAR = 2;
inline constexpr std::int32_t KVS_2DC_CONCENTRIC = 4;
inline constexpr std::int32_t KVS_2DC_FIX = 8;
inline constexpr std::int32_t KVS_2DC_PARALLEL = 16;
inline constexpr std::int32_t KVS_2DC_PERPENDICULAR = 32;
inline constexpr std::int32_t KVS_2DC_HORIZONTAL = 64;
inline constexpr std::int32_t KVS_2DC_VERTICAL = 128;
inline constexpr std::int32_t KVS_2DC_TANGENT = 256;
inline constexpr std::int32_t KVS_2DC_SMOOTH = 512;
inline constexpr std::int32_t KVS_2DC_SYMMETRIC = 1024;
inline constexpr std::int32_t KVS_2DC_EQUAL = 2048;
inline constexpr std::int32_t KVS_2DC_HORIZONTAL_DISTANCE = 0x4000;
inline constexpr std::int32_t KVS_2DC_VERTICAL_DISTANCE = 0x8000;
inline constexpr std::int32_t KVS_2DC_ALIGNED_DISTANCE = 0x10000;
inline constexpr std::int32_t KVS_2DC_RADIUS = 0x20000;
inline constexpr std::int32_t KVS_2DC_DIAMETER = 0x40000;
inline constexpr std::int32_t KVS_2DC_ANGLE = 0x80000;
inline constexpr std::int32_t KVS_2DC_GEOMETRIC_MASK = 0xFFF;
inline constexpr std::int32_t KVS_2DC_DIMENSIONAL_MASK = 0xFC000;
inline constexpr std::int32_t KVS_2DC_ALL_MASK = 0xFCFFF;

struct IKvs2dConstraintsManager : IMObject {
  // 3: one new constraint of info's kind between its operands; idNew its id (null on failure). With
  // bEvaluate the group is evaluated after it; bKeepDimension keeps a dimensional constraint's host
  // dimension as its driving dimension.
  virtual HRESULT createConstraint(const Kvs2dConstraintInfo& info, kvsWorkID& idNew, bool bEvaluate,
                                   bool bKeepDimension) = 0;
  // 4: deletes one constraint.
  virtual HRESULT deleteConstraint(const kvsWorkID& idConstraint) = 0;
  // 5: the description of one constraint.
  virtual HRESULT getConstraintInfo(const kvsWorkID& idConstraint, Kvs2dConstraintInfo* info) = 0;
  // 6: the group's constraints, as a list and by object (either may be null).
  virtual HRESULT listConstraints(kvsWorkIDArray* ids, Kvs2dConstraintsByObject* byObject, bool bWithImplied) = 0;
  // 7: the platform's own body (KvTyp; not overridden by the system): no caller uses it, so it answers
  // E_NOTIMPL and empties its outputs.
  KVS_KVTYP_API virtual HRESULT getConstraints(const kvsWorkIDArray& objectIds, kvsWorkIDArray& ids,
                                               kvsWorkIDArray* partial, bool bWithImplied);
  // 8: the constraints that touch the objects; partial those that touch only some of them.
  virtual HRESULT getObjectsConstraints(const KvsHashsetEx<kvsComplexWorkID>& objects, kvsWorkIDArray& ids,
                                        kvsWorkIDArray* partial, bool bWithImplied) = 0;
  // 9-11: the value of a dimensional constraint and its variable.
  virtual HRESULT setConstraintValue(const kvsWorkID& idConstraint, double value) = 0;
  virtual HRESULT getConstraintValue(const kvsWorkID& idConstraint, double* value) = 0;
  virtual kvsWorkID getConstraintVariableId(const kvsWorkID& idConstraint) = 0;
  // 12: evaluates the group.
  virtual HRESULT evaluate(bool flag) = 0;
  // 13-15: the group's plane.
  virtual HRESULT getPlane(KvGePlane& plane) = 0;
  virtual HRESULT setPlane(const KvGePlane& plane) = 0;
  virtual HRESULT transformBy(const KvGeMatrix3d& transform) = 0;
  // 16-18: the ids of the binding: the space document, the group, the planar sketch (null when none).
  virtual kvsWorkID getDocumentId() = 0;
  virtual kvsWorkID getGroupId() = 0;
  virtual kvsWorkID getSketchId() = 0;
  // 19: shows or hides the constraints of the kinds in the mask.
  virtual HRESULT setConstraintsVisibility(bool bVisible, std::int32_t kindMask) = 0;
  // 20, 21: E_NOTIMPL.
  virtual HRESULT _slot20() = 0;
  virtual HRESULT _slot21() = 0;
  // 22: moves the constraints of the objects from another scope's group into this one.
  virtual HRESULT transferConstraints(const kvsWorkID& idScopeFrom, const kvsWorkIDArray& objectIds,
                                      const KvGePlane* plane) = 0;
  // 23: evaluates the document's constraints.
  virtual HRESULT evaluateDocument(bool flag) = 0;
  // 24-27: E_NOTIMPL.
  virtual HRESULT _slot24() = 0;
  virtual HRESULT _slot25() = 0;
  virtual HRESULT _slot26() = 0;
  virtual HRESULT _slot27() = 0;
  // 28, 29: group maintenance.
  virtual HRESULT purgeEmptyGroups() = 0;
  virtual HRESULT eraseGroup() = 0;
  // 30: true while an in-place block edit runs; its work set's objects into set (when given).
  virtual bool getBlockWorkSet(KvsHashsetEx<kvsWorkID>* set) = 0;
  // 31: the null id (logged as not implemented).
  virtual kvsWorkID _slot31() = 0;
  // 32: 1.
  virtual std::int32_t _slot32() = 0;

 protected:
  ~IKvs2dConstraintsManager() override = default;
};
