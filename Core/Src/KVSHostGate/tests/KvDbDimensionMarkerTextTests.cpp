// The marker text between a host dimension and the platform dimension's record: a marker erased, made
// or filled by the record's text, its dependents link on the platform dimension's owner, and the
// marker's contents read back through the text-format object.
#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvDbMarker.h"

#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IdText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test starts with a fresh document holding one rotated dimension without a marker, and a
// platform double that is tied to it only through m_party. A test sets fields of m_sink->record,
// opens the dimension with WithDimension, runs kvdim::WriteDimensionMarker or ReadDimensionMarker,
// then checks the marker, the record and the calls noted in m_holder->dependentCalls.
class DimensionMarkerTextTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvDbMarker::rxInit();
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_drawing = m_document->database();
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &m_holder), S_OK);
    m_sink = m_holder->dimension();
    // The party points straight at the double's record, so fields a test sets later are seen by
    // the exchange without filling m_party again.
    m_party.sink = static_cast<IKvEntity*>(m_sink);
    m_party.data = &m_sink->record;

    auto* dim = new AcDbRotatedDimension;
    dim->setXLine1Point(AcGePoint3d(0, 0, 0));
    dim->setXLine2Point(AcGePoint3d(10, 0, 0));
    dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
    AcDbObject* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_drawing->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(m_dimId, dim), Acad::eOk);
    // Once appended, the dimension belongs to the drawing, so it is closed and not deleted. Left
    // open for write, it would make every later open in WithDimension fail.
    dim->close();
    space->close();
  }
  void TearDown() override {
    EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
    m_holder->Release();
    // This is a global that outlives the fixture, so it is put back for the next test even when
    // this one stopped halfway.
    gMarkerEraseFromDimension = false;
    // The ids are purged while m_drawing is still valid; the database was taken from the document
    // that closes next.
    gIdsManager.PurgeDatabase(m_drawing);
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  // Runs the piece on the dimension open for write (read for the read piece).
  template <class F>
  void WithDimension(AcDb::OpenMode mode, F body) {
    AcDbDimension* dim = nullptr;
    // A failed open leaves only this helper: the body does not run and the calling test goes on,
    // so MarkerNow, for example, then returns a null id.
    ASSERT_EQ(acdbOpenObject(dim, m_dimId, mode), Acad::eOk);
    body(dim);
    dim->close();
  }
  AcDbObjectId MarkerNow() {
    AcDbObjectId id;
    WithDimension(AcDb::kForRead, [&](AcDbDimension* dim) { id = KvDbMarker::FindMarker(dim); });
    return id;
  }
  // Makes the marker directly through KvDbMarker, so the tests of an existing marker don't depend
  // on the write path to create it.
  AcDbObjectId AddMarker(const char16_t* text) {
    AcDbObjectId id;
    WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) { id = KvDbMarker::CreateMarker(dim, text, AcGePoint3d()); });
    EXPECT_FALSE(id.isNull());
    return id;
  }
  template <class F>
  void WithMarker(const AcDbObjectId& id, F body) {
    KvDbMarker* marker = nullptr;
    // The last argument lets an erased object be opened too; the erase test needs it to look at
    // the marker after the write.
    ASSERT_EQ(acdbOpenObject(marker, id, AcDb::kForRead, true), Acad::eOk);
    body(marker);
    marker->close();
  }
  // Builds the expected entry from the marker's work id. It is called after the exchange, so for
  // an erased marker the id must still be found in gIdsManager.
  std::string DependentCall(const char* name, const AcDbObjectId& markerId) {
    kvsWorkID workId;
    EXPECT_TRUE(gIdsManager.LookupByAcadId(markerId, workId, false));
    return std::string(name) + " " + IdText(workId) + " 0";
  }

  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_drawing = nullptr;
  AcDbObjectId m_dimId;
  kvs::testing::TestDimensionHolder* m_holder = nullptr;
  kvs::testing::TestDimension* m_sink = nullptr;
  kvdim::ExchangeParty m_party;
};

// ---- Writing ----

TEST_F(DimensionMarkerTextTest, AnEmptyTextErasesTheMarkerAndUnlinksIt) {
  // Each pass adds its own marker, because the one from the pass before has been erased.
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced drawing" : "no forced drawing");
    gbForcedDraw = forced;
    const AcDbObjectId markerId = AddMarker(u"old");
    // Drops whatever AddMarker caused, so that the checks below see only what the write did.
    m_holder->dependentCalls.clear();
    kvs::testing::journal("host.gfx").clear();
    m_sink->record.markerText.Empty();

    WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) { kvdim::WriteDimensionMarker(dim, m_party); });

    WithMarker(markerId, [](KvDbMarker* marker) { EXPECT_TRUE(marker->isErased()); });
    EXPECT_FALSE(gMarkerEraseFromDimension);
    EXPECT_THAT(m_sink->markerTexts, IsEmpty());  // the erase left the platform dimension alone
    EXPECT_THAT(m_holder->dependentCalls, ElementsAre(DependentCall("RemoveDependentId", markerId)));
    const std::string drawn = "draw " + kvs::testing::host::idName(markerId);
    const std::vector<std::string> gfx = kvs::testing::journal("host.gfx").lines();
    // Compares presence with the flag, so it checks both ways: the draw entry must be there when
    // forced is true and must be missing when it is false.
    EXPECT_EQ(std::find(gfx.begin(), gfx.end(), drawn) != gfx.end(), forced);
  }

  // Without a marker there is nothing to erase.
  m_holder->dependentCalls.clear();
  // The record's text is still empty from the loop and its last marker is erased, which leaves an
  // empty text with no marker.
  WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) { kvdim::WriteDimensionMarker(dim, m_party); });
  EXPECT_THAT(m_holder->dependentCalls, IsEmpty());
}

TEST_F(DimensionMarkerTextTest, ATextWithoutAMarkerMakesOneAndLinksIt) {
  kvs::testing::kvtyp::registerFormattedTextFactory();
  // The replacement differs from the record's text, so finding "host M1" in the marker shows that
  // the text was converted and not just copied.
  kvs::testing::kvtyp::setFormattedTextReplacement(u"M1", u"host M1");
  m_sink->record.markerText = u"M1";

  WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) { kvdim::WriteDimensionMarker(dim, m_party); });

  const AcDbObjectId made = MarkerNow();
  ASSERT_FALSE(made.isNull());
  WithMarker(made, [&](KvDbMarker* marker) {
    EXPECT_EQ(std::u16string(marker->kvsContents()), u"host M1");
    EXPECT_EQ(marker->hostId(), m_dimId);
  });
  EXPECT_THAT(m_holder->dependentCalls, ElementsAre(DependentCall("AddDependentId", made)));
}

TEST_F(DimensionMarkerTextTest, ADimensionOutsideADrawingGetsNoMarkerYet) {
  // Never appended to a drawing, so the test still owns this dimension and deletes it itself.
  auto* dim = new AcDbRotatedDimension;
  m_sink->record.markerText = u"M1";
  kvdim::WriteDimensionMarker(dim, m_party);
  delete dim;
  EXPECT_THAT(m_holder->dependentCalls, IsEmpty());
}

TEST_F(DimensionMarkerTextTest, ATextAndAMarkerFillTheMarkerAndItFollowsTheDimensionAgain) {
  struct Row {
    std::int32_t dimtfill;
    bool fillOn;
    bool background;
  };
  // 0 means no fill, 1 fills with the drawing's background colour, and 2 fills with the colour in
  // dimtfillclr. The order matters because all rows reuse one marker: the last row must switch off
  // the background colour that the second switched on.
  const Row rows[] = {{0, false, false}, {1, true, true}, {2, true, false}};
  const AcDbObjectId markerId = AddMarker(u"old");
  AcGePoint3d before;
  WithMarker(markerId, [&](KvDbMarker* marker) { before = marker->location(); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dimtfill);
    m_holder->dependentCalls.clear();
    m_sink->record.markerText = u"new";
    m_sink->record.dimtfill = row.dimtfill;
    m_sink->record.dimtfillclr = static_cast<std::int32_t>(CEntCvt::ColorFromIndex(3));

    WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) { kvdim::WriteDimensionMarker(dim, m_party); });

    EXPECT_EQ(MarkerNow(), markerId);
    // The marker is already there, so filling it neither adds nor removes a link.
    EXPECT_THAT(m_holder->dependentCalls, IsEmpty());
    WithMarker(markerId, [&](KvDbMarker* marker) {
      EXPECT_EQ(std::u16string(marker->kvsContents()), u"new");
      EXPECT_EQ(marker->backgroundFillOn(), row.fillOn);
      // Leaves only the lambda; the remaining rows still run.
      if (!row.fillOn) return;
      EXPECT_EQ(marker->useBackgroundColorOn(), row.background);
      double scale = 0.0;
      ASSERT_EQ(marker->getBackgroundScaleFactor(scale), Acad::eOk);
      EXPECT_DOUBLE_EQ(scale, 1.1);
      if (row.background) return;
      AcCmColor colour;
      ASSERT_EQ(marker->getBackgroundFillColor(colour), Acad::eOk);
      EXPECT_EQ(colour.colorIndex(), 3);
    });
  }

  // Moved with its dimension by the write itself, not only by the dimension's close.
  WithDimension(AcDb::kForWrite, [&](AcDbDimension* dim) {
    AcDbRotatedDimension::cast(dim)->setDimLinePoint(AcGePoint3d(0, 25, 0));
    dim->recomputeDimBlock();
    kvdim::WriteDimensionMarker(dim, m_party);
    // Checked while the dimension is still open, so its close can't have moved the marker. The
    // dimension line went from y = 5 to y = 25, and a rise of more than 10 is enough to show that
    // the marker followed.
    WithMarker(markerId, [&](KvDbMarker* marker) { EXPECT_GT(marker->location().y, before.y + 10); });
  });
}

// ---- Reading ----

TEST_F(DimensionMarkerTextTest, ReadTakesTheMarkersContentsThroughTheTextFormatObject) {
  const AcDbObjectId markerId = AddMarker(u"host text");
  (void)markerId;
  m_sink->record.markerText = u"stale";
  WithDimension(AcDb::kForRead, [&](AcDbDimension* dim) { kvdim::ReadDimensionMarker(dim, m_party); });
  // This read has to come before the factory is registered below; it shows the marker's contents
  // being taken unchanged.
  EXPECT_EQ(std::u16string(m_sink->record.markerText.GetString()), u"host text");  // no text-format object

  kvs::testing::kvtyp::registerFormattedTextFactory();
  kvs::testing::kvtyp::setFormattedTextReplacement(u"host text", u"platform text");
  kvs::testing::journal("kvtyp.formattext").clear();
  WithDimension(AcDb::kForRead, [&](AcDbDimension* dim) { kvdim::ReadDimensionMarker(dim, m_party); });
  EXPECT_EQ(std::u16string(m_sink->record.markerText.GetString()), u"platform text");
  EXPECT_THAT(kvs::testing::journal("kvtyp.formattext").lines(), Contains("Convert 4096 1"));
}

TEST_F(DimensionMarkerTextTest, ReadWithoutAMarkerLeavesTheText) {
  m_sink->record.markerText = u"kept";
  WithDimension(AcDb::kForRead, [&](AcDbDimension* dim) { kvdim::ReadDimensionMarker(dim, m_party); });
  // Unlike "stale" in the test above, this text must survive, since a missing marker is not read
  // as an empty text.
  EXPECT_EQ(std::u16string(m_sink->record.markerText.GetString()), u"kept");
}

}  // namespace KVS_UNITY_ID
}  // namespace
