// The platform's planar sketch: a platform object on a plane that owns one 2D constraint group of the
// gate, known to it by the group's platform id.
//
// Implementation notes: a stand-in interface with named methods (the maker's table is not numbered
// here); objects answer it under IID_IKvPlanarSketch through their interface table.
#pragma once

#include <KT/KtObject.h>
#include <KvGeL/KvGePlane.h>
#include <KvsIds.h>

inline constexpr IID IID_IKvPlanarSketch = KvsPlatformGuid(0x0000000A, KVS_GUID_GROUP_3D_BODIES);

class IKvPlanarSketch : public virtual IKvObject {
 public:
  IKvPlanarSketch() { AddInterface(IID_IKvPlanarSketch, this); }

  // The sketch's plane; its coordinate system gives the sketch's origin and axes.
  virtual HRESULT getPlane(KvGePlane& plane) = 0;
  // The platform id of the sketch's constraint group; the null id when it has none.
  virtual HRESULT getGroupId(kvsWorkID& groupId) = 0;
  virtual HRESULT setGroupId(const kvsWorkID& groupId) = 0;

 protected:
  ~IKvPlanarSketch() override = default;
};

// The marker of a sketch entity projected from other geometry; declared only, no operation of its own.
inline constexpr IID IID_IKvProjSkEnt = KvsPlatformGuid(0x0000000C, KVS_GUID_GROUP_3D_BODIES);

class IKvProjSkEnt : public virtual IKvObject {
 public:
  IKvProjSkEnt() { AddInterface(IID_IKvProjSkEnt, this); }

 protected:
  ~IKvProjSkEnt() override = default;
};
