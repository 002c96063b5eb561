// CKvDbEntity::update over its host entity: the pending writes as one table over the base's answer,
// the pending bits and the host object; the property cache applied; the entity part written back.
#include "EntitySyncFixture.h"

#include "BaseStylesFixture.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/StdGeometryPart.h"
#include "GateObjects/XdataStream.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsTransactionManager.h"
#include "ModuleEntityTestClasses.h"
#include "kvsBaseObject/ModuleSolidPlacement.h"

#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::EntitySyncTest;

// The table below compares the whole status word, so a row must list each bit that survives; the
// later tests mask it with kChanged or kMarked and leave the other bits open.
constexpr LONG kChanged = KVS_DB_CHANGED;
constexpr LONG kMarked = KVS_DB_HOST_MARKED;
constexpr LONG kXdata = KVS_DB_XDATA_CHANGED;
constexpr LONG kDependents = KVS_DB_DEPENDENTS_CHANGED;
constexpr LONG kLinks = KVS_DB_HYPERLINKS_SET;
// These texts are fragments of monitor lines. The table looks for them with find inside the line
// that was added, so whatever the monitor puts around them does not matter, but a change in the
// logged expression text breaks the match.
constexpr const char* kOpenLine = "ERRRET2 marco, expr:OpenObject(pObj, m_acadId, AcDb::kForWrite) ";
constexpr const char* kLinkLine = "RETERRIF marco, expr: !pObj || !pObj->isWriteEnabled() ";
constexpr const char* kConvertLine =
    "LOGERR2 marco, expr:CEntCvt::ConvertGeom(pEnt, pBasePtr->m_2dOriginalCache[0], pEnt) ";

// The helpers read back from the host object, opened afresh by id, and not from the CKvDbEntity. A
// write that stayed in the entity's own fields therefore does not count as written.
class CKvDbEntityUpdate : public EntitySyncTest {
 protected:
  // The named values and hyperlinks the host object holds.
  static int HostNames(const AcDbObjectId& id) {
    // Both arrays have to be passed to the reader, but only the names are counted. A failed open
    // answers -1, which matches neither 0 nor 1 in the table, so an object that cannot be opened
    // is not mistaken for one without names.
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return -1;
    ReadStreamFromXdata(object, KVS_XDATA_APP, names, values);
    // Closed before returning, because an object left open for read would get in the way of the
    // next open for write.
    object->close();
    return names.GetSize();
  }
  static int HostLinks(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return -1;
    // The cast gives null for an object that is no entity, and the count is then 0, not -1; -1 is
    // kept for a failed open.
    const AcDbEntity* entity = AcDbEntity::cast(object);
    const int count = entity ? static_cast<int>(entity->kvsHyperlinks().size()) : 0;
    object->close();
    return count;
  }
  // The monitor lines added since the count given.
  std::vector<std::string> LinesSince(std::size_t before) const {
    // The count must come from an earlier MonitorLines().size() with no clearing in between. With
    // a shorter list, begin() plus the count would lie past the end.
    const std::vector<std::string> lines = MonitorLines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
  }
};

// Line, OpenFails and Unbound all start from an appended line. OpenFails makes opening it fail,
// and Unbound only empties the entity's id, so the line still exists and can be checked for being
// untouched. NotEntity uses an xrecord.
enum class Host { Line, NotEntity, OpenFails, Unbound };

// Each row: the base update's answer (unscripted: S_OK while 0x1 is set), the bits before, the host
// object, then the answer, the bits after, the write opens marked without undo, graphics marked, and
// whether the named values and the hyperlinks reached the host object, and the line logged.
TEST_F(CKvDbEntityUpdate, PendingWritesTable) {
  struct Row {
    const char* name;
    // An empty value leaves the base update unscripted. It is assigned in each row, so the script
    // of one row does not carry over into the next.
    std::optional<HRESULT> base;
    LONG before;
    Host host;
    HRESULT answer;
    LONG after;
    int marks;
    int graphics;
    bool named;
    bool linked;
    const char* logged;
    bool oversized = false;
  };
  const HRESULT refused = KVS_E_CHANGE_REFUSED;
  // With every bit set, a refused change drops kChanged, kXdata and kDependents and keeps kMarked
  // and kLinks. The next row shows the contrast: after E_UNEXPECTED the bits stay exactly as they
  // were.
  const LONG all = kChanged | kMarked | kXdata | kDependents | kLinks;
  // An example: "unchanged, pending xdata and hyperlinks" has a base answer of S_FALSE, yet the
  // two pending bits alone cause one write open. Name and link reach the host, both bits clear, no
  // graphics are marked, and the answer is still S_FALSE. With kChanged set as well, the same
  // writes answer S_OK and mark graphics once.
  const Row rows[] = {
      {"refused change opens nothing", refused, all, Host::OpenFails, refused, kMarked | kLinks, 0, 0, false, false,
       nullptr},
      {"other base failure", E_UNEXPECTED, kChanged | kXdata, Host::Line, E_UNEXPECTED, kChanged | kXdata, 0, 0, false,
       false, nullptr},
      {"S_FALSE, nothing pending", S_FALSE, kMarked, Host::OpenFails, S_FALSE, kMarked, 0, 0, false, false, nullptr},
      {"unbound", {}, kChanged | kXdata, Host::Unbound, S_FALSE, kChanged | kXdata, 0, 0, false, false, nullptr},
      {"unchanged, pending xdata and hyperlinks", S_FALSE, kXdata | kLinks, Host::Line, S_FALSE, 0, 1, 0, true, true,
       nullptr},
      {"changed, pending xdata and hyperlinks", {}, kChanged | kMarked | kXdata | kLinks, Host::Line, S_OK, 0, 1, 1,
       true, true, nullptr},
      {"failed open", {}, kChanged, Host::OpenFails, E_FAIL, kChanged, 0, 0, false, false, kOpenLine},
      {"failed open with pending hyperlinks", S_FALSE, kLinks, Host::OpenFails, E_FAIL, kLinks, 0, 0, false, false,
       kOpenLine},
      // The host refuses the named values: the hyperlinks and the rest are still written, the bits cleared
      // and the refusal answered.
      {"xdata refused", {}, kChanged | kXdata | kLinks, Host::Line, E_FAIL, 0, 1, 1, false, true, "WriteStreamToXdata",
       true},
      // Hyperlinks for a host object that is no entity: refused, the named values still written.
      {"hyperlinks refused", S_FALSE, kXdata | kLinks, Host::NotEntity, E_INVALIDARG, 0, 1, 0, true, false, kLinkLine},
      {"not an entity", {}, kChanged, Host::NotEntity, S_OK, kChanged, 1, 0, false, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId hostId = row.host == Host::NotEntity ? Add<AcDbXrecord>() : AppendLine(m_db->modelSpaceId());
    if (row.host == Host::NotEntity) m_made.push_back(hostId);
    MObjPtr<CKvDbEntity> entity = BindEntity(hostId);
    // Each row gets one named value and one hyperlink, also where their bits are not set. That
    // shows the bits decide: "not an entity" is opened for write, but without kXdata the value
    // does not reach the host.
    entity->m_xdataNames.Add(KvsStringW(u"Mark"));
    // The oversized value is 9000 UTF-16 units, 18000 bytes, which the host is expected to refuse;
    // the short one passes.
    entity->m_xdataValues.Add(row.oversized ? KVSVariant(std::u16string(9000, u'x').c_str()) : KVSVariant(u"A1"));
    KvHyperlink link;
    link.m_name = u"http://a";
    entity->m_hyperlinks.Add(link);
    // Assigned, not or-ed, and after the fields are filled, so nothing the setup may have left in
    // the status reaches update.
    entity->m_lStatus = row.before;
    kvs::testing::kvxctl::prototypeAnswers().update = row.base;
    // Set after the entity is bound, so the failure is in place for the open that update itself
    // makes.
    if (row.host == Host::OpenFails) kvs::testing::host::failOpen(hostId, Acad::eInvalidInput);
    // Only the entity forgets the host object. The local hostId still names the line, so the
    // checks below can show that update left it alone.
    if (row.host == Host::Unbound) entity->m_acadId = KvsHostObjectId();
    // Both journals are emptied after the setup, so the counts below come from update alone.
    kvs::testing::journal("host.undo").clear();
    kvs::testing::journal("host.gfx").clear();
    const std::size_t before = MonitorLines().size();

    EXPECT_EQ(entity->update(), row.answer);
    // Must come before the host checks: they open the same object, and with the fault still set
    // HostNames would answer -1 instead of 0.
    kvs::testing::faults().clear();
    EXPECT_EQ(entity->m_lStatus, row.after);
    EXPECT_EQ(Marks(hostId, false), row.marks);
    EXPECT_EQ(GraphicsMarks(hostId), row.graphics);
    // For the oversized row 0 is expected, so a refused write must leave no name behind.
    EXPECT_EQ(HostNames(hostId), row.named ? 1 : 0);
    if (row.host != Host::NotEntity) {
      EXPECT_EQ(HostLinks(hostId), row.linked ? 1 : 0);
    }
    // The conditional applies to the whole or-expression. The link stays in the entity while
    // kLinks is still set or when the status did not change at all, and is dropped once the bit is
    // cleared. That includes "hyperlinks refused": the bit goes from set to clear, so the list is
    // emptied although the host took nothing.
    EXPECT_EQ(entity->m_hyperlinks.GetSize(), (row.after & kLinks) || row.before == row.after ? 1 : 0);
    const std::vector<std::string> added = LinesSince(before);
    if (row.logged) {
      // An assertion and not an expectation, because added[0] is read next. If it fails, the test
      // ends and the remaining rows do not run.
      ASSERT_EQ(added.size(), 1u);
      EXPECT_NE(added[0].find(row.logged), std::string::npos) << added[0];
    } else {
      // The message is evaluated only when the check fails, and then the list has an element, so
      // front() is valid.
      EXPECT_TRUE(added.empty()) << added.front();
    }
  }
}

// The property cache on a host line: each row fills the cache, runs update and compares the host
// entity; the cache is empty afterwards. The style manager answers colour 30 and lineweight 50 for
// linetype code 5.
TEST_F(CKvDbEntityUpdate, PropertyCacheApplied) {
  // Colour 30 and lineweight 50 differ from the red and 0.13 mm that each line starts with, so a
  // value resolved through code 5 cannot be confused with one left untouched.
  auto& styles = kvs::testing::kvxctl::styleManagerAnswers();
  styles.styles.setLineTypeColor(5, CEntCvt::ColorFromIndex(30));
  styles.styles.setLineTypeWeight(5, 50);
  kvs::testing::gate::ScopedBaseStyles baseStyles;
  styles.likeScale = false;
  // The lambdas below hold red by reference, so it has to outlive the rows; it also serves as the
  // starting colour of each line.
  AcCmColor red;
  red.setColorIndex(1);
  struct Row {
    const char* name;
    std::function<void(KvGeomExtendedPropArray&)> fill;
    std::function<void(const kvs::testing::gate::HostEntityState&)> check;
    int undoWrites;  // host setters that ran (-1: not compared, the linetype of a code may be missing)
  };
  // A "not set" row passes by showing the starting value with 0 host setters run. The count is
  // needed because writing the same value again would leave the entity looking the same.
  const Row rows[] = {
      {"layer made when missing", [](auto& c) { c.setSProperty(kGEP_LayerName, KvsStringW(u"Walls")); },
       [](const auto& s) { EXPECT_EQ(s.layer, u"Walls"); }, 1},
      {"colour not set", [](auto& c) { c.setIProperty(kGEP_Color, static_cast<std::int32_t>(KVS_COLOR_UNSET)); },
       [&](const auto& s) { EXPECT_EQ(s.colour, red); }, 0},
      {"by-linetype colour with code 0 as it stands",
       [](auto& c) { c.setIProperty(kGEP_Color, static_cast<std::int32_t>(KVS_COLOR_BYLINESTYLE)); },
       [](const auto& s) { EXPECT_EQ(s.colour, CEntCvt::ColorToAc(KVS_COLOR_BYLINESTYLE)); }, 1},
      {"by-linetype colour with code 5 resolved",
       [](auto& c) {
         // The code goes in along with the by-linetype colour, since the code selects the style
         // whose colour is looked up. Without one, as in the row before, the by-linetype colour is
         // written unresolved.
         c.setIProperty(kGEP_LinetypeCode, 5);
         c.setIProperty(kGEP_Color, static_cast<std::int32_t>(KVS_COLOR_BYLINESTYLE));
       },
       [](const auto& s) { EXPECT_EQ(s.colour.colorIndex(), 30); }, -1},
      {"the same colour not set again",
       [&](auto& c) { c.setIProperty(kGEP_Color, static_cast<std::int32_t>(CEntCvt::ColorFromAc(red))); },
       [&](const auto& s) { EXPECT_EQ(s.colour, red); }, 0},
      {"lineweight not set", [](auto& c) { c.setIProperty(kGEP_LineWeight, KVS_LINEWEIGHT_UNSET); },
       [](const auto& s) { EXPECT_EQ(s.lineWeight, AcDb::kLnWt013); }, 0},
      {"by-linetype lineweight with code 5 resolved",
       [](auto& c) {
         // Code 5 has weight 50, which arrives as kLnWt050, in place of the kLnWt013 the line
         // began with.
         c.setIProperty(kGEP_LinetypeCode, 5);
         c.setIProperty(kGEP_LineWeight, KVS_LINEWEIGHT_BYLINESTYLE);
       },
       [](const auto& s) { EXPECT_EQ(s.lineWeight, AcDb::kLnWt050); }, -1},
      {"linetype by name before code",
       [](auto& c) {
         // Both keys are present, and exactly one setter may run: the name wins and the code is
         // not applied afterwards.
         c.setSProperty(kGEP_LinetypeName, KvsStringW(u"Continuous"));
         c.setIProperty(kGEP_LinetypeCode, 5);
       },
       [](const auto& s) { EXPECT_EQ(s.linetype, u"Continuous"); }, 1},
      {"scale within 1e-4 not written", [](auto& c) { c.setRProperty(kGEP_LinetypeScale, 2.00005); },
       [](const auto& s) { EXPECT_EQ(s.linetypeScale, 2.0); }, 0},
      {"larger scale written", [](auto& c) { c.setRProperty(kGEP_LinetypeScale, 2.5); },
       [](const auto& s) { EXPECT_EQ(s.linetypeScale, 2.5); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    line->setColor(red);
    line->setLineWeight(AcDb::kLnWt013);
    // The scale rows are measured against this 2.0. For 2.00005 the difference is 0.00005, below
    // 1e-4, and nothing is written; for 2.5 it is 0.5, and one setter runs.
    line->setLinetypeScale(2.0);
    const AcDbObjectId hostId = AppendLine(m_db->modelSpaceId(), line);
    MObjPtr<CKvDbEntity> entity = BindEntity(hostId);
    row.fill(entity->m_propCache);
    entity->m_lStatus = kChanged;
    // Cleared after the line is built, so the colour, lineweight and scale set above are not
    // counted as writes of update.
    kvs::testing::journal("host.undo").clear();

    EXPECT_EQ(entity->update(), S_OK);
    row.check(StateOf(hostId));
    if (row.undoWrites >= 0) {
      EXPECT_EQ(Marks(hostId, true), row.undoWrites);
    }
    EXPECT_TRUE(entity->m_propCache.isEmpty());
  }
}

// Visibility 0 and 1 are written and reset to "not set"; with KvTKVLLikeScale true the stored scale is
// divided by LTSCALE only without a standard geometry object and without a cached scale.
TEST_F(CKvDbEntityUpdate, VisibilityAndDrawingLinetypeScale) {
  // With LTSCALE 4 and a stored scale of 8, the divided case gives 8 / 4 = 2. The three expected
  // results 2, 6 and 8 all differ, so each row shows which path was taken.
  m_db->setLtscale(4.0);
  MObjPtr<CKvDbEntity> entity = BindEntity(m_line);
  // The same entity is used for both passes. Hiding comes first, so the second pass has to turn a
  // hidden line visible again and cannot pass on the default state.
  for (const std::int32_t visibility : {0, 1}) {
    entity->m_visibility = visibility;
    entity->m_lStatus = kChanged;
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = false;
    EXPECT_EQ(entity->update(), S_OK);
    EXPECT_EQ(StateOf(m_line).visible, visibility == 1);
    EXPECT_EQ(entity->m_visibility, KVS_VISIBILITY_UNSET);
  }

  kvs::testing::kvxctl::styleManagerAnswers().likeScale = true;
  struct Row {
    const char* name;
    bool std;
    std::optional<double> cached;
    double expected;
  };
  const Row rows[] = {
      {"no entity part, no cache: divided", false, {}, 2.0},
      {"cached scale: as it stands", false, 6.0, 6.0},
      {"standard geometry: as it stands", true, {}, 8.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId hostId = AppendLine(m_db->modelSpaceId());
    MObjPtr<CKvDbEntity> scaled = BindEntity(hostId);
    if (row.std) {
      ASSERT_EQ(scaled->syncEntity(nullptr), S_OK);
      ASSERT_TRUE(StdGeometryPart(scaled->m_pSink.p));
    }
    // Stored after the sync, so that update finds 8.0 whatever the sync put there.
    scaled->m_linetypeScale = 8.0;
    if (row.cached) scaled->m_propCache.setRProperty(kGEP_LinetypeScale, *row.cached);
    scaled->m_lStatus = kChanged;
    kvs::testing::journal("kvxctl.style").clear();
    EXPECT_EQ(scaled->update(), S_OK);
    EXPECT_DOUBLE_EQ(StateOf(hostId).linetypeScale, row.expected);
    // The whole journal is compared, so the style manager must be asked exactly once per update
    // and for nothing else, also when the cached scale makes the answer irrelevant.
    EXPECT_EQ(kvs::testing::journal("kvxctl.style").lines(), std::vector<std::string>{"KvTKVLLikeScale null 32768"});
    // With a standard geometry part the stored scale is checked too: it stays 8.0 and is not
    // replaced by a divided value.
    if (row.std) {
      EXPECT_DOUBLE_EQ(scaled->m_linetypeScale, row.expected);
    }
  }
}

// A linetype scale the host refuses (cached or stored, with or without a standard geometry part) fails
// the update and leaves the host's scale, which the standard geometry part keeps too; the rest of the
// update is still written.
TEST_F(CKvDbEntityUpdate, RefusedLinetypeScaleFailsAndKeepsTheHostScale) {
  kvs::testing::kvxctl::styleManagerAnswers().likeScale = false;
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    double scale;
    bool cached;  // from the property cache, else the stored scale under the drawing's scaling
    bool std;
  };
  const Row rows[] = {
      {"cached NaN", std::nan(""), true, false},         {"cached infinity", inf, true, false},
      {"cached minus infinity", -inf, true, true},      {"cached 0", 0.0, true, false},
      {"cached negative", -2.0, true, true},            {"stored NaN", std::nan(""), false, false},
      {"stored NaN, standard geometry", std::nan(""), false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId hostId = AppendLine(m_db->modelSpaceId());
    MObjPtr<CKvDbEntity> entity = BindEntity(hostId);
    if (row.std) {
      ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
      ASSERT_TRUE(StdGeometryPart(entity->m_pSink.p));
    }
    // Taken from the host before the update, so the test does not rely on a default. NaN compares
    // unequal even to itself, so a NaN that got through would fail the comparison below.
    const double before = StateOf(hostId).linetypeScale;
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = !row.cached;
    if (row.cached)
      entity->m_propCache.setRProperty(kGEP_LinetypeScale, row.scale);
    else
      entity->m_linetypeScale = row.scale;
    // A witness for the rest of the update: the line has to end up hidden although the scale was
    // refused.
    entity->m_visibility = 0;
    entity->m_lStatus = kChanged;
    const std::size_t logged = MonitorLines().size();

    EXPECT_EQ(entity->update(), E_FAIL);
    // The count ties one single monitor line to this row's update, and the next check then names
    // its text.
    EXPECT_EQ(LinesSince(logged).size(), 1u);
    EXPECT_TRUE(Logged("RETERRIF3 marco, expr: pEnt->setLinetypeScale(scale, true) != Acad::eOk "));
    const kvs::testing::gate::HostEntityState state = StateOf(hostId);
    EXPECT_EQ(state.linetypeScale, before);
    EXPECT_FALSE(state.visible);
    EXPECT_TRUE(entity->m_propCache.isEmpty());
    // The changed bit is cleared in spite of E_FAIL, so the refused scale does not stay pending
    // for the next update.
    EXPECT_EQ(entity->m_lStatus & kChanged, 0);
    // In the row with a stored NaN the entity's own value was the bad one. Afterwards it must hold
    // the host's scale, so entity and host agree again.
    if (row.std) {
      EXPECT_EQ(entity->m_linetypeScale, before);
    }
  }
}

// The module solid's placement write-back hook, recorded.
std::vector<std::string>& SolidHookCalls() {
  // The hook is a plain function pointer and can capture nothing, so the calls are kept in a
  // function-level static. It lasts beyond one test and has to be cleared before use.
  static std::vector<std::string> calls;
  return calls;
}
HRESULT RecordSolidPlacement(AcDbEntity* entity, IKvEntity* part) {
  // The suffix records whether a part came along, so a call for the right entity with a null part
  // is still told apart.
  SolidHookCalls().push_back(kvs::testing::host::idName(entity->objectId()) + (part ? " part" : " none"));
  return S_OK;
}

// The entity part written back: a moved standard geometry line into the same host line (mark cleared);
// a hatch item that does not fit the host class logged, its property 256 set, update going on; the
// block reference's and the image's copies; the module solid through the hook, and not for others.
TEST_F(CKvDbEntityUpdate, EntityPartWrittenBack) {
  CKvsTransactionManager transactions;
  // With forced drawing on, update draws the line itself, which the journal checks below count as
  // exactly one draw.
  gbForcedDraw = true;
  MObjPtr<CKvDbEntity> entity = BindEntity(m_line);
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  {
    // The inner block ends this access to the part before update runs.
    StdGeometryPart std(entity->m_pSink.p);
    ASSERT_TRUE(std);
    std->item().editLine()->set(KvGePoint3d(0, 0, 0), KvGePoint3d(7, 3, 0));
    // The item is edited directly, so the mark is set by hand; it tells update that the geometry
    // has to be written back.
    std->m_modified = true;
  }
  // Or-ed in, to keep whatever bits the sync left.
  entity->m_lStatus |= kChanged | kMarked;
  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(entity->update(), S_OK);
  EXPECT_EQ(Read<AcDbLine>(m_line, [](AcDbLine* line) { return line->endPoint(); }), AcGePoint3d(7, 3, 0));
  EXPECT_FALSE(StdGeometryPart(entity->m_pSink.p)->m_modified);
  EXPECT_EQ(entity->m_lStatus & (kChanged | kMarked), 0);
  const std::vector<std::string> gfx = kvs::testing::journal("host.gfx").lines();
  const std::string name = kvs::testing::host::idName(m_line);
  EXPECT_EQ(std::count(gfx.begin(), gfx.end(), "recordGraphicsModified " + name), 1);
  EXPECT_EQ(std::count(gfx.begin(), gfx.end(), "draw " + name), 1) << "forced drawing draws once";
  EXPECT_EQ(std::count(gfx.begin(), gfx.end(), "updateDisplay"), 1);

  // A hatch item on a host line: the conversion fails and is logged, update goes on.
  {
    StdGeometryPart std(entity->m_pSink.p);
    // A closed triangle as a hatch contour replaces the line item, while the host object remains
    // an AcDbLine and cannot take a hatch. Unlike the refused values tested further down, this
    // failure is logged but update still answers S_OK and clears the changed bit.
    kvsHatch hatch;
    kvsPline3d loop;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0)}) loop.addVertex(p);
    loop.setClosed(true);
    hatch.contours.Add(loop);
    std->item() = KvsEntityGeometry(hatch);
    std->m_modified = true;
  }
  entity->m_lStatus |= kChanged;
  EXPECT_EQ(entity->update(), S_OK);
  EXPECT_TRUE(Logged(kConvertLine));
  // Starts at 0, so the 1 checked below can only come from the property that update set.
  std::int32_t partKey = 0;
  EXPECT_TRUE(StdGeometryPart(entity->m_pSink.p)->item().getIProperty(kGEP_PartKey, partKey));
  EXPECT_EQ(partKey, 1);
  EXPECT_EQ(entity->m_lStatus & kChanged, 0);

  // A block reference's and an image's copies.
  const AcDbObjectId block = AddBlock(u"B");
  const AcDbObjectId refId = AppendLine(m_db->modelSpaceId(), new AcDbBlockReference(AcGePoint3d(1, 1, 0), block));
  MObjPtr<CKvDbEntity> reference = BindEntity(refId);
  ASSERT_EQ(reference->syncEntity(nullptr), S_OK);
  // The pointer is borrowed from the entity's part and is good only while the entity keeps that
  // part. The null check also proves that the sync made a part of the expected class.
  auto* blockRef = dynamic_cast<CKvBlockRef*>(reference->m_pSink.p);
  ASSERT_NE(blockRef, nullptr);
  blockRef->m_insertPoint = KvGePoint3d(5, 6, 0);
  reference->m_lStatus |= kChanged;
  EXPECT_EQ(reference->update(), S_OK);
  EXPECT_EQ(Read<AcDbBlockReference>(refId, [](AcDbBlockReference* r) { return r->position(); }), AcGePoint3d(5, 6, 0));

  const AcDbObjectId imageId = AppendLine(m_db->modelSpaceId(), new AcDbRasterImage);
  MObjPtr<CKvDbEntity> image = BindEntity(imageId);
  image->syncEntity(nullptr);
  auto* imageRef = dynamic_cast<CKvImageRef*>(image->m_pSink.p);
  ASSERT_NE(imageRef, nullptr);
  imageRef->m_u = KvGeVector3d(8, 0, 0);  // an image of no definition has no size to place it by
  imageRef->m_v = KvGeVector3d(0, 4, 0);
  imageRef->m_brightness = 70;
  image->m_lStatus |= kChanged;
  EXPECT_EQ(image->update(), S_OK);
  EXPECT_EQ(Read<AcDbRasterImage>(imageId, [](AcDbRasterImage* r) { return static_cast<int>(r->brightness()); }), 70);

  // The module solid: the hook is called for it alone.
  const ModuleSolidPlacementHook previous = SetWriteModuleSolidPlacementHook(&RecordSolidPlacement);
  SolidHookCalls().clear();
  AcRxClass* solidClass = kvs::testing::gate::TestClass(u"kvsDbObject3dSolid", u"AcDbEntity");
  const AcDbObjectId solidId = AppendLine(m_db->modelSpaceId(), new kvs::testing::gate::ClassedEntity(solidClass));
  MObjPtr<CKvDbEntity> solid = BindEntity(solidId);
  IKvObject* shape = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(solid.p), &shape), S_OK);
  // The block reference and the image are updated again with the hook in place. Only the solid's
  // line may appear in the record, so a call for either of the others fails the comparison.
  for (CKvDbEntity* changed : {solid.p, reference.p, image.p}) {
    changed->m_lStatus |= kChanged;
    EXPECT_EQ(changed->update(), S_OK);
  }
  // Put back before comparing, so later updates do not reach the recorder.
  SetWriteModuleSolidPlacementHook(previous);
  EXPECT_EQ(SolidHookCalls(), std::vector<std::string>{kvs::testing::host::idName(solidId) + " part"});
}


// Values the host refuses in a block reference's or an image's copy fail the update, and the host
// entity keeps every value it had, also those the host took before the refusal.
TEST_F(CKvDbEntityUpdate, RefusedReferenceValuesFailAndLeaveTheHostAsItWas) {
  const double nan = std::nan("");
  const AcDbObjectId block = AddBlock(u"B");
  struct BlockRow {
    const char* name;
    std::function<void(CKvBlockRef&)> change;
  };
  // Rows two and three put valid values ahead of the refused one. In the second the host can take
  // scale 5 before the NaN rotation stops the write, so sx reading 1.0 afterwards shows that the
  // accepted scale was undone.
  const BlockRow blockRows[] = {
      {"scale 0", [](CKvBlockRef& r) { r.m_scale[1] = 0.0; }},
      {"rotation NaN after a new scale", [&](CKvBlockRef& r) { r.m_scale[0] = 5.0, r.m_rotation = nan; }},
      {"position NaN after new scale and rotation",
       [&](CKvBlockRef& r) {
         r.m_scale[0] = 5.0, r.m_rotation = 1.0, r.m_insertPoint = KvGePoint3d(nan, 0, 0);
       }},
  };
  for (const BlockRow& row : blockRows) {
    SCOPED_TRACE(row.name);
    auto* host = new AcDbBlockReference(AcGePoint3d(1, 1, 0), block);
    // A rotation other than the default 0, so resetting the reference to defaults would not pass
    // for restoring it.
    host->setRotation(0.5);
    const AcDbObjectId refId = AppendLine(m_db->modelSpaceId(), host);
    MObjPtr<CKvDbEntity> reference = BindEntity(refId);
    ASSERT_EQ(reference->syncEntity(nullptr), S_OK);
    auto* blockRef = dynamic_cast<CKvBlockRef*>(reference->m_pSink.p);
    ASSERT_NE(blockRef, nullptr);
    row.change(*blockRef);
    reference->m_lStatus |= kChanged;
    EXPECT_EQ(reference->update(), E_FAIL);
    EXPECT_TRUE(Logged("RETERRIF marco, expr: !writePlacement(pBR) "));
    // Read hands on the lambda's result, hence the return 0. Fatal assertions need a void
    // function, so only EXPECT is used inside.
    Read<AcDbBlockReference>(refId, [](AcDbBlockReference* r) {
      EXPECT_EQ(r->position(), AcGePoint3d(1, 1, 0));
      EXPECT_EQ(r->rotation(), 0.5);
      EXPECT_EQ(r->scaleFactors().sx, 1.0);
      EXPECT_EQ(r->scaleFactors().sy, 1.0);
      return 0;
    });
  }

  struct ImageRow {
    const char* name;
    std::function<void(CKvImageRef&)> change;
  };
  // The rows fail at successively later steps. Parallel edges: the host's u is (10,0,0) and v
  // becomes (20,0,0), which spans no area. Brightness 120 lies above the host's range of 0 to 100,
  // and there the new origin, the removed clip and the transparency all have to be taken back.
  const ImageRow imageRows[] = {
      {"edges parallel", [](CKvImageRef& r) { r.m_v = KvGeVector3d(20, 0, 0); }},
      {"a rectangle of three points after a new origin",
       [](CKvImageRef& r) {
         r.m_origin = KvGePoint3d(7, 7, 0);
         r.m_clipType = kKvImageClipRect;
         r.m_clipPoints.setLogicalLength(3);
       }},
      {"brightness 120 after a new origin, clip and display",
       [](CKvImageRef& r) {
         r.m_origin = KvGePoint3d(7, 7, 0);
         r.m_clipType = kKvImageClipNone;
         r.m_transparent = 1;
         r.m_brightness = 120;
       }},
      {"fade below 0 after a new contrast", [](CKvImageRef& r) { r.m_contrast = 10, r.m_fade = -1; }},
  };
  AcDbObjectId dictionaryId, definitionId;
  // The image definition needs this dictionary as its owner, so it is created before any image
  // refers to the definition.
  ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(m_db, dictionaryId), Acad::eOk);
  {
    AcDbDictionary* dictionary = nullptr;
    ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    auto* definition = new AcDbRasterImageDef;
    definition->setSourceFileName(u"plan.png");
    // setAt makes the dictionary the owner and fills in definitionId, but the definition stays
    // open. Both objects are closed here, so that the images can use the definition later.
    EXPECT_EQ(dictionary->setAt(u"plan", definition, definitionId), Acad::eOk);
    definition->close();
    dictionary->close();
  }
  for (const ImageRow& row : imageRows) {
    SCOPED_TRACE(row.name);
    auto* host = new AcDbRasterImage;
    host->setImageDefId(definitionId);
    ASSERT_TRUE(host->setOrientation(AcGePoint3d(1, 2, 0), AcGeVector3d(10, 0, 0), AcGeVector3d(0, 5, 0)));
    AcGePoint2dArray clip;
    for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4)}) clip.append(p);
    // A polygon of three points, so type and length checked below tell the original clip from both
    // the removed and the rectangular one.
    ASSERT_EQ(host->setClipBoundary(AcDbRasterImage::kPoly, clip), Acad::eOk);
    const AcDbObjectId imageId = AppendLine(m_db->modelSpaceId(), host);
    MObjPtr<CKvDbEntity> image = BindEntity(imageId);
    ASSERT_EQ(image->syncEntity(nullptr), S_OK);
    auto* imageRef = dynamic_cast<CKvImageRef*>(image->m_pSink.p);
    ASSERT_NE(imageRef, nullptr);
    // Brightness, contrast and fade were not set on the host image, so the values expected after
    // the refusal are its defaults 50, 50 and 0.
    row.change(*imageRef);
    image->m_lStatus |= kChanged;
    EXPECT_EQ(image->update(), E_FAIL);
    Read<AcDbRasterImage>(imageId, [](AcDbRasterImage* r) {
      AcGePoint3d origin;
      AcGeVector3d u, v;
      r->getOrientation(origin, u, v);
      EXPECT_EQ(origin, AcGePoint3d(1, 2, 0));
      EXPECT_EQ(u, AcGeVector3d(10, 0, 0));
      EXPECT_EQ(r->clipBoundaryType(), AcDbRasterImage::kPoly);
      EXPECT_EQ(r->clipBoundary().length(), 3);
      EXPECT_FALSE(r->isSetDisplayOpt(AcDbRasterImage::kTransparent));
      EXPECT_EQ(r->brightness(), 50);
      EXPECT_EQ(r->contrast(), 50);
      EXPECT_EQ(r->fade(), 0);
      return 0;
    });
  }
}

// A host line synced, its end moved through the standard geometry object, its layer, colour and
// linetype scale set through the platform and updated: the drawing written as DXF shows all four and
// passes the outside reader's audit.
TEST_F(CKvDbEntityUpdate, WrittenDrawingPassesTheOutsideCheck) {
  kvs::testing::kvxctl::styleManagerAnswers().likeScale = false;
  MObjPtr<CKvDbEntity> entity = BindEntity(m_line);
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  {
    StdGeometryPart std(entity->m_pSink.p);
    ASSERT_TRUE(std);
    // Write access is requested before the edit and must be granted.
    ASSERT_EQ(std->writeEnabled(0), S_OK);
    std->item().editLine()->set(KvGePoint3d(0, 0, 0), KvGePoint3d(12, 4, 0));
    std->m_modified = true;
  }
  // These go through the entity's own setters and the test does not touch m_lStatus, so the
  // setters have to leave the entity in a state that update acts on.
  ASSERT_EQ(entity->setLayer(u"Axes"), S_OK);
  ASSERT_EQ(entity->setColor(CEntCvt::ColorFromIndex(1)), S_OK);
  ASSERT_EQ(entity->setLinetypeScale(3.0), S_OK);
  ASSERT_EQ(entity->update(), S_OK);

  const std::filesystem::path file = kvs::testing::scratch() / "synced.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  // The check reads the written file and not the open drawing, so it covers what was really
  // stored.
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  // One complete line is searched for, so layer, both end points, colour and scale must all be
  // right on the same entity. The scale is 3 as set, with no division by the drawing's scale.
  EXPECT_NE(std::find(check.lines.begin(), check.lines.end(),
                      "entity LINE layer=Axes start=(0,0,0) end=(12,4,0) color=1 ltscale=3"),
            check.lines.end())
      << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
