// The platform's 3D modeling interfaces: the body constructor IKv3dBodyConstructor, the body IKv3dBody,
// its face/edge/vertex id and geometry caches IKv3dFEVIDInfo and IKv3dFEVGeomCache, the 3D server
// m3dServer (the KvTyp global gp3dServer) and the element records of their output lists.
//
// Implementation notes: every table is declared in its slot order, one declaration a slot; operations
// the system does not name are numbered placeholders (_bcOpN, _bodyOpN, _fevOpN, _geomOpN, _srvOpN) whose
// arguments are those their default bodies touch. A default that logs does so through the error macros
// with E_NOTIMPL, this header as the source: "LOGERR marco" goes on to the default answer, "RETERR marco"
// returns E_NOTIMPL. IKv3dBody's and IKv3dFEVIDInfo's out-of-line bodies belong to the platform library
// (KvTyp), so those two classes' tables and type data live there and the classes are exported.
// IKv3dBodyConstructor derives virtually from IKv3dBody; IKv3dBody virtually from IKv3dFEVIDInfo and
// IKv3dFEVGeomCache; those two virtually from IKvObject. Each constructor enters its id in the object's
// interface table; each QueryInterface answers its own id and otherwise asks its bases in order.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

class CxImage;     // the body's drawing target (KvTyp/KvTypImage.h)
class IKvsStream;  // KvTyp/KvTypStream.h

// The unset value of the modeling records' reals and of the defaults' double out-arguments.
inline constexpr double KVS_3D_UNSET_REAL = -0.12345;

// ---- Element records of the output lists -------------------------------------------------------------
// A name and a number.
struct m3dNamedInt {
  KvsStringW name;
  std::int32_t value = 0;

  m3dNamedInt() = default;
  m3dNamedInt(const m3dNamedInt& other) = default;
  // The text, then the integer.
  m3dNamedInt& operator=(const m3dNamedInt& other) {
    name = other.name;
    value = other.value;
    return *this;
  }
  ~m3dNamedInt() = default;
};

// A face, edge or vertex of a body with its geometry (m3dServer operation 23's records).
struct m3dFEVGeometry {
  KvFEVRefKeyData key;
  KvsEntityGeometry geometry;
  BYTE flag = 0;
  std::int32_t value = 0;
  KvGeMatrix3d transform;

  m3dFEVGeometry() = default;
  m3dFEVGeometry(const m3dFEVGeometry& other) = default;
  // The key, the geometry item, the flag, the value and the 16 reals of the transformation.
  m3dFEVGeometry& operator=(const m3dFEVGeometry& other) {
    key = other.key;
    geometry = other.geometry;
    flag = other.flag;
    value = other.value;
    for (unsigned r = 0; r < 4; ++r)
      for (unsigned c = 0; c < 4; ++c) transform(r, c) = other.transform(r, c);
    return *this;
  }
  // Members go in reverse order: the geometry item, then the key.
  ~m3dFEVGeometry() = default;
};

// A point with three reals and a number (m3dServer operation 47's records).
struct m3dPointValues {
  KvGePoint3d point;
  double values[3] = {KVS_3D_UNSET_REAL, KVS_3D_UNSET_REAL, KVS_3D_UNSET_REAL};
  std::int32_t value = 0;
};

template <>
struct KvsIsRawMovable<m3dNamedInt> : std::true_type {};
template <>
struct KvsIsRawMovable<m3dFEVGeometry> : std::true_type {};
template <>
struct KvsIsRawMovable<m3dPointValues> : std::true_type {};

// ---- Result interfaces of the building operations ----------------------------------------------------
// Platform features a building operation may answer; the system never makes one.
#define KVS_3D_FEATURE_INTERFACE(Name)         \
  class Name : public virtual IKvObject {      \
   public:                                     \
    Name() { AddInterface(IID_##Name, this); } \
    ~Name() override = default;                \
  };                                           \
  using Name##Ptr = MObjPtr<Name, &IID_##Name>;
inline constexpr IID IID_IKv3dExtrudeFeature = KvsPlatformGuid(0x00000010, KVS_GUID_GROUP_3D_MODELING);
inline constexpr IID IID_IKv3dRevolveFeature = KvsPlatformGuid(0x00000011, KVS_GUID_GROUP_3D_MODELING);
inline constexpr IID IID_IKv3dSweepFeature = KvsPlatformGuid(0x00000018, KVS_GUID_GROUP_3D_MODELING);
KVS_3D_FEATURE_INTERFACE(IKv3dExtrudeFeature)
KVS_3D_FEATURE_INTERFACE(IKv3dRevolveFeature)
KVS_3D_FEATURE_INTERFACE(IKv3dSweepFeature)
#undef KVS_3D_FEATURE_INTERFACE

// An object pointer of an interface the system does not name.
using IKv3dObjectPtr = MObjPtr<IKvObject, &IID_IKvObject>;

// ---- IKv3dFEVIDInfo (15 operations) ------------------------------------------------------------------
// The ids of a body's faces, edges and vertices. Operations 2, 10 and 11 are the platform library's;
// the others have no default.
class KVS_KVTYP_API IKv3dFEVIDInfo : public virtual IKvObject {
 public:
  IKv3dFEVIDInfo() { AddInterface(IID_IKv3dFEVIDInfo, this); }

  virtual HRESULT save(IKvsStream* stream) = 0;  // 0
  virtual HRESULT load(IKvsStream* stream) = 0;  // 1
  // 2: the feature and the information a reference key stands for.
  virtual HRESULT getFeatureInfoByRefKey(const KvFEVRefKeyData& key, kvsWorkID& featureId,
                                         std::int32_t& info);
  virtual HRESULT _fevOp3(kvsWorkID& id, GUID& classId) = 0;
  virtual HRESULT _fevOp4(std::int32_t& value) = 0;
  virtual HRESULT _fevOp5(std::int32_t& value) = 0;
  virtual HRESULT _fevOp6(std::int32_t& value) = 0;
  virtual HRESULT _fevOp7(std::int32_t& value) = 0;
  virtual HRESULT _fevOp8(std::int32_t& value) = 0;
  virtual HRESULT _fevOp9(std::int32_t& value) = 0;
  // 10: the object ids of a list of 32-bit part ids.
  virtual HRESULT cvtDwIDs2ObjectIDs(const KvsArray<DWORD>& partIds, KvsArray<kvsWorkID>& ids);
  // 11: the ids of the objects the body depends on.
  virtual HRESULT getDependsOnObjectsIDs(KvsArray<kvsWorkID>& ids);
  virtual HRESULT _fevOp12(KvsArray<kvsWorkID>& ids) = 0;
  virtual IKvObject* _fevOp13() = 0;
  virtual HRESULT _fevOp14(KvsArray<kvsWorkID>& ids) = 0;

  // Own id, then IKvObject (IKvObject, IUnknown and the interface table).
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKv3dFEVIDInfo) {
      *ppv = static_cast<IKv3dFEVIDInfo*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKv3dFEVIDInfo() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKv3dFEVGeomCache (12 operations) ---------------------------------------------------------------
// The geometry of a body's faces, edges and vertices. No defaults.
class IKv3dFEVGeomCache : public virtual IKvObject {
 public:
  IKv3dFEVGeomCache() { AddInterface(IID_IKv3dFEVGeomCache, this); }

  virtual HRESULT save(IKvsStream* stream) = 0;  // 0
  virtual HRESULT _geomOp1() = 0;
  virtual HRESULT _geomOp2(const KvFEVRefKeyData& key, KvsEntityGeometry& geometry) = 0;
  virtual HRESULT _geomOp3() = 0;
  virtual HRESULT _geomOp4() = 0;
  virtual HRESULT _geomOp5() = 0;
  virtual HRESULT _geomOp6() = 0;
  virtual bool _geomOp7() = 0;
  // 8, 9: the queries the trivial cache passes to m3dServer operations 21 and 22.
  virtual std::int32_t _geomOp8(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) = 0;
  virtual std::int32_t _geomOp9(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) = 0;
  virtual bool _geomOp10() = 0;
  virtual IKvObject* _geomOp11() = 0;

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKv3dFEVGeomCache) {
      *ppv = static_cast<IKv3dFEVGeomCache*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKv3dFEVGeomCache() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKv3dBody (14 operations) -----------------------------------------------------------------------
// A 3D body. Operations 0, 1, 8, 9, 10, 12 and 13, save and load (the first two operations of
// IKv3dFEVIDInfo; save also the first of IKv3dFEVGeomCache) and the object's id are the platform
// library's; the others default without a log line.
class KVS_KVTYP_API IKv3dBody : public virtual IKv3dFEVIDInfo, public virtual IKv3dFEVGeomCache {
 public:
  IKv3dBody() { AddInterface(IID_IKv3dBody, this); }

  // 0: keeps the body's platform id (the object's getWorkID answers it).
  virtual HRESULT setID(const kvsWorkID& id);
  virtual HRESULT writeEnabled();  // 1
  // 2: transforms the body.
  virtual HRESULT transformBody(const KvGeMatrix3d& /*transform*/) { return E_NOTIMPL; }
  // 3: combines another body into this one (1 unite, 2 intersect, 3 subtract).
  virtual HRESULT combineBody(IKv3dBody* /*other*/, std::int32_t /*kind*/) { return E_NOTIMPL; }
  virtual HRESULT _bodyOp4() { return E_NOTIMPL; }
  // 5: draws the body into the image: flags 1 faces, 2 edges, 4 the exact geometry of each.
  virtual HRESULT drawToImage(IUnknown* /*reserved*/, CxImage* /*image*/, DWORD /*flags*/,
                              double /*deviation*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT _bodyOp6(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  virtual HRESULT _bodyOp7(const KvFEVRefKeyData& /*key*/, KvsEntityGeometry& geometry) {
    geometry.setNull();
    return E_NOTIMPL;
  }
  // 8, 9: the body's persistent data after a change, in its two forms.
  virtual HRESULT _bodyDataAfter(IKvsStream* stream);
  virtual HRESULT _bodyDataAfter(IKvsStream* stream, DWORD version);
  virtual HRESULT _invalidateStateAfter();  // 10
  virtual DWORD _bodyOp11() { return 0xFFFFFFFF; }
  // 12: the body's bounding block.
  virtual HRESULT getBounds(kvsBoundBlock& bounds);
  // 13: makes the target body a copy of this one.
  virtual HRESULT cloneTo(IKv3dBody* target);

  HRESULT save(IKvsStream* stream) override;
  HRESULT load(IKvsStream* stream) override;
  const kvsWorkID& getWorkID() override;

  // Own id, then IKv3dFEVIDInfo, then IKv3dFEVGeomCache.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKv3dBody) {
      *ppv = static_cast<IKv3dBody*>(this);
      AddRef();
      return S_OK;
    }
    const HRESULT hr = IKv3dFEVIDInfo::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) return hr;
    return IKv3dFEVGeomCache::QueryInterface(riid, ppv);
  }
  ~IKv3dBody() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvsWorkID m_bodyId;
};

// The platform's body holder {00000005-3D3D-...}: an object that carries a body (the result of
// m3dServer operation 26, the elements of SeparateLumps' list); class CLSID_KvBodyHolder.
class IKv3dBodyHolder : public virtual IKvObject {
 public:
  IKv3dBodyHolder() { AddInterface(IID_IKv3dBodyHolder, this); }
  ~IKv3dBodyHolder() override = default;
  // The holder's body (the holder keeps its reference); null when it has none.
  virtual IKv3dBody* body() = 0;
};
using IKv3dBodyHolderPtr = MObjPtr<IKv3dBodyHolder, &IID_IKv3dBodyHolder>;

// ---- IKv3dBodyConstructor (69 operations) ------------------------------------------------------------
// Builds a body: extrusion, revolution and sweep of planar profiles, combining, splitting. A default
// logs "LOGERR marco" and answers its neutral value, or logs "RETERR marco" and answers E_NOTIMPL;
// operations 26 and 65 to 68 do not log.
#define KVS_BC_LOGGED(n, Result, answer) \
  virtual Result _bcOp##n() {            \
    LOGERR(E_NOTIMPL);                   \
    return answer;                       \
  }
#define KVS_BC_POINTER(n) KVS_BC_LOGGED(n, IKv3dObjectPtr, {})
#define KVS_BC_FALSE(n) KVS_BC_LOGGED(n, bool, false)
#define KVS_BC_NULL_ID(n) KVS_BC_LOGGED(n, kvsWorkID, {})
#define KVS_BC_NOTHING(n)   \
  virtual void _bcOp##n() { \
    LOGERR(E_NOTIMPL);      \
  }
#define KVS_BC_NOTIMPL(n)      \
  virtual HRESULT _bcOp##n() { \
    RETERR(E_NOTIMPL);         \
  }

class IKv3dBodyConstructor : public virtual IKv3dBody {
 public:
  IKv3dBodyConstructor() { AddInterface(IID_IKv3dBodyConstructor, this); }

  // 0: makes the body empty.
  virtual HRESULT Reset() { RETERR(E_NOTIMPL); }
  KVS_BC_POINTER(1)
  KVS_BC_NOTHING(2)
  KVS_BC_NOTIMPL(3)
  KVS_BC_NOTIMPL(4)
  KVS_BC_NOTIMPL(5)
  // 6: extrudes the profile (in the plane's coordinates) along the plane's normal by distance with a
  // taper angle, and combines the result into the body by operation; direction 1 forward, 2 back, 3 both.
  virtual IKv3dExtrudeFeaturePtr AddExtrude(const KvGePlane& /*plane*/, const kvsPline3d& /*profile*/,
                                            double /*distance*/, double /*taperAngle*/,
                                            std::int32_t /*operation*/, std::int32_t /*direction*/) {
    LOGERR(E_NOTIMPL);
    return {};
  }
  // 7: revolves the profile about the axis (both in the plane's coordinates) by angle.
  virtual IKv3dRevolveFeaturePtr AddRevolve(const KvGePlane& /*plane*/, const KvGeLine3d& /*axis*/,
                                            double /*angle*/, const kvsPline3d& /*profile*/,
                                            std::int32_t /*operation*/, std::int32_t /*direction*/) {
    LOGERR(E_NOTIMPL);
    return {};
  }
  // 8: sweeps the profile along the path (world coordinates; the plane is not used).
  virtual IKv3dSweepFeaturePtr AddExtrudeAlongPath(const KvGePlane& /*plane*/, const kvsPline3d* /*profile*/,
                                                   const KvsEntityGeometry* /*path*/, double /*taperAngle*/,
                                                   std::int32_t /*operation*/,
                                                   std::int32_t /*profileOrientation*/) {
    LOGERR(E_NOTIMPL);
    return {};
  }
  KVS_BC_POINTER(9)
  KVS_BC_POINTER(10)
  KVS_BC_POINTER(11)
  KVS_BC_POINTER(12)
  KVS_BC_POINTER(13)
  KVS_BC_POINTER(14)
  KVS_BC_POINTER(15)
  KVS_BC_POINTER(16)
  KVS_BC_POINTER(17)
  KVS_BC_POINTER(18)
  KVS_BC_POINTER(19)
  KVS_BC_POINTER(20)
  KVS_BC_NOTHING(21)
  virtual HRESULT _bcOp22(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    RETERR(E_NOTIMPL);
  }
  virtual HRESULT _bcOp23(double& value) {
    value = KVS_3D_UNSET_REAL;
    RETERR(E_NOTIMPL);
  }
  KVS_BC_NOTIMPL(24)
  KVS_BC_NOTIMPL(25)
  // 26: whether operation 29 answers 1 for the same arguments.
  virtual bool _bcOp26(const kvsWorkID& id, std::int32_t kind, std::int32_t index) {
    return _bcOp29(id, kind, index) == 1;
  }
  KVS_BC_NOTHING(27)
  KVS_BC_NOTHING(28)
  virtual std::int32_t _bcOp29(const kvsWorkID& /*id*/, std::int32_t /*kind*/, std::int32_t /*index*/) {
    LOGERR(E_NOTIMPL);
    return 0;
  }
  // 30: whether the body has no solid.
  virtual bool IsEmpty() {
    LOGERR(E_NOTIMPL);
    return true;
  }
  KVS_BC_FALSE(31)
  KVS_BC_LOGGED(32, std::int32_t, 0)
  KVS_BC_POINTER(33)
  KVS_BC_POINTER(34)
  KVS_BC_NOTHING(35)
  KVS_BC_NOTIMPL(36)
  KVS_BC_NOTIMPL(37)
  KVS_BC_FALSE(38)
  virtual std::int32_t _bcOp39(std::int32_t& value) {
    LOGERR(E_NOTIMPL);
    value = 5;
    return 0;
  }
  KVS_BC_POINTER(40)
  KVS_BC_POINTER(41)
  KVS_BC_NULL_ID(42)
  KVS_BC_NULL_ID(43)
  KVS_BC_NULL_ID(44)
  KVS_BC_FALSE(45)
  KVS_BC_FALSE(46)
  KVS_BC_FALSE(47)
  KVS_BC_FALSE(48)
  KVS_BC_FALSE(49)
  KVS_BC_FALSE(50)
  KVS_BC_NOTHING(51)
  KVS_BC_NOTHING(52)
  KVS_BC_NOTHING(53)
  KVS_BC_NOTHING(54)
  KVS_BC_FALSE(55)
  virtual HRESULT _bcOp56(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    RETERR(E_NOTIMPL);
  }
  KVS_BC_NOTIMPL(57)
  KVS_BC_POINTER(58)
  virtual HRESULT _bcOp59(kvsWorkID& id) {
    id.setNull();
    RETERR(E_NOTIMPL);
  }
  KVS_BC_POINTER(60)
  KVS_BC_POINTER(61)
  KVS_BC_POINTER(62)
  KVS_BC_POINTER(63)
  KVS_BC_POINTER(64)
  // 65: splits the body's lumps: the body keeps one, each other one goes to a new holder in the list.
  virtual HRESULT SeparateLumps(KvsArray<IKv3dBodyHolderPtr>& bodies) {
    bodies.RemoveAll();
    return E_NOTIMPL;
  }
  virtual HRESULT _bcOp66() { return E_NOTIMPL; }
  virtual HRESULT _bcOp67() { return E_NOTIMPL; }
  virtual HRESULT _bcOp68() { return E_NOTIMPL; }

  // Own id, then IKv3dBody.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKv3dBodyConstructor) {
      *ppv = static_cast<IKv3dBodyConstructor*>(this);
      AddRef();
      return S_OK;
    }
    return IKv3dBody::QueryInterface(riid, ppv);
  }
  ~IKv3dBodyConstructor() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

#undef KVS_BC_LOGGED
#undef KVS_BC_POINTER
#undef KVS_BC_FALSE
#undef KVS_BC_NULL_ID
#undef KVS_BC_NOTHING
#undef KVS_BC_NOTIMPL

// ---- m3dServer (57 operations) -----------------------------------------------------------------------
// The platform's 3D server (gp3dServer): a plain virtual class, no reference counting. No default logs.
// The destructor is protected and not virtual, so that it takes no slot: a server is deleted through its
// own class.

// The flags the system passes to GetSubentGeometry for a measured sub-entity's geometry.
inline constexpr DWORD KVS_SUBENT_GEOMETRY_WORLD = 273;

#define KVS_SRV_ANSWER(n, Result, answer) \
  virtual Result _srvOp##n() {            \
    return answer;                        \
  }
#define KVS_SRV_NOTIMPL(n) KVS_SRV_ANSWER(n, HRESULT, E_NOTIMPL)
#define KVS_SRV_ZERO(n) KVS_SRV_ANSWER(n, std::int32_t, 0)
#define KVS_SRV_FALSE(n) KVS_SRV_ANSWER(n, bool, false)

class m3dServer {
 public:
  KVS_SRV_ANSWER(0, IKv3dObjectPtr, {})
  KVS_SRV_NOTIMPL(1)
  virtual HRESULT _srvOp2(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  KVS_SRV_NOTIMPL(3)
  virtual HRESULT _srvOp4(kvsWorkID& id) {
    id.setNull();
    return E_NOTIMPL;
  }
  KVS_SRV_ANSWER(5, IKv3dObjectPtr, {})
  KVS_SRV_NOTIMPL(6)
  KVS_SRV_NOTIMPL(7)
  KVS_SRV_NOTIMPL(8)
  virtual void _srvOp9() {}
  KVS_SRV_NOTIMPL(10)
  KVS_SRV_NOTIMPL(11)
  KVS_SRV_NOTIMPL(12)
  virtual HRESULT _srvOp13(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  // 14: the geometry of the sub-entity a composite id ends on, in world coordinates with
  // KVS_SUBENT_GEOMETRY_WORLD. Default: geometry null, E_NOTIMPL.
  virtual HRESULT GetSubentGeometry(const kvsComplexWorkID& /*subentId*/, DWORD /*flags*/,
                                    KvsEntityGeometry& geometry) {
    geometry.setNull();
    return E_NOTIMPL;
  }
  // 15: resets ids and, when given, id and geometry.
  virtual HRESULT _srvOp15(KvsArray<kvsWorkID>& ids, kvsWorkID* id, KvsEntityGeometry* geometry) {
    ids.RemoveAll();
    if (id) id->setNull();
    if (geometry) geometry->setNull();
    return E_NOTIMPL;
  }
  virtual HRESULT _srvOp16(const kvsWorkID& /*id*/, kvsBoundBlock& bounds) {
    bounds.invalidate();
    return E_NOTIMPL;
  }
  // 17: the ids of a 3D body's parts (faces, edges, vertices) whose kind bits meet mask; body is the
  // platform id of the object that carries the body. Default: ids emptied, E_NOTIMPL.
  virtual HRESULT getBodyPartIds(const kvsWorkID& /*body*/, DWORD /*mask*/, KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  // 18: the id to *outId; ids emptied, then given the id unless it is null. False.
  virtual bool _srvOp18(const kvsWorkID& id, kvsWorkID* outId, KvsArray<kvsWorkID>* ids) {
    if (outId) *outId = id;
    if (ids) {
      ids->RemoveAll();
      if (!id.isNull()) ids->Add(id);
    }
    return false;
  }
  KVS_SRV_NOTIMPL(19)
  KVS_SRV_NOTIMPL(20)
  // 21, 22: queries of a body's part (the body constructor's geometry cache passes its own on).
  virtual std::int32_t _srvOp21(const kvsWorkID& /*body*/, const KvFEVRefKeyData& /*key*/,
                                std::int32_t /*kind*/) {
    return 0;
  }
  virtual std::int32_t _srvOp22(const kvsWorkID& /*body*/, const KvFEVRefKeyData& /*key*/,
                                std::int32_t /*kind*/) {
    return 0;
  }
  // 23: the faces, edges and vertices of a body with their geometry.
  virtual std::int32_t _srvOp23(const kvsWorkID& /*body*/, KvsArray<m3dFEVGeometry>& items) {
    items.RemoveAll();
    return 0;
  }
  KVS_SRV_ZERO(24)
  virtual bool _srvOp25(KvsArray<kvsWorkID>& first, KvsArray<kvsWorkID>& second) {
    first.RemoveAll();
    second.RemoveAll();
    return false;
  }
  // 26: a new body holder whose body is a copy of the body the object carries; empty when there is none.
  virtual IKv3dBodyHolderPtr CreateBodyForObject(IKvObject* /*object*/) { return {}; }
  virtual HRESULT _srvOp27(const kvsWorkID& /*id*/, KvFEVRefKeyData& key) {
    key.setNull();
    return E_NOTIMPL;
  }
  virtual HRESULT _srvOp28(std::int64_t& value) {
    value = -1;
    return E_NOTIMPL;
  }
  KVS_SRV_NOTIMPL(29)
  KVS_SRV_ZERO(30)
  KVS_SRV_ZERO(31)
  KVS_SRV_ZERO(32)
  KVS_SRV_ZERO(33)
  KVS_SRV_ZERO(34)
  KVS_SRV_ANSWER(35, DWORD, 0xFFFFFFFF)
  KVS_SRV_ZERO(36)
  KVS_SRV_ZERO(37)
  KVS_SRV_FALSE(38)
  KVS_SRV_FALSE(39)
  KVS_SRV_FALSE(40)
  KVS_SRV_FALSE(41)
  KVS_SRV_ZERO(42)
  KVS_SRV_FALSE(43)
  KVS_SRV_FALSE(44)
  virtual HRESULT _srvOp45(const kvsWorkID& /*id*/, KvsEntityGeometry& geometry) {
    geometry.setNull();
    return E_NOTIMPL;
  }
  KVS_SRV_FALSE(46)
  // 47: points of a body with their values.
  virtual std::int32_t _srvOp47(const kvsWorkID& /*body*/, KvsArray<m3dPointValues>& items) {
    items.RemoveAll();
    return 0;
  }
  virtual bool _srvOp48(const kvsWorkID& /*id*/, KvsEntityGeometry& geometry) {
    geometry.setNull();
    return false;
  }
  KVS_SRV_FALSE(49)
  virtual bool _srvOp50(kvsComplexWorkID& id) {
    id.setNull();
    return false;
  }
  virtual bool _srvOp51(kvsComplexWorkID& id) {
    id.setNull();
    return false;
  }
  KVS_SRV_FALSE(52)
  KVS_SRV_FALSE(53)
  KVS_SRV_ANSWER(54, kvsWorkID, {})
  KVS_SRV_ANSWER(55, kvsWorkID, {})
  KVS_SRV_FALSE(56)

 protected:
  ~m3dServer() = default;
};

#undef KVS_SRV_ANSWER
#undef KVS_SRV_NOTIMPL
#undef KVS_SRV_ZERO
#undef KVS_SRV_FALSE
