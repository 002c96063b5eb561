// The document-add drawing written as a DXF file and read back by ezdxf: entities added by the add
// operation (slot 41) and made by exploding platform geometry, the drawing's xdata, layer names,
// texts and its dictionary record.
#include "DimStyleTestFixture.h"
#include "Dimensions/KvDbDimension.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/DocumentStreams.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GateObjects/XdataStream.h"
#include "HatchTestShapes.h"
#include "Managers/IdLinkMap.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/BoundSamples.h"

#include <CKvDbEntity.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::SolidSquare;

using kvs::testing::gate::DimStyleTest;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr DWORD kBlue = 0xF0FF0000u;
constexpr double kPi = std::numbers::pi;

KvsEntityGeometry Text(const char16_t* string, DWORD flags = 0) {
  kvsText text(KvsStringW(string), {0, 10, 0}, {1, 0, 0}, KvsStringW(u""), 2.5, kvsText::kObliqueFromStyle, 1.0);
  text.setFlags(flags);
  return KvsEntityGeometry(text);
}


// The values wrap at 256: they start 3, 10, 17, and index 37 gives 262, stored as 6. As 7 is odd,
// no value repeats within 256 bytes, so a lost or swapped piece of the data changes the expected
// text.
std::vector<BYTE> Pattern(int length) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(i * 7 + 3);
  return bytes;
}

std::string Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // Each byte gives two upper-case digits, high half first, so 10 becomes "0A"; the leading zero
  // keeps the text aligned with the bytes.
  for (BYTE b : bytes) text += {digits[b >> 4], digits[b & 0xF]};
  return text;
}

class DxfExportTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    kvsDbNoGraphicObject::rxInit();
    kvs::testing::registerSamples();
    kvs::testing::registerBoundSamples();
    // The factories are registered before any object is added, so that the add operation can
    // create the host entities for geometry and dimensions.
    gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0);
    gpKvObjManager->RegisterFactory(CLSID_KvDbDimensionFactory, &KvDbDimension::CreateInstance, nullptr, -1, 0, 0);
    // The current style is "Plan", with "Plan$0" beside it as its child style for linear
    // dimensions. The test expects the exported dimension to refer to the child.
    m_db->setDimstyle(AddDimStyle(u"Plan"));
    AddDimStyle(u"Plan$0");
    m_space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
    ASSERT_TRUE(!!m_space);
  }
  void TearDown() override {
    // The held reference goes first, then the manager's documents, then the id links, all while
    // m_db still exists; the base fixture is torn down last.
    m_space.Release();
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
    gIdsManager.PurgeDatabase(m_db);
    DimStyleTest::TearDown();
  }

  // Adds a platform geometry object through the space document's add operation; the host id made.
  AcDbObjectId AddGeometry(const KvsEntityGeometry& item, const char16_t* layer = nullptr) {
    // Without a layer name the item is added as it is and reads back on layer 0. The host id is
    // found through the object's work id, so it is only available after the add operation has
    // linked the two.
    MObjPtr<IKvObject> geometry = NewObject(kvs::testing::CLSID_TestGeometry);
    auto* sample = dynamic_cast<kvs::testing::TestGeometry*>(geometry.p);
    sample->item = item;
    if (layer) sample->item.setSProperty(kGEP_LayerName, KvsStringW(layer));
    EXPECT_EQ(m_space->AddObjectToDocument(geometry), S_OK);
    return gIdsManager.getIdByKvsId(geometry->getWorkID());
  }

  // Explodes the list and appends what it made to model space.
  void AddExploded(const kvsGeomEntArray& list) {
    KvsArray<AcDbEntity*> made;
    // The exploded entities are not yet in a database. Appending hands each one to model space,
    // after which it has to be closed and not deleted; the block record is closed once all are in.
    ASSERT_EQ(CEntCvt::ExplodeGeometry(made, list, 0, nullptr, nullptr, nullptr, 1.0), S_OK);
    AcDbObject* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < made.GetSize(); ++i) {
      EXPECT_EQ(AcDbBlockTableRecord::cast(opened)->appendAcDbEntity(made[i]), Acad::eOk);
      made[i]->close();
    }
    opened->close();
  }

  IKvDocumentPtr m_space;
};

TEST_F(DxfExportTest, TheDocumentAddDrawingReadsBackInEzdxf) {
  // The id is kept because the xdata is attached to this line later. The arc's end angle of pi/2
  // is given in radians and reads back from the file as 90 degrees.
  const AcDbObjectId line = AddGeometry(KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {5, 0, 0})), u"Стены");
  AddGeometry(KvsEntityGeometry(KvGeCircArc3d({1, 1, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, kPi / 2)));
  AddGeometry(Text(u"A\nB"));
  ASSERT_EQ(m_space->AddObjectToDocument(NewObject(kvs::testing::CLSID_TestDimension)), S_OK);
  kvsGeomEntArray exploded;
  // The background flag is what brings a wipeout into the drawing along with the text, and so also
  // the WIPEOUT class expected below.
  exploded.Add(Text(u"T", kvsText::kBackground));
  exploded.Add(SolidSquare(kBlue));
  AddExploded(exploded);

  // 300 bytes of the gate's own xdata on the line, and a record in the named-objects dictionary.
  ASSERT_TRUE(RegisterAppName(m_db, u"KvsXdata5"));
  // A binary xdata group holds at most 127 bytes, so 300 bytes cannot go into one. The file must
  // give them back joined in the original order.
  const std::vector<BYTE> bytes = Pattern(300);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(WriteXdataChunks(object, u"KvsXdata5", bytes.data(), 300), S_OK);
  object->close();
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  auto* xrecord = new AcDbXrecord;
  // The final 0 ends the argument list and is not a group of the record. The record takes over the
  // contents of the chain, so the chain is still the caller's to release.
  resbuf* chain = acutBuildList(300, u"KvDocData", 90, 7, 0);
  EXPECT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
  acutRelRb(chain);
  AcDbObjectId id;
  EXPECT_EQ(named->setAt(u"KVS_DOC", xrecord, id), Acad::eOk);
  // Once setAt has placed the record in the dictionary the database owns it, so it is closed
  // rather than deleted. Both objects are closed before the drawing is written.
  xrecord->close();
  named->close();

  const std::filesystem::path file = kvs::testing::scratch() / "drawing.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  // Checked first because the expected lines mean nothing if the reader rejected the file; the
  // report is printed with each failure.
  ASSERT_TRUE(check.passed) << check.report;
  // These lines must match exactly. Color 256 is the DXF value for "by layer", so the line takes
  // its colour from its layer, and "*D1" is the anonymous block that holds the dimension's
  // graphics.
  for (const std::string& expected : {
           std::string("header $ACADVER AC1032"),
           std::string("layer Стены"),
           std::string("entity LINE layer=Стены start=(0,0,0) end=(5,0,0) color=256 ltscale=1"),
           std::string("entity ARC layer=0 center=(1,1,0) radius=2 angles=0,90"),
           std::string(R"(entity DIMENSION layer=0 style="Plan$0" block="*D1")"),
           "xdata LINE KvsXdata5 " + Hex(bytes),
           std::string("dictionary KVS_DOC XRECORD"),
           std::string("xrecord KVS_DOC 300=KvDocData 90=7"),
           std::string("class WIPEOUT AcDbWipeout WipeOut 127 1 1"),
       })
    EXPECT_THAT(check.lines, Contains(expected)) << check.report;
  // The exploded framed text and filled square: a wipeout, the text, and the SOLID hatches.
  EXPECT_THAT(check.lines, Contains(StartsWith("entity WIPEOUT "))) << check.report;
  // Only the start of the line is compared, as the rest of the hatch description is not fixed by
  // this test.
  EXPECT_THAT(check.lines, Contains(StartsWith("entity HATCH layer=0 pattern=SOLID solid=1"))) << check.report;
  // The text with a line break, as a text or as paragraphs of an MText.
  EXPECT_THAT(check.report, AnyOf(HasSubstr(R"(TEXT layer=0 text="A\nB")"), HasSubstr(R"(TEXT layer=0 text="A\\PB")")))
      << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
