// The dimension variables between a host dimension and the platform dimension's record: each written
// once when it differs and then no more, read back as written, the zero-suppression bits, DIMGAP's
// sign, the text style made when missing, the sides, the arrow blocks, the measurement factor and the
// adapter's dimension scale.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvDimArrowType.h"
#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"
#include "KVSHostGate/KvArrowTypes.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvdim::ExchangeParty;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }

// Every field the variables exchange, as one text, so two records compare at once and a difference
// shows by name.
std::string Variables(const KvDimensionData& r) {
  std::ostringstream out;
  out << "style=" << Utf8(r.dimStyleName) << " txsty=" << Utf8(r.textStyleName) << std::hex << " flags=0x"
      << r.dimFlags << std::dec << " adec=" << r.dimadec << " altd=" << r.dimaltd << " altf=" << r.dimaltf
      << " altrnd=" << r.dimaltrnd << " alttd=" << r.dimalttd << " alttz=" << r.dimalttz << " altu=" << r.dimaltu
      << " altz=" << r.dimaltz << " apost=" << Utf8(r.dimapost) << " asz=" << r.dimasz << " atfit=" << r.dimatfit
      << " aunit=" << r.dimaunit << " azin=" << r.dimazin << " blk=" << r.dimblkArrow << " blk1=" << r.dimblk1Arrow
      << " blk2=" << r.dimblk2Arrow << " cen=" << r.dimcen << " clrd=" << r.dimclrd << " clre=" << r.dimclre
      << " clrt=" << r.dimclrt << " dec=" << r.dimdec << " dle=" << r.dimdle << " dli=" << r.dimdli
      << " dsep=" << r.dimdsep << " exe=" << r.dimexe << " exo=" << r.dimexo << " frac=" << r.dimfrac
      << " gap=" << r.dimgap << " just=" << r.dimjust << " ldrblk=" << r.dimldrblkArrow << " lfac=" << r.dimlfac
      << " lunit=" << r.dimlunit << " lwd=" << r.dimlwd << " lwe=" << r.dimlwe << " post=" << Utf8(r.dimpost)
      << " rnd=" << r.dimrnd << " tad=" << r.dimtad << " tdec=" << r.dimtdec << " tfac=" << r.dimtfac
      << " tm=" << r.dimtm << " tmove=" << r.dimtmove << " tolj=" << r.dimtolj << " tp=" << r.dimtp
      << " tsz=" << r.dimtsz << " tvp=" << r.dimtvp << " txt=" << r.dimtxt << " tzin=" << r.dimtzin
      << " zin=" << r.dimzin << " fxlen=" << r.dimfxlen << " jogang=" << r.dimjogang << " tfill=" << r.dimtfill
      << " tfillclr=" << r.dimtfillclr << " arcsym=" << r.dimarcsym << " ltype=" << r.dimltype
      << " ltex1=" << r.dimltex1 << " ltex2=" << r.dimltex2 << " mzf=" << r.dimmzf << " mzs=" << Utf8(r.dimmzs)
      << " altmzf=" << r.dimaltmzf << " altmzs=" << Utf8(r.dimaltmzs);
  return out.str();
}

// A style manager that makes a missing text style in the working drawing (or refuses) and notes the
// names it was asked for.
class CreatingStyleManager final : public IKvStyleManager {
 public:
  KvsStringW CurrentTextStyle(bool) override { return u"Standard"; }
  double GetCurrentScale(bool) override { return 1.0; }
  HRESULT SetCurrentScale(double, bool) override { return S_OK; }
  HRESULT GetStandardLinetypeName(std::int32_t, KvsStringW&) override { return E_FAIL; }
  std::int32_t GetStandardLinetypeIndex(const WCHAR*) override { return 0; }
  DWORD GetLineTypeColor(std::int32_t, std::int32_t) override { return 0xFE000000; }
  std::int32_t GetLineTypeWeight(std::int32_t, std::int32_t) override { return -1; }
  HRESULT GetScaleByName(const WCHAR*, double&, bool) override { return E_FAIL; }
  HRESULT CreateTextStyle(const WCHAR* name, IKvTextStyle** style) override {
    created.push_back(kvs::standin::ToUtf8(name));
    if (style) *style = nullptr;
    if (refuse) return E_FAIL;
    AcDbTextStyleTable* table = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk)
      return E_FAIL;
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(name);
    AcDbObjectId id;
    const Acad::ErrorStatus es = table->add(id, record);
    record->close();
    table->close();
    return es == Acad::eOk ? S_OK : E_FAIL;
  }
  std::vector<std::string> created;
  bool refuse = false;
};

// The arrow block names asked for, as "<kind>".
std::vector<std::int32_t> gNameKinds;
KvsStringW RecordingArrowName(const AcDbDimension* pDim, std::int32_t kind) {
  gNameKinds.push_back(kind);
  return KvGetDimArrowBlockNameDefault(pDim, kind);
}

class DimensionVariablesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    CEntCvt::ResetCaches();
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &m_holder), S_OK);
    m_platform = m_holder->dimension();
    m_party.sink = static_cast<IKvEntity*>(m_platform);
    m_party.data = &m_platform->record;
    m_dim = Append(new AcDbRotatedDimension);
    m_previousStyles = gpKvStyleManager;
  }
  void TearDown() override {
    gpKvStyleManager = m_previousStyles;
    SetDimArrowBlockNameHook(nullptr);
    gNameKinds.clear();
    m_holder->Release();
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }

  KvDimensionData& Record() { return m_platform->record; }

  void Edit(const std::function<void(AcDbDimension&)>& edit) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_dim, AcDb::kForWrite), Acad::eOk);
    edit(*AcDbDimension::cast(object));
    object->close();
  }
  template <class T>
  T Get(const std::function<T(const AcDbDimension&)>& get) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_dim, AcDb::kForRead), Acad::eOk);
    T value = get(*AcDbDimension::cast(object));
    object->close();
    return value;
  }
  // set's variable writes, then its writes after the text, on the dimension open for write; the host.dim
  // names they wrote.
  std::vector<std::string> Write() {
    kvs::testing::journal("host.dim").clear();
    Edit([&](AcDbDimension& d) {
      kvdim::WriteDimensionVariables(&d, m_party);
      kvdim::WriteDimensionFactors(&d, m_party);
    });
    std::vector<std::string> names;
    for (const std::string& line : kvs::testing::journal("host.dim").lines()) names.push_back(line.substr(line.rfind(' ') + 1));
    return names;
  }
  // get's variable reads into the record, the dimension open for read.
  void Read() {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_dim, AcDb::kForRead), Acad::eOk);
    kvdim::ReadDimensionVariables(AcDbDimension::cast(object), m_party);
    object->close();
  }

  kvs::testing::TestDimensionHolder* m_holder = nullptr;
  kvs::testing::TestDimension* m_platform = nullptr;
  ExchangeParty m_party;
  AcDbObjectId m_dim;
  IKvStyleManager* m_previousStyles = nullptr;
};

// A record whose every variable differs from the host's writes each once (the arrowheads to DIMBLK1 and
// DIMBLK2 under DIMSAH on, DIMALTF after DIMTAD), a second write writes nothing, and a read gives back
// the record: colours, lineweights and linetypes through the conversions, DIMGAP's sign through its bit.
TEST_F(DimensionVariablesTest, EveryDifferingVariableIsWrittenOnceAndReadBack) {
  AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, u"Other");
  AddRecord(&AcDbDatabase::getTextStyleTable, new AcDbTextStyleTableRecord, u"Notes");
  Read();
  KvDimensionData& r = Record();
  r.dimStyleName = u"Other";
  r.textStyleName = u"Notes";
  r.dimFlags ^= KVS_DIMFLAG_ALT | KVS_DIMFLAG_LIM | KVS_DIMFLAG_SAH | KVS_DIMFLAG_SD1 | KVS_DIMFLAG_SD2 |
                KVS_DIMFLAG_SE1 | KVS_DIMFLAG_SE2 | KVS_DIMFLAG_SOXD | KVS_DIMFLAG_TIH | KVS_DIMFLAG_TIX |
                KVS_DIMFLAG_TOFL | KVS_DIMFLAG_TOH | KVS_DIMFLAG_TOL | KVS_DIMFLAG_FXLENON | KVS_DIMFLAG_UPT |
                KVS_DIMFLAG_TXTDIRECTION | KVS_DIMFLAG_GAP_NEGATIVE;
  for (std::int32_t* field : {&r.dimadec, &r.dimaltd, &r.dimalttd, &r.dimaltu, &r.dimatfit, &r.dimaunit, &r.dimdec,
                              &r.dimfrac, &r.dimjust, &r.dimlunit, &r.dimtad, &r.dimtdec, &r.dimtmove, &r.dimtolj,
                              &r.dimtfill, &r.dimarcsym})
    *field += 1;
  for (double* field : {&r.dimaltf, &r.dimaltrnd, &r.dimasz, &r.dimcen, &r.dimdle, &r.dimdli, &r.dimexe, &r.dimexo,
                        &r.dimlfac, &r.dimrnd, &r.dimtfac, &r.dimtm, &r.dimtp, &r.dimtsz, &r.dimtvp, &r.dimtxt,
                        &r.dimfxlen, &r.dimjogang, &r.dimmzf, &r.dimaltmzf})
    *field += 0.5;
  r.dimalttz ^= 0xC;
  r.dimaltz ^= 0x4;
  r.dimtzin ^= 0x8;
  r.dimzin ^= 0xC;
  r.dimazin ^= 0x3;
  r.dimapost = u"[]";
  r.dimpost = u"<> mm";
  r.dimmzs = u"cm";
  r.dimaltmzs = u"in";
  r.dimdsep = u',';
  r.dimclrd = static_cast<std::int32_t>(CEntCvt::ColorFromIndex(1));
  r.dimclre = static_cast<std::int32_t>(KVS_COLOR_TRUE | 0x102030);
  r.dimclrt = static_cast<std::int32_t>(CEntCvt::ColorFromIndex(5));
  r.dimtfillclr = static_cast<std::int32_t>(CEntCvt::ColorFromIndex(2));
  r.dimlwd = 50;
  r.dimlwe = KVS_LINEWEIGHT_BYLAYER;
  r.dimltype = CEntCvt::GetLinetypeCode(m_db->continuousLinetype());
  r.dimltex1 = KVS_LT_BYLAYER;
  r.dimltex2 = CEntCvt::GetLinetypeCode(m_db->continuousLinetype());
  r.dimblk1Arrow = 3;
  r.dimblk2Arrow = 5;
  r.dimldrblkArrow = 14;
  const std::string written = Variables(r);

  const std::vector<std::string> names = Write();
  EXPECT_THAT(names, UnorderedElementsAreArray(std::vector<std::string>{
                         "dimensionStyle", "DIMALT", "DIMLIM", "DIMSAH", "DIMSOXD", "DIMTIH", "DIMTIX", "DIMTOFL",
                         "DIMTOH", "DIMTOL", "DIMFXLENON", "DIMUPT", "DIMTXTDIRECTION", "DIMADEC", "DIMALTD",
                         "DIMALTRND", "DIMALTTD", "DIMALTTZ", "DIMALTU", "DIMALTZ", "DIMAPOST", "DIMASZ",
                         "DIMATFIT", "DIMAUNIT", "DIMAZIN", "DIMCEN", "DIMCLRD", "DIMCLRE", "DIMCLRT", "DIMDEC",
                         "DIMDLE", "DIMDLI", "DIMDSEP", "DIMEXE", "DIMEXO", "DIMFRAC", "DIMGAP", "DIMJUST",
                         "DIMLDRBLK", "DIMLUNIT", "DIMLWD", "DIMLWE", "DIMPOST", "DIMRND", "DIMTAD", "DIMALTF",
                         "DIMTDEC", "DIMTFAC", "DIMTM", "DIMTMOVE", "DIMTOLJ", "DIMTP", "DIMTSZ", "DIMTVP",
                         "DIMTXSTY", "DIMTXT", "DIMTZIN", "DIMZIN", "DIMFXLEN", "DIMJOGANG", "DIMTFILL",
                         "DIMTFILLCLR", "DIMARCSYM", "DIMLTYPE", "DIMLTEX1", "DIMLTEX2", "DIMMZF", "DIMMZS",
                         "DIMALTMZF", "DIMALTMZS", "DIMSD1", "DIMSD2", "DIMSE1", "DIMSE2", "DIMBLK1", "DIMBLK2",
                         "DIMLFAC"}));
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_EQ(at("DIMALTF"), at("DIMTAD") + 1);
  EXPECT_LT(at("dimensionStyle"), at("DIMALT"));
  EXPECT_LT(at("DIMSAH"), at("DIMBLK1"));
  EXPECT_THAT(Write(), IsEmpty());
  EXPECT_EQ(Get<double>([](const AcDbDimension& d) { return d.dimgap(); }), -(r.dimgap));

  m_platform->record = kvs::testing::TestDimensionRecord();
  Read();
  EXPECT_EQ(Variables(Record()), written);
}

// Through the whole write: the variables that differ are written once among the rest, and a second
// write of the same record finds nothing to change.
TEST_F(DimensionVariablesTest, SecondSetWritesNothing) {
  Read();
  Record().dimasz = 4.5;
  Record().dimFlags |= KVS_DIMFLAG_SE2 | KVS_DIMFLAG_GAP_NEGATIVE;
  Record().dimzin = 0x8;
  kvs::testing::journal("host.dim").clear();
  Edit([&](AcDbDimension& d) { EXPECT_EQ(KvDbDimension::set(&d, m_party.sink), S_OK); });
  std::vector<std::string> names;
  for (const std::string& line : kvs::testing::journal("host.dim").lines()) names.push_back(line.substr(line.rfind(' ') + 1));
  for (const char* name : {"DIMASZ", "DIMSE2", "DIMGAP", "DIMZIN"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  kvs::testing::journal("host.dim").clear();
  Edit([&](AcDbDimension& d) { EXPECT_EQ(KvDbDimension::set(&d, m_party.sink), S_OK); });
  EXPECT_THAT(kvs::testing::journal("host.dim").lines(), IsEmpty());
}

// Only the exchanged bits of a zero-suppression word travel: the host keeps its other bits, the record
// its own.
TEST_F(DimensionVariablesTest, ZeroSuppressionExchangesItsBitsOnly) {
  using Field = std::int32_t KvDimensionData::*;
  using Getter = int (AcDbDimension::*)() const;
  using Setter = Acad::ErrorStatus (AcDbDimension::*)(int);
  struct Case {
    const char* name;
    Field field;
    Getter get;
    Setter set;
    int host;           // the host's word before the write
    std::int32_t record;
    int written;        // the host's word after it
    std::int32_t read;  // what a record holding 0x30 reads back
  };
  const Case cases[] = {
      {"DIMZIN", &KvDimensionData::dimzin, &AcDbDimension::dimzin, &AcDbDimension::setDimzin, 0x3, 0x9, 0xB, 0x38},
      {"DIMTZIN", &KvDimensionData::dimtzin, &AcDbDimension::dimtzin, &AcDbDimension::setDimtzin, 0xF, 0x0, 0x3, 0x30},
      {"DIMALTZ", &KvDimensionData::dimaltz, &AcDbDimension::dimaltz, &AcDbDimension::setDimaltz, 0x1, 0x6, 0x5, 0x34},
      {"DIMALTTZ", &KvDimensionData::dimalttz, &AcDbDimension::dimalttz, &AcDbDimension::setDimalttz, 0x2, 0xC, 0xE,
       0x3C},
      {"DIMAZIN", &KvDimensionData::dimazin, &AcDbDimension::dimazin, &AcDbDimension::setDimazin, 0xC, 0x9, 0xD, 0x31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit([&](AcDbDimension& d) { EXPECT_EQ((d.*c.set)(c.host), Acad::eOk); });
    Read();
    Record().*c.field = c.record;
    Write();
    EXPECT_EQ(Get<int>([&](const AcDbDimension& d) { return (d.*c.get)(); }), c.written);
    Record().*c.field = 0x30;
    Read();
    EXPECT_EQ(Record().*c.field, c.read);
  }
}

// DIMGAP's sign travels in its own bit; the record keeps the magnitude.
TEST_F(DimensionVariablesTest, GapSignTravelsInItsBit) {
  struct Case {
    double host;
    double record;
    bool negative;
    double written;
  } cases[] = {{-1.5, 1.5, true, -1.5}, {0.8, 0.8, false, 0.8}, {0.8, 2.0, true, -2.0}, {-0.8, -3.0, false, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Edit([&](AcDbDimension& d) { d.setDimgap(c.host); });
    Read();
    EXPECT_EQ(Record().dimgap, std::fabs(c.host));
    EXPECT_EQ(Record().hasDimFlag(KVS_DIMFLAG_GAP_NEGATIVE), c.host < 0.0);
    Record().dimgap = c.record;
    Record().dimFlags = c.negative ? KVS_DIMFLAG_GAP_NEGATIVE : 0;
    Write();
    EXPECT_EQ(Get<double>([](const AcDbDimension& d) { return d.dimgap(); }), c.written);
  }
}

// A text style the drawing lacks is made through the style manager and then taken; a refused making
// leaves the host's style.
TEST_F(DimensionVariablesTest, MissingTextStyleIsMade) {
  CreatingStyleManager manager;
  gpKvStyleManager = &manager;
  Read();
  const AcDbObjectId before = Get<AcDbObjectId>([](const AcDbDimension& d) { return d.dimtxsty(); });

  manager.refuse = true;
  Record().textStyleName = u"Made";
  EXPECT_THAT(Write(), IsEmpty());
  EXPECT_EQ(Get<AcDbObjectId>([](const AcDbDimension& d) { return d.dimtxsty(); }), before);

  manager.refuse = false;
  EXPECT_THAT(Write(), ElementsAre("DIMTXSTY"));
  EXPECT_THAT(manager.created, ElementsAre("Made", "Made"));
  Record().textStyleName.Empty();
  Read();
  EXPECT_EQ(Utf8(Record().textStyleName), "Made");
  EXPECT_THAT(Write(), IsEmpty());
  EXPECT_EQ(manager.created.size(), 2u);
}

// A dimension style the drawing does not hold, or no name at all, leaves the host's style; a held one
// is taken by its name.
TEST_F(DimensionVariablesTest, DimensionStyleByName) {
  const AcDbObjectId other = AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, u"Other");
  Read();
  for (const char16_t* name : {u"Nowhere", u""}) {
    Record().dimStyleName = name;
    EXPECT_THAT(Write(), IsEmpty());
    EXPECT_TRUE(Get<AcDbObjectId>([](const AcDbDimension& d) { return d.dimensionStyle(); }).isNull());
  }
  Record().dimStyleName = u"Other";
  EXPECT_THAT(Write(), ElementsAre("dimensionStyle"));
  EXPECT_EQ(Get<AcDbObjectId>([](const AcDbDimension& d) { return d.dimensionStyle(); }), other);
}

// Host side 1's DIMSE, DIMSD and arrowhead are the record's first side, or its second when the platform
// dimension reports its sides exchanged; the write takes them back to the same host side.
TEST_F(DimensionVariablesTest, SidesFollowTheExchange) {
  for (const bool exchanged : {false, true}) {
    SCOPED_TRACE(exchanged);
    m_party.sidesExchanged = exchanged;
    Edit([](AcDbDimension& d) {
      d.setDimsah(true);
      d.setDimse1(true);
      d.setDimse2(false);
      d.setDimsd1(true);
      d.setDimsd2(false);
      d.setDimblk1(u"_OBLIQUE");
      d.setDimblk2(u"_DOT");
    });
    Read();
    const std::uint32_t firstBits = KVS_DIMFLAG_SE1 | KVS_DIMFLAG_SD1;
    const std::uint32_t secondBits = KVS_DIMFLAG_SE2 | KVS_DIMFLAG_SD2;
    EXPECT_EQ(Record().dimFlags & (firstBits | secondBits), exchanged ? secondBits : firstBits);
    EXPECT_EQ(Record().dimblk1Arrow, exchanged ? 14 : 3);
    EXPECT_EQ(Record().dimblk2Arrow, exchanged ? 3 : 14);

    // The record's first side now names the other host side.
    Record().dimFlags = (Record().dimFlags & ~(firstBits | secondBits)) | firstBits;
    Record().dimblk1Arrow = 3;
    Record().dimblk2Arrow = 14;
    Write();
    EXPECT_EQ(Get<bool>([](const AcDbDimension& d) { return d.dimse1(); }), !exchanged);
    EXPECT_EQ(Get<bool>([](const AcDbDimension& d) { return d.dimsd2(); }), exchanged);
    EXPECT_EQ(Get<int>([](const AcDbDimension& d) { return KvGetDimArrowType(&d, 0); }), exchanged ? 14 : 3);
    EXPECT_EQ(Get<int>([](const AcDbDimension& d) { return KvGetDimArrowType(&d, 1); }), exchanged ? 3 : 14);
  }
}

// With DIMSAH on only a side whose kind differs is written, to its own block; with DIMSAH off DIMBLK is
// written once for both sides. DIMLDRBLK goes through the arrow block name of its kind.
TEST_F(DimensionVariablesTest, ArrowBlocksByDimsah) {
  SetDimArrowBlockNameHook(&RecordingArrowName);
  Read();
  Record().dimFlags |= KVS_DIMFLAG_SAH;
  Record().dimblk2Arrow = 5;
  EXPECT_THAT(Write(), ElementsAre("DIMSAH", "DIMBLK2"));
  EXPECT_THAT(gNameKinds, ElementsAre(5));

  gNameKinds.clear();
  Record().dimFlags &= ~KVS_DIMFLAG_SAH;
  Record().dimblk1Arrow = 17;
  Record().dimblk2Arrow = 17;
  Record().dimblkArrow = 17;
  Record().dimldrblkArrow = 3;
  EXPECT_THAT(Write(), ElementsAre("DIMSAH", "DIMLDRBLK", "DIMBLK"));
  EXPECT_THAT(gNameKinds, ElementsAre(3, 17));
  EXPECT_EQ(Get<int>([](const AcDbDimension& d) { return KvGetDimArrowType(&d, 1); }), 17);
  EXPECT_EQ(Get<int>([](const AcDbDimension& d) { return KvGetArrowTypeByBlockId(d.dimldrblk()); }), 3);
  EXPECT_THAT(Write(), IsEmpty());
}

// The read hands the host's DIMSCALE to the adapter's dimension scale and the measurement factor
// (DIMALTF with DIMALT on, else DIMLFAC, 1 for 0) to the platform dimension; an offset dimension keeps
// its factors out of the record both ways.
TEST_F(DimensionVariablesTest, MeasurementFactorAndDimensionScale) {
  struct Case {
    const char* name;
    bool alt;
    double altf, lfac;
    std::vector<double> factors;
  } cases[] = {
      {"DIMLFAC", false, 25.4, 2.0, {2.0}},
      {"DIMALTF", true, 25.4, 2.0, {25.4}},
      {"zero", true, 0.0, 2.0, {1.0}},
  };
  m_platform->answersScale = true;  // the factor noted by the platform dimension itself
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_platform->factors.clear();
    Edit([&](AcDbDimension& d) {
      d.setDimalt(c.alt);
      d.setDimaltf(c.altf);
      d.setDimlfac(c.lfac);
      d.setDimscale(2.5);
    });
    Read();
    EXPECT_EQ(m_platform->factors, c.factors);
    EXPECT_EQ(Record().dimlfac, c.lfac);
    EXPECT_EQ(m_holder->m_dimScale, 2.5);
  }

  m_party.offsetDimension = true;
  m_platform->factors.clear();
  Record().dimlfac = 7.0;
  Record().dimaltf = 3.0;
  Read();
  EXPECT_THAT(m_platform->factors, IsEmpty());
  EXPECT_EQ(Record().dimlfac, 7.0);
  EXPECT_EQ(Record().dimaltf, 3.0);
  Record().dimtmove = 2;
  // After the text only DIMTMOVE; DIMALTF keeps its place among the variables.
  kvs::testing::journal("host.dim").clear();
  Edit([&](AcDbDimension& d) { kvdim::WriteDimensionFactors(&d, m_party); });
  EXPECT_EQ(kvs::testing::journal("host.dim").size(), 1u);
  EXPECT_EQ(Get<int>([](const AcDbDimension& d) { return d.dimtmove(); }), 2);
  EXPECT_EQ(Get<double>([](const AcDbDimension& d) { return d.dimlfac(); }), 2.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
