// Platform services the gate reaches: the format manager, the 3D site, and the persistent GUID of a
// host handle.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvTyp.h>

#include <cstdint>

struct IKv3dConstraintsManager;

// The platform's format manager. Slot map: slot 0 → FindFormatObject, slot 1 → GetUnitFactor.
struct IKvFormatManager {
  // 0: the format object (a sheet format placed in the drawing) lying at a world point, with one
  // reference for the caller; null when there is none. The gate asks (point, 0, 0, true).
  virtual IKvObject* FindFormatObject(const KvGePoint3d& point, std::int32_t reserved1, std::int32_t reserved2,
                                      bool visibleOnly) = 0;
  // The unit factor of a format code; reserved is 0.
  virtual double GetUnitFactor(std::int32_t formatCode, std::int32_t reserved) = 0;

 protected:
  ~IKvFormatManager() = default;
};

// The platform's 3D site. Declared so far: slot 63, the current tolerance, the current sketch and the
// display of 2D constraints (named, not numbered).
struct IKv3dSite {
  // 63: the 3D constraints manager of a scope (null when none).
  virtual IKv3dConstraintsManager* Get3dConstraintsManager(const kvsWorkID& scopeId) = 0;
  // The platform's current tolerance, which its geometric comparisons use.
  virtual KvGeTol GetTolerance() = 0;

  // ---- Hover queries ----
  // Whether the 3D site is active (hovering then runs in three dimensions when the document's platform
  // parameter 1051 is set too). Default: false.
  virtual bool IsActive() { return false; }
  // Whether hits inside nested paths (entities within block references) are taken. Default: false.
  virtual bool IsNestedAllowed() { return false; }

  // ---- 2D constraints ----
  // The sketch the user works in now (no reference added); null when none.
  virtual IKvObject* GetCurrentSketch() = 0;
  // Shows or hides the display of a 2D constraint.
  virtual HRESULT SetConstraintVisibility(const kvsWorkID& constraintId, bool visible) = 0;

 protected:
  ~IKv3dSite() = default;
};

// Both start at this layer's recording managers (KvTyp/Testing/KvTypInputTesting.h); the KvTyp reset
// installs them again before each test.
extern KVS_KVTYP_API IKvFormatManager* gpKvFormatManager;
extern KVS_KVTYP_API IKv3dSite* gp3dSite;
// The platform's default polyline tolerance (orientation and planarity tests of profiles): 1e-4.
extern KVS_KVTYP_API double gDefPolTol;

// A host handle (a plain 64-bit value) as a persistent GUID and back: Data1-Data3 zero, Data4 the
// handle's bytes, most significant first. The zero handle is the zero GUID; a GUID with Data1-Data3
// not zero gives the handle 0.
KVS_KVTYP_API GUID KvHandleToGuid(std::uint64_t handle);
KVS_KVTYP_API std::uint64_t KvGuidToHandle(const GUID& guid);
