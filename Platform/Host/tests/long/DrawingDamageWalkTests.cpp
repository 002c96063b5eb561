// The drawing reader walked through every truncation, byte flip and huge value of a small saved drawing.
#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbXline.h>
#include <Host/Testing/DrawingDamage.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Bytes = std::vector<unsigned char>;
using kvs::testing::host::Damage;

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// What a refused read must leave alone: the handle seed, the drawing's ids and the file name.
std::string StateOf(AcDbDatabase& db) {
  const ACHAR* name = nullptr;
  db.getFilename(name);
  return std::to_string(db.handseed().value()) + " " + std::to_string(db.layerTableId().handle().value()) + " " +
         std::to_string(db.blockTableId().handle().value()) + " " +
         std::to_string(db.modelSpaceId().handle().value()) + " " + kvs::standin::ToUtf8(name);
}

// Opens the drawing's objects for read (the first few hundred handles: a damaged handle may leave a wide
// gap) and looks a layer up, as a first use of a loaded drawing would.
void OpenEveryObject(AcDbDatabase& db) {
  for (Adesk::UInt64 handle = 1; handle < std::min<Adesk::UInt64>(db.handseed().value(), 300); ++handle) {
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, handle) != Acad::eOk) continue;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead, true) == Acad::eOk) object->close();
  }
  AcDbLayerTable* layers = nullptr;
  if (db.getLayerTable(layers, AcDb::kForRead) != Acad::eOk) return;
  AcDbObjectId walls;
  layers->getAt(u"Walls", walls);
  layers->close();
}

class DrawingDamageWalk : public testing::Test {
 protected:
  void SetUp() override {
    m_file = kvs::testing::scratch() / "walk.dwg";
    m_saved = kvs::testing::scratch() / "saved.dwg";
    m_again = kvs::testing::scratch() / "again.dwg";
    NewTarget();
  }
  void TearDown() override { delete m_target; }

  // The database each damaged file is read into: an untouched default drawing.
  void NewTarget() {
    delete m_target;
    m_target = new AcDbDatabase(false, true);
    m_untouched = StateOf(*m_target);
  }

  // A default drawing with a layer carrying xdata, an xrecord in the named-objects dictionary, the
  // viewport table and the layouts, and one entity of each reader of the second half of the entity
  // catalogue (the construction line reads as the ray does), the multiline text with a field.
  Bytes SaveSmallDrawing() {
    AcDbDatabase db(true, true);
    AcDbLayerTable* layers = nullptr;
    EXPECT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* walls = new AcDbLayerTableRecord;
    walls->setName(u"Walls");
    EXPECT_EQ(layers->add(walls), Acad::eOk);
    resbuf* xdata = acutBuildList(kXdRegAppName, u"ACAD", kXdInteger16, 7, 0);
    EXPECT_EQ(walls->setXData(xdata), Acad::eOk);
    acutRelRb(xdata);
    walls->close();
    layers->close();
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(db.getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    auto* xrecord = new AcDbXrecord;
    resbuf* chain = acutBuildList(300, u"KvDocData", 90, 3, 0);
    EXPECT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
    acutRelRb(chain);
    AcDbObjectId id;
    EXPECT_EQ(named->setAt(u"KVS_DICT", xrecord, id), Acad::eOk);
    xrecord->close();
    named->close();
    AppendCatalogueEntities(db);
    // The viewport table and the layouts are made on first need and filed with the rest.
    AcDbViewportTable* viewports = nullptr;
    EXPECT_EQ(db.getViewportTable(viewports, AcDb::kForRead), Acad::eOk);
    AcDbViewportTableRecord* active = nullptr;
    EXPECT_EQ(viewports->getAt(u"*Active", active, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(active->setWidth(22.0), Acad::eOk);
    active->close();
    viewports->close();
    SetPaperLayoutPlotSettings(db);
    EXPECT_EQ(db.saveAs(m_file.u16string().c_str()), Acad::eOk);
    return ReadBytes(m_file);
  }

  // The paper layout plots with settings other than a new layout's.
  static void SetPaperLayoutPlotSettings(AcDbDatabase& db) {
    AcDbBlockTableRecord* paper = nullptr;
    ASSERT_EQ(acdbOpenObject(paper, db.paperSpaceId(), AcDb::kForRead), Acad::eOk);
    const AcDbObjectId layoutId = paper->getLayoutId();
    paper->close();
    AcDbLayout* layout = nullptr;
    ASSERT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForWrite), Acad::eOk);
    AcDbPlotSettingsValidator* validator = acdbHostApplicationServices()->plotSettingsValidator();
    EXPECT_EQ(validator->setPlotCfgName(layout, u"DWG To PDF.pc3", u"ISO_A3_(297.00_x_420.00_MM)"), Acad::eOk);
    EXPECT_EQ(validator->setPlotRotation(layout, AcDbPlotSettings::k90degrees), Acad::eOk);
    EXPECT_EQ(validator->setPlotWindowArea(layout, 1, 2, 30, 40), Acad::eOk);
    EXPECT_EQ(validator->setPlotType(layout, AcDbPlotSettings::kWindow), Acad::eOk);
    EXPECT_EQ(validator->setCustomPrintScale(layout, 2, 5), Acad::eOk);
    EXPECT_EQ(validator->setUseStandardScale(layout, false), Acad::eOk);
    EXPECT_EQ(validator->setCurrentStyleSheet(layout, u"Grey Shades.ctb"), Acad::eOk);
    layout->setPrintLineweights(true);
    layout->close();
  }

  static void AppendCatalogueEntities(AcDbDatabase& db) {
    auto* mtext = new AcDbMText;
    mtext->setContents(u"A\\PB");
    mtext->setTextStyle(db.textstyle());
    auto* mesh = new AcDbSubDMesh;
    AcGePoint3dArray vertices;
    AcArray<Adesk::Int32> faces;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)}) vertices.append(p);
    for (Adesk::Int32 item : {3, 0, 1, 2}) faces.append(item);
    mesh->setSubDMesh(vertices, faces, 0);
    AcDbEntity* entities[] = {new AcDbPoint(AcGePoint3d(1, 2, 3)),
                              new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)),
                              new AcDbRay,
                              new AcDbText(AcGePoint3d(0, 0, 0), u"T", db.textstyle()),
                              mtext,
                              mesh};
    AcDbBlockTableRecord* space = nullptr;
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    space = AcDbBlockTableRecord::cast(object);
    for (AcDbEntity* entity : entities) {
      EXPECT_EQ(space->appendAcDbEntity(entity), Acad::eOk);
      if (entity != mtext) entity->close();
    }
    // The multiline text, still open, gets a field with its code.
    auto* field = new AcDbField;
    EXPECT_EQ(field->setFieldCode(u"%<\\AcVar Date>%"), Acad::eOk);
    AcDbObjectId fieldId;
    EXPECT_EQ(mtext->setField(u"TEXT", field, fieldId), Acad::eOk);
    field->close();
    mtext->close();
    space->close();
  }

  // Reads the bytes into the target. A refusal must leave it as it was; a success (then a new target)
  // must have loaded the drawing as saved when asked to (the loaded drawing saves to the same bytes),
  // and otherwise saves to a file that reads and saves again to the same bytes. Answers whether the
  // read succeeded.
  bool Walk(const Damage& damage, const Bytes& bytes, const Bytes* mustEqual) {
    const std::filesystem::path file = kvs::testing::scratch() / ("walk-" + std::to_string(++m_files) + ".dwg");
    EXPECT_TRUE(kvs::testing::host::writeDrawingFile(file, bytes));
    const Acad::ErrorStatus status = m_target->readDwgFile(file.u16string().c_str());
    std::filesystem::remove(file);
    if (status != Acad::eOk) {
      EXPECT_EQ(StateOf(*m_target), m_untouched) << damage.Describe() << " status " << status;
      return false;
    }
    OpenEveryObject(*m_target);
    EXPECT_EQ(m_target->saveAs(m_saved.u16string().c_str()), Acad::eOk) << damage.Describe();
    if (mustEqual) {
      EXPECT_EQ(ReadBytes(m_saved), *mustEqual) << damage.Describe() << " loaded changed content";
    } else {
      ExpectStableSave(damage);
    }
    NewTarget();
    return true;
  }

  // The drawing saved from a loaded one reads and saves again to the same bytes. Many damages load to
  // the same drawing (about 3,000 distinct of 7,000 that load), so each saved drawing is checked once.
  void ExpectStableSave(const Damage& damage) {
    const Bytes saved = ReadBytes(m_saved);
    if (!m_checkedSaves.emplace(saved.begin(), saved.end()).second) return;
    AcDbDatabase reread(false, true);
    ASSERT_EQ(reread.readDwgFile(m_saved.u16string().c_str()), Acad::eOk) << damage.Describe();
    EXPECT_EQ(reread.saveAs(m_again.u16string().c_str()), Acad::eOk) << damage.Describe();
    EXPECT_TRUE(ReadBytes(m_again) == saved) << damage.Describe() << " saved again differently";
  }

  std::filesystem::path m_file, m_saved, m_again;
  std::unordered_set<std::string> m_checkedSaves;  // the saved drawings' bytes
  std::size_t m_files = 0;
  AcDbDatabase* m_target = nullptr;
  std::string m_untouched;
};

TEST_F(DrawingDamageWalk, EveryDamageIsRefusedWithoutChangeOrLoadsTheDrawingAsSaved) {
  const Bytes good = SaveSmallDrawing();
  ASSERT_GT(good.size(), 500u);
  kvs::testing::host::ForEachDamage(
      good, [&](const Damage& damage, const Bytes& bytes) { Walk(damage, bytes, &good); });
}

// The resealed walk is a suite of its own, so that the two long walks run side by side.
class DrawingDamageWalkResealed : public DrawingDamageWalk {};

TEST_F(DrawingDamageWalkResealed, EveryDamageReachingTheStructureChecksIsRefusedWithoutChangeOrOpens) {
  const Bytes good = SaveSmallDrawing();
  ASSERT_GT(good.size(), 500u);
  // With the checksum made to match, flips and huge values reach the structure checks and the loader: a
  // refusal still changes nothing, and whatever loads opens.
  std::size_t resealedLoads = 0;
  kvs::testing::host::ForEachDamage(good, [&](const Damage& damage, Bytes bytes) {
    if (std::string(damage.kind) == "cut") return;
    kvs::testing::host::resealDrawing(bytes);
    resealedLoads += Walk(damage, bytes, nullptr);
  });
  EXPECT_GT(resealedLoads, 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
