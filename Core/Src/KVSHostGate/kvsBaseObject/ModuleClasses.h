// The module's persistent custom host classes: their registration at kInitAppMsg, their deletion at
// kUnloadAppMsg and the descriptor cache through which each class finds its host class again.
#pragma once

#include <KT/KT.h>

#include <Host/AcRx.h>

// The classes in the module's order of registration.
enum class ModuleClass : int {
  KvArcDimension,
  KvHugeRadius,
  KvOffsetDimension,
  KvDbMarker,
  KVSHLPrimitive,
  kvsPseudoLine,
  kvsPseudoCircle,
  kvsPseudoArc,
  kvsPseudoPolyline,
  kvsPseudoEllipse,
  kvsPseudoHatch,
  kvsPseudoSpline,
  kvsDbObject,
  KvDbContainer2,
  KvDbGraphicsContainer3,
  KvRxObjectExtension,
  kvsDbNoGraphicObject,
  kvsDbObject3dSolid,
  kvsDbDataContainer,
  kvsDbObjectKvIfcEntity,
  AcDbKvxParams,
  AcDbHugeRadius,
  AcDbMarker,
  KvDbContainer,
  KvsGiContext,
  KvsGiSubEntityTraits,
  KvsGiWorldGeometry,
  KvsGiWorldDraw,
  AcDbTable,         // the old-table stub, only while old tables are converted
  AcDbArcDimension,  // the old arc dimension stub, only while old arc dimensions are converted
  CKvMultiModesGripPE,
  Count
};

inline constexpr int kModuleClassCount = static_cast<int>(ModuleClass::Count);

// How a class is registered.
enum class ClassForm {
  Full,       // every registration constant (drawing version, maintenance release, application name)
  Short,      // a plain run-time class: name and parent only
  Extension,  // registered by its own component
};

struct ModuleClassRow {
  const ACHAR* name;
  const ACHAR* parent;
  // The DXF suffix after the product prefix, or the literal DXF name; null: none.
  const ACHAR* dxfName;
  bool dxfAsIs;
  int proxyFlags;
  ClassForm form;
  // The pseudo-constructor; null while the class is not built.
  AcRxPseudoConstructor constructor;
};

// The row of a class.
const ModuleClassRow& ModuleClassRowOf(ModuleClass which);

// The registration constants of the full form.
inline constexpr int kModuleDrawingVersion = 33;
inline constexpr int kModuleProxyFlags = 0x37D;
// The platform context's name kind that gives the application name.
inline constexpr int kModuleAppNameKind = 5;

// The class's registration routine: registers it with the constants of its row when its descriptor
// cache is empty and keeps the new class there; nothing when the cache is set. Answers the cache.
// KvRxObjectExtension and the grip extension register through their own components and answer null.
AcRxClass* RegisterModuleClass(ModuleClass which);
// The rxInit of an entity class registered on its own: the known class, else the class registered
// through RegisterModuleClass with the hierarchy rebuilt so that class tests see its parent.
AcRxClass* RegisterModuleEntityClass(ModuleClass which);
// The class's descriptor cache; while it is empty, the class of that name in the class dictionary,
// kept when there is one.
AcRxClass* ModuleClassDesc(ModuleClass which);
// The descriptor cache itself, for a class whose desc looks it up its own way.
AcRxClass*& ModuleClassCache(ModuleClass which);
// Deletes the class from the host (the cached one, else the one of that name) and clears its cache.
void DeleteModuleClass(ModuleClass which);
// Clears every descriptor cache without touching the host (the module's objects are rebuilt).
void ForgetModuleClasses();

// The DXF name a row registers with: the product prefix and suffix upper-cased, or the literal.
KvsStringW ModuleClassDxfName(const ModuleClassRow& row);
