#include "SizedRecordEntity.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcRx.h>

#include <array>

namespace {

// The platform stream of a custom entity in those drawings (a TestShape of one line, "Width" and "Tag").
constexpr Adesk::Int32 kStreamBytes = 327;

// After the curve's part, the items a custom entity files: its outer version, the gate's block (its
// version, the platform class id, the stream's length and bytes, the count of host ids met and the
// ids, the count of style references) and a closing zero. The class name has the custom class's length,
// so that the objects' entries in the file have the same size too.
class KvsSizedRec : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(KvsSizedRec)

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    assertReadEnabled();
    if (const Acad::ErrorStatus status = AcDbCurve::dwgOutFields(filer); status != Acad::eOk) return status;
    static const std::array<unsigned char, kStreamBytes> stream{};
    const GUID classId{};
    filer->writeInt32(1);
    filer->writeInt32(2);
    filer->writeBytes(&classId, sizeof classId);
    filer->writeInt32(kStreamBytes);
    filer->writeBytes(stream.data(), stream.size());
    filer->writeInt32(2);
    filer->writeSoftPointerId(objectId());
    filer->writeSoftPointerId(objectId());
    filer->writeInt32(0);
    filer->writeInt32(0);
    return filer->filerStatus();
  }

  // The block's bytes are read into one buffer of the thread and dropped.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    assertWriteEnabled();
    if (const Acad::ErrorStatus status = AcDbCurve::dwgInFields(filer); status != Acad::eOk) return status;
    thread_local std::array<unsigned char, kStreamBytes> stream;
    Adesk::Int32 value = 0;
    GUID classId{};
    AcDbObjectId id;
    filer->readInt32(&value);
    filer->readInt32(&value);
    filer->readBytes(&classId, sizeof classId);
    filer->readInt32(&value);
    if (value != kStreamBytes) return Acad::eRecordNotReadable;
    filer->readBytes(stream.data(), stream.size());
    filer->readInt32(&value);
    if (value != 2) return Acad::eRecordNotReadable;
    filer->readSoftPointerId(&id);
    filer->readSoftPointerId(&id);
    filer->readInt32(&value);
    filer->readInt32(&value);
    return filer->filerStatus();
  }
};
ACRX_DEFINE_MEMBERS_BY_NAME(KvsSizedRec)

AcRxObject* MakeSizedRec() {
  return new KvsSizedRec;
}

}  // namespace

namespace kvs::bench {

void PrepareSizedRecords() {
  static const bool prepared = [] {
    newAcRxClass(u"KvsSizedRec", u"AcDbCurve", 0, &MakeSizedRec);
    acrxBuildClassHierarchy();
    return true;
  }();
  (void)prepared;
}

AcDbEntity* NewSizedRecordEntity(double) {
  return new KvsSizedRec;
}

}  // namespace kvs::bench
