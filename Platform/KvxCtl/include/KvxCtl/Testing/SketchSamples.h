// The planar-sketch sample: a platform object on a plane that owns a 2D constraint group of the gate.
// Never included by the system's own code.
//
// TestPlanarSketch answers IKvPlanarSketch (its plane and group id, both settable by the test) and
// IKvDbObject (its document, for getDocument, settable by the test). The gate finds it through the
// object manager by its work id (m_ID) once registerNew has registered it, and through gIdsManager from
// the host object a test links to that work id. Setting the group id through the interface is journaled
// to "kvxctl.samples" as "TestPlanarSketch.setGroupId <{GUID} of the id>".
#pragma once

#include <IKvDocuments.h>
#include <KvTyp/KvTypSketch.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/Testing/Samples.h>

#include <cstddef>

namespace kvs::testing {

class KVS_KVXCTL_API TestPlanarSketch : public SampleObjectBase<CDbObjectPrototype>, public IKvPlanarSketch {
 public:
  KvGePlane plane;
  kvsWorkID groupId;
  IKvDocumentPtr document;

  // A new sketch on the XY plane, registered with the object manager (which holds the one reference).
  static TestPlanarSketch* registerNew();

  HRESULT getPlane(KvGePlane& answer) override;
  HRESULT getGroupId(kvsWorkID& answer) override;
  HRESULT setGroupId(const kvsWorkID& id) override;

  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return document; }
};

// A projection-sketch entity: a platform object that answers the marker IKvProjSkEnt and nothing of
// its own; a test links a host entity to its work id (m_ID).
class KVS_KVXCTL_API TestProjectedSketchEntity : public SampleObjectBase<CDbObjectPrototype>, public IKvProjSkEnt {
 public:
  // A new object registered with the object manager (which holds the one reference).
  static TestProjectedSketchEntity* registerNew();
};

// A platform entity whose geometry list is the settable list segments (for a host lightweight polyline a
// test links to its work id: one item per segment, a circular arc for a bulged one and a line segment
// for a straight one). getGeometryEx appends the items; the object manager applies the transform.
class KVS_KVXCTL_API TestSegmentedEntity : public SampleDbEntity {
 public:
  kvsGeomEntArray segments;

  // A new object registered with the object manager (which holds the one reference).
  static TestSegmentedEntity* registerNew();

  HRESULT getGeometryEx(kvsGeomEntArray& list, DWORD) override {
    for (int i = 0; i < segments.GetSize(); ++i) list.Add(segments[i]);
    return S_OK;
  }
};

}  // namespace kvs::testing
