// Metafile exporter test fixture: a drawing with a heavy red layer and a dashed linetype, entities made
// with its defaults, and draw operations recorded into a metafile whose calls come back as text.
#pragma once

#include "CodeEmf/CKvEmfExporter.h"
#include "GateHostFixture.h"

#include <Host/AcDbSymbolTables.h>
#include <Windows/Gdi.h>
#include <Windows/Testing/GdiTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// The calls of a metafile dump without the DC state after " | ".
inline std::vector<std::string> Shapes(const std::vector<std::string>& lines) {
  std::vector<std::string> shapes;
  for (const std::string& line : lines) shapes.push_back(line.substr(0, line.find(" | ")));
  return shapes;
}

// The pen of a dumped drawing call ("pen(solid 3 #0000FF)"); empty when it has none.
inline std::string PenOf(const std::string& line) {
  const std::size_t at = line.find("pen(");
  return at == std::string::npos ? std::string() : line.substr(at, line.find(')', at) - at + 1);
}

class EmfExporterTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    auto* layer = new AcDbLayerTableRecord;
    AcCmColor red;
    red.setColorIndex(1);
    layer->setColor(red);
    layer->setLineWeight(AcDb::kLnWt035);
    m_heavyLayer = AddRecord(&AcDbDatabase::getLayerTable, layer, u"Heavy");
    auto* dashed = new AcDbLinetypeTableRecord;
    dashed->setNumDashes(2);
    dashed->setDashLengthAt(0, 2.0);
    dashed->setDashLengthAt(1, -1.0);
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, dashed, u"DASHED2");
  }

  // A new entity (not resident) with the drawing's defaults: layer "0" (white, default lineweight).
  template <class T>
  T* Made(T* entity) {
    entity->setDatabaseDefaults(m_db);
    return entity;
  }

  // The exporter's options at scale 0.1: ten logical units per drawing unit, origin at 0.
  static KvsEmfParams TenUnits() {
    KvsEmfParams options;
    options.scale = 0.1;
    return options;
  }

  // Runs the draw operation on an exporter that took the options (scale and offset as CreateMetafile
  // sets them for a frame at the origin) into a metafile DC; the metafile's recorded calls.
  std::vector<std::string> Drawn(const std::function<void(CKvEmfExporter&)>& draw,
                                 const KvsEmfParams& options = TenUnits()) {
    CKvEmfExporter exporter;
    exporter.TakeParams(options);
    exporter.m_dScale = 100.0 * options.scale;
    const RECT frame{0, -100000, 100000, 0};
    exporter.m_hDC = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"KVS_EMF");
    draw(exporter);
    HENHMETAFILE metafile = CloseEnhMetaFile(exporter.m_hDC);
    exporter.m_hDC = nullptr;
    std::vector<std::string> lines = kvs::testing::gdi::dumpMetafile(metafile);
    DeleteEnhMetaFile(metafile);
    return lines;
  }

  AcDbObjectId m_heavyLayer;
  AcDbObjectId m_dashed;
};

}  // namespace kvs::testing::gate
