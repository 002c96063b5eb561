// A document's filtered enumeration (slot 12, with the layer and bounds filters) over a space of 1e5
// lines on 100 layers, against a bare walk of the same space that opens and closes each entity for read.
#include "BenchRatio.h"
#include "Documents/CKvDocument.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"

#include <benchmark/benchmark.h>

#include <KvTyp/KvTypFilter.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kEntities = 100000;
constexpr int kLayers = 100;

std::u16string LayerName(int i) {
  const std::string text = "L" + std::to_string(i);
  return std::u16string(text.begin(), text.end());
}

// The space, made once and kept for the process: line i on layer i % 100, on a grid of 1000 × 100 cells.
struct Space {
  AcDbDatabase* database = nullptr;
  CKvDocument* document = nullptr;  // the document of model space; one reference kept
};

const Space& TheSpace() {
  static const Space* made = [] {
    AttachModuleObjects(kModuleDataObjects);
    auto* space = new Space;
    space->database = new AcDbDatabase(true, true);
    AcDbLayerTable* layers = nullptr;
    space->database->getLayerTable(layers, AcDb::kForWrite);
    AcDbObjectId layerIds[kLayers];
    for (int i = 0; i < kLayers; ++i) {
      auto* layer = new AcDbLayerTableRecord;
      layer->setName(LayerName(i).c_str());
      layers->add(layerIds[i], layer);
      layer->close();
    }
    layers->close();
    AcDbObject* object = nullptr;
    acdbOpenObject(object, space->database->modelSpaceId(), AcDb::kForWrite);
    auto* record = AcDbBlockTableRecord::cast(object);
    for (int i = 0; i < kEntities; ++i) {
      const double x = i % 1000, y = (i / 1000) % 100;
      auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 0.5, y + 0.5, 0));
      record->appendAcDbEntity(line);
      line->setLayer(layerIds[i % kLayers]);
      line->close();
    }
    record->close();
    space->document = new CKvDocument;
    space->document->AddRef();
    space->document->m_pDbBase = space->database;
    space->document->m_idTableRecord = space->database->modelSpaceId();
    space->document->m_idTop.Generate();
    return space;
  }();
  return *made;
}

// Half the layers and half the area.
KvsObjectFilter Filter() {
  KvsObjectFilter filter;
  filter.flags = KVS_FILTER_LAYERS | KVS_FILTER_BOUNDS;
  for (int i = 0; i < kLayers; i += 2) filter.layers.Add(KvsStringW(LayerName(i).c_str()));
  filter.bounds.set(KvGePoint3d(0, 0, 0), KvGePoint3d(500, 100, 0));
  return filter;
}

// Each entity of the space opened and closed for read.
void WalkSpace(const Space& space) {
  AcDbObject* object = nullptr;
  acdbOpenObject(object, space.database->modelSpaceId(), AcDb::kForRead);
  AcDbBlockTableRecordIterator* raw = nullptr;
  AcDbBlockTableRecord::cast(object)->newIterator(raw);
  std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);
  object->close();
  std::int64_t opened = 0;
  for (; !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    AcDbObjectId id;
    iterator->getEntityId(id);
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    ++opened;
    entity->close();
  }
  benchmark::DoNotOptimize(opened);
}

// The bare walk runs as many times right after.
void GetObjByFilter(benchmark::State& state) {
  const Space& space = TheSpace();
  KvsObjectFilter filter = Filter();
  KvsArray<kvsWorkID> objects;
  // The first pass gives the passing entities their work ids; the timed passes find them.
  space.document->getObjByFilter(objects, filter, nullptr);
  WalkSpace(space);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    objects.RemoveAll();
    space.document->getObjByFilter(objects, filter, nullptr);
    benchmark::DoNotOptimize(objects.GetSize());
  }
  kvs::bench::ReportPairedRatio(state, clock, "BareSpaceWalk", [&] { WalkSpace(space); });
  state.SetItemsProcessed(state.iterations() * kEntities);
  state.counters["passed"] = objects.GetSize();
}

}  // namespace

BENCHMARK(GetObjByFilter)->Arg(kEntities)->Unit(benchmark::kMillisecond);
