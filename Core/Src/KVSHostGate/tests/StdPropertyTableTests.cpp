// The standard property table: its rows as registered at attach, and the maps, texts and lists the build
// makes of them with KvxCtl's string table (its own, one set by the test, or none).
#include "GateHostFixture.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "Resources/GateStrings.h"
#include "StartupTestSupport.h"

#include <Host/AcDbCurves.h>
#include <KvsIds.h>
#include <KvxCtl/Testing/KvxCtlStringTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

// Tests compare texts in UTF-8, so that a failed expectation prints readable names, Russian ones
// included.
std::string Utf8(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}
// Null gives an empty string, so a row without a suffix can go through the same concatenation as
// one with " X".
std::string Utf8(const WCHAR* text) {
  return text ? kvs::standin::ToUtf8(text) : std::string();
}

// KvxCtl's text of id in the resource language ("" when missing).
std::string KvxText(UINT id) {
  // Expected texts are read from the module at run time, in whatever language is set at the moment
  // of the call, so the tests name string ids and need not repeat the wording.
  return kvs::standin::ToUtf8(kvs::gate::LoadGateString(GetModuleHandleW(u"KvxCtl.dll"), id).c_str());
}

// Returns the live global state and not a copy: what a test reads through it changes as soon as
// BuildStdPropertyMaps or an attach runs.
StdPropertyMaps& Maps() {
  return gPropertyState.stdMaps;
}

// A key with a label; the label goes only into the trace of a failure and takes no part in a
// comparison.
struct NamedKey {
  const char* what;
  GUID key;
};

// Every key of the table, with the rows each has.
struct KeyRows {
  // The order of the rows matters as well as the counts: the registration order and the
  // announcement order are both checked against it. A new key has to be inserted at its place in
  // the registration, not appended.
  const char* what;
  GUID key;
  int rows;
};
// The counts add up to 8 general rows, 244 of other classes and 523 of the dimension kinds, 775 in
// all. A row added to one key therefore changes its count here, one of the three subtotals and the
// total used in several tests.
const KeyRows kKeyRows[] = {
    {"general", IID_IUnknown, 8},
    {"line", IID_IKvLine, 11},
    {"arc", IID_IKvArc, 18},
    {"circle", IID_IKvCircle, 10},
    {"lightweight polyline", IID_IKvPolyline, 6},
    {"2D polyline", CLSID_KvsPolyline2d, 6},
    {"ellipse", IID_IKvEllipticArc, 21},
    {"point", IID_IKvPoint, 3},
    {"text", IID_IKvText, 15},
    {"mtext", CLSID_KvsMText, 16},
    {"spline", IID_IKvSpline, 15},
    {"raster image", CLSID_CKvImageRef, 15},
    {"hatch", IID_IKvHatch, 11},
    {"wipeout", CLSID_KvsWipeout, 7},
    {"3D polyline", CLSID_KvsPolyline3d, 3},
    {"multiline", CLSID_KvsMline, 3},
    {"attribute", CLSID_KvsAttribute, 22},
    {"xline", IID_IKvXLine, 9},
    {"ray", IID_IKvRay, 9},
    {"region", CLSID_KvsRegion, 2},
    {"shape", CLSID_KvsShape, 6},
    {"viewport", CLSID_KvsViewport, 12},
    {"rotated dimension", KvsDimensionKindId(1), 81},
    {"aligned dimension", KvsDimensionKindId(9), 81},
    {"radial dimension", KvsDimensionKindId(2), 73},
    {"diametric dimension", KvsDimensionKindId(4), 76},
    {"angular dimension", KvsDimensionKindId(5), 57},
    {"arc dimension", KvsDimensionKindId(6), 79},
    {"huge radius dimension", KvsDimensionKindId(3), 38},
    {"ordinate dimension", KvsDimensionKindId(7), 38},
    {"block reference", IID_IKvBlockRef, 14},
    {"leader", CLSID_KvsLeader, 10},
};

// Keys that have a class entry but no rows. The attach makes these four entries by itself, before
// a build, and announces them in this order, which NewAttachStartsWithAllRows compares.
const NamedKey kEmptyEntryKeys[] = {
    {"polyface mesh", {0x08EB225B, 0xFA46, 0x4FED, {0x8F, 0x7D, 0x42, 0x9B, 0x72, 0x82, 0xA4, 0xAC}}},
    {"polygon mesh", {0x8248DF60, 0xB56D, 0x4C29, {0x8C, 0x36, 0x45, 0x3F, 0x68, 0xC2, 0xC1, 0x77}}},
    {"2D solid", {0xE02CECA0, 0x2E91, 0x4B7D, {0x9A, 0x69, 0xE3, 0xE9, 0xEB, 0xD0, 0x27, 0xC6}}},
    {"subdivision mesh", {0xDE31BBD8, 0xAE6D, 0x4AAD, {0x91, 0x92, 0x5D, 0x27, 0xD0, 0xDA, 0x4B, 0x1C}}},
};

// The dimension kinds are recognised by a group value in the GUID's second field, so the eight
// kinds need no list here. The platform check comes first because another GUID could have the same
// Data2 by chance.
bool IsDimensionKey(const GUID& key) {
  return KvsIsPlatformGuid(key) && key.Data2 == KVS_GUID_GROUP_0006;
}

// "name+suffix@index/position" for each name of the entry.
std::vector<std::string> EntryText(const StdPropertyClassEntry& entry) {
  // The index counts the names inside the entry. The position also counts the general names placed
  // ahead of them: 8 for a key with the general Thickness, 7 for one without. Start X is thus
  // "@0/8" for the line and "@0/7" for the ellipse.
  std::vector<std::string> lines;
  for (int i = 0; i < entry.names.GetSize(); ++i) {
    std::uint32_t index = 0;
    std::uint32_t position = 0;
    entry.indexByName.Lookup(entry.names[i], index);
    entry.positionByName.Lookup(entry.names[i], position);
    lines.push_back(Utf8(entry.names[i]) + "@" + std::to_string(index) + "/" + std::to_string(position));
  }
  return lines;
}

// Empty items are kept, since an empty slot in a list is a result that some tests look for.
std::vector<std::string> ListText(const StdPropertyNameList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.GetSize(); ++i) items.push_back(Utf8(list[i]));
  return items;
}

// The rows are already registered when a test body starts, but nothing is built. Each test calls
// BuildStdPropertyMaps itself, so it can first read the unconsumed rows or change the strings and
// the language.
class StdPropertyTableTest : public kvs::testing::gate::GateHostTest {
 protected:
  // The string table and the resource language outlive a test. Restoring them here rather than at
  // the end of a test body also covers a body that an ASSERT leaves early.
  void TearDown() override {
    kvs::testing::kvxctl::setStringTableRegistered(true);
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    GateHostTest::TearDown();
  }

  // The rows (before the build) of the key.
  static std::vector<StdPropertyRecord> RowsOf(const GUID& key) {
    // Copies the matching rows in table order. The build sets the key of a row it has used to
    // GUID_NULL, so after a build a class key finds nothing and GUID_NULL finds the consumed rows.
    std::vector<StdPropertyRecord> rows;
    for (int i = 0; i < Maps().table.GetSize(); ++i)
      if (Maps().table[i].key == key) rows.push_back(Maps().table[i]);
    return rows;
  }
  // Gives "name+suffix kind nameId categoryId", for example "Start X 2 368 383". The suffix brings
  // its own leading space, and a row without one reads "Length 2 371 383".
  static std::string RowText(const StdPropertyRecord& row) {
    return Utf8(row.name) + Utf8(row.suffix) + " " + std::to_string(row.kind) + " " +
           std::to_string(row.nameId) + " " + std::to_string(row.categoryId);
  }
};

// ---- The rows as registered -----------------------------------------------------------------------

TEST_F(StdPropertyTableTest, RowsPerKeyInRegistrationOrder) {
  // An ASSERT, because the counts and indexes below mean little for a table of another size.
  ASSERT_EQ(Maps().table.GetSize(), 775);
  // The keys' rows come in groups, in the order of kKeyRows but for the dimension kinds, whose rows are
  // interleaved name by name.
  std::vector<GUID> order;
  // Keyed by the GUID's text, which gives the map an ordering that a GUID does not have by itself.
  std::map<std::string, int> counts;
  int general = 0, dimension = 0, other = 0;
  for (int i = 0; i < Maps().table.GetSize(); ++i) {
    const StdPropertyRecord& row = Maps().table[i];
    ++counts[GuidText(row.key)];
    (row.key == IID_IUnknown ? general : IsDimensionKey(row.key) ? dimension : other) += 1;
    // The eight dimension kinds count as one group under IID_IKvDimension. Their rows alternate,
    // so without this the order would get a new entry at nearly every dimension row.
    const GUID group = IsDimensionKey(row.key) ? IID_IKvDimension : row.key;
    // Only a repeat of the last group is skipped. A key whose rows come back later in the table
    // gets a second entry, and the comparison with the expected order then fails.
    if (order.empty() || order.back() != group) order.push_back(group);
    EXPECT_NE(row.getter, nullptr) << i;
  }
  EXPECT_EQ(general, 8);
  EXPECT_EQ(other, 244);
  EXPECT_EQ(dimension, 523);
  std::vector<GUID> expectedOrder;
  // The expected order is folded in the same way as the actual one, so the eight dimension lines
  // of kKeyRows leave a single entry between the viewport and the block reference.
  for (const KeyRows& key : kKeyRows) {
    SCOPED_TRACE(key.what);
    // A key without rows is inserted by operator[] with the count 0, so it shows up as a wrong
    // count and not as an error in the lookup.
    EXPECT_EQ(counts[GuidText(key.key)], key.rows);
    const GUID group = IsDimensionKey(key.key) ? IID_IKvDimension : key.key;
    if (expectedOrder.empty() || expectedOrder.back() != group) expectedOrder.push_back(group);
  }
  EXPECT_EQ(order, expectedOrder);
  // Asked with count(), which does not insert the key. The offset dimension has an identifier of
  // its own but no rows.
  EXPECT_FALSE(counts.count(GuidText(IID_IKvOffsetDimension)));

  // Every row has a getter of its own.
  std::set<StdPropertyGetter> getters;
  // The set compares function pointers, so a getter used for two rows would make it smaller than
  // the table.
  for (int i = 0; i < Maps().table.GetSize(); ++i) getters.insert(Maps().table[i].getter);
  EXPECT_EQ(getters.size(), 775u);
  // The first row, the General colour, reads the entity's colour word.
  const AcDbLine line;
  KVSVariant value;
  // Only the type of the value is checked: a getter wired to the wrong property would most likely
  // give another type or a string here.
  Maps().table[0].getter(&line, value);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsInt);
}

TEST_F(StdPropertyTableTest, RowsOfChosenKeys) {
  std::vector<std::string> line;
  for (const StdPropertyRecord& row : RowsOf(IID_IKvLine)) line.push_back(RowText(row));
  // The three coordinates of a point share one name id (368 for Start X, Y and Z) because the
  // suffix is not part of the loaded text. Angle has the kind 50, unlike the lengths with kind 2.
  EXPECT_EQ(line, (std::vector<std::string>{"Start X 2 368 383", "Start Y 2 368 383", "Start Z 2 368 383",
                                            "End X 2 369 383", "End Y 2 369 383", "End Z 2 369 383",
                                            "Delta X 2 370 383", "Delta Y 2 370 383", "Delta Z 2 370 383",
                                            "Length 2 371 383", "Angle 50 372 383"}));
  // The wipeout has the image's geometry rows (names, kinds, ids), and the image alone has the rest.
  std::vector<std::string> wipeout, imageGeometry, imageOther;
  // The image's 15 rows are divided by category: the 7 of category 383 have to equal the wipeout's
  // rows in text and order, which leaves 8 for the image alone. The getters are not compared, as
  // each row has its own.
  for (const StdPropertyRecord& row : RowsOf(CLSID_KvsWipeout)) wipeout.push_back(RowText(row));
  for (const StdPropertyRecord& row : RowsOf(CLSID_CKvImageRef))
    (row.categoryId == 383 ? imageGeometry : imageOther).push_back(RowText(row));
  EXPECT_EQ(wipeout, imageGeometry);
  EXPECT_EQ(wipeout.size(), 7u);
  std::set<std::uint32_t> otherCategories;
  for (const StdPropertyRecord& row : RowsOf(CLSID_CKvImageRef))
    if (row.categoryId != 383) otherCategories.insert(row.categoryId);
  EXPECT_EQ(otherCategories, (std::set<std::uint32_t>{385, 408}));
  // The hatch origin and the dimension text position have X and Y only.
  std::vector<std::string> origin;
  // Rows of one point are separate rows with the same name, so collecting the suffixes shows which
  // coordinates are registered.
  for (const StdPropertyRecord& row : RowsOf(IID_IKvHatch))
    if (Utf8(row.name) == "Origin") origin.push_back(Utf8(row.suffix));
  EXPECT_EQ(origin, (std::vector<std::string>{" X", " Y"}));
}

TEST_F(StdPropertyTableTest, DimensionRowsByKind) {
  struct Kind {
    const char* what;
    GUID key;
    bool alternateUnits;  // category 502 rows
    // Tells whether the kind has the row "Alt tolerance precision". That row is in category 385
    // and not with the other alternate unit rows in 502, so it needs a flag of its own.
    bool altTolerancePrecision;
    // The angular kind has 50 here, the same kind as the line's Angle row, where the kinds
    // measuring a length have 2.
    std::uint32_t measurementKind;  // 0: no "Measurement" row
  } kinds[] = {
      {"rotated", KvsDimensionKindId(1), true, true, 2},
      {"aligned", KvsDimensionKindId(9), true, true, 2},
      {"radial", KvsDimensionKindId(2), true, true, 2},
      {"diametric", KvsDimensionKindId(4), true, true, 2},
      {"angular", KvsDimensionKindId(5), false, false, 50},
      {"arc", KvsDimensionKindId(6), true, true, 2},
      {"huge radius", KvsDimensionKindId(3), false, false, 0},
      {"ordinate", KvsDimensionKindId(7), false, false, 0},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    // These are collected over the kind's rows and compared after the loop, so that a missing row
    // is noticed as well as an unexpected one.
    bool alternate = false, altTolerance = false, annotative = false;
    std::uint32_t measurement = 0;
    std::vector<std::string> category533;
    for (const StdPropertyRecord& row : RowsOf(kind.key)) {
      const std::string name = Utf8(row.name);
      alternate |= row.categoryId == 502;
      if (row.categoryId == 533) category533.push_back(name);
      if (name == "Alt tolerance precision") {
        altTolerance = true;
        EXPECT_EQ(row.categoryId, 385u);
      }
      if (name == "Annotative") {
        annotative = true;
        // Category 0 stands for no category: the build gives such a row an empty category text, as
        // RecordsByName expects for this name.
        EXPECT_EQ(row.categoryId, 0u);
      }
      // A match at position 0 is a prefix test. "Alt tolerance precision" does not start with this
      // word and keeps its own expectation above.
      if (name.rfind("Tolerance", 0) == 0) {
        EXPECT_EQ(row.categoryId, 317u) << name;
      }
      if (name == "Measurement") measurement = row.kind;
    }
    EXPECT_EQ(alternate, kind.alternateUnits);
    EXPECT_EQ(altTolerance, kind.altTolerancePrecision);
    EXPECT_TRUE(annotative);
    EXPECT_EQ(measurement, kind.measurementKind);
    // This holds for the huge radius and the ordinate kinds. The angular kind has no alternate
    // units either, but it has a measurement row and so is left out.
    if (!kind.alternateUnits && kind.measurementKind == 0) {
      EXPECT_EQ(category533, (std::vector<std::string>{"Decimal separator", "Dim prefix", "Dim suffix",
                                                       "Suppress leading zeros", "Suppress trailing zeros"}));
    }
  }
  for (const StdPropertyRecord& row : RowsOf(CLSID_KvsLeader)) {
    if (Utf8(row.name) == "Annotative") {
      EXPECT_EQ(row.categoryId, 0u);
    }
  }
}

// ---- The build ------------------------------------------------------------------------------------

TEST_F(StdPropertyTableTest, BuildMakesEntriesAndConsumesRows) {
  // The attach has already written to this journal, among other things the announcements of the
  // four empty entries. Clearing it leaves just the build's own lines for the exact comparison
  // below.
  kvs::testing::journal("kvtyp.objmgr").clear();
  BuildStdPropertyMaps();

  // The line has a general Thickness, so its names start at position 8, after the eight general
  // ones: Angle has index 10 and position 18.
  EXPECT_EQ(EntryText(*FindStdPropertyClass(IID_IKvLine)),
            (std::vector<std::string>{"Start X@0/8", "Start Y@1/9", "Start Z@2/10", "End X@3/11",
                                      "End Y@4/12", "End Z@5/13", "Delta X@6/14", "Delta Y@7/15",
                                      "Delta Z@8/16", "Length@9/17", "Angle@10/18"}));
  EXPECT_EQ(
      EntryText(*FindStdPropertyClass(IID_IUnknown)),
      (std::vector<std::string>{"Color@0/0", "Layer@1/1", "Linetype@2/2", "Linetype Scale@3/3",
                                "Line Weight@4/4", "Transparency@5/5", "Hyperlink@6/6", "Thickness@7/7"}));
  // The ellipse has no general Thickness. Its first name therefore takes position 7, where
  // Thickness would otherwise be.
  EXPECT_EQ(EntryText(*FindStdPropertyClass(IID_IKvEllipticArc)).front(), "Start X@0/7");
  EXPECT_EQ(FindStdPropertyClass(IID_IKvLine)->getters.GetSize(), 11);
  // The consumed rows keep their places in the table. Row 18 (8 general rows and then index 10) is
  // still the line's Angle row, and the entry must hold that row's getter under the same index.
  EXPECT_EQ(FindStdPropertyClass(IID_IKvLine)->getters[10], RowsOf(GUID_NULL).at(8 + 10).getter);

  // Keys: those with rows, the empty entries and the General key; no others.
  struct Case {
    const char* what;
    GUID key;
    bool has;
    bool thickness;
  };
  std::vector<Case> cases;
  for (const KeyRows& key : kKeyRows) {
    // The six keys that show the general Thickness; the lightweight polyline is among them, the 2D
    // polyline is not. This answer decides whether an entry's positions start at 8 or at 7.
    const bool thick = key.key == IID_IKvLine || key.key == IID_IKvArc || key.key == IID_IKvCircle ||
                       key.key == IID_IKvPoint || key.key == IID_IKvPolyline || key.key == IID_IKvText;
    cases.push_back({key.what, key.key, true, thick});
  }
  for (const NamedKey& key : kEmptyEntryKeys) cases.push_back({key.what, key.key, true, false});
  cases.push_back({"offset dimension", IID_IKvOffsetDimension, false, false});
  // The multileader and the table get a factory in the build, as the journal below shows, but that
  // alone gives them no standard properties.
  cases.push_back({"multileader", CLSID_KvsMLeader, false, false});
  cases.push_back({"table", CLSID_KvsTable, false, false});
  // Consumed rows have the null key, so this makes sure that no class entry is made from them.
  cases.push_back({"null", GUID_NULL, false, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HasStdProperties(c.key), c.has);
    EXPECT_EQ(HasGeneralThickness(c.key), c.thickness);
    EXPECT_EQ(FindStdPropertyClass(c.key) != nullptr, c.has);
  }
  // The 32 keys with rows and the 4 empty entries.
  EXPECT_EQ(Maps().classMap.GetCount(), 36);
  for (const NamedKey& key : kEmptyEntryKeys) EXPECT_EQ(FindStdPropertyClass(key.key)->names.GetSize(), 0);

  // Every row is consumed.
  EXPECT_EQ(RowsOf(GUID_NULL).size(), 775u);

  // The journal: each key with rows announced in table order, then the nine classes of the foreign
  // entity's factory.
  std::vector<std::string> expected;
  // The dimension keys are skipped in this loop and added after the viewport, because their
  // interleaved rows follow the viewport's. Among themselves they come in the order in which each
  // kind first appears.
  for (const KeyRows& key : kKeyRows) {
    if (IsDimensionKey(key.key)) continue;
    expected.push_back("OnNewClassId " + GuidText(key.key));
    if (key.key == CLSID_KvsViewport)
      for (int n : {1, 9, 2, 4, 5, 6, 3, 7})
        expected.push_back("OnNewClassId " + GuidText(KvsDimensionKindId(n)));
  }
  // Each class with the string id of its name. The expected line contains the loaded text and not
  // the id, so it follows the resource language.
  const std::pair<GUID, UINT> factories[] = {
      {CLSID_KvsMline, 478},   {CLSID_KvsAttribute, 479}, {CLSID_KvsViewport, 480},
      {CLSID_KvsLeader, 700},  {CLSID_KvsShape, 486},     {CLSID_KvsSolid, 487},
      {CLSID_KvsWipeout, 488}, {CLSID_KvsMLeader, 658},   {CLSID_KvsTable, 659}};
  for (const auto& [id, nameId] : factories)
    expected.push_back("RegisterFactory " + GuidText(id) + " " + KvxText(nameId) + " -1");
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(), expected);

  // A second build adds nothing.
  kvs::testing::journal("kvtyp.objmgr").clear();
  // The entry is saved as text before the second build. With the rows consumed there is no key
  // left to announce or to add names for, so entry, counts and table must stay as they were.
  const std::vector<std::string> line = EntryText(*FindStdPropertyClass(IID_IKvLine));
  BuildStdPropertyMaps();
  EXPECT_EQ(Maps().classMap.GetCount(), 36);
  EXPECT_EQ(Maps().table.GetSize(), 775);
  EXPECT_EQ(EntryText(*FindStdPropertyClass(IID_IKvLine)), line);
  for (const std::string& entry : kvs::testing::journal("kvtyp.objmgr").lines())
    EXPECT_EQ(entry.find("OnNewClassId"), std::string::npos) << entry;
}

TEST_F(StdPropertyTableTest, RecordsByName) {
  BuildStdPropertyMaps();
  // Kind and texts are checked together to show which row a shared name ended up with. The line's
  // Angle row has kind 50, name 372 and category 383, but the record has 2, 448 and 409 from a
  // later row.
  struct Case {
    const WCHAR* name;
    std::int32_t kind;
    std::string displayName;
    std::string category;
  } cases[] = {
      // Shared names keep the record of the row registered last.
      {u"Rotation", 2, KvxText(437), KvxText(385)},
      {u"Angle", 2, KvxText(448), KvxText(409)},
      {u"Area", 2, KvxText(379), KvxText(383)},
      {u"Closed", 4, KvxText(403), KvxText(385)},
      {u"Height", 2, KvxText(441), KvxText(383)},
      {u"Text height", 2, KvxText(584), KvxText(561)},
      {u"Type", 22, KvxText(705), KvxText(385)},
      {u"Associative", 4, KvxText(637), KvxText(94)},
      {u"Measurement", 2, KvxText(562), KvxText(561)},
      {u"Center X", 2, KvxText(373) + " X", KvxText(383)},
      {u"Annotative", 4, KvxText(615), ""},
      {u"Color", 5, KvxText(95), KvxText(94)},
      {u"Thickness", 2, KvxText(183), KvxText(94)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    KvPropertyInfo info;
    // The maps are searched by name and suffix joined, so "Center X" is a key of its own. Its
    // display name is likewise the loaded text 373 with " X" appended.
    ASSERT_TRUE(FindStdPropertyInfo(KvsStringW(c.name), info));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.flags, KVS_PROPERTY_READONLY);
    EXPECT_EQ(Utf8(info.displayName), c.displayName);
    EXPECT_EQ(Utf8(info.category), c.category);
    EXPECT_TRUE(info.description.IsEmpty());
  }
  // One text is pinned to its wording. Without it the comparisons above would also pass if both
  // sides had loaded nothing but empty strings.
  EXPECT_EQ(KvxText(385), "Misc");
  // Names compare exactly.
  KvPropertyInfo untouched;
  // A value the build does not use for this record: it shows afterwards that a failed search
  // leaves the caller's record as it was.
  untouched.kind = 99;
  EXPECT_FALSE(FindStdPropertyInfo(KvsStringW(u"rotation"), untouched));
  // "Center" alone is only the first part of a key; the coordinates are stored with their
  // suffixes.
  EXPECT_FALSE(FindStdPropertyInfo(KvsStringW(u"Center"), untouched));
  EXPECT_EQ(untouched.kind, 99);
  // One record per name, every one read-only.
  std::set<std::string> names;
  // Names shared by several classes collapse in the set just as they do in the map, so the two
  // sizes must agree although the table has 775 rows.
  for (int i = 0; i < Maps().table.GetSize(); ++i)
    names.insert(Utf8(Maps().table[i].name) + Utf8(Maps().table[i].suffix));
  EXPECT_EQ(Maps().infoMap.GetCount(), static_cast<std::int32_t>(names.size()));
  KVSPOSITION position = Maps().infoMap.GetStartPosition();
  // GetNextAssoc moves the position on and leaves it null after the last record, which ends the
  // loop.
  while (position) {
    KvsStringW name;
    KvPropertyInfo info;
    Maps().infoMap.GetNextAssoc(position, name, info);
    EXPECT_EQ(info.flags, KVS_PROPERTY_READONLY) << Utf8(name);
  }
}

// In English every text the build loads is there: display names, categories of a non-zero id and the
// list entries.
TEST_F(StdPropertyTableTest, EnglishTextsAreComplete) {
  std::set<std::uint32_t> categories;
  for (int i = 0; i < Maps().table.GetSize(); ++i) categories.insert(Maps().table[i].categoryId);
  BuildStdPropertyMaps();
  KVSPOSITION position = Maps().infoMap.GetStartPosition();
  while (position) {
    KvsStringW name;
    KvPropertyInfo info;
    Maps().infoMap.GetNextAssoc(position, name, info);
    EXPECT_FALSE(info.displayName.IsEmpty()) << Utf8(name);
    // Its rows have category 0, for which there is no text to load.
    if (Utf8(name) != "Annotative") {
      EXPECT_FALSE(info.category.IsEmpty()) << Utf8(name);
    }
  }
  // The category ids are taken from the rows and not from the records. A shared name keeps one
  // record, so the category of a row that was replaced would not be seen in the loop above.
  for (std::uint32_t category : categories) {
    if (category) {
      EXPECT_FALSE(KvxText(category).empty()) << category;
    }
  }
  const StdPropertyNameList* lists[] = {&Maps().lineSpacingStyleNames,
                                        &Maps().flowDirectionNames,
                                        &Maps().splineMethodNames,
                                        &Maps().hatchTypeNames,
                                        &Maps().poly3dTypeNames,
                                        &Maps().mlineJustificationNames,
                                        &Maps().standardScaleNames,
                                        &Maps().shadePlotNames,
                                        &Maps().insertUnitNames,
                                        &Maps().centerMarkTypeNames,
                                        &Maps().fractionTypeNames,
                                        &Maps().decimalPrecisionNames,
                                        &Maps().fractionalPrecisionNames,
                                        &Maps().architecturalPrecisionNames,
                                        &Maps().engineeringPrecisionNames,
                                        &Maps().scientificPrecisionNames,
                                        &Maps().toleranceAlignmentNames,
                                        &Maps().tolerancePosVertNames,
                                        &Maps().toleranceDisplayNames,
                                        &Maps().altUnitFormatNames,
                                        &Maps().angularUnitFormatNames,
                                        &Maps().linearUnitFormatNames,
                                        &Maps().dmsPrecisionNames,
                                        &Maps().gradianPrecisionNames,
                                        &Maps().radianPrecisionNames,
                                        &Maps().textMovementNames,
                                        &Maps().dimFitNames,
                                        &Maps().textPosVertNames,
                                        &Maps().textPosHorNames,
                                        &Maps().leaderTypeNames};
  for (const StdPropertyNameList* list : lists) {
    // At least two items are asked for, since a text that was not split at its separator would
    // leave a list of one.
    EXPECT_GT(list->GetSize(), 1);
    for (const std::string& item : ListText(*list)) EXPECT_FALSE(item.empty());
  }
  EXPECT_EQ(Maps().insertUnitNames.GetSize(), 21);
  EXPECT_EQ(Maps().decimalPrecisionNames.GetSize(), 9);
  // These two maps are filled only when their string splits into exactly as many names as there
  // are codes, 15 and 9, so the counts also show that the English strings are complete.
  EXPECT_EQ(Maps().textJustifyNames.GetCount(), 15);
  EXPECT_EQ(Maps().mtextAttachmentNames.GetCount(), 9);
  EXPECT_EQ(Maps().arrowBlockNames.GetCount(), 20);
  // The block names are the keys and exist without any string; the display name is the part that
  // can be missing.
  KVSPOSITION arrow = Maps().arrowBlockNames.GetStartPosition();
  while (arrow) {
    KvsStringW block, name;
    Maps().arrowBlockNames.GetNextAssoc(arrow, block, name);
    EXPECT_FALSE(name.IsEmpty()) << Utf8(block);
  }
  EXPECT_FALSE(Maps().generalCategoryName.IsEmpty());
  for (const KvsStringW& name : Maps().generalDisplayNames) EXPECT_FALSE(name.IsEmpty());
}

// Without KvxCtl's string table the build still makes every entry, with empty texts.
TEST_F(StdPropertyTableTest, WithoutStringsEveryTextIsEmpty) {
  // Has to come before the build, which loads the texts once and stores them.
  kvs::testing::kvxctl::setStringTableRegistered(false);
  BuildStdPropertyMaps();
  EXPECT_EQ(Maps().classMap.GetCount(), 36);
  // Names, indexes and positions come from the registered rows and do not depend on the strings,
  // so they are the same as in a normal build.
  EXPECT_EQ(EntryText(*FindStdPropertyClass(IID_IKvLine)).back(), "Angle@10/18");
  EXPECT_EQ(EntryText(*FindStdPropertyClass(CLSID_KvsLeader)).front(), "Dim style@0/7");
  KVSPOSITION position = Maps().infoMap.GetStartPosition();
  while (position) {
    KvsStringW name;
    KvPropertyInfo info;
    Maps().infoMap.GetNextAssoc(position, name, info);
    // Only a coordinate suffix is left of a display name.
    const std::string display = Utf8(info.displayName);
    // The suffix is added to whatever was loaded, so "Center X" is displayed as " X" and "Length"
    // as an empty text.
    EXPECT_TRUE(display.empty() || display == " X" || display == " Y" || display == " Z") << Utf8(name);
    EXPECT_TRUE(info.category.IsEmpty()) << Utf8(name);
  }
  // An empty string does not split into the 15 or 9 names needed, so these maps stay empty.
  EXPECT_EQ(Maps().textJustifyNames.GetCount(), 0);
  EXPECT_EQ(Maps().mtextAttachmentNames.GetCount(), 0);
  // A list split from one string has no items when the string is missing, while a list with one
  // string id per item keeps its slots: the two spline methods remain as two empty texts.
  EXPECT_EQ(Maps().insertUnitNames.GetSize(), 0);
  EXPECT_EQ(ListText(Maps().splineMethodNames), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Maps().arrowBlockNames.GetCount(), 20);
  EXPECT_TRUE(Maps().generalCategoryName.IsEmpty());
}

// Each attach starts with every row registered and unconsumed, and nothing built.
TEST_F(StdPropertyTableTest, NewAttachStartsWithAllRows) {
  BuildStdPropertyMaps();
  // The precondition of this test: every row is consumed before the detach, so unconsumed rows
  // afterwards must come from the new attach.
  ASSERT_EQ(RowsOf(GUID_NULL).size(), 775u);
  DetachModuleObjects();
  AttachModuleObjects(kModuleDataObjects);
  EXPECT_EQ(Maps().table.GetSize(), 775);
  EXPECT_TRUE(RowsOf(GUID_NULL).empty());
  // The four entries without rows, which the attach makes itself; the other 32 wait for the build.
  EXPECT_EQ(Maps().classMap.GetCount(), 4);
  EXPECT_EQ(Maps().infoMap.GetCount(), 0);
  EXPECT_FALSE(HasStdProperties(IID_IUnknown));
  std::vector<std::string> announced;
  // The journal is not cleared in this test, so it also holds the announcements of the build
  // above. The second attach wrote last, hence only the final four lines are compared.
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("OnNewClassId ", 0) == 0) announced.push_back(line);
  std::vector<std::string> expected;
  for (const NamedKey& key : kEmptyEntryKeys) expected.push_back("OnNewClassId " + GuidText(key.key));
  // Must be an ASSERT: with fewer than four lines, end() - 4 would point before the start of the
  // vector.
  ASSERT_GE(announced.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(announced.end() - 4, announced.end()), expected);
}

// The lists from a string table the test sets.
TEST_F(StdPropertyTableTest, ListsFromTheStrings) {
  const HMODULE kvxctl = GetModuleHandleW(u"KvxCtl.dll");
  ASSERT_NE(kvxctl, nullptr);
  const WCHAR* k15 = u"a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to";
  const WCHAR* k14 = u"a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn";
  // The result is a function because it has to read the maps after the build for this case; the
  // table of cases is made before any build.
  struct Case {
    const char* what;
    std::vector<StringResource> strings;
    std::function<std::string()> result;
    std::string expected;
  } cases[] = {
      {"15 justification names",
       {{344, LANG_ENGLISH_US, k15}},
       [] {
         // The justification code 769 belongs to the eighth name, which is "h" in the string of
         // 15.
         KvsStringW name;
         Maps().textJustifyNames.Lookup(769, name);
         return std::to_string(Maps().textJustifyNames.GetCount()) + " " + Utf8(name);
       },
       "15 h"},
      {"14 justification names",
       {{344, LANG_ENGLISH_US, k14}},
       [] { return std::to_string(Maps().textJustifyNames.GetCount()); },
       "0"},
      {"9 attachments",
       {{345, LANG_ENGLISH_US, u"1\t2\t3\t4\t5\t6\t7\t8\t9"}},
       [] {
         // The codes run from 1 to 9 in the order of the string. The expected "9 19" is the count
         // 9, then the names "1" and "9" written together.
         KvsStringW first, last;
         Maps().mtextAttachmentNames.Lookup(1, first);
         Maps().mtextAttachmentNames.Lookup(9, last);
         return std::to_string(Maps().mtextAttachmentNames.GetCount()) + " " + Utf8(first) + Utf8(last);
       },
       "9 19"},
      {"10 attachments",
       {{345, LANG_ENGLISH_US, u"1\t2\t3\t4\t5\t6\t7\t8\t9\t10"}},
       [] { return std::to_string(Maps().mtextAttachmentNames.GetCount()); },
       "0"},
      {"a fixed list with a missing id",
       {{364, LANG_ENGLISH_US, u"shown"},
        {366, LANG_ENGLISH_US, u"hidden"},
        {367, LANG_ENGLISH_US, u"rendered"}},
       [] {
         // Id 365 is left out of the strings. Its slot stays as an empty item, so that the names
         // after it keep their indexes.
         std::string text;
         for (const std::string& item : ListText(Maps().shadePlotNames)) text += "[" + item + "]";
         return text;
       },
       "[shown][][hidden][rendered]"},
      {"split at TAB and at ';'",
       {{257, LANG_ENGLISH_US, u"none\tinch;es\tfeet"}, {543, LANG_ENGLISH_US, u"0d;0d00'\t;0d00'00\""}},
       [] {
         // Each string has its own separator. The units are split at TAB and keep the ';' in
         // "inch;es"; the angle formats are split at ';' and keep the TAB.
         std::string text;
         for (const std::string& item : ListText(Maps().insertUnitNames)) text += "[" + item + "]";
         text += " ";
         for (const std::string& item : ListText(Maps().dmsPrecisionNames)) text += "[" + item + "]";
         return text;
       },
       "[none][inch;es][feet] [0d][0d00'\t][0d00'00\"]"},
      {"the units left out of the linear formats",
       {{511, LANG_ENGLISH_US, u"s"},
        {514, LANG_ENGLISH_US, u"x"},
        {515, LANG_ENGLISH_US, u"y"},
        {518, LANG_ENGLISH_US, u"w"}},
       [] {
         // "x" and "y", set at 514 and 515, must not appear among the six linear formats, while
         // the alternate unit list has 8 items. An index into one list is therefore not valid for
         // the other.
         std::string text;
         for (const std::string& item : ListText(Maps().linearUnitFormatNames)) text += "[" + item + "]";
         return text + " " + std::to_string(Maps().altUnitFormatNames.GetSize());
       },
       "[s][][][][][w] 8"},
      {"arrowheads",
       {{617, LANG_ENGLISH_US, u"filled"}, {635, LANG_ENGLISH_US, u"none"}},
       [] {
         // The empty block name is a real key with a name of its own, so the result of this lookup
         // is tested too. "_CLOSED" has no string here and gives an empty name.
         KvsStringW filled, none, closed;
         const bool found = Maps().arrowBlockNames.Lookup(KvsStringW(), filled);
         Maps().arrowBlockNames.Lookup(KvsStringW(u"_NONE"), none);
         Maps().arrowBlockNames.Lookup(KvsStringW(u"_CLOSED"), closed);
         return std::to_string(found) + " " + Utf8(filled) + " " + Utf8(none) + " [" + Utf8(closed) + "]";
       },
       "1 filled none []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A string with the wrong number of names adds nothing to these maps. Without the removal the
    // 14-name case would still see the 15 names of the case before it and not the expected 0.
    Maps().textJustifyNames.RemoveAll();
    Maps().mtextAttachmentNames.RemoveAll();
    Maps().arrowBlockNames.RemoveAll();
    // Replaces the module's whole table, so an id that the case does not list is missing in this
    // build.
    kvs::standin::RegisterStringTable(kvxctl, c.strings.data(), c.strings.size());
    BuildStdPropertyMaps();
    EXPECT_EQ(c.result(), c.expected);
  }
  kvs::testing::kvxctl::setStringTableRegistered(true);
}

TEST_F(StdPropertyTableTest, RussianGeneralNames) {
  // Set before the build, because the maps store the loaded texts and a later change of language
  // would not reach them.
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  BuildStdPropertyMaps();
  EXPECT_EQ(Utf8(Maps().generalCategoryName), "Общие");
  EXPECT_EQ(Utf8(Maps().generalDisplayNames[0]), "Цвет");
  KvPropertyInfo info;
  // The search still uses the registered name "Layer"; the language changes the display texts and
  // not the keys.
  ASSERT_TRUE(FindStdPropertyInfo(KvsStringW(u"Layer"), info));
  EXPECT_EQ(Utf8(info.displayName), "Слой");
  EXPECT_EQ(Utf8(info.category), "Общие");
  // A text without a Russian string stays English.
  ASSERT_TRUE(FindStdPropertyInfo(KvsStringW(u"Center X"), info));
  EXPECT_EQ(Utf8(info.displayName), "Center X");
  // The number samples are resource texts as well, and the Russian one has a decimal comma.
  EXPECT_EQ(Utf8(Maps().decimalPrecisionNames[1]), "0,0");
  KvsStringW attachment;
  Maps().mtextAttachmentNames.Lookup(1, attachment);
  EXPECT_EQ(Utf8(attachment), "Вверху слева");
}

}  // namespace KVS_UNITY_ID
}  // namespace
