// Exploding host entities one level (switches, block references with their attributes, by-block
// properties) and all the way down (nested references flattened, wipeouts whole, failures as clones).
#include "ExplodeTestFixture.h"

#include "GateUtils/ResolveByBlockProperties.h"
#include "KVSHostGate/KvExplode.h"

#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbXdata.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ExplodeTest;
using kvs::testing::gate::Num;

std::string Rounded(const AcGePoint3d& p) {
  const auto r = [](double v) { return Num(std::round(v * 1e6) / 1e6); };
  return r(p.x) + "," + r(p.y) + "," + r(p.z);
}

// Every call of the by-block hook as "<part class><-<source class>", then the default's work. While
// gResolvesBeforeThrow is not negative, the call it counts down to throws instead.
std::vector<std::string>& Resolved() {
  static std::vector<std::string> calls;
  return calls;
}
int gResolvesBeforeThrow = -1;
void RecordResolve(AcDbEntity* part, const AcDbEntity* source) {
  if (gResolvesBeforeThrow >= 0 && gResolvesBeforeThrow-- == 0) throw KvsThrowCode(E_OUTOFMEMORY);
  Resolved().push_back(kvs::standin::ToUtf8(part->isA()->name()) + "<-" +
                       kvs::standin::ToUtf8(source->isA()->name()));
  ResolveByBlockPropertiesDefault(part, source);
}

std::string TakeText(ACHAR* text) {
  std::string utf8 = text ? kvs::standin::ToUtf8(text) : "";
  acutDelString(text);
  return utf8;
}

struct Switches {
  bool moduleOnly = false, noHatch = false, noXref = false, noPolyline = false;
};

class KvExplode : public ExplodeTest {
 protected:
  void SetUp() override {
    ExplodeTest::SetUp();
    Resolved().clear();
    gResolvesBeforeThrow = -1;
    m_previousResolve = SetResolveByBlockPropertiesHook(&RecordResolve);
    m_walls = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
    AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Doors");
  }
  void TearDown() override {
    SetResolveByBlockPropertiesHook(m_previousResolve);
    ExplodeTest::TearDown();
  }

  // Opens the entity of the id for read, hands it to use and closes it.
  static void WithEntity(const AcDbObjectId& id, const std::function<void(AcDbEntity*)>& use) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    use(entity);
    entity->close();
  }
  // The made entities as the fixture describes them, arcs by centre, radius and end points instead.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_made.GetSize(); ++i) {
      const AcDbArc* arc = AcDbArc::cast(m_made[i]);
      if (!arc) {
        lines.push_back(kvs::testing::gate::Describe(m_made[i]));
        continue;
      }
      // The tests' arcs lie in the xy plane.
      const auto at = [arc](double angle) {
        return arc->center() + AcGeVector3d(std::cos(angle), std::sin(angle), 0) * arc->radius();
      };
      const AcGePoint3d from = at(arc->startAngle()), to = at(arc->endAngle());
      lines.push_back("AcDbArc " + Rounded(arc->center()) + " r" + Num(arc->radius()) + " " + Rounded(from) + ".." +
                      Rounded(to));
    }
    return lines;
  }
  // Takes the parts over into the made entities (freed at the end), each not in any drawing.
  void Take(const AcDbVoidPtrArray& parts) {
    for (int i = 0; i < parts.length(); ++i) {
      auto* part = static_cast<AcDbEntity*>(parts[i]);
      EXPECT_EQ(part->database(), nullptr);
      EXPECT_TRUE(part->objectId().isNull());
      m_made.Add(part);
    }
  }
  static AcDbPolyline* Polyline() {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(0, 0), 1.0);  // a half circle to (2,0)
    polyline->addVertexAt(1, AcGePoint2d(2, 0));
    polyline->addVertexAt(2, AcGePoint2d(2, 3));
    return polyline;
  }

  AcDbObjectId m_walls;
  ResolveByBlockPropertiesHook m_previousResolve = nullptr;
};

// Entities the switches refuse, the host does not explode, or that explode into nothing: E_FAIL with
// nothing handed out. Polylines give their lines and arcs.
TEST_F(KvExplode, SwitchesAndPlainEntities) {
  const AcDbObjectId empty = AddBlock(u"EMPTY");
  const AcDbObjectId xref = AddBlock(u"XREF", true);
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), xref);
  const AcDbObjectId lines = AddBlock(u"LINES");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), lines);
  struct Case {
    const char* name;
    std::function<AcDbEntity*()> make;
    Switches switches;
    HRESULT hr;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"module-only, a plain line", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)); },
       {true, false, false, false}, E_FAIL, {}},
      {"no-polyline, lightweight", [] { return Polyline(); }, {false, false, false, true}, E_FAIL, {}},
      {"no-polyline, 2D",
       [] { return new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)}); },
       {false, false, false, true}, E_FAIL, {}},
      {"no-polyline, 3D",
       [] { return new AcDb3dPolyline(AcDb::k3dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1)}); },
       {false, false, false, true}, E_FAIL, {}},
      {"no-hatch, a hatch", [] { return new AcDbHatch; }, {false, true, false, false}, E_FAIL, {}},
      {"a wipeout, no switch", [] { return new AcDbWipeout; }, {}, E_FAIL, {}},
      {"a line, refused by the host", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)); }, {},
       E_FAIL, {}},
      {"no-xref, a reference to a referenced block",
       [&] { return new AcDbBlockReference(AcGePoint3d(0, 0, 0), xref); }, {false, false, true, false}, E_FAIL, {}},
      {"an xref block without no-xref", [&] { return new AcDbBlockReference(AcGePoint3d(0, 0, 0), xref); }, {},
       S_OK, {"AcDbLine 0,0,0 1,0,0"}},
      {"a reference exploding into nothing", [&] { return new AcDbBlockReference(AcGePoint3d(0, 0, 0), empty); },
       {}, E_FAIL, {}},
      {"a lightweight polyline", [] { return Polyline(); }, {},
       S_OK, {"AcDbArc 1,0,0 r1 0,0,0..2,0,0", "AcDbLine 2,0,0 2,3,0"}},
      {"a 2D polyline",
       [] {
         const std::vector<double> bulges = {0.0, -1.0};
         return new AcDb2dPolyline(AcDb::k2dSimplePoly,
                                   {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 2, 0)}, 0.0, false,
                                   0.0, 0.0, &bulges);
       },
       {}, S_OK, {"AcDbLine 0,0,0 4,0,0", "AcDbArc 4,1,0 r1 4,2,0..4,0,0"}},
      {"a closed 3D polyline",
       [] {
         return new AcDb3dPolyline(AcDb::k3dSimplePoly,
                                   {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1), AcGePoint3d(1, 1, 1)}, true);
       },
       {}, S_OK, {"AcDbLine 0,0,0 1,0,1", "AcDbLine 1,0,1 1,1,1", "AcDbLine 1,1,1 0,0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbEntity* entity = c.make();
    AcDbVoidPtrArray parts;
    const Switches& s = c.switches;
    EXPECT_EQ(KvExplodeEntity(entity, parts, m_db, s.moduleOnly, s.noHatch, s.noXref, s.noPolyline), c.hr);
    Take(parts);
    EXPECT_EQ(Shown(), c.parts);
    Free();
    delete entity;
  }
}

// A reference that is in no drawing, without a working drawing, has no database: E_FAIL.
TEST_F(KvExplode, ReferenceWithoutAnyDatabase) {
  const AcDbObjectId lines = AddBlock(u"LINES");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), lines);
  AcDbBlockReference reference(AcGePoint3d(0, 0, 0), lines);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  AcDbVoidPtrArray parts;
  EXPECT_EQ(KvExplodeEntity(&reference, parts, nullptr, false, false, false, false), E_FAIL);
  EXPECT_EQ(parts.length(), 0);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_EQ(KvExplodeEntity(&reference, parts, nullptr, false, false, false, false), S_OK) << "the working one";
  Take(parts);
}

// A reference's parts: a visible attribute becomes a text with every shown property in its definition's
// place; invisible attributes, definitions without an attribute, attributes without a definition and
// invisible parts give nothing; by-block and layer-0 properties come from the attribute, then the
// reference.
TEST_F(KvExplode, ReferenceWithAttributes) {
  const AcDbObjectId block = AddBlock(u"TAGGED");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line->setColorIndex(0);  // by block, on layer "0"
  Append(line, block);
  for (const char16_t* tag : {u"SHOWN", u"HIDDEN", u"OFF", u"ALONE"}) {
    auto* definition = new AcDbAttributeDefinition;
    definition->setTag(tag);
    definition->setTextString(u"default");
    Append(definition, block);
  }
  auto* invisible = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  invisible->setVisibility(AcDb::kInvisible);
  Append(invisible, block);

  auto* reference = new AcDbBlockReference(AcGePoint3d(10, 0, 0), block);
  reference->setLayer(u"Walls");
  reference->setColorIndex(3);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId referenceId;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(referenceId, reference), Acad::eOk);
  space->close();
  const auto attach = [&](const char16_t* tag, const std::function<void(AcDbAttribute&)>& set) {
    auto* attribute = new AcDbAttribute;
    attribute->setTag(tag);
    attribute->setTextString(tag);
    set(*attribute);
    ASSERT_EQ(reference->appendAttribute(attribute), Acad::eOk);
    attribute->close();
  };
  attach(u"SHOWN", [&](AcDbAttribute& a) {
    a.setTextString(u"Room 12");
    a.mirrorInX(true);
    a.mirrorInY(true);
    a.setHeight(2.5);
    a.setHorizontalMode(AcDb::kTextCenter);
    a.setVerticalMode(AcDb::kTextTop);
    a.setNormal(AcGeVector3d(0, 0, -1));
    a.setOblique(0.2);
    a.setRotation(0.5);
    a.setTextStyle(m_db->textstyle());
    a.setThickness(1.5);
    a.setWidthFactor(0.8);
    a.setPosition(AcGePoint3d(11, 2, 0));
    a.setAlignmentPoint(AcGePoint3d(13, 4, 0));
    a.setColorIndex(5);
    a.setLayer(u"0");
    a.setLinetypeScale(2.0);
  });
  attach(u"HIDDEN", [](AcDbAttribute& a) { a.setInvisible(true); });
  attach(u"OFF", [](AcDbAttribute& a) { a.setVisibility(AcDb::kInvisible); });
  attach(u"UNDEFINED", [](AcDbAttribute&) {});
  reference->close();

  WithEntity(referenceId, [&](AcDbEntity* entity) {
    AcDbVoidPtrArray parts;
    ASSERT_EQ(KvExplodeEntity(entity, parts, nullptr, false, true, true, true), S_OK);
    Take(parts);
  });
  ASSERT_EQ(Described(), (std::vector<std::string>{"AcDbLine 10,0,0 11,0,0", "AcDbText Room 12"}));
  // Both visible attributes (SHOWN, UNDEFINED) became texts before the parts were walked.
  EXPECT_EQ(Resolved(), (std::vector<std::string>{"AcDbText<-AcDbAttribute", "AcDbText<-AcDbBlockReference",
                                                  "AcDbText<-AcDbAttribute", "AcDbText<-AcDbBlockReference",
                                                  "AcDbLine<-AcDbBlockReference"}));

  const AcDbEntity* resolvedLine = m_made[0];
  EXPECT_EQ(resolvedLine->colorIndex(), 3) << "by block: the reference's colour";
  EXPECT_EQ(resolvedLine->layerId(), m_walls) << "layer 0: the reference's layer";

  const auto* text = AcDbText::cast(m_made[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(AcDbAttribute::cast(text)) << "a plain text";
  EXPECT_TRUE(text->isMirroredInX());
  EXPECT_TRUE(text->isMirroredInY());
  EXPECT_EQ(text->height(), 2.5);
  EXPECT_EQ(text->horizontalMode(), AcDb::kTextCenter);
  EXPECT_EQ(text->verticalMode(), AcDb::kTextTop);
  EXPECT_EQ(text->normal(), AcGeVector3d(0, 0, -1));
  EXPECT_EQ(text->oblique(), 0.2);
  EXPECT_EQ(text->rotation(), 0.5);
  EXPECT_EQ(text->textStyle(), m_db->textstyle());
  EXPECT_EQ(text->thickness(), 1.5);
  EXPECT_EQ(text->widthFactor(), 0.8);
  EXPECT_EQ(text->position(), AcGePoint3d(11, 2, 0));
  EXPECT_EQ(text->alignmentPoint(), AcGePoint3d(13, 4, 0));
  EXPECT_EQ(text->colorIndex(), 5);
  EXPECT_EQ(TakeText(text->layer()), "Walls") << "layer 0 on the attribute too: the reference's layer";
  EXPECT_EQ(text->linetypeScale(), 1.0) << "not a copied property";
}

// The whole way down: the parts of a nested reference and of a polyline replace them at the end of the
// list, a wipeout stays whole, and nothing that explodes further is handed out.
TEST_F(KvExplode, GeometryListFlattensInListOrder) {
  const AcDbObjectId inner = AddBlock(u"INNER");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), inner);
  const AcDbObjectId outer = AddBlock(u"OUTER");
  Append(Polyline(), outer);
  Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner), outer);
  Append(new AcDbWipeout, outer);
  const AcDbObjectId referenceId = Append(new AcDbBlockReference(AcGePoint3d(0, 10, 0), outer));

  WithEntity(referenceId, [&](AcDbEntity* entity) {
    AcDbVoidPtrArray parts;
    EXPECT_EQ(KvGetEntityGeometryList(entity, parts, nullptr, false, false, false, false), S_OK);
    Take(parts);
  });
  EXPECT_EQ(Shown(), (std::vector<std::string>{"AcDbWipeout", "AcDbArc 1,10,0 r1 0,10,0..2,10,0",
                                                   "AcDbLine 2,10,0 2,13,0", "AcDbLine 5,10,0 5,11,0"}));
}

// A failed first explode hands out a copy of the entity with the failure; a null entity is reported.
TEST_F(KvExplode, GeometryListFailures) {
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)));
  WithEntity(lineId, [&](AcDbEntity* entity) {
    AcDbVoidPtrArray parts;
    EXPECT_EQ(KvGetEntityGeometryList(entity, parts, nullptr, false, true, true, true), E_FAIL);
    Take(parts);
  });
  EXPECT_EQ(Described(), (std::vector<std::string>{"AcDbLine 0,0,0 2,0,0"}));

  AcDbVoidPtrArray parts;
  EXPECT_EQ(KvGetEntityGeometryList(nullptr, parts, m_db, false, true, true, true), E_FAIL);
  EXPECT_EQ(parts.length(), 0);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEnt "));
}

// A block that holds a reference to itself, directly or through another block: the reference met again
// on its way down stays whole, reported once per list; the rest is flattened as usual.
TEST_F(KvExplode, GeometryListKeepsAReferenceToItsOwnBlockWhole) {
  const AcDbObjectId self = AddBlock(u"SELF");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), self);
  Append(new AcDbBlockReference(AcGePoint3d(0, 5, 0), self), self);
  Append(new AcDbBlockReference(AcGePoint3d(0, 9, 0), self), self);
  const AcDbObjectId a = AddBlock(u"A");
  const AcDbObjectId b = AddBlock(u"B");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), a);
  Append(new AcDbBlockReference(AcGePoint3d(10, 0, 0), b), a);
  Append(new AcDbBlockReference(AcGePoint3d(0, 20, 0), a), b);
  const struct {
    const char* name;
    AcDbObjectId block;
    std::vector<std::string> parts;
  } cases[] = {
      {"itself, twice", self, {"AcDbLine 0,0,0 1,0,0", "AcDbBlockReference", "AcDbBlockReference"}},
      {"through another block", a, {"AcDbLine 0,0,0 0,1,0", "AcDbBlockReference"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId referenceId = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), c.block));
    const std::size_t logged = MonitorLines().size();
    WithEntity(referenceId, [&](AcDbEntity* entity) {
      AcDbVoidPtrArray parts;
      EXPECT_EQ(KvGetEntityGeometryList(entity, parts, nullptr, false, false, false, false), S_OK);
      Take(parts);
    });
    EXPECT_EQ(Shown(), c.parts);
    const std::vector<std::string> lines = MonitorLines();
    EXPECT_EQ(lines.size(), logged + 1);
    if (lines.size() > logged) {
      EXPECT_NE(lines[logged].find("reference to itself"), std::string::npos);
    }
    Free();
  }
}

// A throw on the way down (here the by-block hook's, at each of its calls in turn) leaves the caller's
// list empty and no part behind; the fixture checks the host heap at the end.
TEST_F(KvExplode, GeometryListLeaksNothingWhenAPartThrows) {
  const AcDbObjectId inner = AddBlock(u"INNER");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), inner);
  Append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)), inner);
  const AcDbObjectId outer = AddBlock(u"OUTER");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)), outer);
  Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner), outer);
  const AcDbObjectId referenceId = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), outer));
  for (int at = 0; at < 4; ++at) {
    SCOPED_TRACE(at);
    gResolvesBeforeThrow = at;
    WithEntity(referenceId, [&](AcDbEntity* entity) {
      AcDbVoidPtrArray parts;
      EXPECT_THROW(KvGetEntityGeometryList(entity, parts, nullptr, false, false, false, false), KvsThrowCode);
      EXPECT_EQ(parts.length(), 0);
    });
  }
  gResolvesBeforeThrow = -1;
}

// The default by-block rules, one property per row: layer "0", colour index 0, lineweight by block and
// linetype code by block take the source's; other values stay, and the linetype scale never changes.
TEST_F(KvExplode, DefaultResolveTakesByBlockProperties) {
  const AcDbObjectId dashed =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
  AcDbBlockReference source;
  source.setLayer(u"Walls");
  source.setColorIndex(3);
  source.setLinetype(dashed);
  source.setLinetypeScale(2.0);
  source.setLineWeight(AcDb::kLnWt050);

  struct Row {
    const char* name;
    std::function<void(AcDbLine&)> set;
    std::function<void(const AcDbLine&)> check;
  };
  const Row rows[] = {
      {"layer 0", [](AcDbLine& l) { l.setLayer(u"0"); },
       [&](const AcDbLine& l) { EXPECT_EQ(l.layerId(), m_walls); }},
      {"own layer", [](AcDbLine& l) { l.setLayer(u"Doors"); },
       [](const AcDbLine& l) { EXPECT_EQ(TakeText(l.layer()), "Doors"); }},
      {"colour 0", [](AcDbLine& l) { l.setColorIndex(0); },
       [](const AcDbLine& l) { EXPECT_EQ(l.colorIndex(), 3); }},
      {"colour by layer", [](AcDbLine& l) { l.setColorIndex(256); },
       [](const AcDbLine& l) { EXPECT_EQ(l.colorIndex(), 256); }},
      {"own colour", [](AcDbLine& l) { l.setColorIndex(7); },
       [](const AcDbLine& l) { EXPECT_EQ(l.colorIndex(), 7); }},
      {"lineweight by block", [](AcDbLine& l) { l.setLineWeight(AcDb::kLnWtByBlock); },
       [](const AcDbLine& l) { EXPECT_EQ(l.lineWeight(), AcDb::kLnWt050); }},
      {"lineweight by layer", [](AcDbLine& l) { l.setLineWeight(AcDb::kLnWtByLayer); },
       [](const AcDbLine& l) { EXPECT_EQ(l.lineWeight(), AcDb::kLnWtByLayer); }},
      {"linetype by block",
       [&](AcDbLine& l) {
         l.setLinetype(m_db->byBlockLinetype());
         l.setLinetypeScale(1.5);
       },
       [&](const AcDbLine& l) {
         EXPECT_EQ(l.linetypeId(), dashed);
         EXPECT_EQ(l.linetypeScale(), 1.5) << "the scale is the part's own";
       }},
      {"linetype by layer", [](AcDbLine&) {},
       [](const AcDbLine& l) { EXPECT_EQ(TakeText(l.linetype()), "ByLayer"); }},
      {"own linetype", [&](AcDbLine& l) { l.setLinetype(m_db->continuousLinetype()); },
       [&](const AcDbLine& l) { EXPECT_EQ(l.linetypeId(), m_db->continuousLinetype()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbLine part;
    part.setLayer(u"Doors");
    part.setColorIndex(7);
    part.setLineWeight(AcDb::kLnWt025);
    row.set(part);
    ResolveByBlockPropertiesDefault(&part, &source);
    row.check(part);
  }
}

// Through the explode of a reference: a by-block part takes the reference's colour, layer, lineweight
// and linetype, a part with its own keeps them.
TEST_F(KvExplode, ReferencePartsTakeByBlockProperties) {
  SetResolveByBlockPropertiesHook(nullptr);
  const AcDbObjectId block = AddBlock(u"BYBLOCK");
  auto* byBlock = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  byBlock->setColorIndex(0);
  byBlock->setLineWeight(AcDb::kLnWtByBlock);
  byBlock->setLinetype(m_db->byBlockLinetype());
  Append(byBlock, block);
  auto* own = new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
  own->setLayer(u"Doors");
  own->setColorIndex(5);
  own->setLineWeight(AcDb::kLnWt025);
  Append(own, block);
  auto* reference = new AcDbBlockReference(AcGePoint3d(10, 0, 0), block);
  reference->setLayer(u"Walls");
  reference->setColorIndex(3);
  reference->setLineWeight(AcDb::kLnWt050);
  reference->setLinetype(m_db->continuousLinetype());
  const AcDbObjectId referenceId = Append(reference);

  WithEntity(referenceId, [&](AcDbEntity* entity) {
    AcDbVoidPtrArray parts;
    ASSERT_EQ(KvExplodeEntity(entity, parts, nullptr, false, true, true, true), S_OK);
    Take(parts);
  });
  ASSERT_EQ(m_made.GetSize(), 2);
  EXPECT_EQ(m_made[0]->layerId(), m_walls);
  EXPECT_EQ(m_made[0]->colorIndex(), 3);
  EXPECT_EQ(m_made[0]->lineWeight(), AcDb::kLnWt050);
  EXPECT_EQ(m_made[0]->linetypeId(), m_db->continuousLinetype());
  EXPECT_EQ(TakeText(m_made[1]->layer()), "Doors");
  EXPECT_EQ(m_made[1]->colorIndex(), 5);
  EXPECT_EQ(m_made[1]->lineWeight(), AcDb::kLnWt025);
  EXPECT_EQ(TakeText(m_made[1]->linetype()), "ByLayer");
}

}  // namespace KVS_UNITY_ID
}  // namespace
