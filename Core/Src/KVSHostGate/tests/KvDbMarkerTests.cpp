// The dimension marker: construction and registration, attaching, creating and finding markers, the
// placement under dimensions and on curves, the reactions to the followed object, the transformed copy,
// grips and filing.
#include "Dimensions/KvDbMarker.h"

#include "Dimensions/DimensionHelpers.h"
#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvxCtl/KvxCtlText.h>
#include <KvxCtl/Testing/KvxCtlTextTesting.h>
#include <KvsPtr.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbText.h>
#include <Host/AcEd.h>
#include <Host/Testing/DrawingDamage.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::IsEmpty;

// Runs KvDbMarker inside a test document and compares its place, text, colour and links with
// values worked out from the object it follows. The fixture opens one document per test, and its
// helpers put dimensions, curves and markers into model space and close them. A test then reopens
// a marker by id through WithMarker, attaches it, changes or erases the followed object, and reads
// the marker again. Expected places come from the exploded dimension text, not from fixed
// coordinates. The object manager's mode, the injected faults and gMarkerEraseFromDimension
// outlive a single test, so whoever sets them must put them back. The last tests feed the marker
// hand-built records instead.
constexpr double kPi = std::numbers::pi;

// A platform dimension as the object manager holds it: it records its marker texts (slot 92).
class PlatformDimension : public IKvDimension {
 public:
  // Public so that a test can give the object the platform id linked to a host dimension before
  // registering it; the lookup by id then ends at this object.
  kvsWorkID id;
  // One entry per call in call order, so a test can check both how often the text was set and what
  // it was set to.
  std::vector<std::u16string> texts;
  const kvsWorkID& getWorkID() override { return id; }
  // The characters are copied, so an entry stays valid after the caller's string is gone. An empty
  // text adds an entry too, which tells a call that clears the text from no call.
  HRESULT setMarkerText(const KvsStringW& text) override {
    texts.emplace_back(text.GetString());
    return S_OK;
  }
};

// Fixture with a document of its own for each test. Entities added through AddEntity are noted in
// m_made, and TearDown checks that none of them was left open. A marker that comes from
// CreateMarker bypasses that list, so the test has to add its id itself.
class MarkerTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The class must be registered before the first marker is used, because desc, cast and the
    // typed open in WithMarker all rest on its class descriptor.
    KvDbMarker::rxInit();
    m_document = kvs::testing::host::openDocument();
    // A fatal failure here makes gtest skip the test body, so no test runs on a null m_drawing.
    // TearDown is still called.
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_drawing = m_document->database();
  }
  void TearDown() override {
    // Faults go first, so that one left by a test that stopped early cannot make the checks and
    // the closing below fail as well.
    kvs::testing::faults().clear();
    // The flag is global. Without this reset, a test that ended while it was raised would change
    // how the next test's markers react to being erased.
    gMarkerEraseFromDimension = false;
    // The ids belong to the open drawing, so this check has to come before closeDocument. The
    // message names the object that a test forgot to close.
    for (const AcDbObjectId& id : m_made) EXPECT_TRUE(Closed(id)) << kvs::testing::host::idName(id) << " left open";
    // The links are dropped while the database still exists, since m_drawing is the key and must
    // not be used once the document is closed.
    gIdsManager.PurgeDatabase(m_drawing);
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  // Appends the entity to model space and closes both. From then on the database owns the entity,
  // so it must come from new, and the caller goes on with the returned id and not with the
  // pointer. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  AcDbObjectId AddEntity(AcDbEntity* entity) {
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_drawing->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    m_made.push_back(id);
    return id;
  }
  // A rotated dimension along x with its text above the dimension line at y 5.
  AcDbObjectId AddDimension(double gap, double scale = 1.0) {
    auto* dim = new AcDbRotatedDimension;
    dim->setXLine1Point(AcGePoint3d(0, 0, 0));
    dim->setXLine2Point(AcGePoint3d(10, 0, 0));
    dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
    // The sign matters: a negative DIMGAP makes the host draw a frame around the text, and the
    // marker then has to keep a larger distance.
    dim->setDimgap(gap);
    dim->setDimscale(scale);
    return AddEntity(dim);
  }
  // A marker in model space, attached to nothing yet; closed.
  AcDbObjectId AddMarker(KvDbMarker* marker = nullptr) { return AddEntity(marker ? marker : new KvDbMarker); }

  static bool Closed(const AcDbObjectId& id) { return kvs::testing::gate::IsClosed(id); }
  static std::vector<AcDbObjectId> Reactors(const AcDbObjectId& id) { return kvs::testing::gate::PersistentReactors(id); }
  // The bottom corners (left, right) and the top left corner of the dimension's text piece.
  static std::vector<AcGePoint3d> TextCorners(const AcDbObjectId& dimId) {
    AcDbDimension* dim = nullptr;
    EXPECT_EQ(acdbOpenObject(dim, dimId, AcDb::kForRead), Acad::eOk);
    // Exploding gives new entities that belong to no database, so this function owns every piece
    // and has to delete it.
    AcDbVoidPtrArray pieces;
    dim->explode(pieces);
    dim->close();
    std::vector<AcGePoint3d> corners;
    for (int i = 0; i < pieces.length(); ++i) {
      auto* piece = static_cast<AcDbEntity*>(pieces[i]);
      if (auto* text = AcDbMText::cast(piece)) {
        AcGePoint3dArray points;
        text->getBoundingPoints(points);
        // The host orders the bounding points top left, top right, bottom left, bottom right, so
        // indexes 2, 3 and 0 give the order promised above. A dimension without a multiline text
        // leaves the result empty, which is why callers check for three corners before using them.
        corners = {points[2], points[3], points[0]};
      }
      delete piece;
    }
    return corners;
  }

  // Opens the marker, runs the body and closes it. Erased markers are opened too, which lets a
  // test unerase one. An ASSERT that fails in the body leaves only the lambda, so the marker is
  // still closed and the test goes on. If the open fails, the body is not run. Changes made in the
  // body are complete only after the close, when the host sends its notifications.
  template <class F>
  void WithMarker(const AcDbObjectId& id, AcDb::OpenMode mode, F body) {
    KvDbMarker* marker = nullptr;
    ASSERT_EQ(acdbOpenObject(marker, id, mode, true), Acad::eOk);
    body(marker);
    marker->close();
  }

  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_drawing = nullptr;
  std::vector<AcDbObjectId> m_made;
};

// ---- Construction and registration ----

TEST_F(MarkerTest, DefaultsAndTheClassRow) {
  // This marker lives on the stack and is in no database, so the values below come from the
  // constructor and the host's defaults alone.
  KvDbMarker plain;
  EXPECT_EQ(plain.flags(), 1u);
  EXPECT_EQ(plain.attachment(), AcDbMText::kTopCenter);
  EXPECT_EQ(plain.textHeight(), 2.5);  // TEXTSIZE
  EXPECT_EQ(std::u16string(plain.kvsContents()), u"Marker");
  EXPECT_EQ(plain.scale(), 1.0);
  EXPECT_EQ(plain.curveParameter(), 0.0);
  EXPECT_TRUE(plain.hostId().isNull());
  // The argument adds bit 2 to the default bit 1, giving 1 | 2 = 3. Bit 2 asks the next read of a
  // record to convert old symbols, as the test of older versions shows.
  EXPECT_EQ(KvDbMarker(true).flags(), 3u);
  EXPECT_EQ(KvDbMarker(false).flags(), 1u);

  AcRxClass* desc = KvDbMarker::desc();
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(KvDbMarker::desc(), desc);  // cached
  EXPECT_EQ(std::u16string(desc->name()), u"KvDbMarker");
  EXPECT_EQ(std::u16string(desc->myParent()->name()), u"AcDbMText");
  EXPECT_EQ(std::u16string(desc->dxfName()), u"KVSDIMMARKER");
  EXPECT_EQ(desc->proxyFlags(), 893);
  int dwgVersion = 0, release = 0;
  desc->getClassVersion(dwgVersion, release);
  EXPECT_EQ(dwgVersion, 33);
  EXPECT_EQ(release, 174);
  // An object made by the descriptor belongs to the caller, hence the unique_ptr. The host makes
  // markers this way when it loads a drawing, so they must start with the same defaults.
  std::unique_ptr<AcRxObject> made(desc->create());
  auto* marker = KvDbMarker::cast(made.get());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(std::u16string(marker->kvsContents()), u"Marker");
}

// ---- Attaching ----

TEST_F(MarkerTest, AttachToMovesTheReactorAndPlacesTheMarker) {
  const AcDbObjectId first = AddDimension(0.5), second = AddDimension(0.5), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    // A null object is refused with an error code and leaves the marker usable for the calls that
    // follow.
    EXPECT_EQ(marker->attachTo(nullptr), Acad::eNullEntityPointer);
    AcDbObject* dim = nullptr;
    // Opened for write because attaching adds the marker to the object's persistent reactors,
    // which is a change to that object.
    ASSERT_EQ(acdbOpenObject(dim, first, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(marker->attachTo(dim), Acad::eOk);
    EXPECT_EQ(marker->hostId(), first);
    const AcGePoint3d placed = marker->location();
    EXPECT_EQ(marker->attachTo(dim), Acad::eOk);  // the same object: nothing changes
    EXPECT_EQ(marker->location(), placed);
    // The first dimension has to be closed before the marker moves on, since the marker must be
    // taken off its reactor list and the host does not open for write an object that is already
    // open for write.
    dim->close();
    ASSERT_EQ(acdbOpenObject(dim, second, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(marker->attachTo(dim), Acad::eOk);
    EXPECT_EQ(marker->hostId(), second);
    dim->close();
  });
  // Both lists are read after everything is closed. An empty first list and a second list with
  // exactly one entry show that the reactor moved and was neither copied nor added twice.
  EXPECT_THAT(Reactors(first), IsEmpty());
  EXPECT_THAT(Reactors(second), ElementsAre(markerId));
}

// Goes through the two places where reattach can fail and then a successful call. If the
// transaction cannot start, nothing changes. If the new host cannot be had, the old one has
// already been let go and the marker follows nothing. The last call shows that a marker in that
// state can be attached again.
TEST_F(MarkerTest, ReattachRunsInATransaction) {
  const AcDbObjectId first = AddDimension(0.5), second = AddDimension(0.5), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    EXPECT_EQ(marker->attachToDimension(first), Acad::eOk);
    // Attaching to a dimension clears bit 1 of the flags, while a marker on a curve keeps it, as
    // the curve and filing tests show.
    EXPECT_EQ(marker->flags(), 0u);
    EXPECT_EQ(marker->hostId(), first);

    kvs::testing::faults().failNth("host.txn.start", 1);
    EXPECT_EQ(marker->reattach(second), Acad::eNoTransactionStarted);
    EXPECT_EQ(marker->hostId(), first);

    // The fault is limited to the id of the second dimension. The first can still be fetched in
    // the same transaction, which is what allows its reactor to be removed.
    kvs::testing::faults().failAlways("host.txn.getObject", Acad::eWasErased, kvs::testing::host::idName(second));
    EXPECT_EQ(marker->reattach(second), Acad::eWasErased);
    EXPECT_TRUE(marker->hostId().isNull());
    kvs::testing::faults().clear();

    EXPECT_EQ(marker->reattach(second), Acad::eOk);
    EXPECT_EQ(marker->hostId(), second);
  });
  EXPECT_THAT(Reactors(first), IsEmpty());  // removed by the failed reattach, whose old host could be had
  EXPECT_THAT(Reactors(second), ElementsAre(markerId));
  // Long enough for the worst case: 6 characters, up to 10 digits for the error, 27 characters of
  // text, 8 hex digits and the closing zero make 52. The id is cut to its low 32 bits to match the
  // eight digits in the log.
  char expected[64];
  std::snprintf(expected, sizeof expected, "Error %u while opening host object %08X",
                static_cast<unsigned>(Acad::eWasErased),
                static_cast<unsigned>(static_cast<std::uint64_t>(second.asOldId()) & 0xFFFFFFFFu));
  EXPECT_TRUE(Logged(expected)) << expected;
  // Holds after the failures as well as the success, so no path through reattach leaves its
  // transaction open.
  EXPECT_EQ(CurrentTransactionManager()->numActiveTransactions(), 0);
}

// ---- Creating and finding ----

TEST_F(MarkerTest, CreateMarkerForADimensionAndForACurveAndFindMarker) {
  const AcDbObjectId dimId = AddDimension(0.5);
  const AcDbObjectId lineId = AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId textId = AddEntity(new AcDbMText);

  AcDbObject* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite), Acad::eOk);
  const AcDbObjectId onDim = KvDbMarker::CreateMarker(dim, KvsStringW(u"A1"), AcGePoint3d());
  dim->close();
  AcDbObject* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForWrite), Acad::eOk);
  // The point lies off the line. The nearest point on the line to (4, 3, 0) is (4, 0, 0), and a
  // line's parameter is the distance from its start, so the marker gets parameter 4.
  const AcDbObjectId onLine = KvDbMarker::CreateMarker(line, KvsStringW(u"B2"), AcGePoint3d(4, 3, 0));
  line->close();
  AcDbObject* text = nullptr;
  ASSERT_EQ(acdbOpenObject(text, textId, AcDb::kForWrite), Acad::eOk);
  // A text is neither a dimension nor a curve, so no marker is made and the null id reports it. A
  // null object gives the same answer.
  EXPECT_TRUE(KvDbMarker::CreateMarker(text, KvsStringW(u"C3"), AcGePoint3d()).isNull());
  EXPECT_TRUE(KvDbMarker::CreateMarker(nullptr, KvsStringW(u"C3"), AcGePoint3d()).isNull());
  text->close();
  ASSERT_FALSE(onDim.isNull());
  ASSERT_FALSE(onLine.isNull());
  // These two did not pass through AddEntity, so they are listed here for the closed check in
  // TearDown.
  m_made.insert(m_made.end(), {onDim, onLine});

  WithMarker(onDim, AcDb::kForRead, [&](KvDbMarker* marker) {
    EXPECT_EQ(std::u16string(marker->kvsContents()), u"A1");
    EXPECT_EQ(marker->hostId(), dimId);
    EXPECT_EQ(marker->ownerId(), m_drawing->modelSpaceId());
  });
  WithMarker(onLine, AcDb::kForRead, [&](KvDbMarker* marker) {
    EXPECT_EQ(marker->hostId(), lineId);
    EXPECT_EQ(marker->flags(), 1u);
    EXPECT_DOUBLE_EQ(marker->curveParameter(), 4.0);
    EXPECT_EQ(marker->location(), AcGePoint3d(4, 0, 0));
  });

  // A marker of another object and a plain reactor ahead of the dimension's own marker are skipped.
  const AcDbObjectId stranger = AddMarker();
  // The stranger only has to be a marker whose host is not the dimension, so the line's id serves.
  WithMarker(stranger, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToDimension(lineId); });
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite), Acad::eOk);
  // Taking the own marker off and adding it last gives the order text, stranger, own marker. A
  // search that stopped at the first reactor would return the text, and one that stopped at the
  // first marker would return the stranger. The host id has to be compared as well as the class.
  dim->removePersistentReactor(onDim);
  dim->addPersistentReactor(textId);
  dim->addPersistentReactor(stranger);
  dim->addPersistentReactor(onDim);
  EXPECT_EQ(KvDbMarker::FindMarker(dim), onDim);
  dim->close();
  ASSERT_EQ(acdbOpenObject(text, textId, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(KvDbMarker::FindMarker(text).isNull());
  text->close();
  EXPECT_TRUE(KvDbMarker::FindMarker(nullptr).isNull());
}

TEST_F(MarkerTest, CreateMarkerLandsInPaperSpaceWhileItIsActive) {
  const AcDbObjectId dimId = AddDimension(0.5);
  // Leaving the model tab is only half of it. On a layout, CVPORT 1 is paper space itself, while a
  // higher number is a viewport through which new entities go to model space.
  m_drawing->setTilemode(false);
  resbuf value{};
  // The type must match the variable, and CVPORT is a short integer, so the value goes into rint.
  value.restype = RTSHORT;
  value.resval.rint = 1;
  ASSERT_EQ(acedSetVar(u"CVPORT", &value), RTNORM);
  AcDbObject* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite), Acad::eOk);
  const AcDbObjectId made = KvDbMarker::CreateMarker(dim, KvsStringW(u"P"), AcGePoint3d());
  dim->close();
  ASSERT_FALSE(made.isNull());
  m_made.push_back(made);
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_drawing->getBlockTable(table, AcDb::kForRead), Acad::eOk);
  AcDbObjectId paper;
  // This block record belongs to the active layout. The dimension was put into model space on
  // purpose, so the marker's owner cannot simply be the owner of its dimension.
  table->getAt(u"*Paper_Space", paper);
  table->close();
  WithMarker(made, AcDb::kForRead, [&](KvDbMarker* marker) { EXPECT_EQ(marker->ownerId(), paper); });
}

// ---- Placement ----

TEST_F(MarkerTest, FollowsTheDimensionTextByGapAndAttachment) {
  // One row per rule. The marker goes two scaled gaps below the text, so gap 0.5 at scale 2 gives
  // 2 x 0.5 x 2 = 2. A negative gap counts by its size and adds a third one, giving 3. The
  // attachment keeps its left, centre or right part but becomes a top one, so that the marker
  // hangs from its point, and that same part picks the corner measured from.
  struct Case {
    double gap, scale;
    AcDbMText::AttachmentPoint attachment, expected;
    int corner;  // 0 bottom left, 1 bottom right, 2 their midpoint
    double below;
  } cases[] = {
      {0.5, 2.0, AcDbMText::kTopCenter, AcDbMText::kTopCenter, 2, 2 * 0.5 * 2.0},
      {-0.5, 2.0, AcDbMText::kTopCenter, AcDbMText::kTopCenter, 2, 3 * 0.5 * 2.0},
      {0.5, 1.0, AcDbMText::kBottomLeft, AcDbMText::kTopLeft, 0, 1.0},
      {0.5, 1.0, AcDbMText::kMiddleCenter, AcDbMText::kTopCenter, 2, 1.0},
      {0.5, 1.0, AcDbMText::kMiddleRight, AcDbMText::kTopRight, 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    SCOPED_TRACE(static_cast<int>(c.attachment));
    const AcDbObjectId dimId = AddDimension(c.gap, c.scale);
    auto* made = new KvDbMarker;
    // Set before the marker is added and attached, so the first placement already has to turn it
    // into the expected top attachment.
    made->setAttachment(c.attachment);
    const AcDbObjectId markerId = AddMarker(made);
    const std::vector<AcGePoint3d> corners = TextCorners(dimId);
    ASSERT_EQ(corners.size(), 3u);
    // Centred markers start from the middle of the bottom edge: corners at x 4 and x 6 give x 5.
    // For the others the number in the row is the index into the corners, 0 for left and 1 for
    // right.
    const AcGePoint3d base =
        c.corner == 2 ? corners[0] + (corners[1] - corners[0]) / 2 : corners[static_cast<std::size_t>(c.corner)];
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
      ASSERT_EQ(marker->attachToDimension(dimId), Acad::eOk);
      EXPECT_EQ(marker->attachment(), c.expected);
      EXPECT_TRUE(marker->location().isEqualTo(base - AcGeVector3d(0, c.below, 0), AcGeTol())) << marker->location().y;
      EXPECT_NEAR(marker->rotation(), 0.0, 1e-12);
      EXPECT_EQ(marker->scale(), c.scale);
      EXPECT_EQ(marker->linetypeScale(), c.scale);
      EXPECT_DOUBLE_EQ(marker->textHeight(), c.scale * 2.5);  // DIMSCALE x DIMTXT
    });
  }
}

TEST_F(MarkerTest, TakesTheTextColourAndMovesBelowAnOpenStack) {
  const AcDbObjectId dimId = AddDimension(0.5);
  AcDbDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite), Acad::eOk);
  dim->setColorIndex(3);
  dim->close();
  const std::vector<AcGePoint3d> corners = TextCorners(dimId);
  const AcGePoint3d base = corners[0] + (corners[1] - corners[0]) / 2;
  // A complete fraction adds nothing. A stack whose lower part is empty or absent adds 0.25 x 2.5
  // + 0.5 = 1.125 to the usual 1.0, so the marker sits 2.125 below the text. In the last row an
  // empty stack followed by a complete one adds nothing.
  struct Case {
    const char16_t* text;
    double extra;  // scale x (0.25 x height + |gap|) for a stack without its lower part
  } cases[] = {{u"M", 0.0}, {u"\\S1/2;", 0.0}, {u"\\S1^;", 0.25 * 2.5 + 0.5}, {u"x\\S12;", 0.25 * 2.5 + 0.5},
               {u"\\S#;\\S3/4;", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.text));
    const AcDbObjectId markerId = AddMarker();
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
      // The text goes in before attaching because the placement depends on it. Each row adds one
      // more marker to the same dimension, and all of them are placed from the same text.
      marker->setText(c.text);
      ASSERT_EQ(marker->attachToDimension(dimId), Acad::eOk);
      EXPECT_EQ(marker->colorIndex(), 3);  // DIMCLRT is by block (0): the dimension's colour
      EXPECT_TRUE(marker->location().isEqualTo(base - AcGeVector3d(0, 1.0 + c.extra, 0), AcGeTol()))
          << marker->location().y;
    });
  }
}

TEST_F(MarkerTest, TextColourByIndexHeightWithoutSizeAndADimensionWithoutText) {
  // Each row takes away or replaces one thing the marker normally copies: the colour, the text
  // size, or the text itself. A user text of a single blank suppresses the dimension text, so
  // there is no piece to measure and the marker falls back to the dimension's text position.
  struct Case {
    const char* name;
    int clrt;
    double txt;
    const char16_t* userText;
    int colour;
    double height;
    bool atTextPosition;
  } cases[] = {
      {"index colour", 5, 2.5, u"", 5, 2.5, false},
      {"no text size", 0, 0.0, u"", 256, 2.5, false},  // TEXTSIZE kept; colour by layer as the dimension's
      {"no text piece", 0, 2.5, u" ", 256, 2.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dim = new AcDbRotatedDimension;
    dim->setXLine1Point(AcGePoint3d(0, 0, 0));
    dim->setXLine2Point(AcGePoint3d(10, 0, 0));
    dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
    AcCmColor colour;
    colour.setColorIndex(static_cast<Adesk::UInt16>(c.clrt));
    dim->setDimclrt(colour);
    dim->setDimtxt(c.txt);
    dim->setDimensionText(c.userText);
    const AcDbObjectId dimId = AddEntity(dim);
    AcGePoint3d textPosition;
    AcDbDimension* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, dimId, AcDb::kForRead), Acad::eOk);
    textPosition = opened->textPosition();
    opened->close();
    const AcDbObjectId markerId = AddMarker();
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
      // Starts from a rotation that cannot be right, so the zero checked below shows that the
      // fallback sets the rotation and does not just leave the default in place.
      marker->setRotation(1.0);
      ASSERT_EQ(marker->attachToDimension(dimId), Acad::eOk);
      EXPECT_EQ(marker->colorIndex(), c.colour);
      EXPECT_DOUBLE_EQ(marker->textHeight(), c.height);
      if (c.atTextPosition) {
        EXPECT_TRUE(marker->location().isEqualTo(textPosition, AcGeTol()));
        EXPECT_NEAR(marker->rotation(), 0.0, 1e-12);
      } else {
        // The exact distance is tested elsewhere; here it is enough that the marker went below the
        // text and did not take the fallback.
        EXPECT_LT(marker->location().y, textPosition.y);
      }
    });
  }
}

// A dimension block holding a single-line text in place of the multiline one: the marker goes 2 x DIMGAP
// below the bottom centre of that text and takes its rotation.
TEST_F(MarkerTest, FollowsASingleLineTextOfTheDimensionBlock) {
  const AcDbObjectId dimId = AddDimension(0.5);
  const AcDbObjectId markerId = AddMarker();
  // Attaching writes the dimension (its reactor), which regenerates its block; the text is replaced after.
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { ASSERT_EQ(marker->attachToDimension(dimId), Acad::eOk); });
  AcDbObjectId blockId;
  {
    AcDbDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForRead), Acad::eOk);
    // The id of the block that holds the drawn pieces of the dimension. It is read after the
    // marker is attached, when the block has been regenerated for the last time in this test.
    blockId = dim->dimBlockId();
    dim->close();
  }
  const AcGePoint3d textAt(20, 30, 0);
  const double angle = 0.3;
  {
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, blockId, AcDb::kForWrite), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(block->newIterator(it), Acad::eOk);
    int replaced = 0;
    for (; !it->done(); it->step()) {
      AcDbEntity* entity = nullptr;
      // An entity that cannot be opened is passed over. It was not opened, so it must not be
      // closed either.
      if (it->getEntity(entity, AcDb::kForWrite) != Acad::eOk) continue;
      if (AcDbMText::cast(entity)) {
        // The erased text is still open here and is closed with the others at the end of the pass.
        entity->erase();
        ++replaced;
      }
      entity->close();
    }
    delete it;
    // The test means something only if the block held exactly one multiline text. With none
    // replaced, the marker could still be following the original one.
    ASSERT_EQ(replaced, 1);
    auto* line = new AcDbText(textAt, u"10", AcDbObjectId::kNull, 2.5, angle);
    ASSERT_EQ(block->appendAcDbEntity(line), Acad::eOk);
    line->close();
    block->close();
  }
  // Where the text's box lies, measured on a multiline text of the same place, height and rotation.
  AcDbMText box;
  box.setContents(u"10");
  box.setLocation(textAt);
  box.setTextHeight(2.5);
  box.setRotation(angle);
  AcGePoint3dArray corners;
  box.getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4);
  // Points 2 and 3 are the bottom left and bottom right corners, so this is the middle of the
  // bottom edge even when the text is turned.
  const AcGePoint3d bottom = corners[2] + (corners[3] - corners[2]) / 2.0;
  // Down, as seen from the text, is its angle less a quarter turn. For 0.3 the direction is about
  // (0.296, -0.955), and the distance is 2 x 0.5 = 1, so the marker moves slightly right and
  // mostly down.
  const AcGePoint3d expected = bottom + AcGeVector3d(std::cos(angle - kPi / 2), std::sin(angle - kPi / 2), 0) * (2 * 0.5);

  AcDbDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForRead), Acad::eOk);
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    // Called directly with the dimension open for read. A write to the dimension would regenerate
    // its block and bring the multiline text back.
    marker->followHost(dim);
    EXPECT_NEAR(marker->rotation(), angle, 1e-12);
    EXPECT_LT(marker->location().distanceTo(expected), 1e-9) << marker->location().x << " " << marker->location().y;
  });
  dim->close();
}

TEST_F(MarkerTest, FollowsACurveReadingLeftToRight) {
  // A direction that points left of vertical is turned by pi so that the text is not upside down,
  // while exactly up and exactly down are kept. The last row runs at 3 pi / 4; adding pi gives 7
  // pi / 4, which is the same as -pi / 4.
  struct Case {
    AcGePoint3d start, end;
    double rotation;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, 0.0},          // right
      {{10, 0, 0}, {0, 0, 0}, 0.0},          // left: turned by pi
      {{0, 10, 0}, {0, 0, 0}, 3 * kPi / 2},  // down: the bound, not turned
      {{0, 0, 0}, {0, 10, 0}, kPi / 2},      // up: the bound, not turned
      {{10, 0, 0}, {0, 10, 0}, -kPi / 4},    // up and left: turned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const AcDbObjectId lineId = AddEntity(new AcDbLine(c.start, c.end));
    const AcDbObjectId markerId = AddMarker();
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
      ASSERT_EQ(marker->attachToCurve(lineId, 2.0), Acad::eOk);
      AcGeVector3d along = c.end - c.start;
      along.normalize();
      // The parameter of a line is a length, so 2.0 means two units from the start in every
      // direction, the slanted row included.
      EXPECT_TRUE(marker->location().isEqualTo(c.start + along * 2.0, AcGeTol()));
      // Angles are compared modulo a full turn: 7 pi / 4 against -pi / 4 differs by 2 pi, and the
      // remainder is 0.
      EXPECT_NEAR(std::remainder(marker->rotation() - c.rotation, 2 * kPi), 0.0, 1e-9);
    });
  }
}

TEST_F(MarkerTest, ModeBit0x10LeavesTheMarkerWhereItIs) {
  const AcDbObjectId dimId = AddDimension(0.5), markerId = AddMarker();
  // SetMode returns the previous mode, which is put back at the end because the object manager is
  // shared with later tests. The attaching itself still succeeds under this bit; only the
  // placement is left out.
  const DWORD mode = gpKvObjManager->SetMode(0x10);
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    ASSERT_EQ(marker->attachToDimension(dimId), Acad::eOk);
    EXPECT_EQ(marker->location(), AcGePoint3d());
  });
  gpKvObjManager->SetMode(mode);
}

// ---- Reactions ----

TEST_F(MarkerTest, FollowsModifiesErasesAndUnerasesOfItsDimension) {
  const AcDbObjectId dimId = AddDimension(0.5), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToDimension(dimId); });
  AcDbRotatedDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite), Acad::eOk);
  dim->setDimLinePoint(AcGePoint3d(0, 9, 0));
  // The marker reacts when the change is closed. It has to be closed itself at this moment,
  // otherwise it could not be opened for write to be moved.
  dim->close();
  const std::vector<AcGePoint3d> corners = TextCorners(dimId);
  // Measured from the text after the move, less 2 x 0.5 x 1 = 1.
  const AcGePoint3d expected = corners[0] + (corners[1] - corners[0]) / 2 - AcGeVector3d(0, 1.0, 0);
  WithMarker(markerId, AcDb::kForRead, [&](KvDbMarker* marker) {
    EXPECT_TRUE(marker->location().isEqualTo(expected, AcGeTol()))
        << marker->location().x << "," << marker->location().y << " vs " << expected.x << "," << expected.y;
  });

  Erase(dimId);
  EXPECT_TRUE(markerId.isErased());
  // The dimension is erased, so it can be opened only with the flag for erased objects. Unerasing
  // it has to bring its marker back.
  ASSERT_EQ(acdbOpenObject(dim, dimId, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(dim->erase(false), Acad::eOk);
  dim->close();
  EXPECT_FALSE(markerId.isErased());

  // With mode 8 set, the erase of the dimension is not passed on and its marker stays.
  const DWORD mode = gpKvObjManager->SetMode(8);
  Erase(dimId);
  EXPECT_FALSE(markerId.isErased());
  gpKvObjManager->SetMode(mode);
}

TEST_F(MarkerTest, UserEraseClearsThePlatformDimensionsMarkerText) {
  const AcDbObjectId dimId = AddDimension(0.5);
  MObjPtr<PlatformDimension> platform(new PlatformDimension);
  // The id is the link between the two sides: the marker knows its host dimension, the id map
  // gives the platform id, and the object manager gives the registered object.
  platform->id = gIdsManager.getKvsIdByAcadId(dimId, true);
  ASSERT_EQ(gpKvObjManager->RegisterObject(platform), S_OK);

  // Only an erase that starts at the marker itself reaches the platform. It is held back while
  // gMarkerEraseFromDimension is raised and while mode 8 is set.
  struct Case {
    const char* name;
    bool raised;
    DWORD mode;
    int calls;
  } cases[] = {{"user", false, 0, 1}, {"adapter", true, 0, 0}, {"mode 8", false, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform->texts.clear();
    const AcDbObjectId markerId = AddMarker();
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToDimension(dimId); });
    gMarkerEraseFromDimension = c.raised;
    const DWORD mode = gpKvObjManager->SetMode(c.mode);
    Erase(markerId);
    // Unerasing happens under the same flag and mode and must not call the platform, so the user
    // row still expects one call in total. The marker is then back in the drawing, and later rows
    // add theirs beside it.
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { EXPECT_EQ(marker->erase(false), Acad::eOk); });
    gpKvObjManager->SetMode(mode);
    gMarkerEraseFromDimension = false;
    EXPECT_EQ(platform->texts.size(), static_cast<std::size_t>(c.calls));
    if (c.calls) {
      EXPECT_EQ(platform->texts[0], u"");
    }
  }
  // The object manager outlives the test, so the registration is taken back before the local
  // object goes out of scope.
  gpKvObjManager->UnregisterObject(platform->id);
}

TEST_F(MarkerTest, ANewAttachmentIsTakenAtClose) {
  const AcDbObjectId dimId = AddDimension(0.5), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToDimension(dimId); });
  // Nothing asks the marker to follow its host here. Closing it after the change is enough to turn
  // the bottom attachment into a top one and to move it from the middle of the text to its left
  // corner.
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->setAttachment(AcDbMText::kBottomLeft); });
  const std::vector<AcGePoint3d> corners = TextCorners(dimId);
  WithMarker(markerId, AcDb::kForRead, [&](KvDbMarker* marker) {
    EXPECT_EQ(marker->attachment(), AcDbMText::kTopLeft);
    EXPECT_TRUE(marker->location().isEqualTo(corners[0] - AcGeVector3d(0, 1.0, 0), AcGeTol()));
  });
}

// ---- Transforms and grips ----

TEST_F(MarkerTest, TransformedCopyKeepsTheMarkerAndFollowsNothing) {
  const AcDbObjectId dimId = AddDimension(0.5, 2.0), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    marker->setText(u"Z9");
    marker->attachToDimension(dimId);
  });
  // Open for read is enough, since the copy takes the transform and the original stays as it is.
  WithMarker(markerId, AcDb::kForRead, [&](KvDbMarker* marker) {
    const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(100, 0, 0));
    AcDbEntity* copy = nullptr;
    ASSERT_EQ(marker->getTransformedCopy(move, copy), Acad::eOk);
    // The copy is in no database, so the caller has to free it.
    std::unique_ptr<AcDbEntity> owned(copy);
    auto* moved = KvDbMarker::cast(copy);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::u16string(moved->kvsContents()), u"Z9");
    EXPECT_EQ(moved->textHeight(), marker->textHeight());
    EXPECT_EQ(moved->attachment(), marker->attachment());
    EXPECT_EQ(moved->scale(), 2.0);
    // Because the copy has no host, it keeps the shift of 100. An attached marker would be put
    // back under its dimension, as the next test shows.
    EXPECT_TRUE(moved->hostId().isNull());
    EXPECT_TRUE(moved->location().isEqualTo(marker->location() + AcGeVector3d(100, 0, 0), AcGeTol()));
  });
  // The copy did not add itself to the dimension's reactors, so a later change of the dimension
  // reaches the original alone.
  EXPECT_THAT(Reactors(dimId), ElementsAre(markerId));
}

TEST_F(MarkerTest, TransformFollowsTheHostAgain) {
  const AcDbObjectId dimId = AddDimension(0.5), markerId = AddMarker();
  AcGePoint3d placed;
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    marker->attachToDimension(dimId);
    placed = marker->location();
    // The transform reports success, but the place is taken from the host again afterwards, so the
    // marker ends where it was.
    EXPECT_EQ(marker->transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0))), Acad::eOk);
    EXPECT_TRUE(marker->location().isEqualTo(placed, AcGeTol()));
  });
}

TEST_F(MarkerTest, GripsFollowTheHostOrMoveFreely) {
  const AcDbObjectId lineId = AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId onLine = AddMarker(), free = AddMarker();
  WithMarker(onLine, AcDb::kForWrite, [&](KvDbMarker* marker) {
    marker->attachToCurve(lineId, 2.0);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    EXPECT_EQ(marker->getGripPoints(grips, modes, ids), Acad::eOk);
    EXPECT_EQ(grips.length(), 0);
    // The marker at (2, 0, 0) is shifted to (5, 4, 7) and brought back to the nearest point of the
    // line, (5, 0, 0), which is parameter 5. The move works although an attached marker offers no
    // grips and the index list is empty.
    EXPECT_EQ(marker->moveGripPointsAt(AcDbIntArray(), AcGeVector3d(3, 4, 7)), Acad::eOk);
    EXPECT_DOUBLE_EQ(marker->curveParameter(), 5.0);
    EXPECT_EQ(marker->location(), AcGePoint3d(5, 0, 0));
  });
  WithMarker(free, AcDb::kForWrite, [&](KvDbMarker* marker) {
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    EXPECT_EQ(marker->getGripPoints(grips, modes, ids), Acad::eOk);
    ASSERT_EQ(grips.length(), 1);
    EXPECT_EQ(grips[0], marker->location());
    EXPECT_EQ(marker->moveGripPointsAt(AcDbIntArray(), AcGeVector3d(3, 4, 7)), Acad::eOk);
    EXPECT_EQ(marker->location(), AcGePoint3d(3, 4, 0));  // the offset across the plane is dropped
  });
  EXPECT_EQ(CurrentTransactionManager()->numActiveTransactions(), 0);
}

// ---- Filing ----

TEST_F(MarkerTest, FilingKeepsTheFieldsAndWritesVersionTwo) {
  const AcDbObjectId lineId = AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToCurve(lineId, 3.5); });
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_drawing);
  WithMarker(markerId, AcDb::kForRead, [&](KvDbMarker* marker) { ASSERT_EQ(marker->dwgOutFields(&filer), Acad::eOk); });
  // Counted from the end, so the test does not depend on how many items the entity part writes.
  // The last five are version, flags, host id, parameter and scale.
  const std::size_t n = filer.itemCount();
  ASSERT_GE(n, 5u);
  using Type = AcDbMemoryDwgFiler::ItemType;
  EXPECT_EQ(filer.typeAt(n - 5), Type::kInt32);
  EXPECT_EQ(filer.typeAt(n - 3), Type::kId);
  // A hard pointer tells the host that the marker needs the followed object, which keeps that
  // object from being purged.
  EXPECT_EQ(filer.idKindAt(n - 3), AcDbMemoryDwgFiler::IdKind::kHardPointer);
  EXPECT_EQ(filer.typeAt(n - 1), Type::kDouble);

  KvDbMarker copy;
  // The filer has one position for writing and reading, so it must go back to the first item
  // before the record is read.
  filer.rewind();
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.flags(), 1u);
  EXPECT_EQ(copy.hostId(), lineId);
  EXPECT_EQ(copy.curveParameter(), 3.5);
  EXPECT_EQ(copy.scale(), 1.0);
}

TEST_F(MarkerTest, ADrawingWithADimensionAndItsMarkerReadsBackInEzdxf) {
  const AcDbObjectId dimId = AddDimension(0.5), markerId = AddMarker();
  WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
    // A stack without its lower part puts a backslash, a caret and a semicolon into the file,
    // which have to get through the DXF text unharmed.
    marker->setText(u"\\S1^;");
    marker->attachToDimension(dimId);
  });
  const std::filesystem::path file = kvs::testing::scratch() / "marker.dxf";
  ASSERT_EQ(m_drawing->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  // A custom entity needs a row in the CLASSES section that ties its DXF name to its class. Only
  // the beginning of each line is compared, as the rest carries further values.
  EXPECT_THAT(check.lines, Contains(StartsWith("class KVSDIMMARKER KvDbMarker "))) << check.report;
  EXPECT_THAT(check.lines, Contains(StartsWith("entity DIMENSION "))) << check.report;
  EXPECT_THAT(check.lines, Contains(StartsWith("entity KVSDIMMARKER "))) << check.report;
}

// A picture for a person: markers under a rotated, an aligned and a radial dimension with a positive
// and a negative gap, and one on an arc. Nothing is asserted on what it shows.
TEST_F(MarkerTest, PictureOfMarkersUnderDimensionsAndOnAnArc) {
  std::vector<AcDbObjectId> hosts;
  for (double gap : {0.5, -0.5}) {
    // The rows for the two gaps are 40 units apart, so their dimensions do not overlap in the
    // picture.
    const double y = gap > 0 ? 0.0 : -40.0;
    auto* rotated = new AcDbRotatedDimension;
    rotated->setXLine1Point(AcGePoint3d(0, y, 0));
    rotated->setXLine2Point(AcGePoint3d(20, y, 0));
    rotated->setDimLinePoint(AcGePoint3d(0, y + 8, 0));
    rotated->setDimgap(gap);
    auto* aligned = new AcDbAlignedDimension;
    aligned->setXLine1Point(AcGePoint3d(30, y, 0));
    aligned->setXLine2Point(AcGePoint3d(45, y + 12, 0));
    aligned->setDimLinePoint(AcGePoint3d(30, y + 8, 0));
    aligned->setDimgap(gap);
    auto* radial = new AcDbRadialDimension;
    radial->setCenter(AcGePoint3d(65, y + 5, 0));
    radial->setChordPoint(AcGePoint3d(72, y + 12, 0));
    radial->setLeaderLength(4.0);
    radial->setDimgap(gap);
    // The casts give the list one element type, without which the braces would not compile.
    for (AcDbEntity* dim : {static_cast<AcDbEntity*>(rotated), static_cast<AcDbEntity*>(aligned),
                            static_cast<AcDbEntity*>(radial)})
      hosts.push_back(AddEntity(dim));
  }
  const AcDbObjectId arcId = AddEntity(new AcDbArc(AcGePoint3d(100, -10, 0), AcGeVector3d::kZAxis, 15.0, 0.3, 2.8));
  // A separate list, because markers are added to it while the loop below still runs over hosts.
  std::vector<AcDbObjectId> drawn = hosts;
  drawn.push_back(arcId);
  for (const AcDbObjectId& host : hosts) {
    const AcDbObjectId markerId = AddMarker();
    WithMarker(markerId, AcDb::kForWrite, [&](KvDbMarker* marker) {
      marker->setText(u"M1");
      marker->attachToDimension(host);
    });
    drawn.push_back(markerId);
  }
  const AcDbObjectId onArc = AddMarker();
  // The parameter of an arc is its angle in radians, so 2.2 lies between the arc's ends at 0.3 and
  // 2.8.
  WithMarker(onArc, AcDb::kForWrite, [&](KvDbMarker* marker) { marker->attachToCurve(arcId, 2.2); });
  drawn.push_back(onArc);

  kvs::testing::host::GiRecorder recorder;
  for (const AcDbObjectId& id : drawn) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    entity->worldDraw(&recorder.worldDraw());
    entity->close();
  }
  const auto written =
      kvs::testing::host::writePicture(recorder, kvs::testing::picturesFolder() / "dimension-markers.png", 1400, 700);
  EXPECT_TRUE(written.written) << written.error;
}

// A marker record of the given version after the entity's data: flags 0, no host, parameter 1.5, scale 4.
void WriteRecord(AcDbMemoryDwgFiler& filer, Adesk::Int32 version) {
  AcDbMText text;
  text.setContents(u"%%c10");
  // The text's own fields come first, as they do in a real marker record. Leaving them out would
  // make the reader take the version for entity data.
  static_cast<AcDbEntity&>(text).dwgOutFields(&filer);
  filer.writeInt32(version);
  filer.writeInt32(0);
  filer.writeHardPointerId(AcDbObjectId());
  filer.writeDouble(1.5);
  // Version 1 ends with the parameter. The scale came with version 2, so a record must not hold it
  // under the older number.
  if (version > 1) filer.writeDouble(4.0);
}

TEST_F(MarkerTest, ReadsOlderVersionsRefusesNewerAndConvertsOldSymbolsOnce) {
  // Tells the converter used in tests what to answer, so "%%c10" becomes the diameter sign
  // followed by 10. It also notes each text it was asked for, which the test counts below.
  kvs::testing::kvxctl::oldSymbolAnswers().replacements = {{u"%%c", u"\u2300"}};
  {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_drawing);
    WriteRecord(filer, 1);
    KvDbMarker old(true);
    filer.rewind();
    ASSERT_EQ(old.dwgInFields(&filer), Acad::eOk);
    EXPECT_EQ(old.scale(), 1.0);  // version 1 has none
    EXPECT_EQ(old.curveParameter(), 1.5);
    EXPECT_EQ(old.flags(), 0u);
    EXPECT_EQ(std::u16string(old.kvsContents()), u"\u230010");
    filer.rewind();
    ASSERT_EQ(old.dwgInFields(&filer), Acad::eOk);  // the bit is gone: no second conversion
    // One entry after two reads shows that the conversion ran once. The first read took the flags
    // 0 from the record and so dropped the request bit.
    EXPECT_THAT(kvs::testing::kvxctl::oldSymbolAnswers().texts, ElementsAre(u"%%c10"));
  }
  {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_drawing);
    WriteRecord(filer, 2);
    KvDbMarker plain;
    filer.rewind();
    ASSERT_EQ(plain.dwgInFields(&filer), Acad::eOk);
    EXPECT_EQ(plain.scale(), 4.0);
    EXPECT_EQ(std::u16string(plain.kvsContents()), u"%%c10");  // no conversion asked
  }
  {
    kvs::testing::journal("kvtyp.context").clear();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_drawing);
    WriteRecord(filer, 3);
    KvDbMarker newer;
    filer.rewind();
    // The version is checked before the marker takes anything over: the text in the record is
    // different, yet the marker keeps its default.
    EXPECT_EQ(newer.dwgInFields(&filer), Acad::eRecordNotReadable);
    EXPECT_EQ(std::u16string(newer.kvsContents()), u"Marker");
    EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), ElementsAre("ReportUnreadableRecord AcDbMarker 3"));
  }
  KvDbMarker any;
  // Reading from DXF is refused with the same code, and the filer is not needed for that, as the
  // null shows.
  EXPECT_EQ(any.dxfInFields(nullptr), Acad::eRecordNotReadable);
}

// A drawing whose marker record is of a newer version: the drawing still opens, the record is reported
// to the platform and the object stays in the drawing as a proxy under its handle.
TEST_F(MarkerTest, ANewerRecordInADrawingLoadsAsAProxy) {
  const AcDbObjectId markerId = AddMarker();
  const std::filesystem::path path = kvs::testing::scratch() / "newer-marker.dwg";
  ASSERT_EQ(m_drawing->saveAs(path.u16string().c_str()), Acad::eOk);
  std::vector<unsigned char> bytes;
  {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
  }
  // The marker's own part begins with the version (2) and the flags (1) as 32-bit items, then its host id.
  const auto int32Item = static_cast<unsigned char>(AcDbMemoryDwgFiler::ItemType::kInt32);
  const auto idItem = static_cast<unsigned char>(AcDbMemoryDwgFiler::ItemType::kId);
  // Each integer is a type byte followed by four bytes, lowest first. The pattern is therefore
  // version 2, flags 1 and the type byte of the host id, 11 bytes in all.
  const std::vector<unsigned char> pattern = {int32Item, 2, 0, 0, 0, int32Item, 1, 0, 0, 0, idItem};
  std::vector<std::size_t> found;
  // Moves on by one byte after a match, so overlapping matches are counted as well. More than one
  // match would leave it open which bytes belong to the marker.
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), pattern.begin(), pattern.end())) != bytes.end(); ++at)
    found.push_back(static_cast<std::size_t>(at - bytes.begin()));
  ASSERT_EQ(found.size(), 1u) << "the marker's version item";
  // One past the match skips the type byte and lands on the lowest byte of the version, turning 2
  // into 3.
  bytes[found[0] + 1] = 3;
  // Has to follow the change and come before the file is written, since the seal is made over the
  // bytes as they stand now.
  kvs::testing::host::resealDrawing(bytes);
  const std::filesystem::path newer = kvs::testing::scratch() / "newer-marker-3.dwg";
  ASSERT_TRUE(kvs::testing::host::writeDrawingFile(newer, bytes));

  kvs::testing::journal("kvtyp.context").clear();
  // No default contents and no document, which is what the host requires of a database that is to
  // be filled by readDwgFile.
  auto* database = new AcDbDatabase(false, true);
  ASSERT_EQ(database->readDwgFile(newer.u16string().c_str()), Acad::eOk);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), Contains("ReportUnreadableRecord AcDbMarker 3"));
  AcDbObjectId loaded;
  // The handle is saved with the drawing, while object ids hold for one session's database. It is
  // therefore the way to find the same object in the loaded drawing.
  ASSERT_EQ(database->getAcDbObjectId(loaded, false, markerId.handle()), Acad::eOk);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, loaded, AcDb::kForRead), Acad::eOk);
  EXPECT_NE(AcDbProxyEntity::cast(object), nullptr);
  EXPECT_EQ(KvDbMarker::cast(object), nullptr);
  // The object must be closed before its database is deleted.
  object->close();
  delete database;
}

// Every truncation of the marker's part of a record, and each of its items replaced by a hostile value,
// is refused leaving a fresh marker as it was, or read whole. (The entity part has its own walk.)
TEST_F(MarkerTest, DamagedRecordsAreRefusedUnchangedOrReadWhole) {
  constexpr std::size_t kItems = 5;  // version, flags, host id, parameter, scale
  const double hostile[] = {-1.0, 0.0, 3.0, 2147483647.0, std::numeric_limits<double>::quiet_NaN()};
  // Puts the fields a damaged record could change into one string. Comparing strings also works
  // for a NaN, which would not equal itself as a number.
  const auto state = [](const KvDbMarker& m) {
    return kvs::standin::ToUtf8(m.kvsContents()) + "|" + std::to_string(m.flags()) + "|" + std::to_string(m.scale()) +
           "|" + std::to_string(m.curveParameter()) + "|" + std::to_string(m.hostId().asOldId()) + "|" +
           std::to_string(m.textHeight()) + "|" + std::to_string(m.attachment());
  };
  std::size_t refused = 0, read = 0;
  // cut is the number of items written and change the index of the one replaced. With cut 3 and
  // change 1 the record holds a good version, a hostile flags value and a good host id, and then
  // ends.
  for (std::size_t cut = 0; cut <= kItems; ++cut) {
    for (std::size_t change = 0; change <= cut; ++change) {  // change == cut: nothing changed
      for (double value : hostile) {
        AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_drawing);
        AcDbMText text;
        text.setContents(u"abc");
        static_cast<AcDbEntity&>(text).dwgOutFields(&filer);
        const double good[kItems] = {2, 0, 0, 1.5, 4.0};
        for (std::size_t k = 0; k < cut; ++k) {
          const double v = k == change ? value : good[k];
          // Converting a NaN to an integer is undefined in C++, so it is written as 0. The largest
          // value in the list is exactly the largest 32-bit integer and still fits.
          if (k < 2) filer.writeInt32(std::isnan(v) ? 0 : static_cast<Adesk::Int32>(v));
          if (k == 2) k == change ? filer.writeDouble(v) : filer.writeHardPointerId(AcDbObjectId());  // wrong type
          if (k > 2) filer.writeDouble(v);
        }
        KvDbMarker target;
        const std::string before = state(target);
        filer.rewind();
        // A version of 1 or less has no scale, so such a record is complete with four items. A NaN
        // counts here too, because it was written as version 0.
        const bool shortVersion = change == 0 && (std::isnan(value) || value <= 1);
        if (target.dwgInFields(&filer) != Acad::eOk) {
          ++refused;
          EXPECT_EQ(state(target), before) << "cut " << cut << " change " << change << " value " << value;
        } else {
          ++read;
          // A successful read is allowed only for a complete record: five items, or four when the
          // version says there is no scale. A shorter one that was accepted would have left fields
          // unread.
          EXPECT_TRUE(cut == kItems || (shortVersion && cut == kItems - 1)) << "cut " << cut << " change " << change;
          EXPECT_EQ(std::u16string(target.kvsContents()), u"abc");
        }
        // With nothing replaced, every hostile value would build the same record, so one pass is
        // enough.
        if (change == cut) break;
      }
    }
  }
  // Both outcomes must have occurred. If all records were refused, or none, one half of the checks
  // above would never have run.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(read, 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
