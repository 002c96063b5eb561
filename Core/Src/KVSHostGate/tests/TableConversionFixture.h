// Table conversion fixture: a drawing with its top document, the platform's table and text-format
// factories, the product named "Kavrix", and helpers that make platform and host tables.
#pragma once

#include "DocumentTestFixture.h"
#include "Tables/TableConversion.h"

#include <Host/AcDbTable.h>
#include <Host/AcDbXdata.h>
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/TableSamples.h>

#include <gtest/gtest.h>

#include <string>

namespace kvs::testing::gate {

class TableConversionTest : public TopDocumentTest {
 protected:
  void SetUp() override {
    TopDocumentTest::SetUp();
    kvs::testing::kvtyp::registerFormattedTextFactory();
    kvs::testing::registerTestTableFactory();
    kvs::testing::kvtyp::context().setName(0, u"Kavrix");
  }

  // A new platform table of the drawing's top document (one reference for the caller).
  kvs::testing::TestTable* NewPlatformTable() {
    auto* table = new kvs::testing::TestTable;
    table->AddRef();
    table->m_ID = NewWorkId();
    table->setDocument(m_top->getWorkID());
    return table;
  }

  // The 3 x 3 sample: rows 0-1 of column 0 merged, a one-cell "range" at (2, 2), a formula that
  // mentions "Row" at (0, 1) and one that does not at (0, 2), a background at (1, 1), column 2 hidden,
  // custom edges at (1, 2), alignments and texts.
  static void FillSample(kvs::testing::TestTable& table) {
    table.SetSize(3, 3);
    table.SetMergeRange(0, 0, 1, 0);
    table.SetMergeRange(2, 2, 2, 2);
    table.SetText(0, 0, u"Merged");
    table.SetFormula(0, 1, u"=Row()");
    table.SetText(0, 1, u"1");
    table.SetFormula(0, 2, u"=A1*2");
    table.SetText(0, 2, u"0");
    table.SetText(2, 1, u"plain");
    table.SetAlignment(2, 1, 9);
    table.SetAlignment(1, 1, 5);
    table.SetBackground(1, 1, 0x0000FF);
    table.SetColumnHidden(2, true);
    table.SetEdge(1, 2, 1, KvTableEdge{0x0000FF, 50, false});
    table.SetEdge(1, 2, 8, KvTableEdge{0x00FF00, 35, true});
    table.SetColumnWidth(1, 30.0);
    table.SetRowHeight(2, 12.0);
    table.SetInsertionPoint(KvGePoint3d(10, 20, 0));
  }

  static std::u16string Take(ACHAR* text) {
    std::u16string result = text ? text : u"";
    acutDelString(text);
    return result;
  }

  // The name of a table style record.
  static std::u16string StyleName(const AcDbObjectId& styleId) {
    AcDbTableStyle* style = nullptr;
    if (acdbOpenObject(style, styleId, AcDb::kForRead) != Acad::eOk) return u"<none>";
    std::u16string name = style->name();
    style->close();
    return name;
  }
};

}  // namespace kvs::testing::gate
