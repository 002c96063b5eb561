// The platform adapter of a host dimension: the database part of a platform dimension (m_pSink), bound
// to one host dimension (m_acadId). It reads the host dimension into the platform dimension's data
// record (readFromHost with get) and writes the record back (update with set).
//
// State lives in the bases: the host id, the platform dimension, the owner id and the change counter of
// the last attachment in CDbObject; the flags (KVS_DB_CHANGED 0x1, KVS_DB_HOST_MARKED 0x2,
// KVS_DB_HOST_GONE 0x4, KVS_DB_BOUND_DIRTY 0x100, KVS_DB_UPDATE_REFUSED 0x200, KVS_DB_XDATA_CHANGED
// 0x1000), the refresh stamp, the change counter and the second flag word (KVS_DIM_ASSOC_ATTACHED) in
// the IKvDbObject part; the bound block, the pending properties (m_propCache), the pending visibility
// (m_visibility, -1 none), the dimension scale, the two current scales and the measurement factor in
// the entity-prototype part.
#pragma once

#include <CDbEntity.h>
#include <KvsIds.h>

class AcDbDimension;
class AcDbObject;

// Bit of the second flag word (m_dwFlags2): the association container is attached.
inline constexpr DWORD KVS_DIM_ASSOC_ATTACHED = 0x2;

class KvDbDimension : public CDbEntity {
 public:
  // Registers the class id as an interface of the object (so platform code reaches the adapter) and
  // takes the dimension scale from the style manager's current scale (true); the IKvCtrDriver part is
  // the entity base's.
  KvDbDimension();
  // IKvObject slot 16: the bases' members go with the object.
  ~KvDbDimension() override = default;

  // The factory the object manager calls for the class id: E_POINTER for a null output; a failed
  // allocation answers E_OUTOFMEMORY with a null output; otherwise the new adapter's IKvObject part
  // (its reference count 0: the object manager takes the caller's reference), S_OK.
  static HRESULT CreateInstance(IKvObject** object);

  // Takes a host dimension (open for read) into the platform dimension's data record.
  static HRESULT get(IKvObject* pSink, AcDbDimension* pDim);

  // Fills a host dimension (new or open for write) from the platform dimension's data record: S_OK;
  // S_FALSE when the record leaves variables and text to the host (geometry written only);
  // E_INVALIDARG for a null argument or a platform dimension without IKvDimensionData; E_FAIL for a
  // host class the exchange does not handle; KVS_E_DIM_VALUE_REFUSED (KvDbDimensionExchange.h) when the
  // host refuses a value, every value written before it put back.
  static HRESULT set(AcDbDimension* pDim, IKvObject* pSink);

  // ---- Own operation ----
  // Reads the host object (open for read) into the adapter and its platform dimension: E_POINTER
  // without a platform dimension, E_ACCESSDENIED when the object is null or not open for read,
  // E_INVALIDARG when it is no entity; otherwise get's answer (E_INVALIDARG for an entity that is no
  // dimension).
  virtual HRESULT readFromHost(AcDbObject* pObj);

  // ---- IKvDbObject ----
  // 6: writes the platform dimension into the host dimension. KVS_E_CHANGE_REFUSED under
  // KVS_DB_UPDATE_REFUSED; S_FALSE when the host object is gone or nothing changed; E_POINTER without
  // the data record; an open's failure; E_UNEXPECTED when the host object is no entity.
  HRESULT update() override;
  // 20: refreshFromHost.
  HRESULT syncEntity(const kvsWorkID* /*id*/) override { return refreshFromHost(); }
  // Re-reads the host dimension once per refresh stamp: S_FALSE for the same stamp, in the object
  // manager's bulk mode or unbound; S_OK (nothing changed) when the host object does not open;
  // E_POINTER when it is no entity; a failed read is reported and answered.
  HRESULT refreshFromHost();

  // ---- CDbObjectPrototype ----
  // 13: the base, then both current scales from the style manager (false, true).
  HRESULT resetScales() override;
  // 14: attaches the association container under "KV_XOBJECT1" once per change; S_OK always.
  HRESULT attachAssociations() override;

  // ---- IKvDbEntity ----
  // 15, 17: "Scale" and "DimScale" through setProperty with KVS_PROPERTY_REAL_SCALE (CDbEntity's).
  // 16: the effective DIMSCALE of the host dimension, else the stored dimension scale.
  double getScale() override;
  // 18: the stored dimension scale.
  double getDimScale() override { return m_dimScale; }
  // 19: the platform dimension's matrix; the identity and E_FAIL without one.
  HRESULT getMatrix(KvGeMatrix3d& matrix) override;
  // 20: a constraint-driven dimension on the host at once, any other through the base.
  HRESULT transform(const KvGeMatrix3d& matrix) override;
  // 25: the geometry of the host dimension's block pieces.
  HRESULT explode(kvsGeomEntArray& pieces) override;
  // 29, 30: parameters on the arrowheads (pieces 3, 4) and the dimension's pieces (0 to 2). The
  // parameter record carries the piece number in m_kind, the length along the piece in m_parameter and
  // the adapter's platform id in m_targetId.
  HRESULT getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) override;
  HRESULT getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point,
                          KvsEntityGeometry* geometry = nullptr) override;
  // 37: the identity, E_NOTIMPL.
  HRESULT getBlockTransform(KvGeMatrix3d& matrix) override {
    matrix.setToIdentity();
    return E_NOTIMPL;
  }
  // 40: whether the visibility is below 0.01.
  bool isInvisible(const kvsWorkID* view, std::int32_t mode, void* context) override {
    return getVisibility(view, mode, context) < 0.01;
  }

  // ---- IKvPropertySource ----
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // ---- IKvObject ----
  // The class id: the adapter; IID_IKvDbEntity: its IKvDbEntity part; anything else the entity base's
  // query, ending with E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The adapter's own kinds, then its platform dimension's.
  bool isKindOf(REFIID id) override;
  const IID* getTypeID() override { return &CLSID_KvDbDimensionFactory; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
