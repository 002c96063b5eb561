// CKVSEntity2: the mix-in through which a custom host entity carries one platform object. It draws the
// object's geometry through the renderer, explodes it into host entities, answers edge sub-entities and
// intersections, and keeps the object's identity through erase, close, hand-over and filing.
//
// Implementation notes: the mix-in reaches its host object only through its seven virtual operations and
// the host entity each operation is given; it never casts itself to a host class, so any host class can
// carry it. Its operation names are the host's own (objectId, close, explode, ...), so a host class that
// derives from it names the host's forms it calls unqualified (KVS_ENTITY2_HOST_NAMES). The bodies are
// split by theme: CKVSEntity2.cpp (core, filing forms), CKVSEntity2Draw.cpp (world and viewport
// drawing), CKVSEntity2Explode.cpp (explode, intersections), CKVSEntity2Subents.cpp (edge sub-entities).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGeArrays.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <string>
#include <vector>

class AcDbDwgFiler;
class AcDbFullSubentPath;
class AcGiViewportDraw;
class AcGiWorldDraw;
class CDbObjectPrototype;
class CDbEntityPrototype;
class IKvsStream;
class KvHatchCache;

// World drawing's answer when the entity draws per viewport (the host then runs the viewport drawing).
inline constexpr HRESULT KVS_S_DRAW_PER_VIEWPORT = 0x4BA02;
// The first GS marker of a drawn geometry list; the counter starts one below it.
inline constexpr DWORD KVS_FIRST_GS_MARKER = 0x7F7F7F80;
// The sink's entity flags the carrier reads.
inline constexpr DWORD KVS_ENTITY_UPDATE_WHEN_EMPTY = 0x20;  // an empty list is rebuilt before drawing
inline constexpr DWORD KVS_ENTITY_PER_VIEWPORT = 0x100;      // drawn per viewport
inline constexpr DWORD KVS_ENTITY_EXTRA_GEOMETRY = 0x10000;  // asks for extra geometry when new
// Bits of m_lStatus drawing reads or sets.
inline constexpr LONG KVS_DB_SECOND_LIST = 0x10;         // draw the sink's second list
inline constexpr LONG KVS_DB_LAYER_LOCKED = 0x200;       // the host entity lies on a locked layer
inline constexpr LONG KVS_DB_UPDATING_FOR_DRAW = 0x400000;  // set only around drawing's update

class CKVSEntity2 {
 public:
  CKVSEntity2() = default;
  CKVSEntity2(const CKVSEntity2&) = delete;
  CKVSEntity2& operator=(const CKVSEntity2&) = delete;

  // ---- The seven virtual operations, in slot order ----
  // 0: releases the platform object through its IKvObject part and deletes the hatch cache.
  virtual ~CKVSEntity2();
  // 1: the host entity's linetype scale; 1.0 here.
  virtual double linetypeScale() const { return 1.0; }
  // 2, 3: the host object's id and owner id, written to id and answered; null here.
  virtual AcDbObjectId objectId(AcDbObjectId& id) const {
    id = AcDbObjectId::kNull;
    return id;
  }
  virtual AcDbObjectId ownerId(AcDbObjectId& id) const {
    id = AcDbObjectId::kNull;
    return id;
  }
  // 4, 5: the host object's access checks; nothing here.
  virtual void assertReadEnabled() const {}
  virtual void assertWriteEnabled(bool /*autoUndo*/ = true, bool /*recordModified*/ = true) {}
  // 6: the points where this entity (the host entity carrying the mix-in) meets other, appended to
  // points. Host statuses: 20 without other, 3 when this entity carries no mix-in, 0 otherwise (also
  // without a platform object or sink: no points).
  virtual Acad::ErrorStatus intersectWith(const AcDbEntity* thisEntity, const AcDbEntity* other,
                                          AcDb::Intersect type, const AcGePlane* plane, AcGePoint3dArray& points,
                                          Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const;

  // ---- Drawing (CKVSEntity2Draw.cpp) ----
  // Draws the platform object's geometry into the world drawing of entity. E_FAIL without an entity,
  // platform object or sink (nothing drawn); 1 while a hatch command runs and the entity is transparent
  // for hatch boundaries; KVS_S_DRAW_PER_VIEWPORT for a sink drawn per viewport; 0 once drawn. Never
  // throws: whatever the platform object throws is logged and answers E_FAIL.
  HRESULT worldDraw(AcGiWorldDraw* draw, AcDbEntity* entity, bool markers = true);
  // Draws the viewport geometry of a sink drawn per viewport. E_FAIL without an entity, platform
  // object or sink; 0 otherwise (also when the sink has nothing for the viewport).
  HRESULT viewportDraw(AcGiViewportDraw* draw, AcDbEntity* entity);

  // ---- Explode and intersections (CKVSEntity2Explode.cpp) ----
  // Appends new host entities (not resident) that stand for the platform object. E_FAIL without a
  // platform object or sink.
  HRESULT explode(AcDbVoidPtrArray& entitySet, const AcDbEntity* entity) const;

  // ---- Edge sub-entities (CKVSEntity2Subents.cpp) ----
  // Appends the path's index as its marker; 230 for a type other than edge.
  Acad::ErrorStatus getGsMarkersAtSubentPath(const AcDbFullSubentPath& path, AcArray<Adesk::GsMarker>& markers) const;
  // One edge path (this host object's id, edge, the marker) in a new host-heap array; 230 for a type
  // other than edge, 3 for a marker below the first.
  Acad::ErrorStatus getSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker marker,
                                             const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                             int& numPaths, AcDbFullSubentPath*& paths, int numInserts = 0,
                                             AcDbObjectId* entAndInsertStack = nullptr) const;
  // A new host entity (not resident; the caller deletes it) for the edge the path's marker names, in
  // the renderer's numbering; null when nothing has that number.
  AcDbEntity* subentPtr(const AcDbFullSubentPath& path) const;

  // ---- Erase, close, hand-over, transform (CKVSEntity2Lifecycle.cpp) ----
  // Called, with the host entity held open, after the host erased or unerased it. An unerase registers
  // the platform object again and clears bits 0x2, 0x4 and 0x10; an erase sets 0x2, sends the erase
  // notice unless 0x4 is set and forgets the owner. eNotApplicable (the host refuses) while 0x200 is
  // set; eOk otherwise and without a platform object.
  Acad::ErrorStatus erase(bool erasing);
  // Called after a successful host close of object (still open). Nothing for a database being
  // destroyed or an erased copy still naming its source. A changed object empties the platform
  // object's property cache (unless the object manager's slot 43 says otherwise) and, with sync, takes
  // the host entity's style into a standard geometry sink; the object is then linked to its host id,
  // registered (and, when new, updated) when its work id changed, and the sink told of the close.
  void close(AcDbObject* object, bool sync);
  // Called, with this host object held open, before the host hands its place over to newObject: a
  // kvsDbObject successor takes the platform object's GUID, extra pair and sink address; the platform
  // object gets a new work id. eOk.
  Acad::ErrorStatus handOverTo(AcDbObject* newObject);
  // Called when the host entity is transformed: sets 0x2 and transforms the sink. eOk.
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);

  // ---- Filing (CKVSEntity2Filing.cpp) ----
  // Writes the platform-object block of object (CKVSEntity2Filing.cpp); 0, also when the platform
  // object fails to write itself (logged).
  HRESULT dwgOutFields(AcDbDwgFiler* filer, const AcDbObject* object) const;
  // Reads the platform-object block, making the platform object when the entity has none; stream, class
  // id and old class name are given by old records. 0; E_FAIL for a null or unknown class or a failed
  // platform read; E_UNEXPECTED for a handed-in stream without the gate's watcher; 0x8004BA10 for a
  // block that cannot be read (newer version, damaged or truncated, a platform read that throws).
  HRESULT dwgInFields(AcDbDwgFiler* filer, IKvsStream* stream = nullptr, const CLSID* classId = nullptr,
                      const ACHAR* oldClassName = nullptr);

  // ---- The platform object ----
  // The platform object (null when none is bound).
  IKvDbObject* dbObject() const { return m_pDbObject.p; }
  // Binds the platform object with a reference of the entity's own (the object held before is released).
  void setDbObject(IKvDbObject* object) { m_pDbObject = object; }
  // The platform object's object base and entity base; null when it is not built on them.
  CDbObjectPrototype* prototype() const;
  CDbEntityPrototype* entityPrototype() const;
  // The platform object's element table; the module-wide empty table when it has none.
  const KvsArray<KvElementOverride>& elementTable() const;
  // The entity's hatch cache (null until the renderer makes one).
  KvHatchCache* hatchCache() const { return m_pHatchCache; }
  // Whether the entity takes a pending reference of its platform object to the host object under the
  // name (it then becomes a persistent reactor of that object when the entity is added). Yes by default.
  virtual bool acceptsReference(const AcDbObject* /*referenced*/, const KvsStringW& /*name*/) const { return true; }

  MObjPtr<IKvDbObject> m_pDbObject;
  KvHatchCache* m_pHatchCache = nullptr;
};

// The CKVSEntity2 part of a host object: kvsDbObject (any subclass), kvsDbObject3dSolid, then the seven
// pseudo-primitives, each by its class's cast; null for any other object and for null.
CKVSEntity2* GetKVSEntity2(const AcRxObject* object);

// A host class carrying the mix-in keeps the host's forms of the names the mix-in shares with it.
#define KVS_ENTITY2_OBJECT_NAMES(Base)                                                                   \
  using Base::objectId;                                                                                  \
  using Base::ownerId;                                                                                   \
  using Base::erase;                                                                                     \
  using Base::close;                                                                                     \
  using Base::handOverTo;                                                                                \
  using Base::dwgOutFields;                                                                              \
  using Base::dwgInFields;                                                                               \
  using Base::assertReadEnabled;                                                                         \
  using Base::assertWriteEnabled;
#define KVS_ENTITY2_HOST_NAMES(Base)                                                                     \
  KVS_ENTITY2_OBJECT_NAMES(Base)                                                                         \
  using Base::linetypeScale;                                                                             \
  using Base::worldDraw;                                                                                 \
  using Base::viewportDraw;                                                                              \
  using Base::explode;                                                                                   \
  using Base::transformBy;                                                                               \
  using Base::intersectWith;                                                                             \
  using Base::getGsMarkersAtSubentPath;                                                                  \
  using Base::getSubentPathsAtGsMarker;                                                                  \
  using Base::subentPtr;
// The mix-in's virtual answers for a host entity class (inside the class body): its own linetype scale,
// ids and access checks.
#define KVS_ENTITY2_HOST_ANSWERS(Base)                                                                   \
  KVS_ENTITY2_HOST_NAMES(Base)                                                                           \
  double linetypeScale() const override { return Base::linetypeScale(); }                               \
  AcDbObjectId objectId(AcDbObjectId& id) const override { return id = Base::objectId(); }              \
  AcDbObjectId ownerId(AcDbObjectId& id) const override { return id = Base::ownerId(); }                \
  void assertReadEnabled() const override { Base::assertReadEnabled(); }                                \
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true) override {                  \
    Base::assertWriteEnabled(autoUndo, recordModified);                                                  \
  }
