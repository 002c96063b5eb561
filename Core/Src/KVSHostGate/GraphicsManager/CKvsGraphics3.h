// CKvsGraphics3: the transient-graphics client the native gate hands out; it shows the features of
// platform objects and custom markers as glyphs in the document's graphics container and lets the user
// pick one of them.
#pragma once

#include <IKvEntityMonitor.h>
#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstdint>
#include <vector>

// Feature item kinds (custom markers carry the caller's kind bits).
inline constexpr DWORD KVS_MARKER_POINT = 0x1;
inline constexpr DWORD KVS_MARKER_VECTOR = 0x2;
inline constexpr DWORD KVS_MARKER_OTHER = 0x4;

// Implementation notes: the client is shown as one client item of the container, whose draw asks for
// the glyphs of every feature item (GetItemsGeometry). Glyphs are built only then, through the
// platform's geometry builder, and kept until the item or the marker size changes. An item in the
// container holds a reference to the client, so the client lives as long as it shows anything.
class CKvsGraphics3 : public IKvsGraphics, public IUniEntMonitorSink {
 public:
  // One shown feature or custom marker.
  struct FeatureItem {
    std::uint32_t id = 0;
    DWORD kind = 0;
    DWORD highlight = 0;  // the pick mode while it is the hovered item
    DWORD colour = 0;     // a colour index
    double size = 0.0;    // the object's larger box side; 0 for custom markers
    KvGePoint3d point;
    KvGeVector3d vector;
    kvsWorkID objectId;
    KvsStringW name;
    kvsGeomEntArray geometry;  // the glyphs; empty until the next draw
  };

  CKvsGraphics3() = default;
  // Removes the client item from the container; geometry lists it added stay.
  ~CKvsGraphics3() override;

  // ---- IKvsGraphics ----
  HRESULT ShowFeatures(const kvsWorkID& objectId, DWORD filter, DWORD colour) override;
  HRESULT HideFeatures(const kvsWorkID& objectId) override;
  HRESULT ShowFeature(const kvsWorkID& objectId, const WCHAR* name, DWORD filter, DWORD colour) override;
  HRESULT HideFeature(const kvsWorkID& objectId, const WCHAR* name) override;
  HRESULT SetMarker(const KvGePoint3d* point, const KvGeVector3d* vector, DWORD kind, DWORD& id,
                    DWORD colour) override;
  HRESULT RemoveMarker(DWORD id) override;
  HRESULT Clear() override;
  KvsStringW PickFeature(const kvsWorkID& objectId, DWORD pickMode, const WCHAR* prompt, DWORD colour) override;
  HRESULT CreateEmf(HENHMETAFILE* metafile, const KvsArray<kvsWorkID>& ids) override;
  HRESULT AddGeometry(DWORD& id, const kvsGeomEntArray& geometry) override;
  HRESULT RemoveGeometry(DWORD id) override;

  // ---- IUniEntMonitorSink ----
  // A hover during the pick: the nearest glyph of the picked object within the aperture is highlighted.
  void OnEntity(EM_Entity* entity, bool* flag) override;

  // The box of every item's glyphs merged into bounds.
  void GetBounds(kvsBoundBlock& bounds);
  // Appends the glyphs of every item (rebuilt where needed) to list.
  void GetItemsGeometry(kvsGeomEntArray& list);
  // Rebuilds the glyphs of items that have none, and of all when the marker size moved. S_OK; E_FAIL
  // when the geometry builder cannot be made.
  HRESULT RebuildMarkers();
  // The index of the item of the object and feature name (any case); -1 when none.
  int FindFeature(const kvsWorkID& objectId, const WCHAR* name) const;

  const std::vector<FeatureItem>& Items() const { return m_items; }
  std::uint32_t ClientItemId() const { return m_clientItemId; }
  const KvsArray<std::uint32_t>& GeometryIds() const { return m_geometryIds; }

 private:
  HRESULT ShowFeaturesOf(const kvsWorkID& objectId, const WCHAR* name, DWORD filter, DWORD colour);
  // Removes the items that match from the end backwards; the client item goes when none is left.
  template <class Match>
  HRESULT RemoveItemsWhere(Match&& match);
  // Shows the client in the container again (or first).
  HRESULT UpdateClientItem();
  HRESULT BuildGlyphs(FeatureItem& item, double markerSize);

  std::vector<FeatureItem> m_items;
  std::uint32_t m_clientItemId = 0;
  std::uint32_t m_lastId = 0;
  std::uint32_t m_hoveredId = 0;
  KvsStringW m_pickedName;
  kvsWorkID m_pickObject;
  DWORD m_pickMode = 0;
  double m_markerSize = 0.0;
  KvsArray<std::uint32_t> m_geometryIds;
};

// A new client with one reference for the caller; null when memory runs out.
IKvsGraphics* NewKvsGraphics3();
