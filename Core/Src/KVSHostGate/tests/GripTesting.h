// Test support for the custom entity's grips: a gate entity object that notes, in one shared log, the
// platform calls the grips make and the editing context each found, and a carrier with a TestShape sink.
#pragma once

#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDb.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// The calls of the current test, in order: "<call> refresh=<0|1> held=<0|1> marked=<0|1> doc=<0|1>".
inline std::vector<std::string>& GripCallLog() {
  static std::vector<std::string> log;
  return log;
}

class GripNotedEntity : public CKvDbEntity {
 public:
  AcDbObjectId carrierId;     // the carrier's id, for the held-open check (null: not in a database)
  bool throwOnMove = false;   // onMoveGripPointsAt throws after it is noted
  struct PointsCall {
    bool stretch, baseOnly;
  };
  std::vector<PointsCall> pointsCalls;

  std::string State() const {
    const bool held = !carrierId.isNull() && gHeldObjects.Contains(carrierId);
    return " refresh=" + std::to_string(gCanRefreshDisplay) + " held=" + (held ? "1" : "0") +
           " marked=" + ((m_lStatus & 0x2) ? "1" : "0") +
           " doc=" + (kvs::testing::kvtyp::defParams().document() ? "1" : "0");
  }
  void Note(const std::string& call) const { GripCallLog().push_back(call + State()); }

  HRESULT syncEntity(const kvsWorkID*) override {
    Note("syncEntity");
    return S_OK;
  }
  HRESULT update() override {
    Note("update");
    return S_OK;
  }
  HRESULT getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) override {
    pointsCalls.push_back({stretch, baseOnly});
    return CKvDbEntity::getGripPoints(points, stretch, baseOnly);
  }
  HRESULT onMoveGripPointsAt(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset,
                             std::int32_t flags) override {
    Note("onMoveGripPointsAt");
    if (throwOnMove) throw std::runtime_error("move");
    return CKvDbEntity::onMoveGripPointsAt(grips, offset, flags);
  }
  HRESULT transform(const KvGeMatrix3d& matrix) override {
    Note("transform");
    return CKvDbEntity::transform(matrix);
  }
  HRESULT write(IKvsStream* stream) override {
    Note("write");
    return CKvDbEntity::write(stream);
  }
  HRESULT read(IKvsStream* stream) override {
    Note("read");
    return CKvDbEntity::read(stream);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A noting platform entity with a TestShape sink.
inline MObjPtr<GripNotedEntity> NewGripPlatform() {
  MObjPtr<GripNotedEntity> entity(new GripNotedEntity);
  auto* shape = new kvs::testing::TestShape;
  shape->attachTo(static_cast<IKvDbObject*>(entity.p));
  return entity;
}

inline kvs::testing::TestShape* GripShape(IKvDbObject* object) { return kvs::testing::testShapeOf(object); }

}  // namespace kvs::testing::gate
