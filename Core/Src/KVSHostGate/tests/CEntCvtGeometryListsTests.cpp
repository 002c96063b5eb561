// Tests of host entity lists made into geometry lists, and of the styles a geometry list needs loaded
// into a drawing.
#include "ExplodeTestFixture.h"

#include "Styles/StandardStyles.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ExplodeTest;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST_F(ExplodeTest, EntityListsGiveOneItemPerConvertingEntity) {
  AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line.setColorIndex(3);
  AcDbRotatedDimension dimension;  // gives no geometry: skipped
  AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0);
  KvsArray<AcDbEntity*> entities;
  entities.Add(&line);
  entities.Add(&dimension);
  // A null entry is part of the input: it must be passed over like the dimension, without ending
  // the list or failing the call.
  entities.Add(nullptr);
  entities.Add(&circle);
  AcArray<AcDbEntity*> hostArray;
  // The host array receives the same pointers, the null included, so both overloads are tested on
  // identical input.
  for (int i = 0; i < entities.GetSize(); ++i) hostArray.append(entities[i]);

  kvsGeomEntArray plain, styled, fromHost;
  // This leading point makes the result three items long, 1 + 2 converted, and moves the line and
  // the circle to indices 1 and 2. The other two lists start empty, so their items begin at 0.
  plain.Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));  // the list is extended
  EXPECT_EQ(CEntCvt::GetGeometryOfEntities(plain, entities), S_OK);
  // The third argument asks for display properties as well; the call above leaves it out and must
  // return an unset colour.
  EXPECT_EQ(CEntCvt::GetGeometryOfEntities(styled, entities, true), S_OK);
  EXPECT_EQ(CEntCvt::GetGeometryOfEntities(fromHost, hostArray), S_OK);

  ASSERT_EQ(plain.GetSize(), 3);
  EXPECT_EQ(plain[1].geometryType(), KvsEntityGeometry::kLine);
  EXPECT_EQ(plain[2].geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_EQ(plain[1].color(), KVS_COLOR_UNSET) << "the plain form brings no display properties";
  ASSERT_EQ(styled.GetSize(), 2);
  EXPECT_EQ(styled[0].color(), CEntCvt::ColorFromAc(line.color()));
  EXPECT_EQ(styled[0].lineWeight(), CEntCvt::LineWeightFromAc(line.lineWeight()));
  ASSERT_EQ(fromHost.GetSize(), 2);
  // Comparing whole items shows that the host array form gives the same result as the plain form,
  // not just the same kinds.
  EXPECT_EQ(fromHost[0], plain[1]);
  EXPECT_EQ(fromHost[1], plain[2]);
}

class StylesForGeometryTest : public ExplodeTest {
 protected:
  void SetUp() override {
    ExplodeTest::SetUp();
    // The standard linetype files are reset before and after each test, so definitions from one
    // test's folder cannot answer for another.
    ResetStandardLinetypeFiles();
  }
  void TearDown() override {
    ResetStandardLinetypeFiles();
    // The folder name stays empty in tests that write no file, so there is nothing to remove for
    // them.
    if (!m_folder.empty()) fs::remove_all(m_folder);
    ExplodeTest::TearDown();
  }

  // A platform folder whose product linetype file defines the names given.
  void WriteLinetypeFile(const std::vector<std::string>& names) {
    // The process id in the name keeps test processes running at the same time from sharing or
    // deleting each other's folder.
    m_folder = fs::temp_directory_path() / ("kvs-lfg-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    std::ofstream out(m_folder / "GOST 2.303-68.lin");
    // A definition takes two lines: the name with a description, then the pattern, here a dash of
    // 1 and a gap of 1.
    for (const std::string& name : names) out << "*" << name << ",line\nA,1,-1\n";
    // Closing the stream writes out what is buffered before the folder is made known below and the
    // file can be read.
    out.close();
    kvs::testing::kvtyp::context().setName(7, KvsStringW(kvs::standin::FromUtf8(m_folder.string() + "/").c_str()));
  }
  bool HasLinetype(const ACHAR* name) {
    AcDbLinetypeTable* table = nullptr;
    EXPECT_EQ(m_db->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    // The answer is stored so that the table can be closed before returning; a table left open
    // could block a later load that has to write to it.
    const bool has = table->has(name);
    table->close();
    return has;
  }
  bool HasTextStyleNamed(const ACHAR* name) { return HasTextStyle(name); }

  fs::path m_folder;
};

// One item carries both things the loader gathers, a text style name and a linetype code, so a
// nested item tests both searches at once.
KvsEntityGeometry Text(const char16_t* style, std::int32_t code) {
  KvsEntityGeometry item(kvsText(KvsStringW(u"A"), {0, 0, 0}, {1, 0, 0}, KvsStringW(style), 2.5));
  item.setLinetypeCode(code);
  return item;
}

// The style map and the code list go together: both or neither may be passed. Each half alone is
// refused, and so is a missing database, each with its own monitor line.
TEST_F(StylesForGeometryTest, RefusesAMissingDatabaseOrOneCollection) {
  kvsGeomEntArray list;
  KvsHashsetEx<KvsStringW> names(10);
  KvsArray<std::int32_t> codes;
  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(nullptr, list, nullptr), E_FAIL);
  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(m_db, list, nullptr, &names, nullptr), E_FAIL);
  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(m_db, list, nullptr, nullptr, &codes), E_FAIL);
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: !pDb '",
                                          "ERROR(80004005) 'RETERRIF marco, expr: pMapTS && !pArrLT || !pMapTS && pArrLT '",
                                          "ERROR(80004005) 'RETERRIF marco, expr: pMapTS && !pArrLT || !pMapTS && pArrLT '"));
}

TEST_F(StylesForGeometryTest, GathersNestedStylesAndLineCodesAndLoadsWhatIsMissing) {
  // Codes lead to linetype names through these answers: 3 to 6 are used by the first call and 7 is
  // held back for the later ones. Code 99, used further down, has no name and must not fail the
  // call.
  auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
  styles.setStandardLinetype(3, u"KV_DASHED");
  styles.setStandardLinetype(4, u"KV_DASHDOT");
  styles.setStandardLinetype(5, u"KV_DOTTED");
  styles.setStandardLinetype(6, u"KV_CENTER");
  styles.setStandardLinetype(7, u"KV_PHANTOM");
  // All five names are in the file, so a linetype still missing after a call was not asked for,
  // rather than not found.
  WriteLinetypeFile({"KV_DASHED", "KV_DASHDOT", "KV_DOTTED", "KV_CENTER", "KV_PHANTOM"});
  // KV_DASHED is there already, under other content, so a reload would show.
  auto* record = new AcDbLinetypeTableRecord;
  AddRecord(&AcDbDatabase::getLinetypeTable, record, u"KV_DASHED");

  // A text with its own list (a nested text), a repeated shape whose shape holds a text, and a code
  // without a standard name (99).
  kvsText outer(KvsStringW(u"B"), {0, 0, 0}, {1, 0, 0}, KvsStringW(u"Outer"), 2.5);
  kvsGeomEntArray own;
  // The inner text is reachable only through the list of the outer one, so KV_DASHDOT and the
  // style Inner prove that nested lists are searched.
  own.Add(Text(u"Inner", 4));
  outer.setGeometry(own);
  kvsRepeatedShape shape;
  shape.base = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {1, 0, 0}));
  // The same holds for the repeated shape: its base is a bare line, and the style InShape and code
  // 5 occur only in the shape's own list.
  shape.shape.Add(Text(u"InShape", 5));
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(outer));
  list.Add(KvsEntityGeometry(shape));
  list.Add(Text(u"Standard", 3));
  list.Add(Text(u"Outer", 99));
  KvGeomExtendedPropArray properties;
  // No item in the list uses code 6, so KV_CENTER can only come from these properties.
  properties.setIProperty(kGEP_LinetypeCode, 6);

  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(m_db, list, &properties), S_OK);
  for (const char16_t* name : {u"Outer", u"Inner", u"InShape"}) EXPECT_TRUE(HasTextStyleNamed(name));
  EXPECT_TRUE(HasLinetype(u"KV_DASHDOT"));
  EXPECT_TRUE(HasLinetype(u"KV_DOTTED"));
  EXPECT_TRUE(HasLinetype(u"KV_CENTER")) << "the code of property 262";
  // Code 7 has not been used yet. This also sets the starting point for the two calls below, which
  // tell by this linetype whether the code was followed.
  EXPECT_FALSE(HasLinetype(u"KV_PHANTOM"));

  // Property 777 names a linetype of the drawing: its code is taken instead of 262's.
  KvGeomExtendedPropArray named;
  named.setSProperty(kGEP_LinetypeName, KvsStringW(u"KV_DASHED"));
  // Name and code disagree on purpose: the name leads to a linetype that is already there, the
  // code to KV_PHANTOM. The geometry lists passed below are empty, so these properties alone
  // decide what is loaded.
  named.setIProperty(kGEP_LinetypeCode, 7);
  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(m_db, kvsGeomEntArray(), &named), S_OK);
  EXPECT_FALSE(HasLinetype(u"KV_PHANTOM"));
  named.setSProperty(kGEP_LinetypeName, KvsStringW(u"NO_SUCH"));
  EXPECT_EQ(CEntCvt::LoadStylesForGeometry(m_db, kvsGeomEntArray(), &named), S_OK);
  EXPECT_TRUE(HasLinetype(u"KV_PHANTOM")) << "an unknown name falls back to 262";
}

}  // namespace KVS_UNITY_ID
}  // namespace
