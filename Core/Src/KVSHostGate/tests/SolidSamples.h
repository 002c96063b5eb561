// The sample body for the module solid's tests: a TestShape whose sink also keeps grip and stretch
// points and moves them; moving index 0 (the body's base point) moves its placement with it.
#pragma once

#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <string>
#include <utility>

namespace kvs::testing::gate {

class GripShape : public kvs::testing::TestShape {
 public:
  KvsArray<KvGePoint3d> gripPoints;
  KvsArray<KvGePoint3d> stretchPoints;
  // What a move answers; a failure moves nothing.
  HRESULT moveAnswer = S_OK;

  HRESULT getEntityGripPoints(KvsArray<KvGePoint3d>& points, bool stretch) override {
    const KvsArray<KvGePoint3d>& own = stretch ? stretchPoints : gripPoints;
    for (int i = 0; i < own.GetSize(); ++i) points.Add(own[i]);
    return S_OK;
  }
  // Journaled to "kvxctl.samples" as "GripShape.move <indices joined by ,> <stretch 0|1>".
  HRESULT moveEntityGripPoints(const KvsArray<std::int32_t>& indices, const KvGeVector3d& offset,
                               bool stretch) override {
    std::string text;
    for (int i = 0; i < indices.GetSize(); ++i) text += (i ? "," : "") + std::to_string(indices[i]);
    kvs::testing::record("kvxctl.samples", "GripShape.move", text + (stretch ? " 1" : " 0"));
    if (FAILED(moveAnswer)) return moveAnswer;
    KvsArray<KvGePoint3d>& own = stretch ? stretchPoints : gripPoints;
    for (int i = 0; i < indices.GetSize(); ++i) {
      if (indices[i] >= 0 && indices[i] < own.GetSize()) own[indices[i]] += offset;
      if (indices[i] == 0 && placement) placement->preMultBy(KvGeMatrix3d::translation(offset));
    }
    return S_OK;
  }
};

// A GripShape made the owner's sink (the owner's m_pSink holds it).
inline GripShape* AttachGripShape(IKvDbObject* owner) {
  auto* shape = new GripShape;
  shape->attachTo(owner);
  return shape;
}

}  // namespace kvs::testing::gate
