// The plain views of a standard geometry object's item: CKvGeometry (IKvGeometry, and the base of every
// typed view) and CKvCurve (IKvCurve). A view holds one reference to its CBaseStdGeometry and reads
// and writes its one item in place; it never copies the geometry.
//
// Implementation notes: a view's owner is cleared by invalidate; its callers must not use its geometry
// operations afterwards (checked by assertions in debug builds only).
#pragma once

#include "KVSEntity/CBaseStdGeometry.h"

#include <IKvGeometry.h>
#include <KvsPtr.h>

namespace kvs::gate {

using StdGeometryPtr = MComQIPtr<CBaseStdGeometry, &CLSID_CBaseStdGeometry>;
using DbEntityPtr = MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>;

// The database entity of a standard geometry object's owner object, into entity (empty when there is no
// owner, no owner object or it does not answer); gives entity back.
DbEntityPtr& QueryDbEntity(CBaseStdGeometry* owner, DbEntityPtr& entity);

// The query of a view after its own id: the owner object's answer (a success is final; a throw counts
// as no answer), then IKvObject's id and IUnknown give the view's IKvObject part; else E_NOINTERFACE.
HRESULT QueryViewRest(IKvObject* view, CBaseStdGeometry* owner, REFIID riid, void** ppv);

class CKvGeometry : public virtual IKvGeometry {
 public:
  // Holds a reference to owner.
  explicit CKvGeometry(CBaseStdGeometry* owner) : m_owner(owner) {}
  ~CKvGeometry() override = default;

  // ---- Own table ----
  // 0: the owner's item for reading.
  virtual const KvsEntityGeometry& readItem();
  // 1: sets the owner's modified flag and gives its item for writing.
  virtual KvsEntityGeometry& writeItem();

  // ---- IKvGeometry ----
  // 0: with an owner database entity, the item's properties 514 (linetype scale) and 769 (layer) are
  // taken from it first; the modified flag stays.
  const KvsEntityGeometry& getGeometry() override;
  // 1: the modified flag is set whatever the outcome; E_FAIL (item kept) for another kind over an item
  // that has one; otherwise the owner is told, the item replaced (its extended properties dropped), a
  // kind that is not curve-like copied into the covering list, and the geometry's colour, linetype,
  // lineweight, layer and linetype scale pushed to the owner database entity in that order (layer and
  // scale only when the geometry carries them). S_OK.
  HRESULT setGeometry(const KvsEntityGeometry& geometry) override;
  DbEntityPtr& getDbEntity(DbEntityPtr& entity) override;  // 2

  // ---- IKvObject ----
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return QueryView(riid, ppv, IID_IKvGeometry, static_cast<IKvGeometry*>(this)); }
  const IID* getTypeID() override { return &IID_IKvGeometry; }
  // The owner object's work id (the null id without one).
  const kvsWorkID& getWorkID() override;
  // The object's own test, then the owner object's.
  bool isKindOf(REFIID id) override;
  // Releases the owner.
  void invalidate() override;

  CBaseStdGeometry* owner() const { return m_owner.p; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 protected:
  // A view's query: its own id gives ownPart with a reference; otherwise QueryViewRest.
  HRESULT QueryView(REFIID riid, void** ppv, REFIID ownId, void* ownPart);
  // The write preamble of the typed setters: the owner object is told (writeEnabled 0, answer
  // ignored), then the item is taken for writing.
  KvsEntityGeometry& beginWrite();
  // A typed setter: the write preamble, then change on the item's record of the view's kind (taken
  // through access); E_FAIL without a change when the item is of another kind.
  template <auto access, class Change>
  HRESULT writeRecord(Change change) {
    auto* record = (beginWrite().*access)();
    if (!record) return E_FAIL;
    change(*record);
    return S_OK;
  }

  StdGeometryPtr m_owner;
};

class CKvCurve : public IKvCurve {
 public:
  explicit CKvCurve(CBaseStdGeometry* owner) : m_owner(owner) {}
  ~CKvCurve() override = default;

  // ---- IKvCurve ----
  const KvGeCurve3d* getCurve() override;  // 0: null for a kind without a curve
  DbEntityPtr& getDbEntity(DbEntityPtr& entity) override { return QueryDbEntity(m_owner.p, entity); }

  // ---- IKvObject ---- (the work id and isKindOf stay the object base's)
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvCurve; }
  void invalidate() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  StdGeometryPtr m_owner;
};

// The members every typed view declares: its constructor, its own query and id, and the storage.
#define KVS_TYPED_VIEW(Class, Interface)                                                                      \
 public:                                                                                                      \
  explicit Class(CBaseStdGeometry* owner) : CKvGeometry(owner) {}                                             \
  ~Class() override = default;                                                                                \
  HRESULT QueryInterface(REFIID riid, void** ppv) override {                                                  \
    return QueryView(riid, ppv, IID_##Interface, static_cast<Interface*>(this));                              \
  }                                                                                                           \
  const IID* getTypeID() override { return &IID_##Interface; }                                               \
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }                              \
  static void operator delete(void* block) noexcept { KvsDelete(block); }

}  // namespace kvs::gate
