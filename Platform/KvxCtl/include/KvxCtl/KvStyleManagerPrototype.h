// The platform's style manager base: the drafting-standard answers every style manager shares.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

class IKvDocument;

// Whether the drafting-standard scale rules apply to a document (null: the current one) under a
// standard; the stand-in answers what its test control sets (true by default).
KVS_KVXCTL_API bool KvTKVLLikeScale(IKvDocument* document, std::int32_t standard);

// The base of the platform's style manager: scales, standards, model units, RTF texts and the standard
// linetype table. It answers the slots a drawing's style manager keeps as "base"; the slots that need a
// drawing keep the interface's default bodies. Its answers come from the KvxCtl test control
// (KvxCtl/Testing/KvxCtlTesting.h, styleManagerAnswers()); in programs they are the defaults.
// It caches two platform interface pointers (one reference each), released together.
class KVS_KVXCTL_API KvStyleManagerPrototype : public IKvStyleManager {
 public:
  KvStyleManagerPrototype() = default;
  ~KvStyleManagerPrototype() override;
  KvStyleManagerPrototype(const KvStyleManagerPrototype&) = delete;
  KvStyleManagerPrototype& operator=(const KvStyleManagerPrototype&) = delete;

  // 1, 5: the standard or current text style; the standard dimension style (false: empty).
  KvsStringW CurrentTextStyle(bool standard) override;
  KvsStringW CurrentDimStyle(bool standard) override;
  KvsStringW GetDefUnplottedLayerName() override;
  KvsStringW GetDefInvisibleLayerName() override;
  double GetCurrentScale(bool drawing) override;
  // Stores the scale; E_INVALIDARG for a scale that is not a positive finite number.
  HRESULT SetCurrentScale(double scale, bool drawing) override;
  HRESULT GetStandardLinetypeName(std::int32_t code, KvsStringW& name) override;
  std::int32_t GetStandardLinetypeIndex(const WCHAR* name) override;
  DWORD GetLineTypeColor(std::int32_t code, std::int32_t standard) override;
  std::int32_t GetLineTypeWeight(std::int32_t code, std::int32_t standard) override;
  bool IsDimAssociative() override;
  // 27-31: the standard scale list (name, value).
  HRESULT GetScales(KvsArray<KvsStringW>& names, KvsArray<double>& scales, bool drawing) override;
  // The listed scale nearest to scale (scale itself with an empty list).
  double GetNearestScale(double scale, bool drawing) override;
  HRESULT GetScaleByName(const WCHAR* name, double& scale, bool drawing = true) override;
  // The listed name of a scale (S_OK, extra false); an unlisted positive finite scale as "1/%g" of its
  // inverse (S_FALSE, extra true); E_INVALIDARG (name emptied) for 0, a negative or a scale that is
  // not finite. Both lists are the one scale list.
  HRESULT GetScaleName(double scale, KvsStringW& name, bool drawing = true, bool* extra = nullptr) override;
  double GetDefaultScale(bool drawing) override;
  // 32-35: the model units (name, value) and the current one; SelectModelUnits makes a listed value
  // current (E_INVALIDARG for another).
  HRESULT GetModelUnits(KvsArray<KvsStringW>& names, KvsArray<double>& values) override;
  HRESULT SelectModelUnits(double value) override;
  bool useModelUnits() override;
  double GetCurentModelUnits() override;
  // 36-43: a text's raw form is the answer set for it, else its plain text: the format codes read as
  // the text metric reads them (Windows/TextMetric.h), its lines joined by '\n'; lines split at
  // '\n'.
  KvsStringA GetRtfRawA(const char* text) override;
  KvsStringW GetRtfRawW(const WCHAR* text) override;
  KvsStringA GetRtfRawWithSymbolsA(const char* text) override;
  KvsStringW GetRtfRawWithSymbolsW(const WCHAR* text) override;
  KvsStringW ConvertToNative(const WCHAR* text, double factor = 1.0, DWORD flags = 0) override;
  KvsStringW ConvertFromNative(const WCHAR* text, DWORD platformId = 0) override;
  HRESULT SplitRtf(const WCHAR* text, KvsArray<KvsStringW>& lines) override;
  KvsStringW MakeSingleLine(const WCHAR* text) override;
  // 44-46: the standard number set, else the argument; the standards; the XML settings document the
  // test control holds (null when none), answered with load, and without load once a load asked for it.
  std::int32_t getStandard(std::int32_t argument) override;
  HRESULT getAvalibleStandards(KvsArray<std::int32_t>& standards) override;
  KvXmlSettings* getXMLSettings(bool load) override;
  HRESULT getStandardTextHeights(KvsArray<double>& heights) override;
  HRESULT getStandardTextHeights(KvsArray<KvsStringW>& heights) override;
  // 54: the value with "%g".
  KvsStringW Value2String(double value) override;

  // The refresh after a layer record was added or changed: journaled to "kvxctl.style" as
  // "OnLayersTableChangedInternal"; nothing else.
  void OnLayersTableChangedInternal();

  // ---- The two cached platform pointers ----
  // Caches object in place 0 or 1 (one reference added; the one it replaces is released).
  void SetCachedInterface(int index, IKvObject* object);
  IKvObject* CachedInterface(int index) const;
  // Releases both cached pointers and sets them to null.
  void ReleaseCachedInterfaces();

 private:
  IKvObject* m_pCached[2] = {nullptr, nullptr};
  bool m_xmlLoaded = false;  // getXMLSettings was asked to load
};
