// The filter record a document's filtered enumeration reads (IKvDocument slot 12, getObjByFilter), and
// the box collector that receives one record per entity that passes.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

// Bits of KvsObjectFilter::flags.
inline constexpr DWORD KVS_FILTER_CLASSES = 0x01;        // keep only entities of a listed class
inline constexpr DWORD KVS_FILTER_BOUNDS = 0x02;         // keep only entities that meet the bounds
inline constexpr DWORD KVS_FILTER_CLASSES_ALT = 0x08;    // as 0x01
inline constexpr DWORD KVS_FILTER_LAYERS = 0x40;         // keep only entities on the listed layers
inline constexpr DWORD KVS_FILTER_CATEGORY = 0x80;       // test the platform object's category bits
inline constexpr DWORD KVS_FILTER_INVISIBLE = 0x100;     // keep invisible entities too
inline constexpr DWORD KVS_FILTER_CLASS_IDS = 0x1000;    // answer the distinct class ids, not the objects
inline constexpr DWORD KVS_FILTER_FIRST_ONLY = 0x10000;  // stop at the first entity that passes

// Receives the per-entity records (the gate's bounding-box units, IKvObject objects) of an enumeration.
struct IKvBoxCollector {
  // The enumeration found at least one entity for the collector.
  virtual void MarkUsed() = 0;
  // One record; the collector takes a reference of its own.
  virtual void AddUnit(IKvObject* unit) = 0;

 protected:
  ~IKvBoxCollector() = default;
};

// What getObjByFilter reads; the caller owns everything the record points at.
struct KvsObjectFilter {
  DWORD flags = 0;
  // Drop entities on the layers named by document parameter 1034 and on "QX_INVISIBLE".
  bool useHiddenLayerList = false;
  // Drop entities on layers that are off or frozen (dependent layers excepted).
  bool skipOffLayers = false;
  // With KVS_FILTER_CATEGORY: a platform entity passes only when its category bits meet the mask.
  DWORD categoryMask = 0;
  // With KVS_FILTER_CLASSES or KVS_FILTER_CLASSES_ALT: the class ids an entity must be one of.
  KvsArray<GUID> classIds;
  // With KVS_FILTER_BOUNDS: the box an entity's extents must meet (in the XY plane).
  kvsBoundBlock bounds;
  // With KVS_FILTER_LAYERS: the only layers whose entities pass.
  KvsArray<KvsStringW> layers;
  // Optional: receives one unit per passing entity.
  IKvBoxCollector* boxCollector = nullptr;
};
