// CKvBlockRef: the platform's block reference over a host block reference. It keeps a copy of the
// reference's placement, names, attributes and dynamic-block properties, creates new host references
// with their attributes, and answers attributes ("#VALUE", "#BOOL", "#INT" tags typed) and dynamic
// properties by name.
//
// Implementation notes: a value holder like every entity wrapper; the host reference belongs to the
// owner (the carrying CKvDbEntity) and is opened only for the length of one operation, through the
// owner's host id. Names and tags compare exactly (case-sensitive); only the type markers are looked for
// in the upper-cased tag.
#pragma once

#include <IKvAddToDocument.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypValues.h>
#include <Windows/Types.h>

class AcDbBlockReference;
class AcDbEntity;
class AcDbEvalVariant;

// One attribute of the reference: its tag and text.
struct KvBlockAttribute {
  KvsStringW tag;
  KvsStringW value;
};
template <>
struct KvsIsRawMovable<KvBlockAttribute> : std::true_type {};

class CKvBlockRef : public IKvBlockRef2, public IKvBlockRef {
 public:
  // Entity flags word 4, the IKvCdEntity real -100000.0, scale (1, 1, 1), identity transform.
  CKvBlockRef();

  // ---- Own table ----
  // Makes the host reference in the space's block table record on the layer, with an attribute per
  // variable attribute definition, and binds this object to it. E_FAIL without an owner, when the
  // space, the block table or the block of m_blockName is missing, when the host refuses the scale,
  // rotation or position, or when the append fails (the new reference is deleted). Every object opened here
  // is closed on every path.
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;

  // ---- Host copy ----
  // Fills the copy from a host block reference open for read; E_FAIL for another entity or a block
  // record that does not open or has no name.
  HRESULT readFromBlockRef(AcDbEntity* pEnt);
  // Puts the copy into a host block reference open for write: placement, attribute texts (attributes
  // holding fields untouched), dynamic properties (read-only ones untouched). E_INVALIDARG for another
  // entity; E_FAIL with the reference unchanged when the host refuses the scale, rotation or position;
  // E_FAIL (reported) once the rest is written when it refuses an attribute text or a property value.
  HRESULT writeToBlockRef(AcDbEntity* pEnt);
  // A host evaluation value as a platform value by its result-buffer type: 1 a string, 40 a real, 70 and
  // 90 integers; E_FAIL (value untouched) for any other.
  static HRESULT evalVariantToKvsVariant(const AcDbEvalVariant& from, KVSVariant& to);

  // ---- IKvBlockRef ----
  HRESULT getInsertPoint(KvGePoint3d& point) override;
  HRESULT setInsertPoint(const KvGePoint3d& point) override;
  // E_ACCESSDENIED for an external reference; otherwise S_OK, with nothing appended when the reference or
  // its block cannot be reached.
  HRESULT getEntities(KvsArray<kvsWorkID>& ids, bool explode) override;
  HRESULT setBlockName(const KvsStringW& name) override;
  const WCHAR* getBlockName() override { return m_blockName.GetString(); }
  HRESULT setScale(double x, double y, double z) override;
  double getScale(unsigned axis) override;
  HRESULT setRotation(double angle) override;
  double getRotation() override { return m_rotation; }
  bool isXref() override { return m_isXref; }
  bool isDynamic() override { return m_isDynamic; }
  HRESULT getTransform(KvGeMatrix3d& matrix) override;
  MComQIPtr<IKvDocument, &IID_IKvDocument> getBlockDocument() override;

  // ---- IKvEntity ----
  const CLSID* getDbClassID() override { return &IID_IKvDbEntity; }
  // Version 1.3; the body only on a copy stream. A read refuses another major, a negative attribute count
  // and one larger than the stream holds (KVS_E_STREAM_FORMAT) and changes nothing on any failure.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  // S_OK when an attribute or at least one same-named dynamic property took the value; E_FAIL otherwise.
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // ---- IKvCdEntity ----
  // The original cache from the owner's explode; E_FAIL without an owner entity, S_OK otherwise.
  HRESULT updateOriginalCache() override;

  // ---- IKvObject ----
  // The own class id (IKvBlockRef2's part), IKvBlockRef's id, IKvCdEntity's query, then
  // IKv3dConstraintCompatible's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvBlockRef; }
  ~CKvBlockRef() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  KvsStringW m_blockName;
  KvsStringW m_dynBlockName;
  KvsArray<KvsStringW> m_propNames;
  KvsArray<KVSVariant> m_propValues;
  KvsArray<KvPropertyInfo> m_propInfos;
  KvsArray<KvBlockAttribute> m_attributes;
  KvGePoint3d m_insertPoint;
  double m_scale[3] = {1.0, 1.0, 1.0};
  double m_rotation = 0.0;
  bool m_isDynamic = false;
  bool m_isXref = false;
  KvGeMatrix3d m_transform;

 private:
  // The index of the dynamic property of that exact name, from the first; -1.
  int findPropName(const KvsStringW& name) const;
  // Scale, rotation and position of the copy into the reference, in this order; when the host refuses
  // one, those set before it get their earlier values back and the answer is false.
  bool writePlacement(AcDbBlockReference* pBR) const;
};

// The reread of a transformed host block reference: a CKvBlockRef part reads it again; any other part
// (or none) is left alone (S_FALSE).
HRESULT ReadBlockRefPart(IKvEntity* part, AcDbEntity* entity);

// The CKvBlockRef factory: a new object from KT's allocator handed out as its IKvObject part, S_OK;
// E_OUTOFMEMORY with a null output when the allocation fails, E_INVALIDARG for a null output.
HRESULT NewKvBlockRef(IKvObject** object);
