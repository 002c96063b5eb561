// Native view test fixture: the gate host fixture with a native view, and helpers that set up the host's viewports, graphics views and visual styles.
#pragma once

#include "Documents/CKvDocumentManager.h"
#include "GateHostFixture.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvsNativeView.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbVisualStyle.h>
#include <Host/AcEd.h>
#include <Host/AcGs.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

class NativeViewTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_view = MObjPtr<CKvsNativeView>(new CKvsNativeView);
  }
  void TearDown() override {
    m_view.Release();
    // Documents the working document lookup made for the drawing go with it.
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  static void SetVariable(const ACHAR* name, int value) {
    resbuf buffer{};
    buffer.restype = RTSHORT;
    buffer.resval.rint = static_cast<Adesk::Int16>(value);
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM);
  }

  // The view number of the working drawing's "*Active" record.
  int ActiveNumber() const {
    AcDbViewportTableRecord* record = OpenActive(AcDb::kForRead);
    if (!record) return -1;
    const int number = record->number();
    record->close();
    return number;
  }
  // The "*Active" record, open in the mode; null (a test failure) when it does not open.
  AcDbViewportTableRecord* OpenActive(AcDb::OpenMode mode) const {
    AcDbViewportTable* table = nullptr;
    EXPECT_EQ(m_db->getViewportTable(table, AcDb::kForRead), Acad::eOk);
    if (!table) return nullptr;
    AcDbViewportTableRecord* record = nullptr;
    EXPECT_EQ(table->getAt(u"*Active", record, mode), Acad::eOk);
    table->close();
    return record;
  }

  // Paper space current (TILEMODE 0) with a viewport entity numbered number made current (CVPORT); its
  // id.
  AcDbObjectId EnterPaperSpace(int number) {
    auto* viewport = new AcDbViewport;
    EXPECT_EQ(viewport->kvsSetNumber(number), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_db->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
    space = AcDbBlockTableRecord::cast(object);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, viewport), Acad::eOk);
    viewport->close();
    space->close();
    SetVariable(u"TILEMODE", 0);
    SetVariable(u"CVPORT", number);
    return id;
  }
  static AcDbViewport* OpenViewport(const AcDbObjectId& id, AcDb::OpenMode mode) {
    AcDbViewport* viewport = nullptr;
    EXPECT_EQ(acdbOpenObject(viewport, id, mode), Acad::eOk);
    return viewport;
  }

  // A visual style of the type and traits in the working drawing; closed.
  AcDbObjectId AddVisualStyle(AcGiVisualStyle::Type type, AcGiFaceStyle::LightingModel lighting,
                              AcGiEdgeStyle::EdgeModel edgeModel, unsigned long edgeStyles) {
    auto* style = new AcDbVisualStyle;
    EXPECT_EQ(style->setType(type), Acad::eOk);
    AcGiFaceStyle face;
    face.setLightingModel(lighting);
    EXPECT_EQ(style->setFaceStyle(face), Acad::eOk);
    AcGiEdgeStyle edge;
    edge.setEdgeModel(edgeModel);
    edge.setEdgeStyles(edgeStyles);
    EXPECT_EQ(style->setEdgeStyle(edge), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, style), Acad::eOk);
    style->close();
    return id;
  }
  // The graphics view of model space's current viewport, shown in a visual style that is not 2D
  // wireframe (unless told otherwise).
  AcGsView& ModelView(AcGiVisualStyle::Type type = AcGiVisualStyle::kGouraud) {
    AcGsView& view = kvs::testing::host::addGsView(ActiveNumber());
    view.setVisualStyle(AddVisualStyle(type, AcGiFaceStyle::kPhong, AcGiEdgeStyle::kIsolines, AcGiEdgeStyle::kVisible));
    return view;
  }

  // The monitor lines received since the last call.
  std::vector<std::string> NewLines() {
    const std::vector<std::string> lines = MonitorLines();
    const std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(m_seenLines), lines.end());
    m_seenLines = lines.size();
    return fresh;
  }

  // The lines of the host's graphics journal.
  static std::vector<std::string> Gfx() { return kvs::testing::journal("host.gfx").lines(); }

  MObjPtr<CKvsNativeView> m_view;
  std::size_t m_seenLines = 0;
};

}  // namespace kvs::testing::gate
