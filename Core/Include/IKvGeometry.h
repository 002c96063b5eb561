// The platform's plain geometry interface: an object that is one geometry item (a line, an arc, a text,
// a hatch, ...) answers IKvGeometry ({00000014-0001-AAAA-AAAA-050B00000000}).
//
// Implementation notes: the slots are declared in the order of the platform's table; the interface
// derives virtually from IKvObject like the other object interfaces.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>
#include <KvsPtr.h>

class IKvGeometry : public virtual IKvObject {
 public:
  IKvGeometry() { AddInterface(IID_IKvGeometry, this); }

  // 0: the object's geometry item (the object keeps it).
  virtual const KvsEntityGeometry& getGeometry() = 0;
  // 1: replaces the geometry item.
  virtual HRESULT setGeometry(const KvsEntityGeometry& geometry) = 0;
  // 2: the database entity that owns the object into entity (empty when there is none); gives entity
  // back.
  virtual MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) = 0;

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvGeometry) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvGeometry() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
