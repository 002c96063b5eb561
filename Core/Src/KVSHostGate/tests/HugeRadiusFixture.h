// Fixture of the jogged radius dimension's tests: the class registered, and a dimension about the
// origin with its own points put in place through its record (as a drawing would load them), so a test
// starts from exactly the state it names.
//
// The sample: true centre (0,0,0), chord point (10,0,0) (radius 10), reference axis x, DIMASZ 1,
// DIMGAP 0.5, DIMTXT 1, DIMSCALE 1, DIMDEC 0 (its text "R10"); override centre (3,1,0), jog (6,0.5,0).
#pragma once

#include "GateHostFixture.h"

#include "Dimensions/KvHugeRadius.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbText.h>

#include <gtest/gtest.h>

#include <memory>

namespace kvs::testing::gate {

struct HugeRadiusDeleter {
  void operator()(AcDbObject* object) const { delete object; }
};
using HugeRadiusPtr = std::unique_ptr<KvHugeRadius, HugeRadiusDeleter>;

class HugeRadiusTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvHugeRadius::rxInit();
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // Puts the own points and the axis in place as a read record does: the setters' limits do not apply.
  void Load(KvHugeRadius& dim, const AcGePoint3d& overrideCenter, const AcGePoint3d& jog,
            const AcGeVector3d& axis = AcGeVector3d::kXAxis) const {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    static_cast<const AcDbEntity&>(dim).AcDbEntity::dwgOutFields(&filer);
    filer.writeBool(true);
    filer.writePoint3d(overrideCenter);
    filer.writePoint3d(jog);
    filer.writeInt32(2);
    filer.writeVector3d(axis);
    filer.rewind();
    ASSERT_EQ(dim.dwgInFields(&filer), Acad::eOk);
  }

  // The sample dimension (not in a database).
  HugeRadiusPtr Sample() const {
    HugeRadiusPtr dim(new KvHugeRadius);
    dim->setCenter(AcGePoint3d(0, 0, 0));
    dim->setChordPoint(AcGePoint3d(10, 0, 0));
    dim->setDimasz(1.0);
    dim->setDimgap(0.5);
    dim->setDimtxt(1.0);
    dim->setDimscale(1.0);
    dim->setDimdec(0);
    Load(*dim, AcGePoint3d(3, 1, 0), AcGePoint3d(6, 0.5, 0));
    return dim;
  }

  // The width of a text laid out by the host at the height, measured apart from the dimension.
  static double WidthOf(const ACHAR* contents, double height) {
    AcDbMText text;
    text.setTextHeight(height);
    text.setContents(contents);
    AcGePoint3dArray corners;
    text.getBoundingPoints(corners);
    return corners.length() < 4 ? 0.0 : corners[0].distanceTo(corners[1]);
  }
};

}  // namespace kvs::testing::gate
