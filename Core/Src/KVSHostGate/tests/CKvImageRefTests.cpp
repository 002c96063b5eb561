// Tests of the platform raster image: clip boundary and placement through the pixel matrix, the copy to
// and from the host image, a new image added to a drawing with its definition, the stream, identity, the
// factory and the reread after a transform.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ImageTesting.h>
#include <KvTyp/KvTypStream.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/PeakMemory.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GateObjects/EntityRereadHooks.h"
#include "KvDbEntityFixture.h"
#include "Managers/IdLinkMap.h"
#include "QueryInterfaceCheck.h"
#include "StreamDamage.h"

namespace {
namespace KVS_UNITY_ID {

AcGePoint2dArray Points2d(std::initializer_list<AcGePoint2d> points) {
  AcGePoint2dArray array;
  for (const AcGePoint2d& p : points) array.append(p);
  return array;
}

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(std::u16string(text.GetString())); }

// A matrix that scales by 2, turns a quarter about z and moves by (10, 20, 0).
AcGeMatrix3d ScaledTurn() {
  return AcGeMatrix3d::translation(AcGeVector3d(10, 20, 0)) *
         AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(2.0);
}

class ImageRefTest : public kvs::testing::gate::KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    m_ref = new CKvImageRef;
    m_ref->attachTo(m_entity);
  }
  void TearDown() override {
    m_ref = nullptr;
    KvDbEntityTest::TearDown();
  }

  // The image dictionary's entry of the key: a definition of the file, loaded.
  AcDbObjectId AddDefinition(const ACHAR* path, const ACHAR* key) {
    AcDbObjectId dictionaryId;
    EXPECT_EQ(AcDbRasterImageDef::createImageDictionary(m_db, dictionaryId), Acad::eOk);
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    auto* definition = new AcDbRasterImageDef;
    definition->setSourceFileName(path);
    AcDbObjectId id;
    EXPECT_EQ(dictionary->setAt(key, definition, id), Acad::eOk);
    definition->load();
    definition->close();
    dictionary->close();
    return id;
  }
  // A host image of the definition in model space, placed at (1, 2, 0) with u (8, 0, 0) and v (0, 4, 0),
  // clipped by a polygon, with display values set; bound to the owner.
  AcDbObjectId AddImage(const AcDbObjectId& definition) {
    auto* image = new AcDbRasterImage;
    image->setImageDefId(definition);
    image->setOrientation(AcGePoint3d(1, 2, 0), AcGeVector3d(8, 0, 0), AcGeVector3d(0, 4, 0));
    image->setClipBoundary(AcDbRasterImage::kPoly, Points2d({{0, 0}, {100, 0}, {50, 50}}));
    image->setDisplayOpt(AcDbRasterImage::kShow, false);
    image->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    image->setBrightness(60);
    image->setContrast(70);
    image->setFade(10);
    const AcDbObjectId id = Append(image);
    Bind(id);
    return id;
  }
  template <class F>
  HRESULT WithImage(const AcDbObjectId& id, AcDb::OpenMode mode, F call) {
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, id, mode), Acad::eOk);
    const HRESULT hr = call(entity);
    entity->close();
    return hr;
  }
  std::vector<std::string> LinesSince(std::size_t count) const {
    const std::vector<std::string> all = MonitorLines();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
  }

  MObjPtr<CKvImageRef> m_ref;
};

// Clip points cross into pixels through the inverse matrix and back through the matrix; an empty list
// turns clipping off and keeps the points; the setters send the write notice first, also when they fail.
TEST_F(ImageRefTest, ClipBoundaryOrientationAndFileName) {
  KvGeMatrix3d matrix;
  ASSERT_EQ(m_ref->getTransform(matrix), S_OK);
  EXPECT_TRUE(matrix.isIdentity());
  m_ref->m_pixelToModel = ScaledTurn();
  KvsArray<KvGePoint3d> rectangle;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 2, 0), KvGePoint3d(0, 2, 0)})
    rectangle.Add(p);
  kvs::testing::journal("kvxctl.object").clear();
  ASSERT_EQ(m_ref->setClipBoundary(true, rectangle), S_OK);
  EXPECT_EQ(m_ref->m_clipType, 1);
  EXPECT_EQ(m_ref->m_clip, 1);
  // Model (4, 0) lies at pixel (-10, 3) under the matrix.
  EXPECT_NEAR(m_ref->m_clipPoints[1].x, -10.0, 1e-9);
  EXPECT_NEAR(m_ref->m_clipPoints[1].y, 3.0, 1e-9);
  bool isRectangle = false;
  KvsArray<KvGePoint3d> back;
  ASSERT_EQ(m_ref->getClipBoundary(isRectangle, back), S_OK);
  EXPECT_TRUE(isRectangle);
  ASSERT_EQ(back.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(back[i].isEqualTo(rectangle[i])) << i;

  back.RemoveLast();
  ASSERT_EQ(m_ref->setClipBoundary(false, back), S_OK);
  EXPECT_EQ(m_ref->m_clipType, 2);
  ASSERT_EQ(m_ref->getClipBoundary(isRectangle, back), S_OK);
  EXPECT_FALSE(isRectangle);

  ASSERT_EQ(m_ref->setClipBoundary(true, KvsArray<KvGePoint3d>()), S_OK);
  EXPECT_EQ(m_ref->m_clip, 0);
  EXPECT_EQ(m_ref->m_clipType, 0);
  EXPECT_EQ(m_ref->m_clipPoints.length(), 3);
  isRectangle = true;
  EXPECT_EQ(m_ref->getClipBoundary(isRectangle, back), S_FALSE);
  EXPECT_EQ(back.GetSize(), 0);
  EXPECT_TRUE(isRectangle);

  ASSERT_EQ(m_ref->setOrientation(KvGePoint3d(1, 2, 3), KvGeVector3d(4, 0, 0), KvGeVector3d(0, 5, 0)), S_OK);
  KvGePoint3d origin;
  KvGeVector3d u, v;
  ASSERT_EQ(m_ref->getOrientation(origin, u, v), S_OK);
  EXPECT_EQ(origin, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(u, KvGeVector3d(4, 0, 0));
  EXPECT_EQ(v, KvGeVector3d(0, 5, 0));

  ASSERT_EQ(m_ref->setFileName(u"C:/img/photo.png"), S_OK);
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_ref->setFileName(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_ref->setFileName(u""), E_INVALIDARG);
  EXPECT_EQ(LinesSince(lines), std::vector<std::string>(2, "ERROR(80070057) 'RETERRIF marco, expr: !stName || !*stName '"));
  EXPECT_EQ(Utf8(m_ref->getFileName()), "C:/img/photo.png");
  // One notice per setter call: three clip boundaries, the orientation, three file names.
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(), std::vector<std::string>(7, "writeEnabled 0x0"));
}

// Reading takes every value of an exact raster image; another class or a definition that does not open
// changes nothing. Writing replaces zero edges by the pixel size, clips to the whole image without a
// boundary, and puts the display values.
TEST_F(ImageRefTest, ReadFromImageAndWriteToImage) {
  kvs::testing::host::setImagePixelSize(u"C:/img/photo.png", 200, 100);
  const AcDbObjectId definition = AddDefinition(u"C:/img/photo.png", u"photo");
  const AcDbObjectId image = AddImage(definition);

  const AcDbObjectId wipeout = Append(new AcDbWipeout);
  auto orphan = new AcDbRasterImage;
  orphan->setImageDefId(Add<AcDbDictionary>());  // not a definition
  const AcDbObjectId noDefinition = Append(orphan);
  struct Row {
    const char* name;
    AcDbObjectId id;
    HRESULT hr;
    std::string text;
  } rows[] = {
      {"wipeout", wipeout, E_INVALIDARG, "ERROR(80070057) 'RETERRIF marco, expr: pEnt->isA() != AcDbRasterImage::desc() '"},
      {"no definition", noDefinition, E_FAIL,
       "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pRID, pRI->imageDefId(), AcDb::kForRead) '"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t lines = MonitorLines().size();
    EXPECT_EQ(WithImage(row.id, AcDb::kForRead, [&](AcDbEntity* e) { return m_ref->readFromImage(e); }), row.hr);
    EXPECT_EQ(LinesSince(lines), std::vector<std::string>{row.text});
    EXPECT_TRUE(m_ref->m_fileName.IsEmpty());
    EXPECT_EQ(m_ref->m_u, KvGeVector3d(0, 0, 0));
    EXPECT_EQ(m_ref->m_show, 1);
    EXPECT_TRUE(m_ref->m_pixelToModel.isIdentity());
  }
  EXPECT_EQ(WithImage(wipeout, AcDb::kForWrite, [&](AcDbEntity* e) { return m_ref->writeToImage(e); }), E_INVALIDARG);

  ASSERT_EQ(WithImage(image, AcDb::kForRead, [&](AcDbEntity* e) { return m_ref->readFromImage(e); }), S_OK);
  EXPECT_EQ(Utf8(m_ref->m_fileName), "C:/img/photo.png");
  EXPECT_EQ(m_ref->m_origin, KvGePoint3d(1, 2, 0));
  EXPECT_EQ(m_ref->m_u, KvGeVector3d(8, 0, 0));
  EXPECT_EQ(m_ref->m_v, KvGeVector3d(0, 4, 0));
  EXPECT_TRUE((m_ref->m_pixelToModel * AcGePoint3d(200, 100, 0)).isEqualTo(AcGePoint3d(9, 6, 0)));
  EXPECT_EQ(m_ref->m_clipType, 2);
  EXPECT_EQ(m_ref->m_clipPoints.length(), 3);
  EXPECT_EQ((std::vector<int>{m_ref->m_show, m_ref->m_showUnaligned, m_ref->m_clip, m_ref->m_transparent}),
            (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ((std::vector<int>{m_ref->m_brightness, m_ref->m_contrast, m_ref->m_fade}), (std::vector<int>{60, 70, 10}));

  // A fresh reference written into a fresh image of the definition.
  MObjPtr<CKvImageRef> fresh = new CKvImageRef;
  fresh->m_showUnaligned = 1;
  fresh->m_clip = 1;
  fresh->m_brightness = 20;
  fresh->m_contrast = 30;
  fresh->m_fade = 40;
  auto* target = new AcDbRasterImage;
  target->setImageDefId(definition);
  target->setDisplayOpt(AcDbRasterImage::kTransparent, true);
  const AcDbObjectId written = Append(target);
  ASSERT_EQ(WithImage(written, AcDb::kForWrite, [&](AcDbEntity* e) { return fresh->writeToImage(e); }), S_OK);
  EXPECT_EQ(fresh->m_u, KvGeVector3d(200, 0, 0));
  EXPECT_EQ(fresh->m_v, KvGeVector3d(0, 100, 0));
  Read<AcDbRasterImage>(written, [](AcDbRasterImage* host) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    host->getOrientation(origin, u, v);
    EXPECT_EQ(u, AcGeVector3d(200, 0, 0));
    EXPECT_EQ(v, AcGeVector3d(0, 100, 0));
    EXPECT_EQ(host->clipBoundaryType(), AcDbRasterImage::kRect);
    EXPECT_EQ(host->clipBoundary().items(), Points2d({{0, 0}, {200, 100}}).items());
    EXPECT_TRUE(host->isSetDisplayOpt(AcDbRasterImage::kShow));
    EXPECT_TRUE(host->isSetDisplayOpt(AcDbRasterImage::kShowUnAligned));
    EXPECT_TRUE(host->isSetDisplayOpt(AcDbRasterImage::kClip));
    EXPECT_FALSE(host->isSetDisplayOpt(AcDbRasterImage::kTransparent));
    EXPECT_EQ(host->brightness(), 20);
    EXPECT_EQ(host->contrast(), 30);
    EXPECT_EQ(host->fade(), 40);
    return 0;
  });

  // The read copy's boundary goes back as it is.
  ASSERT_EQ(WithImage(written, AcDb::kForWrite, [&](AcDbEntity* e) { return m_ref->writeToImage(e); }), S_OK);
  EXPECT_EQ(Read<AcDbRasterImage>(written, [](AcDbRasterImage* host) { return host->clipBoundary().length(); }), 3);
}

// A new image on the layer under the gate's appending flag, with its definition found by file name
// (case ignored) or made under the host's suggested name; every failure is logged and leaves nothing
// behind.
TEST_F(ImageRefTest, AddToDocument) {
  struct Recorder : AcDbDatabaseReactor {
    std::vector<bool> flags;
    void objectModified(const AcDbDatabase*, const AcDbObject* object) override {
      if (AcDbRasterImage::cast(object)) flags.push_back(gGateAppending);
    }
  } recorder;
  AcDbObjectId layer;
  {
    auto* record = new AcDbLayerTableRecord;
    layer = AddRecord(&AcDbDatabase::getLayerTable, record, u"Images");
  }
  struct Added {
    AcDbObjectId image;
    AcDbObjectId definition;
  };
  auto add = [&](const char16_t* file) {
    NewEntity();
    m_ref = new CKvImageRef;
    m_ref->attachTo(m_entity);
    m_entity->m_ID = kvs::testing::gate::NewWorkId();
    m_ref->m_fileName = KvsStringW(file);
    m_db->addReactor(&recorder);
    EXPECT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), layer), S_OK);
    m_db->removeReactor(&recorder);
    Added added;
    added.image = m_entity->m_acadId;
    added.definition = Read<AcDbRasterImage>(added.image, [](AcDbRasterImage* image) { return image->imageDefId(); });
    return added;
  };
  auto name = [&](const AcDbObjectId& definition) {
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(acdbOpenObject(dictionary, AcDbRasterImageDef::imageDictionary(m_db), AcDb::kForRead), Acad::eOk);
    const ACHAR* key = nullptr;
    std::string text = dictionary->nameAt(definition, key) == Acad::eOk ? kvs::testing::text(key) : "";
    dictionary->close();
    return text;
  };

  kvs::testing::host::setImagePixelSize(u"C:/img/photo.png", 20, 10);
  kvs::testing::host::setImagePixelSize(u"D:/other/photo.jpg", 20, 10);
  const Added first = add(u"C:/img/photo.png");
  EXPECT_EQ(name(first.definition), "photo");
  EXPECT_EQ(Read<AcDbRasterImage>(first.image, [](AcDbRasterImage* image) { return image->layerId(); }), layer);
  EXPECT_EQ(Read<AcDbRasterImage>(first.image, [](AcDbRasterImage* image) { return image->scale().x; }), 1.0);
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_entity->m_ID), first.image);
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_entity->m_ownerId), m_db->modelSpaceId());
  EXPECT_EQ(m_ref->m_u, KvGeVector3d(20, 0, 0));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(first.image));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(first.definition));
  EXPECT_EQ(recorder.flags, std::vector<bool>{true});
  EXPECT_FALSE(gGateAppending);

  const Added same = add(u"c:/IMG/PHOTO.PNG");
  EXPECT_EQ(same.definition, first.definition);
  const Added other = add(u"D:/other/photo.jpg");
  EXPECT_NE(other.definition, first.definition);
  EXPECT_EQ(name(other.definition), "photo1");

  // The failures, each with its text; a refused definition or image is deleted.
  const AcDbObjectId dictionary = AcDbRasterImageDef::imageDictionary(m_db);
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char16_t* file;
    std::string text;
  } rows[] = {
      {"no carrier", [&] { m_ref->attachTo(nullptr); }, u"a.png", "ERROR(80004005) 'RETERRIF marco, expr: !pDbEnt.p '"},
      {"dictionary does not open", [&] { kvs::testing::host::failOpen(dictionary, Acad::eWasOpenForWrite); }, u"a.png",
       "ERROR(80004005) 'RETERRIF marco, expr: !pDI '"},
      {"definition refused", [] { kvs::testing::faults().failNth("host.dict.setAt", 1); }, u"b.png",
       "ERROR(80004005) 'RETERRIF marco, expr: idRID.isNull() '"},
      {"image refused", [] { kvs::testing::faults().failNth("host.append", 1); }, u"C:/img/photo.png",
       "ERROR(80004005) 'RETERRIF marco, expr: !AddToSpace(pRI, pDbEnt.p->m_acadId, idBlockTableRecord) '"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewEntity();
    m_ref = new CKvImageRef;
    m_ref->attachTo(m_entity);
    m_ref->m_fileName = KvsStringW(row.file);
    const std::size_t heap = kvs::testing::host::liveHeapBlocks().size();
    const std::size_t lines = MonitorLines().size();
    row.arrange();
    EXPECT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), layer), E_FAIL);
    kvs::testing::faults().clear();
    EXPECT_EQ(LinesSince(lines), std::vector<std::string>{row.text});
    EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heap);
    EXPECT_TRUE(m_entity->m_acadId.isNull());
    EXPECT_FALSE(gGateAppending);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(dictionary));
  }

  // The dictionary is made when the drawing has none; a refused one fails the add.
  AcDbDatabase* second = new AcDbDatabase(true, true);
  NewEntity();
  m_ref = new CKvImageRef;
  m_ref->attachTo(m_entity);
  m_ref->m_fileName = KvsStringW(u"C:/img/photo.png");
  kvs::testing::faults().failNth("host.dict.setAt", 1);
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_ref->addToDocument(second->modelSpaceId(), second->clayer()), E_FAIL);
  EXPECT_EQ(LinesSince(lines), std::vector<std::string>{"ERROR(80004005) 'RETERRIF marco, expr: idDict.isNull() '"});
  EXPECT_EQ(m_ref->addToDocument(second->modelSpaceId(), second->clayer()), S_OK);
  EXPECT_FALSE(AcDbRasterImageDef::imageDictionary(second).isNull());
  m_ref = nullptr;
  m_entity = nullptr;
  gIdsManager.PurgeDatabase(second);
  delete second;
}

// The dictionary's two further failures: an entry that does not open is logged and passed over (the
// file then gets a definition of its own), and a dictionary that does not open for write fails the add
// with nothing left behind.
TEST_F(ImageRefTest, AddToDocumentDictionaryFailures) {
  const AcDbObjectId unreadable = AddDefinition(u"C:/img/photo.png", u"photo");
  const AcDbObjectId dictionary = AcDbRasterImageDef::imageDictionary(m_db);
  kvs::testing::host::setImagePixelSize(u"c:/img/PHOTO.png", 20, 10);  // the new definition's file
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char16_t* file;
    HRESULT expected;
    std::string text;
  } rows[] = {
      {"entry does not open", [&] { kvs::testing::host::failOpen(unreadable, Acad::eWasOpenForWrite); },
       u"c:/img/PHOTO.png", S_OK,
       "ERROR(80004005) 'CONTINUEERRIF marco, expr: Acad::eOk != pDI->getObject(pObj, AcDb::kForRead) '"},
      {"dictionary does not open for write",
       [&] {
         kvs::testing::faults().failNth("host.open", 2, Acad::eWasOpenForRead, kvs::testing::host::idName(dictionary));
       },
       u"D:/new.png", E_FAIL,
       "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pD, idDict, AcDb::kForWrite) '"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewEntity();
    m_ref = new CKvImageRef;
    m_ref->attachTo(m_entity);
    m_entity->m_ID = kvs::testing::gate::NewWorkId();
    m_ref->m_fileName = KvsStringW(row.file);
    const std::size_t heap = kvs::testing::host::liveHeapBlocks().size();
    const std::size_t lines = MonitorLines().size();
    row.arrange();
    EXPECT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), m_db->clayer()), row.expected);
    kvs::testing::faults().clear();
    EXPECT_EQ(LinesSince(lines), std::vector<std::string>{row.text});
    EXPECT_TRUE(kvs::testing::gate::IsClosed(dictionary));
    EXPECT_FALSE(gGateAppending);
    if (row.expected != S_OK) {
      EXPECT_TRUE(m_entity->m_acadId.isNull());
      EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heap);
      continue;
    }
    const AcDbObjectId definition =
        Read<AcDbRasterImage>(m_entity->m_acadId, [](AcDbRasterImage* image) { return image->imageDefId(); });
    EXPECT_FALSE(definition.isNull());
    EXPECT_NE(definition, unreadable) << "the entry passed over";
  }
}

// The stream carries every value; minor 0 keeps the matrix; another major, a negative clip point count
// and one beyond the stream are refused with nothing changed; every truncation and byte flip is safe.
TEST_F(ImageRefTest, Stream) {
  auto stream = [] {
    IKvsStream* made = nullptr;
    EXPECT_EQ(kvsCreateStream(&made, KVS_STREAM_MEMORY), S_OK);
    MObjPtr<IKvsStream> held;
    held.Attach(made);
    return held;
  };
  m_ref->m_fileName = KvsStringW(u"C:/img/photo.png");
  m_ref->m_origin = KvGePoint3d(1, 2, 3);
  m_ref->m_u = KvGeVector3d(4, 0, 0);
  m_ref->m_v = KvGeVector3d(0, 5, 0);
  m_ref->m_clipType = 2;
  m_ref->m_clipPoints = Points2d({{0, 0}, {1, 0}, {1, 1}});
  m_ref->m_show = 0;
  m_ref->m_transparent = 1;
  m_ref->m_brightness = 11;
  m_ref->m_contrast = 22;
  m_ref->m_fade = 33;
  m_ref->m_pixelToModel = ScaledTurn();
  MObjPtr<IKvsStream> copy = stream();
  ASSERT_EQ(m_ref->write(copy), S_OK);
  const DWORD size = copy->getStreamDataSize();
  const std::vector<BYTE> bytes(copy->getStreamData(), copy->getStreamData() + size);

  MObjPtr<CKvImageRef> back = new CKvImageRef;
  copy->resetRead();
  ASSERT_EQ(back->read(copy), S_OK);
  EXPECT_EQ(Utf8(back->m_fileName), "C:/img/photo.png");
  EXPECT_EQ(back->m_origin, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(back->m_v, KvGeVector3d(0, 5, 0));
  EXPECT_EQ(back->m_clipType, 2);
  EXPECT_EQ(back->m_clipPoints.items(), m_ref->m_clipPoints.items());
  EXPECT_EQ((std::vector<int>{back->m_show, back->m_showUnaligned, back->m_clip, back->m_transparent}),
            (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ((std::vector<int>{back->m_brightness, back->m_contrast, back->m_fade}), (std::vector<int>{11, 22, 33}));
  EXPECT_TRUE(back->m_pixelToModel.isEqualTo(ScaledTurn()));

  // Written by hand: minor 0 without the matrix, major 2, and two bad counts.
  auto block = [&](std::int32_t major, std::int32_t minor, std::int32_t count) {
    MObjPtr<IKvsStream> made = stream();
    made->putVersion(major, minor);
    made->writeString(u"other.png", -1, 0, true);
    made->writePoint(KvGePoint3d(7, 7, 7));
    made->writeVector(KvGeVector3d(1, 0, 0));
    made->writeVector(KvGeVector3d(0, 1, 0));
    made->writeInt(1);
    made->writeInt(count);
    for (int i = 0; i < 2; ++i) made->writeDouble(0.5);
    for (int i = 0; i < 4; ++i) made->writeBool(true);
    for (int i = 0; i < 3; ++i) made->writeByte(50);
    made->writeVersionBlockEnd();
    made->resetRead();
    return made;
  };
  MObjPtr<IKvsStream> old = block(1, 0, 1);
  ASSERT_EQ(back->read(old), S_OK);
  EXPECT_EQ(Utf8(back->m_fileName), "other.png");
  EXPECT_TRUE(back->m_pixelToModel.isEqualTo(ScaledTurn()));
  struct Row {
    const char* name;
    std::int32_t major;
    std::int32_t count;
  } rows[] = {{"major 2", 2, 1}, {"negative count", 1, -1}, {"count beyond the stream", 1, 0x7FFFFFFF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<CKvImageRef> reader = new CKvImageRef;
    MObjPtr<IKvsStream> bad = block(row.major, 1, row.count);
    EXPECT_EQ(reader->read(bad), KVS_E_STREAM_FORMAT);
    EXPECT_TRUE(reader->m_fileName.IsEmpty());
    EXPECT_EQ(reader->m_clipPoints.length(), 0);
  }

  // A count that fits the bytes left (a byte each) but not as many points (two double items each):
  // refused before the points are made, so the read takes far less than the 64 MiB they would.
  {
    MObjPtr<IKvsStream> filled = stream();
    filled->putVersion(1, 1);
    filled->writeString(u"big.png", -1, 0, true);
    filled->writePoint(KvGePoint3d());
    filled->writeVector(KvGeVector3d(1, 0, 0));
    filled->writeVector(KvGeVector3d(0, 1, 0));
    filled->writeInt(2);
    KvsArray<double> filler;
    filler.SetSize(512 * 1024);
    filled->writeInt(4 * 1024 * 1024);
    filled->writeDoubleArray(filler);
    filled->writeVersionBlockEnd();
    filled->resetRead();
    ASSERT_GT(filled->getRemainingSize(), 4u * 1024 * 1024);
    MObjPtr<CKvImageRef> reader = new CKvImageRef;
    EXPECT_LT(kvs::testing::PeakGrowthMiB([&] { EXPECT_EQ(reader->read(filled), KVS_E_STREAM_FORMAT); }), 16);
    EXPECT_TRUE(reader->m_fileName.IsEmpty());
  }

  // Damage: every truncation refused with nothing changed; every flip whole or refused.
  kvs::testing::gate::ExpectStreamDamageRefusedOrWhole(
      bytes, [] { return MObjPtr<CKvImageRef>(new CKvImageRef); }, stream, [](const MObjPtr<CKvImageRef>& object) {
        EXPECT_TRUE(object->m_fileName.IsEmpty());
        EXPECT_EQ(object->m_clipPoints.length(), 0);
      });
}

// The query: the interface id and the class id give the image part, then the shared step; one reference
// per success and none otherwise.
TEST_F(ImageRefTest, QueryInterface) {
  IKvObject* object = static_cast<IKvImageRef*>(m_ref.p);
  kvs::testing::gate::ExpectQueryAnswers(object, {
      {"interface", IID_IKvImageRef, static_cast<IKvImageRef*>(m_ref.p)},
      {"class", CLSID_CKvImageRef, static_cast<IKvImageRef*>(m_ref.p)},
      {"entity", IID_IKvEntity, static_cast<IKvEntity*>(m_ref.p)},
      {"object", IID_IKvObject, static_cast<IKvObject*>(m_ref.p)},
      {"unknown", IID_IKvBlockRef, nullptr},
  });
  // Any other id is asked of the carrier.
  void* carrier = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvDbEntity, &carrier), S_OK);
  EXPECT_EQ(carrier, static_cast<IKvDbEntity*>(m_entity.p));
  static_cast<IKvDbEntity*>(carrier)->Release();
  EXPECT_EQ(*m_ref->getTypeID(), CLSID_CKvImageRef);
  EXPECT_EQ(*m_ref->getDbClassID(), IID_IKvDbEntity);
  EXPECT_EQ(m_ref->getWorkID(), m_entity->getWorkID());
  KvGeMatrix3d matrix;
  EXPECT_EQ(m_ref->transformBy(matrix), E_NOTIMPL);
}

// The factory makes an image reference; a failed allocation hands out nothing; the reread after a
// transform brings the copy to the moved image.
TEST_F(ImageRefTest, FactoryAndRereadAfterTransform) {
  IKvObject* made = nullptr;
  ASSERT_EQ(CreateKvImageRef(&made), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(made);
  held->AddRef();
  EXPECT_NE(dynamic_cast<CKvImageRef*>(made), nullptr);
  IKvObject* none = made;
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(CreateKvImageRef(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CreateKvImageRef(nullptr), E_INVALIDARG);

  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_NOTIMPL;
  const AcDbObjectId image = AddImage(AddDefinition(u"moved.png", u"moved"));
  ASSERT_EQ(WithImage(image, AcDb::kForRead, [&](AcDbEntity* e) { return m_ref->readFromImage(e); }), S_OK);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(10, 0, 0))), S_OK);
  EXPECT_EQ(m_ref->m_origin, KvGePoint3d(11, 2, 0));
  EXPECT_EQ(ReadFromImage(nullptr, nullptr), S_FALSE);
}

}  // namespace KVS_UNITY_ID
}  // namespace
