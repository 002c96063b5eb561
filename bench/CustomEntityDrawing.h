// The drawings the filing benchmarks of the custom entities compare: a model space of custom entities,
// each carrying the gate's platform entity with a TestShape of one line, "Width" and "Tag", and the same
// model space of plain host lines. Made once per kind and count and never destroyed (the drawings
// outlive the benchmarks' statics).
#pragma once

#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityFactoryRows.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSHostGate/ModuleObjects.h"
#include "kvsBaseObject/NewDbObjectForClass.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>

#include <cstdint>
#include <map>

namespace kvs::bench {

inline constexpr std::int64_t kFilingCount = 100000;

// A drawing whose model space holds count entities made by make(i); null when one cannot be made.
template <class Make>
AcDbDatabase* FilingDrawing(Make make, std::int64_t count = kFilingCount) {
  auto* db = new AcDbDatabase(true, true);
  const AcDbObjectId space = db->modelSpaceId();
  for (std::int64_t i = 0; i < count; ++i) {
    AcDbEntity* entity = make(static_cast<double>(i));
    AcDbObjectId id;
    if (!entity || !AddToSpace(entity, id, space)) return nullptr;
    entity->close();
  }
  return db;
}

// The drawing of count entities made by make, made once per count and kept for the run.
template <class Make>
AcDbDatabase* KeptDrawing(std::map<std::int64_t, AcDbDatabase*>& kept, std::int64_t count, Make make) {
  const auto found = kept.find(count);
  if (found != kept.end()) return found->second;
  return kept[count] = FilingDrawing(make, count);
}

inline AcDbEntity* NewHostLine(double y) { return new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(20, y, 0)); }

inline AcDbDatabase* HostLinesDrawing(std::int64_t count = kFilingCount) {
  static std::map<std::int64_t, AcDbDatabase*> kept;
  return KeptDrawing(kept, count, NewHostLine);
}

// The gate's objects attached, the custom entity class registered, and the samples and the gate's entity
// factory with the object manager, so that reading a drawing makes the platform objects again.
inline void PrepareCustomEntities() {
  static const bool prepared = [] {
    AttachModuleObjects(kModuleDataObjects);
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0);
    return true;
  }();
  (void)prepared;
}

// A custom entity as the document's add makes it (the carrier holds the platform object); null when it
// cannot be made. PrepareCustomEntities must have run.
inline AcDbEntity* NewCustomEntity(double y) {
  kvsDbObject* carrier = NewDbObjectForClass(kvs::testing::CLSID_TestShape);
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  IKvObject* sink = nullptr;
  if (!carrier || FAILED(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &sink))) {
    delete carrier;
    return nullptr;
  }
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p));
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(20, y, 0))));
  shape->width = 0.25 + y;
  shape->tag = KvsStringW(u"Стена");
  static_cast<CKVSEntity2*>(carrier)->setDbObject(static_cast<IKvDbObject*>(object.p));
  return carrier;
}

// Custom entities as the document's add makes them (the carriers hold the platform objects).
inline AcDbDatabase* CustomEntitiesDrawing(std::int64_t count = kFilingCount) {
  static std::map<std::int64_t, AcDbDatabase*> kept;
  PrepareCustomEntities();
  return KeptDrawing(kept, count, NewCustomEntity);
}

}  // namespace kvs::bench
