// Explode test fixture: a drawing with layers and a reference entity, the conversions' caches emptied,
// the host heap checked at the end, and the made entities described as text and freed.
#pragma once

#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

inline std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value + 0.0);
  return text;
}
inline std::string Pt(const AcGePoint3d& p) { return Num(p.x) + "," + Num(p.y) + "," + Num(p.z); }

// An entity as "<class> <key fields>": lines by their ends, circles and arcs by centre, radius (and
// angles), hatches by their pattern, texts by their string.
inline std::string Describe(const AcDbEntity* e) {
  std::string text = kvs::standin::ToUtf8(e->isA()->name());
  if (const AcDbLine* line = AcDbLine::cast(e)) return text + " " + Pt(line->startPoint()) + " " + Pt(line->endPoint());
  if (const AcDbArc* arc = AcDbArc::cast(e))
    return text + " " + Pt(arc->center()) + " r" + Num(arc->radius()) + " " + Num(arc->startAngle()) + ".." +
           Num(arc->endAngle());
  if (const AcDbCircle* circle = AcDbCircle::cast(e)) return text + " " + Pt(circle->center()) + " r" + Num(circle->radius());
  if (const AcDbHatch* hatch = AcDbHatch::cast(e)) return text + " " + kvs::standin::ToUtf8(hatch->patternName());
  if (const AcDbText* t = AcDbText::cast(e)) return text + " " + kvs::standin::ToUtf8(t->textStringConst());
  return text;
}

// A host colour as "i<index>", "rgb(r,g,b)", "bylayer" or "byblock".
inline std::string ColourOf(const AcDbEntity* e) {
  const AcCmColor c = e->color();
  if (c.isByLayer()) return "bylayer";
  if (c.isByBlock()) return "byblock";
  if (c.isByACI()) return "i" + std::to_string(c.colorIndex());
  return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

class ExplodeTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_styles.emplace();
    CEntCvt::ResetCaches();
  }
  void TearDown() override {
    Free();
    CEntCvt::ResetCaches();
    m_styles.reset();
    GateHostTest::TearDown();
  }

  // Deletes the entities made so far.
  void Free() {
    for (int i = 0; i < m_made.GetSize(); ++i) delete m_made[i];
    m_made.RemoveAll();
  }
  // The made entities described, in order.
  std::vector<std::string> Described() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_made.GetSize(); ++i) lines.push_back(Describe(m_made[i]));
    return lines;
  }

  KvsArray<AcDbEntity*> m_made;
  std::optional<StyleManagerScope> m_styles;
};

}  // namespace kvs::testing::gate
