// The association-object double: a platform database object that files a few typed items and two work
// ids (its own, which a container's watcher maps to the dimension, and one referenced object's, which the
// watcher records), with a settable class id and dimension kind, a count of its updates, and the
// platform dimension's three geometry references (a replacement answered with setReferenceAnswer).
#pragma once

#include <CKvDbObject.h>
#include <KvDimensionData.h>
#include <KvTyp/KvTypDimension.h>
#include <KvTyp/KvTypDimensionReferences.h>
#include <KvTyp/KvTypStream.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvsIds.h>

#include <string>

namespace kvs::testing::gate {

class AssocObjectDouble : public CKvDbObject, public IKvDimensionData, public IKvDimensionReferences {
 public:
  GUID classId = KvsPlatformGuid(0x00000003, KVS_GUID_GROUP_0006);
  bool dimensionKind = true;  // answers the platform dimension interface id
  bool offersData = true;     // answers IKvDimensionData
  kvs::testing::TestDimensionRecord record;
  std::int32_t count = 7;
  double value = 2.5;
  KvsStringW name = u"assoc";
  kvsWorkID referenced;  // the referenced object's work id (null: none written)
  kvsWorkID readOwn, readReferenced;
  int updates = 0;
  HRESULT readAnswer = S_OK;
  HRESULT setReferenceAnswer = S_OK;

  HRESULT write(IKvsStream* stream) override {
    stream->writeInt(count);
    stream->writeDouble(value);
    stream->writeString(name.GetString());
    stream->writeWorkID(m_ID, 0);
    stream->writeBool(!referenced.isNull());
    if (!referenced.isNull()) stream->writeWorkID(referenced, 0);
    return S_OK;
  }
  HRESULT read(IKvsStream* stream) override {
    bool hasReference = false;
    if (stream->readInt(count) != S_OK || stream->readDouble(value) != S_OK || stream->readString(name) != S_OK ||
        stream->readWorkID(readOwn, 0) != S_OK || stream->readBool(hasReference) != S_OK)
      return E_FAIL;
    if (hasReference && stream->readWorkID(readReferenced, 0) != S_OK) return E_FAIL;
    return readAnswer;
  }
  HRESULT writeEnabled(DWORD flags) override {
    if (flags == 0) ++updates;
    return S_OK;
  }
  const IID* getTypeID() override { return &classId; }
  bool isKindOf(REFIID id) override { return (dimensionKind && id == IID_IKvDimension) || CKvDbObject::isKindOf(id); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimensionData) {
      if (!offersData) {
        *ppv = nullptr;
        return E_NOINTERFACE;
      }
      *ppv = static_cast<IKvDimensionData*>(this);
      AddRef();
      return S_OK;
    }
    if (ppv && riid == IID_IKvDimensionReferences) return IKvDimensionReferences::QueryInterface(riid, ppv);
    return CKvDbObject::QueryInterface(riid, ppv);
  }
  HRESULT setReference(std::int32_t index, const KvGeometryParam& reference) override {
    if (FAILED(setReferenceAnswer)) return setReferenceAnswer;
    return IKvDimensionReferences::setReference(index, reference);
  }
  KvDimensionData* data() override { return &record; }
  const kvsWorkID& getWorkID() override { return m_ID; }
  HRESULT _onResetGrpPtrs() override { return CKvDbObject::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override {
    return CKvDbObject::_onAppendGrpObjPtrs(objPtrMap, flag);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

}  // namespace kvs::testing::gate
