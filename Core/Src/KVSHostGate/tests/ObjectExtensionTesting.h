// A KvRxObjectExtension with scripted answers, for tests that attach one to a host class with addX
// (and take it off with delX before it goes).
#pragma once

#include <Host/AcDb.h>

#include <vector>

#include "KVSHostGate/KvRxObjectExtension.h"

namespace kvs::testing::gate {

class ScriptedObjectExtension final : public KvRxObjectExtension {
 public:
  // Curve parameters: the point at a parameter is (param, 0, 0), the parameter of a point its x; both
  // answer false while failCurve is set. Each call counts in curveCalls.
  bool getPointAtParam(AcDbEntity*, double param, AcGePoint3d& point) override {
    ++curveCalls;
    if (failCurve) return false;
    point = AcGePoint3d(param, 0, 0);
    return true;
  }
  bool getParamAtPoint(AcDbEntity*, const AcGePoint3d& point, double& param) override {
    ++curveCalls;
    if (failCurve) return false;
    param = point.x;
    return true;
  }
  // Covering: true for an entity while covering is set; each call counts in coveringCalls.
  bool isCovering(AcDbEntity* entity) override {
    ++coveringCalls;
    return entity && covering;
  }
  // Appends coveredIds and answers coveredAnswer.
  bool getCoveredIds(AcDbEntity*, AcDbObjectIdArray& ids) override {
    for (const AcDbObjectId& id : coveredIds) ids.append(id);
    return coveredAnswer;
  }
  // Records the ids given in setIds (each call replaces them) and answers setAnswer.
  bool setCoveredIds(AcDbEntity*, const AcDbObjectIdArray& ids) override {
    ++setCalls;
    setIds.clear();
    for (int i = 0; i < ids.length(); ++i) setIds.push_back(ids[i]);
    return setAnswer;
  }
  bool hasLinetypeScale(AcDbEntity*) override { return hasScale; }
  double linetypeScale(AcDbEntity*) override { return scale; }
  // The drawing scale: kept here for every entity while keepsDrawingScale is set; each setDrawingScale is
  // noted in drawingScaleSets.
  bool hasDrawingScale(AcDbEntity*) override { return keepsDrawingScale; }
  double drawingScale(AcDbEntity*) override { return keptScale; }
  bool setDrawingScale(AcDbEntity*, double value) override {
    drawingScaleSets.push_back(value);
    keptScale = value;
    return true;
  }

  bool failCurve = false;
  int curveCalls = 0;
  bool covering = false;
  int coveringCalls = 0;
  std::vector<AcDbObjectId> coveredIds;
  bool coveredAnswer = true;
  std::vector<AcDbObjectId> setIds;
  int setCalls = 0;
  bool setAnswer = true;
  bool hasScale = false;
  double scale = 1.0;
  bool keepsDrawingScale = false;
  double keptScale = 1.0;
  std::vector<double> drawingScaleSets;
};

}  // namespace kvs::testing::gate
