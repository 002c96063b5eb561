// The dimension adapter writing its platform dimension into the host dimension (update) and
// transforming it: what is refused, what is written, and what is left for the next update.
#include "KvDbDimensionTestFixture.h"

#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvDbMarker.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/XdataStream.h"
#include "Managers/CKvsTransactionManager.h"

#include <CKvDbObject.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>
#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::journal;
using kvs::testing::gate::IdText;
using ::testing::Contains;
using ::testing::IsEmpty;

// Each test puts the adapter in a state by setting its status bits, caches and the sink's record
// directly, calls update() or transform(), then reads the outcome from the result code, the status
// bits, the host object and the journals.
class DimensionUpdateTest : public kvs::testing::gate::DbDimensionTest {
 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure is
    // checked here before the adapter and database are used.
    if (HasFatalFailure()) return;
    // The caches are reached without an object and so outlive a test. They are dropped here and
    // again in TearDown, so that no colour or linetype found in one test's database serves the
    // next.
    CEntCvt::ResetCaches();
    KvDbMarker::rxInit();
    // The host accepts extended data only under a registered application name, so without this the
    // stream could not be written to the dimension.
    ASSERT_TRUE(kvsAddRegApp(m_db, KVS_XDATA_APP));
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
    // Comes last because the setup steps above may themselves write journal lines, and the tests
    // compare whole journals.
    ClearJournals();
  }
  void TearDown() override {
    // Runs before the base TearDown, while the dimension can still be looked up. An object left
    // open by the adapter fails here, even when the test body found nothing wrong.
    if (!m_dimId.isNull()) {
      EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
    }
    CEntCvt::ResetCaches();
    DbDimensionTest::TearDown();
  }

  static void ClearJournals() {
    for (const char* channel : {"host.dim", "host.gfx", "kvtyp.objmgr", "kvxctl.samples"}) journal(channel).clear();
  }
  // The host object the adapter is bound to, opened for read and handed to use, then closed.
  template <class Use>
  void WithHost(Use use) {
    AcDbEntity* entity = nullptr;
    // A failed open returns from this helper only: use is not run and the calling test goes on. An
    // assertion inside use likewise leaves only the lambda, so the close below still happens.
    ASSERT_EQ(acdbOpenObject(entity, m_adapter->m_acadId, AcDb::kForRead), Acad::eOk);
    use(entity);
    entity->close();
  }
  // The lines of the object manager's journal that notice the adapter writing itself.
  std::vector<std::string> WritingNotices() const {
    std::vector<std::string> notices;
    for (const std::string& line : journal("kvtyp.objmgr").lines())
      if (line.rfind("OnObjectWriting", 0) == 0) notices.push_back(line);
    return notices;
  }
  // Built on each call from the current adapter's id, because the table test makes a new adapter
  // for every case.
  std::string Notice() const { return "OnObjectWriting " + IdText(m_adapter->m_ID); }

  CKvsTransactionManager m_transactions;
  AcDbObjectId m_dashed;
};

// ---- update ----

struct UpdateCase {
  const char* name;
  // Runs after the adapter is bound to a fresh dimension and before the journals are cleared, so
  // host writes made here do not count against the update.
  std::function<void()> arrange;
  // Compared exactly, since S_FALSE (nothing written) and S_OK are both success codes and a
  // succeeded test would not tell them apart.
  HRESULT expected;
  std::function<void()> check;
};

TEST_F(DimensionUpdateTest, WritesOnlyWhatItMayAndAnswers) {
  // Nothing written: the host dimension's journal stays empty and the platform is not told.
  const auto untouched = [this] {
    EXPECT_THAT(journal("host.dim").lines(), IsEmpty());
    EXPECT_THAT(WritingNotices(), IsEmpty());
    EXPECT_THAT(m_sink->entityCalls, IsEmpty());
  };
  // The first two cases set KVS_DB_CHANGED as well, to show that a refusal or a missing host
  // object wins over a pending change.
  const std::vector<UpdateCase> cases = {
      {"refused", [this] { m_adapter->m_lStatus = KVS_DB_UPDATE_REFUSED | KVS_DB_CHANGED; }, KVS_E_CHANGE_REFUSED,
       untouched},
      {"host object gone", [this] { m_adapter->m_lStatus = KVS_DB_HOST_GONE | KVS_DB_CHANGED; }, S_FALSE, untouched},
      {"nothing changed", [this] { m_adapter->m_lStatus = KVS_DB_XDATA_CHANGED; }, S_FALSE,
       [&] {
         untouched();
         EXPECT_TRUE(m_adapter->m_lStatus & KVS_DB_XDATA_CHANGED) << "the stream waits for a change";
       }},
      {"no data record",
       [this] {
         // With untouched as its check, this case also fixes the order: the data record is asked
         // for before the platform is told of the writing.
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         m_sink->answersData = false;
       },
       E_POINTER, untouched},
      {"host object does not open",
       [this] {
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         kvs::testing::host::failOpen(m_dimId, Acad::eWasOpenForWrite);
       },
       E_FAIL,
       [this] {
         EXPECT_EQ(WritingNotices(), std::vector<std::string>{Notice()}) << "told before the open";
         EXPECT_EQ(m_sink->entityCalls, std::vector<std::string>{"updateData"});
         // A failed open keeps the changed bit, so the pending data is still there for the next
         // update.
         EXPECT_TRUE(m_adapter->m_lStatus & KVS_DB_CHANGED);
         EXPECT_THAT(journal("host.dim").lines(), IsEmpty());
         // The injected fault is not tied to the case, so it is cleared before the loop checks
         // that the object is closed and moves on.
         kvs::testing::faults().clear();
       }},
      {"host object no entity",
       [this] {
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         // A dictionary is a database object but no entity. The open is answered with E_UNEXPECTED
         // here, as against E_FAIL when the host refuses the open itself.
         Bind(Add<AcDbDictionary>());
       },
       E_UNEXPECTED, [this] { EXPECT_TRUE(m_adapter->m_lStatus & KVS_DB_CHANGED); }},
      {"host entity no dimension: set fails, the rest is written",
       [this] {
         // A line is an entity without being a dimension: the record cannot be written to it, but
         // colour and visibility can.
         Bind(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0))));
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         m_adapter->m_propCache.setIProperty(kGEP_Color, static_cast<std::int32_t>(CEntCvt::ColorFromIndex(3)));
         m_adapter->m_visibility = 0;
       },
       S_OK,
       [this] {
         // The update answers S_OK and clears the changed bit in this case, so the failed set has
         // to be looked for in the log.
         EXPECT_TRUE(Logged("LOGERRIF marco, expr:FAILED(written) "));
         WithHost([](AcDbEntity* line) {
           EXPECT_EQ(CEntCvt::ColorFromAc(line->color()), CEntCvt::ColorFromIndex(3));
           EXPECT_EQ(line->visibility(), AcDb::kInvisible);
         });
         EXPECT_FALSE(m_adapter->m_lStatus & KVS_DB_CHANGED);
       }},
      {"a value the host refuses: the update fails, nothing else written, still changed",
       [this] {
         // Gives the host a known colour. If the update went on to the properties after the
         // refused point, the pending colour 3 would replace this 5.
         WithHostDimension(AcDb::kForWrite, [](AcDbDimension* d) { d->setColorIndex(5); });
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         // A NaN coordinate is the value the host refuses. Unlike the wrong object type above, it
         // ends the update with an error before the properties are written.
         m_sink->record.dimLinePoint = KvGePoint3d(std::nan(""), 0, 0);
         m_adapter->m_propCache.setIProperty(kGEP_Color, static_cast<std::int32_t>(CEntCvt::ColorFromIndex(3)));
       },
       KVS_E_DIM_VALUE_REFUSED,
       [this] {
         WithHost([](AcDbEntity* d) { EXPECT_EQ(d->colorIndex(), 5); });
         EXPECT_TRUE(m_adapter->m_lStatus & KVS_DB_CHANGED);
       }},
      {"visibility 1 shows a hidden dimension",
       [this] {
         WithHostDimension(AcDb::kForWrite, [](AcDbDimension* d) { d->setVisibility(AcDb::kInvisible); });
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         m_adapter->m_visibility = 1;
       },
       S_OK,
       [this] {
         WithHost([](AcDbEntity* d) { EXPECT_EQ(d->visibility(), AcDb::kVisible); });
         // The pending visibility is used up by the write, so a later update does not impose it
         // again.
         EXPECT_EQ(m_adapter->m_visibility, KVS_VISIBILITY_UNSET);
       }},
      {"not-known colour and lineweight left alone",
       [this] {
         // Explicit values, so that writing either unset marker over them would show.
         WithHostDimension(AcDb::kForWrite, [](AcDbDimension* d) {
           d->setColorIndex(5);
           d->setLineWeight(AcDb::kLnWt050);
         });
         m_adapter->m_lStatus = KVS_DB_CHANGED;
         m_adapter->m_propCache.setIProperty(kGEP_Color, static_cast<std::int32_t>(KVS_COLOR_UNSET));
         m_adapter->m_propCache.setIProperty(kGEP_LineWeight, KVS_LINEWEIGHT_UNSET);
       },
       S_OK,
       [this] {
         WithHost([](AcDbEntity* d) {
           EXPECT_EQ(d->colorIndex(), 5);
           EXPECT_EQ(d->lineWeight(), AcDb::kLnWt050);
         });
         // The unset entries are skipped on the host yet still leave the cache, so they do not
         // stay pending.
         EXPECT_TRUE(m_adapter->m_propCache.isEmpty());
       }},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeAdapter();
    ASSERT_FALSE(HasFatalFailure());
    m_dimId = AppendDimension();
    Bind(m_dimId);
    c.arrange();
    // After arrange, because several cases edit the host dimension there and those edits would
    // otherwise look like the adapter's own.
    ClearJournals();
    EXPECT_EQ(m_adapter->update(), c.expected);
    c.check();
    // Asks for the adapter's id and not m_dimId, since some cases rebind it to a dictionary or a
    // line.
    EXPECT_TRUE(kvs::testing::gate::IsClosed(m_adapter->m_acadId));
  }
}

// Everything pending reaches the host dimension in one update: the record through set, the entity
// properties (a missing layer made), the bounds, the stream; the flags are cleared, the stamp
// stored, the dimension drawn and the display refreshed.
TEST_F(DimensionUpdateTest, WritesEverythingPending) {
  gbForcedDraw = true;
  // Moves the object manager's stamp on, so that the comparison at the end can tell a newly stored
  // stamp from an older one.
  kvs::testing::kvtyp::objManager().bumpStamp();
  // The record starts as the host dimension is; the bounds are taken while it is open, before the host
  // rebuilds its block.
  kvsBoundBlock hostBox;
  WithHostDimension(AcDb::kForRead, [&](AcDbDimension* d) {
    ASSERT_EQ(m_adapter->readFromHost(d), S_OK);
    AcDbExtents extents;
    ASSERT_EQ(d->getGeomExtents(extents), Acad::eOk);
    hostBox.set(ac2kv(extents.minPoint()), ac2kv(extents.maxPoint()));
  });
  m_sink->record.textRotation = 0.5;
  m_sink->record.dataFlags |= KVS_DIMDATA_UPDATED;
  // The bits are added to those already set. KVS_DB_CHANGED is what makes the update run: the
  // stream's bit alone leaves it answering S_FALSE.
  m_adapter->m_lStatus |= KVS_DB_CHANGED | KVS_DB_HOST_MARKED | KVS_DB_BOUND_DIRTY;
  ASSERT_EQ(m_adapter->setLayer(u"Notes"), S_OK);
  ASSERT_EQ(m_adapter->setColor(CEntCvt::ColorFromIndex(1)), S_OK);
  ASSERT_EQ(m_adapter->setLineWeight(35), S_OK);
  ASSERT_EQ(m_adapter->setLinetypeName(u"DASHED"), S_OK);
  KvsArray<KvHyperlink> links;
  KvHyperlink link;
  link.m_name = u"https://example.test/plan";
  links.Add(link);
  ASSERT_EQ(m_adapter->setHyperlinks(links), S_OK);
  // A named value, carried by the stream.
  m_adapter->m_xdataNames.Add(KvsStringW(u"Reviewed"));
  // Names and values are parallel arrays, so both must grow together. Filling them directly
  // bypasses the adapter's own bookkeeping, hence the stream's bit set by hand below.
  m_adapter->m_xdataValues.Add(KVSVariant(true));
  m_adapter->m_lStatus |= KVS_DB_XDATA_CHANGED;
  ClearJournals();

  ASSERT_EQ(m_adapter->update(), S_OK);

  const std::string id = kvs::testing::host::idName(m_dimId);
  EXPECT_EQ(WritingNotices(), std::vector<std::string>{Notice()});
  EXPECT_EQ(m_sink->entityCalls, std::vector<std::string>{"updateData"});
  EXPECT_THAT(journal("host.dim").lines(), Contains("set " + id + " textRotation"));
  WithHost([&](AcDbEntity* dim) {
    EXPECT_DOUBLE_EQ(AcDbDimension::cast(dim)->textRotation(), 0.5);
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, dim->layerId(), AcDb::kForRead), Acad::eOk);
    const ACHAR* name = nullptr;
    layer->getName(name);
    EXPECT_EQ(std::u16string(name), u"Notes");
    layer->close();
    EXPECT_EQ(CEntCvt::ColorFromAc(dim->color()), CEntCvt::ColorFromIndex(1));
    EXPECT_EQ(CEntCvt::LineWeightFromAc(dim->lineWeight()), 35);
    EXPECT_EQ(dim->linetypeId(), m_dashed);
    AcDbHyperlinkCollection* collection = nullptr;
    auto* extension = AcDbEntityHyperlinkPE::cast(dim->queryX(AcDbEntityHyperlinkPE::desc()));
    ASSERT_TRUE(extension);
    extension->getHyperlinkCollection(dim, collection, false, true);
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->count(), 1);
    EXPECT_EQ(std::u16string(collection->item(0)->name()), u"https://example.test/plan");
    // The extension hands over a newly made collection that the caller owns.
    delete collection;
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    EXPECT_EQ(ReadStreamFromXdata(dim, KVS_XDATA_APP, names, values), S_OK);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], KvsStringW(u"Reviewed"));
  });
  EXPECT_TRUE(m_adapter->m_propCache.isEmpty());
  EXPECT_EQ(m_adapter->m_hyperlinks.GetSize(), 0);
  ASSERT_TRUE(m_adapter->m_bound.isValid());
  EXPECT_TRUE(m_adapter->m_bound.isOrthogonal());
  KvGePoint3d low, high, hostLow, hostHigh;
  m_adapter->m_bound.getMinMaxPoints(low, high);
  hostBox.getMinMaxPoints(hostLow, hostHigh);
  EXPECT_EQ(low, hostLow);
  EXPECT_EQ(high, hostHigh);
  // The mask limits the check to the bits this update must clear; other status bits may stand.
  EXPECT_EQ(m_adapter->m_lStatus & (KVS_DB_CHANGED | KVS_DB_HOST_MARKED | KVS_DB_BOUND_DIRTY |
                                    KVS_DB_XDATA_CHANGED | KVS_DB_HYPERLINKS_SET),
            0);
  EXPECT_EQ(m_adapter->m_lStamp, kvs::testing::kvtyp::objManager().GetRefreshStamp());
  EXPECT_FALSE(m_sink->record.hasDataFlag(KVS_DIMDATA_UPDATED));
  const std::vector<std::string> gfx = journal("host.gfx").lines();
  ASSERT_FALSE(gfx.empty());
  EXPECT_THAT(gfx, Contains("draw " + id));
  // The refresh must be the last graphics line, after the draw, or the screen would show the
  // dimension as it was.
  EXPECT_EQ(gfx.back(), "updateDisplay");
}

// The pending linetype scale follows the dimension scale against LTSCALE, and only for product 2.
TEST_F(DimensionUpdateTest, LinetypeScaleOnlyForProductTwo) {
  struct Row {
    std::int32_t product;
    double expected;
  };
  for (const Row& row : {Row{1, 1.0}, Row{2, 0.5}, Row{8, 1.0}}) {
    SCOPED_TRACE(row.product);
    kvs::testing::kvtyp::context().setProductCode(row.product);
    m_db->setLtscale(4.0);
    // Reset for each row, because the row for product 2 leaves 0.5 on the same dimension.
    WithHostDimension(AcDb::kForWrite, [](AcDbDimension* d) { d->setLinetypeScale(1.0); });
    m_adapter->m_dimScale = 2.0;
    m_adapter->m_lStatus |= KVS_DB_CHANGED;
    // The 7.0 never reaches the host; the call only makes the property pending. Product 2 gets 2.0
    // / 4.0 = 0.5 from the dimension scale and LTSCALE, while products 1 and 8 keep the host's 1.0
    // and still empty the cache.
    ASSERT_EQ(m_adapter->setLinetypeScale(7.0), S_OK);
    EXPECT_EQ(m_adapter->update(), S_OK);
    WithHost([&](AcDbEntity* d) { EXPECT_DOUBLE_EQ(d->linetypeScale(), row.expected); });
    EXPECT_TRUE(m_adapter->m_propCache.isEmpty());
  }
}

// A marker that set makes for the record's marker text is listed among the adapter's dependents.
TEST_F(DimensionUpdateTest, MarkerMadeBySetIsADependent) {
  m_sink->record.markerText = u"A";
  m_adapter->m_lStatus |= KVS_DB_CHANGED;
  ASSERT_EQ(m_adapter->update(), S_OK);
  AcDbObjectId markerId;
  WithHostDimension(AcDb::kForRead, [&](AcDbDimension* d) { markerId = KvDbMarker::FindMarker(d); });
  ASSERT_FALSE(markerId.isNull());
  kvsWorkID markerWorkId;
  // The marker is found by its host id, while dependents are listed by work id, so the id manager
  // must already know the marker for the two to be compared.
  ASSERT_TRUE(gIdsManager.LookupByAcadId(markerId, markerWorkId, false));
  KvsArray<kvsWorkID> dependents;
  m_adapter->GetDependentIds(dependents);
  ASSERT_EQ(dependents.GetSize(), 1);
  EXPECT_EQ(dependents[0], markerWorkId);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(markerId));
}

// ---- transform ----

// A constraint-driven dimension moves on the host at once and nothing is left for an update; any other
// changes only its platform data, which the next update writes.
TEST_F(DimensionUpdateTest, TransformMovesOnlyConstraintDrivenDimensionsOnTheHost) {
  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(0, 0, 3));
  for (const bool driven : {true, false}) {
    SCOPED_TRACE(driven ? "constraint-driven" : "ordinary");
    MakeAdapter();
    ASSERT_FALSE(HasFatalFailure());
    m_dimId = AppendDimension();
    Bind(m_dimId);
    WithHostDimension(AcDb::kForWrite, [&](AcDbDimension* d) { d->setConstraintDynamic(driven); });
    ClearJournals();
    EXPECT_EQ(m_adapter->transform(shift), S_OK);
    WithHostDimension(AcDb::kForRead, [&](AcDbDimension* d) {
      // The extension line point starts at z = 0. The shift gives 3 at once when driven; otherwise
      // the host still shows 0 until the update.
      EXPECT_DOUBLE_EQ(AcDbRotatedDimension::cast(d)->xLine1Point().z, driven ? 3.0 : 0.0);
    });
    EXPECT_EQ((m_adapter->m_lStatus & KVS_DB_CHANGED) != 0, !driven);
    // Follows from the changed bit: the driven dimension has nothing pending and answers S_FALSE,
    // the ordinary one writes its moved data and answers S_OK.
    EXPECT_EQ(m_adapter->update(), driven ? S_FALSE : S_OK);
  }
}

// When the host dimension cannot be opened for write, transform fails as a whole: the changed bit
// stays clear, so no half-done move is left for a later update.
TEST_F(DimensionUpdateTest, TransformOfADimensionThatDoesNotOpen) {
  kvs::testing::host::failOpen(m_dimId, Acad::eWasOpenForWrite);
  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(1, 0, 0));
  EXPECT_EQ(m_adapter->transform(shift), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pDim, m_acadId, AcDb::kForWrite) "));
  EXPECT_FALSE(m_adapter->m_lStatus & KVS_DB_CHANGED);
  // Cleared before TearDown, which looks at this same dimension to see that it is closed.
  kvs::testing::faults().clear();
}

}  // namespace KVS_UNITY_ID
}  // namespace
