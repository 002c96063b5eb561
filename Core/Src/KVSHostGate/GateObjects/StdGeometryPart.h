// The standard geometry object behind an entity part, found by its class id, with the reference the
// query gave it held until the holder goes.
#pragma once

#include "KVSEntity/CBaseStdGeometry.h"

#include <IKvEntities.h>
#include <KvsIds.h>

class StdGeometryPart {
 public:
  // Empty for no part or a part of another class.
  explicit StdGeometryPart(IKvEntity* part) {
    void* answer = nullptr;
    if (part && SUCCEEDED(part->QueryInterface(CLSID_CBaseStdGeometry, &answer)) && answer)
      m_geometry = static_cast<kvs::gate::CBaseStdGeometry*>(answer);
  }
  ~StdGeometryPart() {
    if (m_geometry) m_geometry->Release();
  }
  StdGeometryPart(const StdGeometryPart&) = delete;
  StdGeometryPart& operator=(const StdGeometryPart&) = delete;

  kvs::gate::CBaseStdGeometry* get() const { return m_geometry; }
  kvs::gate::CBaseStdGeometry* operator->() const { return m_geometry; }
  explicit operator bool() const { return m_geometry != nullptr; }

 private:
  kvs::gate::CBaseStdGeometry* m_geometry = nullptr;
};
