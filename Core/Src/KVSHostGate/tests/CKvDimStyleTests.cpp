// Tests of the dimension style snapshot: every getter slot over a record of distinct values, the
// zero-suppression flags, the setters, the object part, the three sources of a read and its failures.
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvsPtr.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DimStyleTestFixture.h"
#include "Dimensions/CKvDimStyle.h"
#include "EntCvt/CEntCvt.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Hr;
using kvs::testing::core::SlotRow;
using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Dump;
using kvs::testing::gate::GetterRows;
using kvs::testing::gate::Show;

using Expected = std::map<std::string, std::string>;

// Distinct host values by form, and the platform answers they must give. Each variable's value is made
// from its slot, so no two variables of a form hold the same value.
template <class Set>
void FillInt(const char* var, int slot, int, Set set, Expected& e) {
  EXPECT_EQ(set(slot), Acad::eOk) << var;
  e[var] = std::to_string(slot);
}
template <class Set>
void FillReal(const char* var, int slot, double, Set set, Expected& e) {
  // A quarter is exact in binary, so the stored and the expected number print alike: slot 79 gives
  // 79.25 and slot 85 gives 85.25, the figures the setter test names again.
  EXPECT_EQ(set(slot + 0.25), Acad::eOk) << var;
  e[var] = Show(slot + 0.25);
}
template <class Set>
void FillBool(const char* var, int, bool current, Set set, Expected& e) {
  // A flag has only two values, so it takes the opposite of what the record starts with; a getter
  // that answered the starting value would fail.
  EXPECT_EQ(set(!current), Acad::eOk) << var;
  e[var] = Show(!current);
}
template <class Set>
void FillSep(const char* var, int, ACHAR, Set set, Expected& e) {
  EXPECT_EQ(set(u','), Acad::eOk) << var;
  e[var] = ",";
}
template <class Set>
void FillText(const char* var, int slot, const ACHAR*, Set set, Expected& e) {
  const std::string text = "t" + std::to_string(slot);
  EXPECT_EQ(set(kvs::standin::FromUtf8(text).c_str()), Acad::eOk) << var;
  e[var] = text;
}
template <class Set>
void FillColor(const char* var, int slot, const AcCmColor&, Set set, Expected& e) {
  AcCmColor color;
  // The remainder keeps the index within 1 to 200, away from 0 and 256, which the host reads as by
  // block and by layer. Slot 7 gives index 8.
  color.setColorIndex(static_cast<Adesk::Int16>(slot % 200 + 1));
  EXPECT_EQ(set(color), Acad::eOk) << var;
  e[var] = Show(CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(slot % 200 + 1)));
}
// The arrow kinds come from the gate's arrow name table, compared without case.
template <class Set>
void FillArrow(const char* var, int, const AcDbObjectId&, Set set, Expected& e) {
  // A new arrow variable needs a row here, because at() throws for a name the map lacks.
  static const std::map<std::string, std::pair<const ACHAR*, int>> arrows = {{"DIMBLK", {u"_Oblique", 3}},
                                                                             {"DIMBLK1", {u"_Open30", 5}},
                                                                             {"DIMBLK2", {u"_SMALL", 12}},
                                                                             {"DIMLDRBLK", {u"_dot", 14}}};
  EXPECT_EQ(set(arrows.at(var).first), Acad::eOk) << var;
  e[var] = std::to_string(arrows.at(var).second);
}
template <class Set>
void FillWeight(const char* var, int, AcDb::LineWeight, Set set, Expected& e) {
  // DIMLWD gets 0.50 mm and any other weight variable 2.11 mm, so a getter that reads the wrong
  // one of the two is noticed.
  const bool dim = std::string(var) == "DIMLWD";
  EXPECT_EQ(set(dim ? AcDb::kLnWt050 : AcDb::kLnWt211), Acad::eOk) << var;
  e[var] = dim ? "50" : "211";
}
template <class Set>
void FillVisible(const char* var, int, bool, Set set, Expected& e) {
  // The values differ within each pair and between the two pairs: index 0 is suppressed for DIMSE
  // but not for DIMSD, and index 1 the other way round. Swapped indexes and swapped variables both
  // show up.
  static const std::map<std::string, bool> suppressed = {
      {"DIMSE1", true}, {"DIMSE2", false}, {"DIMSD1", false}, {"DIMSD2", true}};
  EXPECT_EQ(set(suppressed.at(var)), Acad::eOk) << var;
  // The host stores suppression while the platform answers visibility, so the expectation is
  // inverted: DIMSE1 set to true is expected as false.
  e[var] = Show(!suppressed.at(var));
}

// Adds three linetypes to the base fixture and can build a style record with its variables filled
// through the slot tables, returning the answers the getters must then give.
class DimStyleSnapshotTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    // FillLtype picks from this list by position, so the order matters: DASHED serves DIMLTYPE,
    // HIDDEN serves DIMLTEX1 and CENTER serves DIMLTEX2.
    for (const ACHAR* name : {u"DASHED", u"HIDDEN", u"CENTER"})
      m_linetypes.push_back(AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, name));
  }

  // A record "Every" whose variables all hold distinct values; the expected answers by variable.
  Expected AddEvery() {
    Expected e;
    AddDimStyle(u"Every", [&](AcDbDimStyleTableRecord* r) {
// The Form column of a table row selects the Fill function and the variable's name becomes the key
// in the expected map. A row with slot 85, stem gap and form Real calls FillReal with 85,
// r->dimgap() and a lambda around r->setDimgap. A new form therefore needs a Fill function of its
// own.
#define KVS_FILL(slot, Getter, Setter, Kind, VAR, stem, Form) \
  Fill##Form(                                                 \
      #VAR, slot, r->dim##stem(), [&](auto v) { return r->setDim##stem(v); }, e);
// Both variables of a pair are passed the same slot, so a form that must tell them apart goes by
// the variable name, as FillArrow, FillVisible and FillLtype do.
#define KVS_FILL_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form)          \
  Fill##Form(                                                                        \
      #VAR1, slot, r->dim##stem1(), [&](auto v) { return r->setDim##stem1(v); }, e); \
  Fill##Form(                                                                        \
      #VAR2, slot, r->dim##stem2(), [&](auto v) { return r->setDim##stem2(v); }, e);
      KVS_DIM_PLAIN_SLOTS(KVS_FILL)
      KVS_DIM_PAIR_SLOTS(KVS_FILL_PAIR)
#undef KVS_FILL
#undef KVS_FILL_PAIR
      EXPECT_EQ(r->setDimtxsty(m_trueType), Acad::eOk);
    });
    // The getter rows also ask with an index past 1, which must answer like the second variable; 7
    // is the index tried.
    e["DIMBLK2 (index 7)"] = e["DIMBLK2"];
    e["DIMSE2 (index 7)"] = e["DIMSE2"];
    e["DIMSD2 (index 7)"] = e["DIMSD2"];
    e["DIMTXSTY"] = "TT";
    e["name"] = "Every";
    e["kind"] = "0";
    return e;
  }

  // A member, unlike the other Fill functions, because it needs m_linetypes; the macros reach it
  // through the this pointer that the lambda in AddEvery captures.
  template <class Set>
  void FillLtype(const char* var, int, const AcDbObjectId&, Set set, Expected& e) {
    const std::string name(var);
    const AcDbObjectId id = m_linetypes[name == "DIMLTYPE" ? 0 : name == "DIMLTEX1" ? 1 : 2];
    EXPECT_EQ(set(id), Acad::eOk) << var;
    const std::int32_t code = CEntCvt::GetLinetypeCode(id);
    EXPECT_GE(code, 1001) << "a linetype of the drawing, not by block or by layer";
    e[var] = std::to_string(code);
  }

  std::vector<AcDbObjectId> m_linetypes;
};

// ---- Getters ------------------------------------------------------------------------------------------

TEST_F(DimStyleSnapshotTest, EveryGetterSlotAnswersTheRecordInThePlatformsForm) {
  Expected expected = AddEvery();
  MObjPtr<CKvDimStyle> style = Read(u"Every");
  IKvDimStyle* slots = style.p;
  for (const auto& row : GetterRows()) {
    if (row.slot >= 37 && row.slot <= 71) continue;  // the zero flags have their own table
    SCOPED_TRACE("slot " + std::to_string(row.slot) + " " + row.name);
    // The effective decimals are expected to be those of DIMALTD while DIMALT is on. FillBool
    // turned DIMALT on by inverting its starting value, and the first check holds that premise.
    if (row.name == "effective decimals") {
      EXPECT_EQ(expected.at("DIMALT"), "true");
      EXPECT_EQ(row.get(slots), expected.at("DIMALTD"));
      continue;
    }
    // Stops the test with the slot's trace when a getter row has no expectation; the at() below
    // would throw instead.
    ASSERT_TRUE(expected.count(row.name));
    EXPECT_EQ(row.get(slots), expected.at(row.name));
  }
  // The expected codes come from the converter itself, so one code shared by all three linetypes
  // would pass the loop. This check keeps them distinct.
  EXPECT_EQ(std::set<std::string>({expected["DIMLTYPE"], expected["DIMLTEX1"], expected["DIMLTEX2"]}).size(),
            3u);
}

TEST_F(DimStyleSnapshotTest, ZeroSuppressionFlagsFollowTheirVariablesBits) {
  AddDimStyle(u"Zeros");
  // Low two bits → (zero feet suppressed, zero inches suppressed).
  const bool feet[4] = {true, false, false, true};
  // Read with the array above, 0 suppresses both, 1 shows both, 2 suppresses only the inches and 3
  // only the feet.
  const bool inches[4] = {true, false, true, false};
  // Sixteen values cover each combination of the four bits. Value 6 shows feet, suppresses inches,
  // hides leading zeros and shows trailing ones.
  for (int value = 0; value < 16; ++value) {
    SCOPED_TRACE("value " + std::to_string(value));
    Change(u"Zeros", [&](AcDbDimStyleTableRecord* r) {
      r->setDimzin(value);
      r->setDimtzin(value);
      r->setDimaltz(value);
      r->setDimalttz(value);
      // The angular variable is checked for 0 to 3 only, so the upper bits are dropped: value 6
      // stores 2, which shows leading zeros and hides trailing ones.
      r->setDimazin(value & 3);
    });
    MObjPtr<CKvDimStyle> s = Read(u"Zeros");
    const bool leading = (value & 4) == 0, trailing = (value & 8) == 0;
    // Four groups of four: leading, trailing, feet, inches, each ordered primary, tolerance,
    // alternate, alternate tolerance. The expected vector below follows the same grouping, so the
    // two must change together.
    const std::vector<bool> answers = {
        s->IsLeadingZeroShown(),        s->IsToleranceLeadingZeroShown(),
        s->IsAltLeadingZeroShown(),     s->IsAltToleranceLeadingZeroShown(),
        s->IsTrailingZeroShown(),       s->IsToleranceTrailingZeroShown(),
        s->IsAltTrailingZeroShown(),    s->IsAltToleranceTrailingZeroShown(),
        s->IsZeroFeetSuppressed(),      s->IsToleranceZeroFeetSuppressed(),
        s->IsAltZeroFeetSuppressed(),   s->IsAltToleranceZeroFeetSuppressed(),
        s->IsZeroInchesSuppressed(),    s->IsToleranceZeroInchesSuppressed(),
        s->IsAltZeroInchesSuppressed(), s->IsAltToleranceZeroInchesSuppressed()};
    const bool f = feet[value & 3], i = inches[value & 3];
    EXPECT_EQ(answers, std::vector<bool>({leading, leading, leading, leading, trailing, trailing, trailing,
                                          trailing, f, f, f, f, i, i, i, i}));
    // DIMAZIN 0..3: bit 1 hides the leading zeros, bit 2 the trailing ones.
    EXPECT_EQ(s->IsAngularLeadingZeroShown(), (value & 1) == 0);
    EXPECT_EQ(s->IsAngularTrailingZeroShown(), (value & 2) == 0);
  }
}

// ---- Setters and the object part ------------------------------------------------------------------------

template <class T>
T SampleArg() {
  return T(1);
}
// T(1) on a pointer type would turn the number 1 into an address, so text arguments need a real
// string.
template <>
const WCHAR* SampleArg<const WCHAR*>() {
  return u"x";
}

// Builds the rows of the setters that must answer E_NOTIMPL. A setter's slot is its getter's plus
// one. The lambdas keep the bare pointer, so the style must outlive the rows.
std::vector<SlotRow> SetterRows(IKvDimStyle* s) {
  std::vector<SlotRow> rows;
  const std::string notImpl = Hr(E_NOTIMPL);
#define KVS_SET_NotImpl(slot, Setter, Form) \
  rows.push_back({slot + 1, [s] { return Hr(s->Setter(SampleArg<KvDimArg_##Form>())); }, notImpl});
// Rows of these two kinds expand to nothing; their setters, at slots 80 and 86, are checked by
// hand in the test below.
#define KVS_SET_Keep(slot, Setter, Form)
#define KVS_SET_Store(slot, Setter, Form)
#define KVS_SET(slot, Getter, Setter, Kind, VAR, stem, Form) KVS_SET_##Kind(slot, Setter, Form)
// Each paired setter is tried with both indexes and so gives two rows for one slot, which is why
// the test counts distinct slots and not rows.
#define KVS_SET_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form)                             \
  rows.push_back({slot + 1, [s] { return Hr(s->Setter(0, SampleArg<KvDimArg_##Form>())); }, notImpl}); \
  rows.push_back({slot + 1, [s] { return Hr(s->Setter(1, SampleArg<KvDimArg_##Form>())); }, notImpl});
#define KVS_SET_ZERO(slot, Getter, Setter, VAR, stem, Rule) \
  rows.push_back({slot + 1, [s] { return Hr(s->Setter(true)); }, notImpl});
  KVS_DIM_PLAIN_SLOTS(KVS_SET)
  KVS_DIM_PAIR_SLOTS(KVS_SET_PAIR)
  KVS_DIM_ZERO_SLOTS(KVS_SET_ZERO)
#undef KVS_SET_NotImpl
#undef KVS_SET_Keep
#undef KVS_SET_Store
#undef KVS_SET
#undef KVS_SET_PAIR
#undef KVS_SET_ZERO
  rows.push_back({14, [s] { return Hr(s->SetEffectiveDecimals(4)); }, notImpl});
  rows.push_back({74, [s] { return Hr(s->SetTextStyleName(u"TT")); }, notImpl});
  return rows;
}

TEST_F(DimStyleSnapshotTest, SettersChangeNothingButTheGapOfTheSnapshot) {
  AddEvery();
  MObjPtr<CKvDimStyle> style = Read(u"Every");
  IKvDimStyle* s = style.p;
  const std::vector<std::string> before = Dump(s);
  m_monitor.close();
  std::vector<SlotRow> rows = SetterRows(s);
  std::set<int> setterSlots;
  for (const SlotRow& row : rows) setterSlots.insert(row.slot);
  EXPECT_EQ(setterSlots.size(), 87u) << "every setter slot but 80 and 86";
  EXPECT_FALSE(setterSlots.count(80) || setterSlots.count(86));
  // SetScale is judged by its effect: after 9.0 is passed, the getter must still give 79.25, the
  // value FillReal stored for slot 79.
  rows.push_back({80,
                  [s] {
                    s->SetScale(9.0);
                    return Show(s->GetScale());
                  },
                  Show(79.25)});
  kvs::testing::core::RunSlotTable(rows);
  // Must stay ahead of the SetGap row, which does change the snapshot and would make the dumps
  // differ.
  EXPECT_EQ(Dump(s), before);

  // The set is listed before the get, since 9.5 is expected only after it.
  kvs::testing::core::RunSlotTable({{86, [s] { return Hr(s->SetGap(9.5)); }, Hr(S_OK)},
                                    {85, [s] { return Show(s->GetGap()); }, "9.5"},
                                    {182, [&] { return Show(style->IsUnsetFlag()); }, "false"},
                                    {183, [&] { return Show(style->GetReserved()); }, "0"}});
  EXPECT_EQ(Stored<double>(u"Every", [](const AcDbDimStyleTableRecord& r) { return r.dimgap(); }), 85.25)
      << "the drawing keeps its gap";
}

TEST_F(DimStyleSnapshotTest, AnswersItsOwnIdAndIsFreedWhenReleased) {
  AddDimStyle(u"Plan");
  // Counts are compared with this baseline, because other live blocks may have the same size.
  const std::ptrdiff_t before = kvs::testing::core::CountObjectBlocks(sizeof(CKvDimStyle));
  auto* style = new CKvDimStyle;
  // The test holds this one reference by hand, without a smart pointer, so that the Release below
  // is the last one and frees the object.
  style->AddRef();
  EXPECT_EQ(kvs::testing::core::CountObjectBlocks(sizeof(CKvDimStyle)), before + 1);
  // Compares addresses: the answer must be the shared IID constant itself, not an equal copy.
  EXPECT_EQ(style->getTypeID(), &IID_IKvDimStyle);
  kvs::testing::core::RunQueryTable(style,
                                    {{"IKvDimStyle", IID_IKvDimStyle, static_cast<IKvDimStyle*>(style)},
                                     {"IKvObject", IID_IKvObject, static_cast<IKvObject*>(style)},
                                     {"IKvLayer", IID_IKvLayer, nullptr}});
  EXPECT_EQ(style->ReadDimStyle(u"Plan"), S_OK);
  // A reference left over from the queries or the read would keep the object alive here and fail
  // the count below.
  style->Release();
  EXPECT_EQ(kvs::testing::core::CountObjectBlocks(sizeof(CKvDimStyle)), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
