// CKvStyleManager: the platform's style manager over the host drawing's symbol tables.
//
// Implementation notes: the base (KvxCtl's KvStyleManagerPrototype) answers scales, standards, model
// units, RTF texts and the standard linetype table; this class overrides the slots that need a drawing.
// Text styles work on the current database (the current document's, else the working one); dimension
// styles, layers, the unit values and the linetype scale on the working database; linetypes on a
// document's database. The object installs itself in gpKvStyleManager when built and puts the previous
// value back when destroyed. The text and dimension style slots live in this file's source, the layer,
// linetype and remaining slots in CKvStyleManagerLayers.cpp.
#pragma once

#include <KvxCtl/KvStyleManagerPrototype.h>

#include <Host/AcDb.h>

#include <cstdint>

class CKvStyleManager : public KvStyleManagerPrototype {
 public:
  CKvStyleManager();
  ~CKvStyleManager() override;

  // ---- Text styles (0-3) ----
  TextStylePtr GetTextStyle(const WCHAR* name) override;
  KvsStringW CurrentTextStyle(bool standard) override;
  HRESULT GetTextStyleNames(KvsArray<KvsStringW>& names) override;
  HRESULT CreateTextStyle(const WCHAR* name, IKvTextStyle** style) override;

  // ---- Dimension styles (4-6) ----
  DimStylePtr GetDimStyle(const WCHAR* name) override;
  KvsStringW CurrentDimStyle(bool standard) override;
  HRESULT GetDimStyleNames(KvsArray<KvsStringW>& names) override;

  // ---- Layers (7-11) ----
  LayerPtr GetLayer(const WCHAR* name) override;
  KvsStringW CurrentLayer() override;
  HRESULT SetCurrentLayer(const WCHAR* name) override;
  HRESULT GetLayerNames(KvsArray<KvsStringW>& names) override;
  HRESULT CreateLayer(const WCHAR* name, IKvLayer** layer) override;

  // 15: the base's scale, then the drawing-scale component told the drawing scale now current.
  HRESULT SetCurrentScale(double scale, bool drawing) override;

  // ---- Linetypes and their combo boxes (16, 17, 20, 21) ----
  HRESULT GetLinetypeNames(KvsArray<KvsStringW>& names, IKvDocument* document) override;
  HWND CreateLinetypeCombo(int x, int y, int width, int height, HWND parent, UINT id, IKvDocument* document,
                           bool withByObject, bool themed) override;
  void DestroyLinetypeCombo(HWND window) override;
  HRESULT FillLinetypeCombo(HWND window, IKvDocument* document, bool withByObject, bool themed) override;

  // ---- Colour and names (24, 26) ----
  DWORD SelectColor(DWORD colour) override;
  KvsStringW GetStandardStyleName() override;

  // ---- Drawing values (47-49) ----
  std::int32_t GetUnitsPrecision(bool linear) override;
  double GetLinetypeScale() override;
  HRESULT GetSnapModes(std::int32_t& osmode, std::int32_t& autosnap) override;

  // ---- Text utilities (52, 53, 55) ----
  bool IsRtf(const WCHAR* text) override;
  KvsStringW GetLinetypeName(std::int32_t code, IKvDocument* document) override;
  DWORD SetExclusive(DWORD value) override;

  // The database the text style slots work on: the current document's, else the working one.
  static AcDbDatabase* CurrentDatabase();
  // The database of a platform document; null for null or a document without one.
  static AcDbDatabase* DocumentDatabase(IKvDocument* document);

 private:
  std::uint32_t m_exclusive = 0;
  IKvStyleManager* m_previous = nullptr;
};
