// Tests of the data container's records: the DWG record (version, length, bytes) with its refusals and
// damage walk, a large blob through a saved drawing, and the DXF record.
#include "DocumentTestFixture.h"
#include "GateObjects/kvsDbDataContainer.h"

#include <KvsIds.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

class DataContainerTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvsDbDataContainer::rxInit();
  }

  static std::vector<BYTE> Pattern(std::size_t size) {
    std::vector<BYTE> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(i % 251);
    return data;
  }
  static std::vector<BYTE> Held(const kvsDbDataContainer& container) {
    const BYTE* data = container.m_data.GetData();
    return data ? std::vector<BYTE>(data, data + container.m_data.GetSize()) : std::vector<BYTE>();
  }
  // The base fields of a fresh container, then the items the writer adds.
  static void WriteBase(AcDbMemoryDwgFiler& filer) {
    kvsDbDataContainer blank;
    ASSERT_EQ(blank.AcDbObject::dwgOutFields(&filer), Acad::eOk);
  }
};

TEST_F(DataContainerTest, AnEmptyContainerWritesTheVersionAndZeroAndReadsBackEmpty) {
  AcDbMemoryDwgFiler base;
  WriteBase(base);
  kvsDbDataContainer empty;
  AcDbMemoryDwgFiler filer;
  ASSERT_EQ(empty.dwgOutFields(&filer), Acad::eOk);
  ASSERT_EQ(filer.itemCount(), base.itemCount() + 2);
  filer.seek(static_cast<Adesk::Int64>(base.itemCount()), 0);
  Adesk::Int32 version = 0, length = -1;
  filer.readInt32(&version);
  filer.readInt32(&length);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(length, 0);

  kvsDbDataContainer copy;
  const BYTE kept[3] = {1, 2, 3};
  ASSERT_EQ(copy.setData(kept, 3), Acad::eOk);
  filer.rewind();
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.m_data.GetSize(), 0);
}

// Each refused record leaves the container as it was, base fields included, and stops the filer.
TEST_F(DataContainerTest, RefusedRecordsAnswer301AndChangeNothing) {
  kvsDbDataContainer copy;
  const std::vector<BYTE> kept = Pattern(70000);
  ASSERT_EQ(copy.setData(kept.data(), static_cast<DWORD>(kept.size())), Acad::eOk);
  resbuf* xdata = acutBuildList(kXdRegAppName, u"KVS", kXdAsciiString, u"kept", 0);
  ASSERT_EQ(copy.setXData(xdata), Acad::eOk);
  acutRelRb(xdata);

  const BYTE bytes[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    Adesk::Int32 version;
    Adesk::Int32 length;
    int pieces;  // 4-byte pieces after the length
    const char* report;
  };
  const Case cases[] = {
      {"version 2", 2, 4, 1, "RETERRIF3 marco, expr: iVersion != 1 "},
      {"version 0", 0, 4, 1, "RETERRIF3 marco, expr: iVersion != 1 "},
      {"negative length", 1, -1, 1, nullptr},
      {"length above the cap", 1, KVS_DATA_CONTAINER_MAX + 1, 1, nullptr},
      {"huge length", 1, 0x7FFFFFFF, 0, nullptr},
      {"length beyond the bytes", 1, 9, 1, nullptr},
      {"bytes of another size", 1, 6, 2, nullptr},
      {"no length", 1, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbMemoryDwgFiler damaged;
    WriteBase(damaged);
    damaged.writeInt32(c.version);
    if (c.pieces >= 0) damaged.writeInt32(c.length);
    for (int i = 0; i < c.pieces; ++i) damaged.writeBytes(bytes, 4);
    damaged.rewind();
    EXPECT_EQ(copy.dwgInFields(&damaged), Acad::eRecordNotReadable);
    EXPECT_NE(damaged.filerStatus(), Acad::eOk);
    EXPECT_EQ(Held(copy), kept);
    xdata = copy.xData(u"KVS");
    EXPECT_NE(xdata, nullptr);
    acutRelRb(xdata);
    if (c.report) {
      EXPECT_TRUE(Logged(c.report));
    }
  }
}

// Every cut and every item replaced by a hostile integer: refused unchanged, or read whole.
TEST_F(DataContainerTest, DamagedRecordsAreRefusedUnchangedOrReadWhole) {
  const std::vector<BYTE> source = Pattern(5);
  const Adesk::Int32 hostile[] = {-1, 0, 2, 4, 5, 6, 0x7FFFFFFF, std::int32_t(0x80000000)};
  constexpr int kItems = 3;  // version, length, bytes
  std::size_t refused = 0, read = 0;
  for (int cut = 0; cut <= kItems; ++cut) {
    for (int change = 0; change <= cut; ++change) {
      for (const Adesk::Int32 value : hostile) {
        AcDbMemoryDwgFiler filer;
        WriteBase(filer);
        const Adesk::Int32 good[2] = {1, 5};
        for (int k = 0; k < cut; ++k) {
          if (k == change) {
            filer.writeInt32(value);  // a wrong value, or an integer in place of the bytes
          } else if (k < 2) {
            filer.writeInt32(good[k]);
          } else {
            filer.writeBytes(source.data(), source.size());
          }
        }
        filer.rewind();
        kvsDbDataContainer target;
        const BYTE before[2] = {9, 9};
        ASSERT_EQ(target.setData(before, 2), Acad::eOk);
        if (target.dwgInFields(&filer) == Acad::eOk) {
          ++read;
          EXPECT_TRUE(Held(target) == source || (change == 1 && value == 0 && target.m_data.GetSize() == 0))
              << cut << " " << change << " " << value;
        } else {
          ++refused;
          EXPECT_EQ(Held(target), std::vector<BYTE>(before, before + 2)) << cut << " " << change << " " << value;
        }
        if (change == cut) break;
      }
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(read, 0u);
}

TEST_F(DataContainerTest, ABlobOf100000BytesSurvivesASavedDrawing) {
  const std::vector<BYTE> data = Pattern(100000);
  auto* container = new kvsDbDataContainer;
  ASSERT_EQ(container->setData(data.data(), static_cast<DWORD>(data.size())), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(m_db->addAcDbObject(id, container), Acad::eOk);
  container->close();
  const std::u16string path = Path("container.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);

  auto* reopened = new AcDbDatabase(false, true);
  ASSERT_EQ(reopened->readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId copyId;
  ASSERT_EQ(reopened->getAcDbObjectId(copyId, false, id.handle()), Acad::eOk);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, copyId, AcDb::kForRead), Acad::eOk);
  const kvsDbDataContainer* copy = kvsDbDataContainer::cast(object);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Held(*copy), data);
  object->close();
  delete reopened;
}

TEST_F(DataContainerTest, TheDxfRecordIsTheClassNameAndTheVersion) {
  kvsDbDataContainer container;
  const BYTE kept[2] = {5, 6};
  ASSERT_EQ(container.setData(kept, 2), Acad::eOk);
  AcDbMemoryDxfFiler base;
  ASSERT_EQ(container.AcDbObject::dxfOutFields(&base), Acad::eOk);
  AcDbMemoryDxfFiler filer;
  ASSERT_EQ(container.dxfOutFields(&filer), Acad::eOk);
  ASSERT_EQ(filer.itemCount(), base.itemCount() + 2);
  EXPECT_EQ(filer.itemAt(base.itemCount()).code, AcDb::kDxfSubclass);
  EXPECT_EQ(filer.itemAt(base.itemCount()).text, u"kvsDbDataContainer");
  EXPECT_EQ(filer.itemAt(base.itemCount() + 1).code, AcDb::kDxfInt32);
  EXPECT_EQ(filer.itemAt(base.itemCount() + 1).integer, 1);
  filer.rewind();
  ASSERT_EQ(container.dxfInFields(&filer), Acad::eOk);
  EXPECT_EQ(container.m_data.GetSize(), 2);  // the bytes do not go through DXF

  struct Case {
    const char* what;
    const ACHAR* marker;  // null: none
    int code;             // 0: the record ends after the marker
    Adesk::Int32 value;
    Acad::ErrorStatus expected;
  };
  const Case cases[] = {
      {"a wrong marker", u"kvsDbObject", AcDb::kDxfInt32, 1, Acad::eMissingSubclass},
      {"no marker", nullptr, AcDb::kDxfInt32, 1, Acad::eMissingSubclass},
      {"no data", u"kvsDbDataContainer", 0, 0, Acad::eRecordNotReadable},
      {"version 2", u"kvsDbDataContainer", AcDb::kDxfInt32, 2, Acad::eRecordNotReadable},
      {"version 0", u"kvsDbDataContainer", AcDb::kDxfInt32, 0, Acad::eRecordNotReadable},
      {"another group", u"kvsDbDataContainer", 70, 1, Acad::eRecordNotReadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbMemoryDxfFiler damaged;
    ASSERT_EQ(container.AcDbObject::dxfOutFields(&damaged), Acad::eOk);
    if (c.marker) damaged.writeString(AcDb::kDxfSubclass, c.marker);
    if (c.code == AcDb::kDxfInt32) damaged.writeInt32(c.code, c.value);
    if (c.code == 70) damaged.writeInt16(c.code, static_cast<Adesk::Int16>(c.value));
    damaged.rewind();
    EXPECT_EQ(container.dxfInFields(&damaged), c.expected);
    EXPECT_EQ(container.m_data.GetSize(), 2);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
