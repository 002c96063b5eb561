// Tests of the native gate's slots that look into a drawing: the distance to a hatch, persistent GUIDs
// of objects, long-transaction work sets and the running command's platform properties.
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "PropManager2/CKVSProperty.h"
#include "HatchTestShapes.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <MFC/Atl.h>
#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::Contour;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;

// ---- Slot 37 ------------------------------------------------------------------------------------

kvsPline3d Square(double x) {
  // A closed 2 by 2 loop with its lower left corner at (x, 0): Square(0) spans x from 0 to 2,
  // Square(10) from 10 to 12, which leaves a gap of 8 between the two loops of the test below.
  return Contour({KvGePoint3d(x, 0, 0), KvGePoint3d(x + 2, 0, 0), KvGePoint3d(x + 2, 2, 0), KvGePoint3d(x, 2, 0)}, {},
                 true);
}

TEST_F(NativeGateTest, DistanceToTheNearestPointOfAHatch) {
  kvsHatch hatch;
  hatch.contours.Add(Square(0));
  hatch.contours.Add(Square(10));
  // From x = 5 the right edge of the first loop is 3 away (5 - 2) and the left edge of the second
  // is 5 away (10 - 5), so the smaller value wins.
  EXPECT_DOUBLE_EQ(m_gate.DistanceToHatch(hatch, KvGePoint3d(5, 1, 0)), 3.0) << "the first loop is nearer";
  // Here the second loop's right edge is 1 away (13 - 12), which shows that the search does not
  // stop at the first loop.
  EXPECT_DOUBLE_EQ(m_gate.DistanceToHatch(hatch, KvGePoint3d(13, 1, 0)), 1.0) << "the second loop is nearer";
  // A hatch without loops answers this huge number instead of an error, so a caller looking for
  // the nearest hatch passes over it without a special case.
  EXPECT_EQ(m_gate.DistanceToHatch(kvsHatch(), KvGePoint3d(1, 1, 0)), 1.7e307) << "no loop";

  // With this fault set the hatch cannot be converted. The answer is the same number as for an
  // empty hatch, so only the log entry checked below tells the two cases apart.
  kvs::testing::faults().failAlways("kvgel.fitData");
  kvsHatch unreadable;
  unreadable.contours.Add(kvs::testing::gate::CurveContour(kvs::testing::gate::FitCurve()));
  EXPECT_EQ(m_gate.DistanceToHatch(unreadable, KvGePoint3d(1, 1, 0)), 1.7e307);
  EXPECT_TRUE(Logged("ERRRET3 marco, expr:CEntCvt::ConvertHatch(&ahatch, hatch) "));
}

// ---- Slots 42 and 43 ----------------------------------------------------------------------------

class GateGuidTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_document = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_document);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine;
    EXPECT_EQ(AcDbBlockTableRecord::cast(object)->appendAcDbEntity(m_lineId, line), Acad::eOk);
    line->close();
    object->close();
    m_line = gIdsManager.getKvsIdByAcadId(m_lineId, true);
  }
  void TearDown() override {
    // The reference to the document is dropped while the base fixture is still up, before the base
    // teardown runs.
    m_document = nullptr;
    NativeGateTest::TearDown();
  }

  IKvDocumentPtr m_document;
  AcDbObjectId m_lineId;
  kvsWorkID m_line;
};

TEST_F(GateGuidTest, WorkIdToDocumentAndGuidAndBack) {
  // The expected GUID is built from the line's handle value alone, so nothing in it names the
  // drawing. That is why the way back needs a document as well as the GUID.
  const GUID expected = KvHandleToGuid(m_lineId.handle().value());
  // This id has no host object of its own. It is registered as a subentity whose owner is the
  // line, so the gate has to go through the owner to find a document and a GUID.
  const kvsWorkID subentity = NewWorkId();
  KvSubentId data;
  data.owner = m_line;
  data.type = 1;
  kvs::testing::kvtyp::subentIdent().setSubent(subentity, data);

  for (const kvsWorkID& id : {m_line, subentity}) {
    // The document comes back as a raw pointer carrying a reference, which the receiver must
    // release, as each pass of this loop does.
    IKvDocument* document = nullptr;
    GUID guid = GUID_NULL;
    ASSERT_EQ(m_gate.WorkIdToGuid(id, &document, guid), S_OK);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(AsDocument(document)->database(), m_db);
    document->Release();
    EXPECT_EQ(guid, expected);
  }

  // The line and its subentity share one GUID, so the way back can only give the line's own work
  // id.
  kvsWorkID back;
  EXPECT_EQ(m_gate.GuidToWorkId(m_document, expected, back), S_OK);
  EXPECT_EQ(back, m_line);
}

// A drawing saved, closed and opened again keeps its handles: the GUID finds the line of the reopened
// drawing, whose work id leads back to the reopened document and the same GUID.
TEST_F(GateGuidTest, SavedAndReopenedDrawing) {
  // Taken from the original line before the drawing is saved and closed, so that later matches
  // rest on the handle having survived in the file.
  const GUID guid = KvHandleToGuid(m_lineId.handle().value());
  const std::u16string path = Path("guids.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);
  // The saved drawing's document goes, as when it is closed.
  m_document = nullptr;
  Forget();
  IKvDocumentPtr reopened;
  ASSERT_EQ(gKvDocManager.OpenDocument(reopened, path.c_str(), false, true), S_OK);
  AcDbDatabase* database = Impl(reopened)->database();
  // The file is read into a database of its own. The checks that follow would prove little if the
  // original database were simply handed back.
  ASSERT_NE(database, m_db);

  kvsWorkID line;
  ASSERT_EQ(m_gate.GuidToWorkId(reopened, guid, line), S_OK);
  const AcDbObjectId lineId = gIdsManager.getIdByKvsId(line);
  EXPECT_EQ(lineId.database(), database);
  EXPECT_EQ(lineId.handle(), m_lineId.handle());
  // The handle is the same but the work id is not: a work id stands for an object of one
  // particular open database, and only the GUID carries over from one opening to the next.
  EXPECT_NE(line, m_line);

  const kvsWorkID subentity = NewWorkId();
  KvSubentId data;
  data.owner = line;
  data.type = 1;
  kvs::testing::kvtyp::subentIdent().setSubent(subentity, data);
  for (const kvsWorkID& id : {line, subentity}) {
    IKvDocument* document = nullptr;
    GUID back = GUID_NULL;
    ASSERT_EQ(m_gate.WorkIdToGuid(id, &document, back), S_OK);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(AsDocument(document)->database(), database) << "the model space of the reopened drawing";
    document->Release();
    EXPECT_EQ(back, guid);
  }

  // Starts as a valid id, so the null check after the failed call shows that the gate clears its
  // output instead of leaving the old value.
  kvsWorkID unknown = NewWorkId();
  EXPECT_EQ(m_gate.GuidToWorkId(reopened, KvHandleToGuid(0xFFFFFF), unknown), E_FAIL);
  EXPECT_TRUE(unknown.isNull());
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != pNativeDoc->m_pDbBase->getAcDbObjectId(id, false, handle) "));
  // The id links made for the reopened drawing belong to a database that this test opened itself,
  // so they are removed here.
  gIdsManager.PurgeDatabase(database);
}

TEST_F(GateGuidTest, Failures) {
  kvsWorkID back = NewWorkId();
  EXPECT_EQ(m_gate.GuidToWorkId(nullptr, KvHandleToGuid(1), back), E_INVALIDARG);
  EXPECT_TRUE(back.isNull());
  EXPECT_EQ(m_gate.GuidToWorkId(m_document, KvHandleToGuid(0xFFFFFF), back), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != pNativeDoc->m_pDbBase->getAcDbObjectId(id, false, handle) "));

  // An object that no document holds: no document, the GUID zeroed.
  const kvsWorkID loose = gIdsManager.getKvsIdByAcadId(Add<AcDbLine>(), true);
  // A deliberately wrong, non-null pointer that is never followed. It and the non-zero GUID below
  // show that the gate overwrites both outputs even when it fails.
  IKvDocument* document = reinterpret_cast<IKvDocument*>(&back);
  GUID guid = KvHandleToGuid(5);
  EXPECT_EQ(m_gate.WorkIdToGuid(loose, &document, guid), static_cast<HRESULT>(0x8004BA0C));
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(guid, GUID_NULL);
}

// ---- Slot 92 ------------------------------------------------------------------------------------

class GateWorkSetTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    // Held until the end of SetUp, because the lines are appended to and erased from an open
    // document's database.
    AcAxDocLock lock(m_document);
    for (kvsWorkID& id : m_ids) id = gIdsManager.getKvsIdByAcadId(Append(), true);
    Erase(gIdsManager.getIdByKvsId(m_ids[1]));
  }
  void TearDown() override {
    Forget();
    // The links must go before the document is closed, since the database is reached through the
    // document.
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }
  // Appends a line to the document's model space and closes both line and block, so that later
  // steps can open them again.
  AcDbObjectId Append() {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_document->database()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine;
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(object)->appendAcDbEntity(id, line), Acad::eOk);
    line->close();
    object->close();
    return id;
  }
  AcDbObjectId Host(int i) const { return gIdsManager.getIdByKvsId(m_ids[i]); }

  AcApDocument* m_document = nullptr;
  kvsWorkID m_ids[3];  // 0 and 1 (erased) in the work set, 2 outside it
};

TEST_F(GateWorkSetTest, ObjectsOutsideTheWorkSetOfALongTransactionAreRefused) {
  AcDbDatabase* database = m_document->database();
  // No long transaction: everything may be edited.
  for (const kvsWorkID& id : m_ids) EXPECT_TRUE(m_gate.isInWorkingSet(id));

  kvs::testing::host::beginLongTransaction(m_document, {Host(0), Host(1)});
  m_gate.AddWorkSet(database);
  EXPECT_TRUE(m_gate.isInWorkingSet(m_ids[0]));
  EXPECT_TRUE(m_gate.isInWorkingSet(m_ids[1])) << "erased objects stay in the work set";
  EXPECT_FALSE(m_gate.isInWorkingSet(m_ids[2]));
  // A work id that leads to no host object cannot be looked up in the set, and the answer is then
  // that editing is allowed.
  EXPECT_TRUE(m_gate.isInWorkingSet(NewWorkId())) << "no host object";

  // The set is filled once: a changed transaction is not read again while the entry lives.
  kvs::testing::host::endLongTransaction(m_document);
  kvs::testing::host::beginLongTransaction(m_document, {Host(2)});
  // The new transaction does hold this object, yet it is still refused, because the entry keeps
  // the ids of the first transaction.
  EXPECT_FALSE(m_gate.isInWorkingSet(m_ids[2]));

  m_gate.RemoveWorkSet(database);
  EXPECT_TRUE(m_gate.isInWorkingSet(m_ids[2]));
  m_gate.AddWorkSet(database);
  EXPECT_TRUE(m_gate.isInWorkingSet(m_ids[2]));
  // The first object was allowed under the old entry and is refused now, so removing and adding
  // the entry really reads the current transaction again.
  EXPECT_FALSE(m_gate.isInWorkingSet(m_ids[0]));
  kvs::testing::host::endLongTransaction(m_document);
}

// ---- Slot 50 ------------------------------------------------------------------------------------

// A platform object that records the properties it is handed.
class RecordingSource final : public kvs::testing::TestPropertySource, public IKvPropertyValueSource {
 public:
  // Answers success so that the walk over the properties goes on, and keeps the names in call
  // order, which lets the test check the direction of the walk.
  HRESULT UpdateProperty(CKVSProperty* property) override {
    updated.push_back(kvs::standin::ToUtf8(property->m_stName.GetString()));
    return S_OK;
  }
  std::vector<std::string> updated;
};

// A palette property of another application: it does not answer the platform properties' id.
class ForeignProperty final : public IDynamicProperty {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    // Any other id is refused, including the one the gate uses to recognise its own properties.
    // The output is already null by then, as COM requires of a failed query.
    if (riid != IID_IUnknown && riid != IID_IDynamicProperty) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  // Only counts and does not delete, because the test keeps this object on the stack. The count
  // starts at 1 and must be back at 1 once the property manager lets go.
  ULONG Release() override { return --references; }
  KVS_DYNAMIC_PROPERTY_NOT_IMPLEMENTED
  ULONG references = 1;
};

// A property object as the palette bridge makes it, with one reference for the test.
CKVSProperty* MakeProperty(const char16_t* name, IKvPropertySource* source) {
  CComObject<CKVSProperty>* property = nullptr;
  EXPECT_EQ(CComObject<CKVSProperty>::CreateInstance(&property), S_OK);
  // CreateInstance hands out an object with a reference count of zero. This reference belongs to
  // the test, which releases it at its end.
  property->AddRef();
  property->Init(name, KvPropertyInfo(), 0);
  property->m_Type = KVS_PROPERTY_GROUP_OWN;
  property->m_pPS = source;
  return property;
}

ULONG References(IUnknown* object) {
  object->AddRef();
  // Release returns the count that remains, so the pair reads the count without changing it: 1
  // goes to 2 and back to 1.
  return object->Release();
}

TEST_F(NativeGateTest, RunningCommandsPropertiesGoToTheirSources) {
  m_gate.m_strCommand = u"KVWALL";
  kvs::testing::host::setCommandProperties(u"KVWALL", {});  // no property manager
  EXPECT_EQ(m_gate.UpdateCommandProperties(nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pPM.p "));

  MObjPtr<RecordingSource> source(new RecordingSource);
  CKVSProperty* width = MakeProperty(u"Width", source.p);
  CKVSProperty* height = MakeProperty(u"Height", source.p);
  CKVSProperty* sourceless = MakeProperty(u"Layer", nullptr);
  ForeignProperty foreign;
  // The list is written as "KvWall" while the gate's command is "KVWALL", so the manager is found
  // regardless of case. Walked from the end, it gives Height, the foreign property (skipped), the
  // null entry (skipped), then Width.
  kvs::testing::host::setCommandProperties(u"KvWall", {width, nullptr, &foreign, height});

  EXPECT_EQ(m_gate.UpdateCommandProperties(nullptr), S_OK);
  EXPECT_THAT(source->updated, ElementsAre("Height", "Width")) << "last to first";
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pProp.p "));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pKvProp.p "));
  source->updated.clear();
  EXPECT_EQ(m_gate.UpdateCommandProperties(u"WIDTH"), S_OK);
  EXPECT_THAT(source->updated, ElementsAre("Width")) << "names compared ignoring case";

  // A property without source ends the walk.
  source->updated.clear();
  kvs::testing::host::setCommandProperties(u"KvWall", {width, sourceless, height});
  // Height comes first from the end and is handed over, then the property without a source stops
  // the walk with an error, so Width is not reached. The null and foreign entries above were
  // merely skipped.
  EXPECT_EQ(m_gate.UpdateCommandProperties(nullptr), E_FAIL);
  EXPECT_THAT(source->updated, ElementsAre("Height"));

  // A source without the update operation cannot take the property: reported and passed over.
  MObjPtr<kvs::testing::TestPropertySource> plain(new kvs::testing::TestPropertySource);
  CKVSProperty* other = MakeProperty(u"Depth", plain.p);
  kvs::testing::host::setCommandProperties(u"KvWall", {other, width});
  source->updated.clear();
  // Checked before the call as well, so that the same check afterwards can only be met by an entry
  // this call wrote.
  EXPECT_FALSE(Logged("CONTINUEERRIF marco, expr: !source "));
  EXPECT_EQ(m_gate.UpdateCommandProperties(nullptr), S_OK);
  EXPECT_THAT(source->updated, ElementsAre("Width"));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !source "));

  // Empties the manager so that it gives up its references. The counts below then show only what
  // the test itself holds.
  kvs::testing::host::setCommandProperties(u"KvWall", {});
  EXPECT_EQ(foreign.references, 1u);
  for (CKVSProperty* property : {width, height, sourceless, other}) {
    EXPECT_EQ(References(static_cast<IDynamicProperty*>(property)), 1u)
        << kvs::standin::ToUtf8(property->m_stName.GetString());
    // The last reference goes here, and with it the property's hold on its source, so the source
    // counts can only be checked after this loop.
    property->Release();
  }
  EXPECT_EQ(source->refCount(), 1) << "the properties gave their references back";
  EXPECT_EQ(plain->refCount(), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
