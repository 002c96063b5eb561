// The platform's standard geometry base: an entity part (IKvCdEntity) that carries exactly one geometry
// item, with the item's defining values as named properties and the covering update.
#pragma once

#include <IKvEntities.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstddef>
#include <cstdint>

// The class id of the standard geometry object, CLSID_CBaseStdGeometry, is in KvsIds.h.

// Named properties of the geometry item, by kind: "Position" (point, text), "StartPoint" and "EndPoint"
// (line), "Center" and "Radius" (circular arc), "Text" and "Height" (text); then, for every item,
// "Color" (the colour word), "Layer" (property 769) and "Linetype scale" (property 514, 1.0 when the
// item has none). Points are KVSVariant points (code 21), reals code 3, texts code 9, the colour code 1.
//
// Implementation notes: the constructor is the header's part (compiled into whichever module builds
// the class); the property operations and updateCovering are compiled into this library. The flags
// word of the property operations selects nothing here: every family sees the same properties.
class KVS_KVXCTL_API CBaseStdGeometry : public IKvCdEntity {
 public:
  // Enters IID_IKvGeometry and, unless it is IID_IUnknown, the key id; entity flags word 4, real
  // -100000.0, one null geometry item, not modified.
  explicit CBaseStdGeometry(REFIID keyId = IID_IUnknown) {
    AddInterface(IID_IKvGeometry, static_cast<IKvCdEntity*>(this));
    if (keyId != IID_IUnknown) AddInterface(keyId, static_cast<IKvCdEntity*>(this));
    entityFlags() = KVS_ENTITY_STD_GEOMETRY;
    m_cdReal = -100000.0;
    m_2dOriginalCache.SetSize(1);
  }
  ~CBaseStdGeometry() override = default;

  // 0: the covering list becomes a copy of the geometry item; for a kind that is not curve-like the
  // entity flags word becomes 0. S_OK. Journal "kvxctl.object": "updateCovering".
  HRESULT updateCovering() override;

  // ---- IKvEntity 27-30: the item's named properties ----
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  // E_INVALIDARG (value empty) for a name the item's kind does not have.
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  // Tells the owner first (writeEnabled 0), then changes the item and sets the modified flag.
  // E_INVALIDARG for an unknown name and for a radius, height or linetype scale that is not positive
  // (nothing changed); a value of another kind converts as KVSVariant converts it.
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  // The property's value type (KVSVariant code) and its name as display name; E_INVALIDARG for a name
  // the item does not have.
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // The one geometry item.
  KvsEntityGeometry& item() { return m_2dOriginalCache[0]; }
  // True for the kinds drawn as curves: null, line, arc, elliptical arc, spline, polyline, hatch.
  bool isCurveLike();

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  bool m_modified = false;  // the item changed since the owner last wrote it back
};
