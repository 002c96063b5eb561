// Copies of database objects (clone()) through the copy filer.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddRecord;
using kvs::testing::host::AppendOpen;

// The items a filer of type kCopyFiler holds after the object's dwgOutFields, as comparable text.
std::vector<std::string> CopyRecord(const AcDbObject& object) {
  AcDbMemoryDwgFiler filer(AcDb::kCopyFiler, object.database());
  EXPECT_EQ(object.dwgOutFields(&filer), Acad::eOk);
  std::vector<std::string> items;
  filer.rewind();
  for (std::size_t i = 0; i < filer.itemCount(); ++i) {
    std::string item = std::to_string(static_cast<int>(filer.typeAt(i))) + ":";
    switch (filer.typeAt(i)) {
      case AcDbMemoryDwgFiler::ItemType::kId: {
        AcDbObjectId id;
        filer.readHardPointerId(&id);
        item += std::to_string(id.asOldId());
        break;
      }
      case AcDbMemoryDwgFiler::ItemType::kString: {
        std::u16string text;
        filer.readString(text);
        item += std::string(text.begin(), text.end());
        break;
      }
      case AcDbMemoryDwgFiler::ItemType::kDouble: {
        double value = 0;
        filer.readDouble(&value);
        item += std::to_string(value);
        break;
      }
      case AcDbMemoryDwgFiler::ItemType::kPoint3d: {
        AcGePoint3d point;
        filer.readPoint3d(&point);
        item += std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z);
        break;
      }
      default:
        filer.seek(1, 1);  // the count of items and their types still have to agree
        break;
    }
    items.push_back(item);
  }
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
  return items;
}

// How a test class files itself.
enum class Filing { kNormal, kRefuseOut, kRefuseIn };
Filing g_filing = Filing::kNormal;

// A custom object with one integer; registered under the name its test gives.
class Counter : public AcDbObject {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvsCloneCounter"); }
  int value = 0;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
    if (g_filing == Filing::kRefuseOut) return Acad::eRecordNotReadable;
    filer->writeInt32(value);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    if (Acad::ErrorStatus status = AcDbObject::dwgInFields(filer); status != Acad::eOk) return status;
    if (g_filing == Filing::kRefuseIn) return Acad::eRecordNotReadable;
    filer->readInt32(&value);
    return filer->filerStatus();
  }
};

class ObjectClone : public testing::Test {
 public:
  void SetUp() override {
    kvs::testing::host::checkHeapBlocksAtEnd();
    g_filing = Filing::kNormal;
    m_db = new AcDbDatabase(true, true);
  }
  void TearDown() override { delete m_db; }

  AcDbDatabase* m_db = nullptr;
};

// The copy holds the source's whole record (geometry, layer, colour, xdata and every id as filed) but
// is not in the drawing; deleting it gives back every host-heap block the copy took.
TEST_F(ObjectClone, ALineWithXdataOnAnotherLayerCopiesOutsideTheDrawing) {
  ASSERT_TRUE(kvsAddRegApp(m_db, u"KVSAPP"));
  const AcDbObjectId walls =
      AddRecord(*m_db, &AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, -5, 6.25));
  const AcDbObjectId lineId = AppendOpen(*m_db, line);
  ASSERT_EQ(line->setLayer(walls), Acad::eOk);
  ASSERT_EQ(line->setColorIndex(3), Acad::eOk);
  const char bytes[3] = {7, 0, 9};
  resbuf* xdata = acutBuildList(kXdRegAppName, u"KVSAPP", kXdAsciiString, u"tag", kXdBinaryChunk, 3, bytes,
                                kXdInteger32, 70000, 0);
  ASSERT_EQ(line->setXData(xdata), Acad::eOk);
  acutRelRb(xdata);
  ASSERT_EQ(line->downgradeOpen(), Acad::eOk);

  const std::size_t blocks = kvs::testing::host::liveHeapBlocks().size();
  AcRxObject* made = line->clone();
  AcDbLine* copy = AcDbLine::cast(made);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, line);
  EXPECT_TRUE(copy->objectId().isNull());
  EXPECT_EQ(copy->database(), nullptr);
  EXPECT_FALSE(copy->isErased());
  EXPECT_EQ(copy->startPoint(), line->startPoint());
  EXPECT_EQ(copy->endPoint(), line->endPoint());
  EXPECT_EQ(copy->layerId(), walls);
  EXPECT_EQ(copy->colorIndex(), 3);
  EXPECT_EQ(copy->ownerId(), m_db->modelSpaceId()) << "ids stay as they are";
  resbuf* copied = copy->xData(u"KVSAPP");
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->rbnext->rbnext, nullptr);
  EXPECT_EQ(copied->rbnext->rbnext->resval.rbinary.clen, 3);
  EXPECT_EQ(std::string(copied->rbnext->rbnext->resval.rbinary.buf, 3), std::string(bytes, 3));
  acutRelRb(copied);
  EXPECT_EQ(CopyRecord(*copy), CopyRecord(*line));
  EXPECT_GT(kvs::testing::host::liveHeapBlocks().size(), blocks);
  delete copy;
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), blocks);

  // The source is as it was: still the drawing's, closed once.
  EXPECT_EQ(line->objectId(), lineId);
  EXPECT_EQ(line->close(), Acad::eOk);
}

// No copy, and nothing left on the host heap, when the class cannot make one or the record does not
// file across; a class not yet linked into the hierarchy still copies.
TEST_F(ObjectClone, NoConstructorOrAFailedFillGivesNull) {
  struct Case {
    const char* what;
    bool constructor;
    bool linked;
    Filing filing;
    bool copied;
  };
  const Case cases[] = {
      {"copied", true, true, Filing::kNormal, true},
      {"class not linked yet", true, false, Filing::kNormal, true},
      {"no pseudo-constructor", false, true, Filing::kNormal, false},
      {"filing out refused", true, true, Filing::kRefuseOut, false},
      {"filing in refused", true, true, Filing::kRefuseIn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcRxClass* counterClass =
        newAcRxClass(u"KvsCloneCounter", u"AcDbObject", 0,
                     c.constructor ? +[]() -> AcRxObject* { return new Counter; } : nullptr);
    if (c.linked) acrxBuildClassHierarchy();
    Counter source;
    source.value = 41;
    g_filing = c.filing;
    const std::size_t blocks = kvs::testing::host::liveHeapBlocks().size();
    std::unique_ptr<AcRxObject> copy(source.clone());
    EXPECT_EQ(copy != nullptr, c.copied);
    if (auto* counter = dynamic_cast<Counter*>(copy.get())) {
      EXPECT_EQ(counter->value, 41);
    }
    copy.reset();
    EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), blocks);
    g_filing = Filing::kNormal;
    deleteAcRxClass(counterClass);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
