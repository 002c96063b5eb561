// Dimension variables: the style record's accessors, clone and filing, the arrow name setters, the
// database's current values with their overrides, and a dimension's style and own values.
#include "EntityRecordDamage.h"
#include "HostTestObjects.h"
#include "dimstyle/DimValues.h"

#include <Host/AcDb.h>
#include <Host/AcDbDimVariables.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::host::DimKind;
using kvs::standin::host::DimTraits;
using kvs::standin::host::DimValues;
using kvs::standin::host::DimVar;

// Opens the id as T (nothing left open when it is another class).
template <class T>
Acad::ErrorStatus OpenAs(T*& typed, AcDbObjectId id, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  typed = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, id, mode); status != Acad::eOk) return status;
  typed = T::cast(object);
  if (typed) return Acad::eOk;
  object->close();
  return Acad::eNotThatKindOfClass;
}

std::u16string NameOf(const AcDbSymbolTableRecord& record) {
  const ACHAR* name = nullptr;
  record.getName(name);
  return name;
}

// A bool variable takes the opposite of its default; the others the value distinct() makes.
template <DimKind K, class Default, class Make>
typename DimTraits<K>::Stored Pick(Default value, Make distinct) {
  if constexpr (K == DimKind::Bool)
    return !value;
  else
    return distinct();
}

// A stored value as a setter takes it, and a getter's answer compared with a stored value.
template <DimKind K>
auto Arg(const typename DimTraits<K>::Stored& value) {
  if constexpr (K == DimKind::Text)
    return value.c_str();
  else
    return value;
}
template <DimKind K, class Result>
bool Same(const Result& result, const typename DimTraits<K>::Stored& value) {
  if constexpr (K == DimKind::Text)
    return std::u16string(result) == value;
  else
    return result == value;
}

class DimStyleVariables : public testing::Test {
 protected:
  void SetUp() override {
    m_db = new AcDbDatabase;
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    m_standard = m_db->dimstyle();
  }
  void TearDown() override {
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
  }

  // Adds a dimension style record; its id. The record is filled by fill while open for write.
  AcDbObjectId AddStyle(const ACHAR* name, const std::function<void(AcDbDimStyleTableRecord&)>& fill = {}) {
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(m_db->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbDimStyleTableRecord;
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    if (fill) fill(*record);
    record->close();
    table->close();
    return id;
  }

  AcDbObjectId AddTextStyle(const ACHAR* name) {
    return kvs::testing::host::AddRecord(*m_db, &AcDbDatabase::getTextStyleTable, new AcDbTextStyleTableRecord, name);
  }

  std::size_t BlockCount() {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    const std::size_t count = table->kvsRecordIds().size();
    table->close();
    return count;
  }

  // A value of the kind other than every default and other than the other variables' values.
  template <DimKind K>
  typename DimTraits<K>::Stored Distinct(int index) {
    if constexpr (K == DimKind::Int) return 100 + index;
    else if constexpr (K == DimKind::Real) return 0.5 + index;
    else if constexpr (K == DimKind::Bool) return index % 2 == 0;  // defaults checked apart
    else if constexpr (K == DimKind::Char) return u',';
    else if constexpr (K == DimKind::Text) return u"text" + std::u16string(1, static_cast<char16_t>(u'A' + index % 26));
    else if constexpr (K == DimKind::Arrow) {
      AcDbObjectId id;
      EXPECT_EQ(kvs::standin::host::ArrowBlockId(m_db, (u"_Arrow" + std::u16string(1, u'A' + index % 26)).c_str(), id),
                Acad::eOk);
      return id;
    } else if constexpr (K == DimKind::TextStyle) return AddTextStyle(u"Notes");
    else if constexpr (K == DimKind::Linetype) return index % 2 ? m_db->continuousLinetype() : m_db->byLayerLinetype();
    else if constexpr (K == DimKind::Color) {
      AcCmColor color;
      color.setColorIndex(static_cast<Adesk::Int16>(10 + index));
      return color;
    } else return index % 2 ? AcDb::kLnWt050 : AcDb::kLnWt211;
  }

  AcDbDatabase* m_db = nullptr;
  AcDbObjectId m_standard;
};

// Every variable set to its own value: the getter answers it, a clone and a filed copy hold all of them.
TEST_F(DimStyleVariables, EveryVariableIsKeptClonedAndFiled) {
  AcDbDimStyleTableRecord record;
  EXPECT_TRUE(record.kvsDimValues() == DimValues());
  EXPECT_EQ(record.dimasz(), 2.5);
  EXPECT_TRUE(record.dimtih());
  EXPECT_EQ(record.dimdsep(), u'.');
  EXPECT_TRUE(record.dimclrd().isByBlock());
  EXPECT_EQ(record.dimlwe(), AcDb::kLnWtByBlock);
  EXPECT_TRUE(record.dimblk().isNull());
  record.setName(u"Plan");

  DimValues expected;
  int index = 0;
#define KVS_TEST_DISTINCT(NAME, stem, KIND, DEFAULT)                                                  \
  expected.stem = Pick<DimKind::KIND>(DEFAULT, [&, i = index++] { return Distinct<DimKind::KIND>(i); });
  KVS_HOST_DIM_VARIABLES(KVS_TEST_DISTINCT)
#undef KVS_TEST_DISTINCT
#define KVS_TEST_SET(NAME, stem, KIND, DEFAULT) \
  EXPECT_EQ(record.setDim##stem(Arg<DimKind::KIND>(expected.stem)), Acad::eOk) << #NAME;
  KVS_HOST_DIM_VARIABLES(KVS_TEST_SET)
#undef KVS_TEST_SET
  // Read back after every set, so a setter that writes another variable's member shows.
#define KVS_TEST_GET(NAME, stem, KIND, DEFAULT) \
  EXPECT_TRUE(Same<DimKind::KIND>(record.dim##stem(), expected.stem)) << #NAME;
  KVS_HOST_DIM_VARIABLES(KVS_TEST_GET)
#undef KVS_TEST_GET
  EXPECT_TRUE(record.kvsDimValues() == expected);

  std::unique_ptr<AcDbDimStyleTableRecord> copy(AcDbDimStyleTableRecord::cast(record.clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(NameOf(*copy), u"Plan");
  EXPECT_TRUE(copy->objectId().isNull());
  EXPECT_TRUE(copy->kvsDimValues() == expected);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(record.dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbDimStyleTableRecord filed;
  ASSERT_EQ(filed.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(NameOf(filed), u"Plan");
  EXPECT_TRUE(filed.kvsDimValues() == expected);
}

// Values the host does not keep are refused and change nothing.
TEST_F(DimStyleVariables, SettersRefuseValuesTheHostDoesNotKeep) {
  AcDbDimStyleTableRecord record;
  const AcDbObjectId layer = m_db->clayer();
  AcCmColor red;
  red.setColorIndex(1);
  EXPECT_EQ(record.setDimasz(std::numeric_limits<double>::quiet_NaN()), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimscale(std::numeric_limits<double>::infinity()), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimlwd(static_cast<AcDb::LineWeight>(7)), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimdsep(u'\0'), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimblk(layer), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimtxsty(m_db->continuousLinetype()), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimltex1(layer), Acad::eInvalidInput);
  EXPECT_EQ(record.setDimblk(u"bad<name"), Acad::eInvalidInput);
  EXPECT_TRUE(record.kvsDimValues() == DimValues());
  // A null text is the empty text.
  EXPECT_EQ(record.setDimpost(u"mm"), Acad::eOk);
  EXPECT_EQ(record.setDimpost(nullptr), Acad::eOk);
  EXPECT_EQ(std::u16string(record.dimpost()), u"");
}

// An arrow name finds its block without regard to case or makes an empty one once; "" is the closed
// filled arrow (null id). A record that is not resident uses the working database.
TEST_F(DimStyleVariables, ArrowNameSettersMakeTheBlockOnDemand) {
  const std::size_t blocks = BlockCount();
  AcDbObjectId plan = AddStyle(u"Plan", [](AcDbDimStyleTableRecord& r) {
    EXPECT_EQ(r.setDimblk(u"_Oblique"), Acad::eOk);
    EXPECT_EQ(r.setDimblk1(u"_OBLIQUE"), Acad::eOk);
    EXPECT_EQ(r.setDimldrblk(u"_Dot"), Acad::eOk);
    EXPECT_EQ(r.setDimblk2(u""), Acad::eOk);
  });
  EXPECT_EQ(BlockCount(), blocks + 2);
  AcDbDimStyleTableRecord* record = nullptr;
  AcDbDimStyleTable* table = nullptr;
  ASSERT_EQ(m_db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(table->getAt(u"plan", record, AcDb::kForRead), Acad::eOk);
  table->close();
  EXPECT_EQ(record->objectId(), plan);
  EXPECT_FALSE(record->dimblk().isNull());
  EXPECT_EQ(record->dimblk1(), record->dimblk());
  EXPECT_TRUE(record->dimblk2().isNull());
  AcDbBlockTableRecord* block = nullptr;
  ASSERT_EQ(OpenAs(block, record->dimldrblk(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(NameOf(*block), u"_Dot");
  EXPECT_TRUE(block->kvsEntityIds().empty());
  block->close();
  record->close();

  AcDbDimStyleTableRecord loose;
  EXPECT_EQ(loose.setDimblk(u"_Open30"), Acad::eOk);
  EXPECT_EQ(BlockCount(), blocks + 3);
  EXPECT_EQ(loose.dimblk().database(), m_db);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(loose.setDimblk1(u"_Open30"), Acad::eNoDatabase);
  EXPECT_EQ(loose.setDimblk1(u""), Acad::eOk);  // the null id needs no block
}

// acedSetVar's and acedGetVar's forms of the current values.
struct VarCase {
  const char16_t* name;
  Adesk::Int16 type;
  int number;
  double real;
  const char16_t* text;
  int status;
  std::string after;  // acedGetVar's value as text
};

std::string GetText(const char16_t* name) {
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return "refused";
  if (value.restype == RTSHORT) return std::to_string(value.resval.rint);
  if (value.restype == RTREAL) return kvs::testing::num(value.resval.rreal);
  std::string text = kvs::testing::text(value.resval.rstring);
  acutDelString(value.resval.rstring);
  return text;
}

int SetVar(const VarCase& c) {
  resbuf value{};
  value.restype = c.type;
  if (c.type == RTSHORT) value.resval.rint = static_cast<Adesk::Int16>(c.number);
  if (c.type == RTREAL) value.resval.rreal = c.real;
  if (c.type == RTSTR) value.resval.rstring = const_cast<ACHAR*>(c.text);
  return acedSetVar(c.name, &value);
}

TEST_F(DimStyleVariables, CurrentValuesReadAndWriteAsSystemVariables) {
  AddTextStyle(u"Notes");
  const VarCase cases[] = {
      {u"DIMTXT", RTREAL, 0, 3.5, nullptr, RTNORM, "3.5"},
      {u"dimtxt", RTREAL, 0, std::nan(""), nullptr, RTERROR, "3.5"},
      {u"DIMTXT", RTSHORT, 4, 0, nullptr, RTERROR, "3.5"},
      {u"DIMDEC", RTSHORT, 4, 0, nullptr, RTNORM, "4"},
      {u"DIMSE1", RTSHORT, 1, 0, nullptr, RTNORM, "1"},
      {u"DIMSE1", RTSHORT, 2, 0, nullptr, RTERROR, "1"},
      {u"DIMDSEP", RTSTR, 0, 0, u",", RTNORM, ","},
      {u"DIMDSEP", RTSTR, 0, 0, u",,", RTERROR, ","},
      {u"DIMPOST", RTSTR, 0, 0, u"<> mm", RTNORM, "<> mm"},
      {u"DIMCLRD", RTSHORT, 1, 0, nullptr, RTNORM, "1"},
      {u"DIMCLRD", RTSHORT, 300, 0, nullptr, RTERROR, "1"},
      {u"DIMLWD", RTSHORT, 50, 0, nullptr, RTNORM, "50"},
      {u"DIMLWD", RTSHORT, 7, 0, nullptr, RTERROR, "50"},
      {u"DIMBLK", RTSTR, 0, 0, u"_Dot", RTNORM, "_Dot"},
      {u"DIMBLK", RTSTR, 0, 0, u"", RTNORM, ""},
      {u"DIMTXSTY", RTSTR, 0, 0, u"notes", RTNORM, "Notes"},
      {u"DIMTXSTY", RTSTR, 0, 0, u"Missing", RTERROR, "Notes"},
      {u"DIMLTYPE", RTSTR, 0, 0, u"Continuous", RTNORM, "Continuous"},
      {u"DIMLTYPE", RTSTR, 0, 0, u"", RTNORM, ""},
  };
  for (const VarCase& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.name) + " " + std::to_string(c.number));
    EXPECT_EQ(SetVar(c), c.status);
    EXPECT_EQ(GetText(c.name), c.after);
  }
  EXPECT_THAT(kvs::testing::journal("host.events").lines(), testing::Contains("headerSysVarChanged db1 DIMTXT"));
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(), testing::Contains("refused DIMLWD=7"));
}

// A set variable is an unsaved override: the style keeps its value, getDimstyleData answers the override,
// setDimstyleData and setting DIMSTYLE put a style's values in.
TEST_F(DimStyleVariables, OverridesOfTheCurrentStyle) {
  const AcDbObjectId plan = AddStyle(u"Plan", [](AcDbDimStyleTableRecord& r) {
    r.setDimasz(4.0);
    r.setDimtxt(5.0);
  });
  EXPECT_EQ(SetVar({u"DIMTXT", RTREAL, 0, 7.0, nullptr, RTNORM, ""}), RTNORM);

  AcDbDimStyleTableRecord* current = nullptr;
  ASSERT_EQ(m_db->getDimstyleData(current), Acad::eOk);
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->objectId().isNull());
  EXPECT_EQ(current->dimtxt(), 7.0);
  EXPECT_EQ(current->dimasz(), 2.5);
  delete current;
  AcDbDimStyleTableRecord* standard = nullptr;
  ASSERT_EQ(OpenAs(standard, m_standard, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(standard->dimtxt(), 2.5);
  // A resident record must be open for write to be filled.
  EXPECT_EQ(m_db->getDimstyleData(standard), Acad::eNotOpenForWrite);
  standard->close();

  // setDimstyleData copies the values; DIMSTYLE stays.
  EXPECT_EQ(m_db->setDimstyleData(plan), Acad::eOk);
  EXPECT_EQ(GetText(u"DIMASZ"), "4");
  EXPECT_EQ(m_db->dimstyle(), m_standard);
  EXPECT_EQ(m_db->setDimstyleData(m_db->clayer()), Acad::eNotThatKindOfClass);
  EXPECT_EQ(m_db->setDimstyleData(AcDbObjectId()), Acad::eInvalidInput);

  // Setting DIMSTYLE makes the style current with its values: the override is gone.
  EXPECT_EQ(SetVar({u"DIMTXT", RTREAL, 0, 9.0, nullptr, RTNORM, ""}), RTNORM);
  EXPECT_EQ(SetVar({u"DIMSTYLE", RTSTR, 0, 0, u"Standard", RTNORM, ""}), RTNORM);
  EXPECT_EQ(GetText(u"DIMTXT"), "2.5");
  EXPECT_EQ(GetText(u"DIMASZ"), "2.5");
  EXPECT_EQ(SetVar({u"DIMSTYLE", RTSTR, 0, 0, u"plan", RTNORM, ""}), RTNORM);
  EXPECT_EQ(m_db->dimstyle(), plan);
  EXPECT_EQ(GetText(u"DIMTXT"), "5");
}

// A dimension reads its own values first, then its style's, then the defaults; setDimstyleData makes
// every value its own.
TEST_F(DimStyleVariables, DimensionReadsItsOwnValuesBeforeItsStyles) {
  const AcDbObjectId plan = AddStyle(u"Plan", [](AcDbDimStyleTableRecord& r) {
    r.setDimasz(4.0);
    r.setDimpost(u"<> m");
  });
  std::unique_ptr<AcDbDimension> dimension(AcDbDimension::cast(AcDbRotatedDimension::desc()->create()));
  ASSERT_NE(dimension, nullptr);
  EXPECT_TRUE(dimension->dimensionStyle().isNull());
  EXPECT_EQ(dimension->dimasz(), 2.5);
  EXPECT_EQ(dimension->setDimensionStyle(m_db->clayer()), Acad::eInvalidInput);
  ASSERT_EQ(dimension->setDimensionStyle(plan), Acad::eOk);
  EXPECT_EQ(dimension->dimasz(), 4.0);
  ACHAR* post = dimension->dimpost();
  EXPECT_EQ(std::u16string(post), u"<> m");
  acutDelString(post);

  EXPECT_EQ(dimension->setDimtxt(6.0), Acad::eOk);
  EXPECT_TRUE(dimension->kvsHasDimOverride(DimVar::DIMTXT));
  EXPECT_FALSE(dimension->kvsHasDimOverride(DimVar::DIMASZ));
  auto changePlan = [&](double size) {
    AcDbDimStyleTableRecord* record = nullptr;
    ASSERT_EQ(OpenAs(record, plan, AcDb::kForWrite), Acad::eOk);
    record->setDimasz(size);
    record->setDimtxt(size);
    record->close();
  };
  changePlan(8.0);
  EXPECT_EQ(dimension->dimasz(), 8.0);  // the style's
  EXPECT_EQ(dimension->dimtxt(), 6.0);  // its own

  ASSERT_EQ(dimension->setDimstyleData(plan), Acad::eOk);
  changePlan(9.0);
  EXPECT_EQ(dimension->dimasz(), 8.0);
  EXPECT_EQ(dimension->dimtxt(), 8.0);
  AcDbDimStyleTableRecord* values = nullptr;
  ASSERT_EQ(dimension->getDimstyleData(values), Acad::eOk);
  EXPECT_EQ(values->dimasz(), 8.0);
  EXPECT_EQ(std::u16string(values->dimpost()), u"<> m");
  delete values;

  // Filed with its style and own values.
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(dimension->dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbRotatedDimension filed;
  ASSERT_EQ(filed.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(filed.dimensionStyle(), plan);
  EXPECT_EQ(filed.dimasz(), 8.0);
  EXPECT_TRUE(filed.kvsHasDimOverride(DimVar::DIMLWE));
}

// The dimensions a platform dimension becomes: each made empty by its class, without style or own
// values; the arc length dimension keeps its arc symbol type (0 to 2), filed and undone with it.
TEST_F(DimStyleVariables, DimensionFamilyAndTheArcSymbolType) {
  for (AcRxClass* desc : {AcDbRotatedDimension::desc(), AcDbDiametricDimension::desc(), AcDbRadialDimension::desc(),
                          AcDb3PointAngularDimension::desc(), AcDbArcDimension::desc(),
                          AcDbOrdinateDimension::desc(), AcDbAlignedDimension::desc()}) {
    std::unique_ptr<AcDbDimension> made(AcDbDimension::cast(desc->create()));
    ASSERT_NE(made, nullptr) << kvs::testing::text(desc->name());
    EXPECT_EQ(made->isA(), desc);
    EXPECT_TRUE(made->dimensionStyle().isNull());
    EXPECT_FALSE(made->kvsHasDimOverride(DimVar::DIMASZ));
  }

  auto* arc = new AcDbArcDimension;
  EXPECT_EQ(arc->arcSymbolType(), 0);
  EXPECT_EQ(arc->setArcSymbolType(3), Acad::eInvalidInput);
  EXPECT_EQ(arc->setArcSymbolType(-1), Acad::eInvalidInput);
  ASSERT_EQ(arc->setArcSymbolType(1), Acad::eOk);
  ASSERT_EQ(arc->setDimensionStyle(m_standard), Acad::eOk);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(arc->dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbArcDimension filed;
  ASSERT_EQ(filed.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(filed.arcSymbolType(), 1);
  EXPECT_EQ(filed.dimensionStyle(), m_standard);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(*m_db, *arc);

  // The snapshot a rollback uses puts the symbol type back.
  const std::function<void()> restore = arc->kvsSnapshot();
  ASSERT_EQ(arc->setArcSymbolType(2), Acad::eOk);
  restore();
  EXPECT_EQ(arc->arcSymbolType(), 1);
  delete arc;
}

// The style record's and the dimension's filed values: every truncation, flip and huge value is refused
// without change or read.
TEST_F(DimStyleVariables, DamagedRecordsAreRefusedWithoutChange) {
  AcDbDimStyleTableRecord style;
  style.setName(u"Plan");
  style.setDimasz(4.0);
  style.setDimpost(u"mm");
  style.setDimblk(u"_Dot");
  AcCmColor red;
  red.setColorIndex(1);
  style.setDimclrd(red);
  style.setDimlwd(AcDb::kLnWt050);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(*m_db, style);

  AcDbRotatedDimension dimension;
  dimension.setDimensionStyle(m_standard);
  dimension.setDimtxt(3.0);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(*m_db, dimension);
}

}  // namespace KVS_UNITY_ID
}  // namespace
