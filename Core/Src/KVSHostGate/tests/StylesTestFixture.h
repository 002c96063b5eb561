// Styles test fixture: a drawing with a shape-font and a TrueType text style, the gate's style manager
// installed, a text-style cache of the test's own installed as the module's, and the conversions' caches
// emptied around each test.
#pragma once

#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"
#include "StyleManagerScope.h"
#include "Styles/CKvTextStyleCache.h"

#include <Host/AcDbSymbolTables.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Strings.h>

#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

class StylesTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_styles.emplace();
    CEntCvt::ResetCaches();
    gpKvTextStyleCache = &m_cache;
    m_shape = AddTextStyle(u"Shape", u"kvfont", 0.0, 0.8, 0.2);
    m_trueType = AddTextStyle(u"TT", u"", 2.5, 0.9, 0.1);
    AcDbTextStyleTableRecord* record = OpenStyle(m_trueType);
    record->setFont(u"Arial", true, false, 204, 34);
    record->close();
  }
  void TearDown() override {
    gpKvTextStyleCache = nullptr;
    kvs::testing::faults().clear();
    CEntCvt::ResetCaches();
    m_styles.reset();
    GateHostTest::TearDown();
  }

  AcDbObjectId AddTextStyle(const char16_t* name, const char16_t* file, double height, double width,
                            double obliquing, AcDbDatabase* database = nullptr) {
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(name);
    record->setFileName(file);
    record->setTextSize(height);
    record->setXScale(width);
    record->setObliquingAngle(obliquing);
    AcDbTextStyleTable* table = nullptr;
    EXPECT_EQ((database ? database : m_db)->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }
  // The record open for write (the caller closes it); null when it cannot be opened.
  static AcDbTextStyleTableRecord* OpenStyle(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    return AcDbTextStyleTableRecord::cast(object);
  }
  void SetStyleHeight(const AcDbObjectId& id, double height) {
    AcDbTextStyleTableRecord* record = OpenStyle(id);
    record->setTextSize(height);
    record->close();
  }

  std::optional<StyleManagerScope> m_styles;
  CKvTextStyleCache m_cache;
  AcDbObjectId m_shape, m_trueType;
};

}  // namespace kvs::testing::gate
