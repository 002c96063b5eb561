// Fixture of the standard geometry object's tests: items of every kind, a database entity as the owner
// object whose attribute setters are recorded, and a standard geometry object bound to it.
#pragma once

#include <CKvDbEntity.h>

#include "GateHostFixture.h"
#include "KVSEntity/CBaseStdGeometry.h"
#include "KVSEntity/CKvGeometry.h"

#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvs::testing::gate {

using kvs::gate::CBaseStdGeometry;

// A database entity that records the attribute setters and answers the layer and linetype scale it
// holds; writeEnabled is the base's (journaled to kvxctl.object).
class RecordingOwner : public CKvDbEntity {
 public:
  HRESULT setColor(DWORD colour) override { return Note("setColor", Hex(colour)); }
  HRESULT setLinetype(std::int32_t code) override { return Note("setLinetype", std::to_string(code)); }
  HRESULT setLineWeight(std::int32_t weight) override { return Note("setLineWeight", std::to_string(weight)); }
  HRESULT setLayer(const WCHAR* name) override {
    layer = name;
    return Note("setLayer", kvs::testing::text(name));
  }
  HRESULT setLinetypeScale(double scale) override {
    linetypeScale = scale;
    return Note("setLinetypeScale", kvs::testing::num(scale));
  }
  KvsStringW getLayer() override { return layer; }
  double getLinetypeScale() override { return linetypeScale; }

  std::vector<std::string> calls;
  KvsStringW layer{u"Walls"};
  double linetypeScale = 3.0;

 private:
  static std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
  }
  HRESULT Note(const char* name, const std::string& value) {
    calls.push_back(std::string(name) + " " + value);
    return S_OK;
  }
};

// Items of each kind.
inline KvsEntityGeometry LineItem() {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)));
}
inline KvsEntityGeometry CircleItem() {
  return KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(1, 1, 0), KvGeVector3d(0, 0, 1), 2.0));
}
inline KvsEntityGeometry OpenArcItem() {
  return KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0, 1.5));
}
inline KvsEntityGeometry PointItem() {
  return KvsEntityGeometry(KvGePoint3d(1, 2, 3));
}
inline KvsEntityGeometry TextItem() {
  return KvsEntityGeometry(kvsText(u"Note", KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), u"Standard", 2.5));
}
inline KvsEntityGeometry HatchItem(std::int32_t hatchKind = 0) {
  kvsHatch hatch;
  kvsPline3d loop;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0)}) loop.addVertex(p);
  loop.setClosed(true);
  hatch.contours.Add(loop);
  hatch.kind = hatchKind;
  return KvsEntityGeometry(hatch);
}
inline KvsEntityGeometry PolylineItem() {
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(5, 0, 0), 0.5);
  polyline.addVertex(KvGePoint3d(5, 5, 0));
  return KvsEntityGeometry(polyline);
}
inline KvsEntityGeometry EllipseItem() {
  return KvsEntityGeometry(KvGeEllipArc3d(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 3.0)));
}
inline KvsEntityGeometry SplineItem() {
  return KvsEntityGeometry(KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1},
                                           {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(2, 0, 0)}));
}
inline KvsEntityGeometry XLineItem() {
  return KvsEntityGeometry(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0)));
}
inline KvsEntityGeometry RayItem() {
  return KvsEntityGeometry(KvGeRay3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 1, 0)));
}

// Holds a view (the reference the query handed over) and releases it.
template <class I>
class View {
 public:
  View() = default;
  explicit View(I* p) : m_p(p) {}
  ~View() {
    if (m_p) m_p->Release();
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  I* operator->() const { return m_p; }
  I* get() const { return m_p; }
  void** out() { return reinterpret_cast<void**>(&m_p); }

 private:
  I* m_p = nullptr;
};

class StdGeometryTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::kt::checkLiveBlocksAtEnd();
  }

  // A standard geometry object over the item, with the recording owner as its owner object when owned
  // (the owner's entity slot holds it, as the database entity holds its entity object).
  struct Bound {
    MObjPtr<RecordingOwner> owner;
    MObjPtr<CBaseStdGeometry> geometry;
  };
  static Bound Make(const KvsEntityGeometry& item, bool owned = true) {
    Bound bound;
    bound.geometry = new CBaseStdGeometry;
    bound.geometry->item() = item;
    if (owned) {
      bound.owner = new RecordingOwner;
      bound.geometry->attachTo(bound.owner.p);
    }
    return bound;
  }

  // A typed view of the object, or a failed test.
  template <class I>
  static I* Query(CBaseStdGeometry* geometry, REFIID iid) {
    void* answer = nullptr;
    EXPECT_EQ(geometry->QueryInterface(iid, &answer), S_OK);
    return static_cast<I*>(answer);
  }

  static std::vector<std::string> WriteEnabledCalls() {
    std::vector<std::string> calls;
    for (const std::string& line : kvs::testing::journal("kvxctl.object").lines())
      if (line.rfind("writeEnabled", 0) == 0) calls.push_back(line);
    return calls;
  }
};

}  // namespace kvs::testing::gate
