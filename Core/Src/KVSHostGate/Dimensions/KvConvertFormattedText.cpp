// Conversion of platform texts into host multiline text through the platform's text-format object.
#include "Dimensions/KvConvertFormattedText.h"

#include <KvTyp/KvTyp.h>

namespace {

constexpr double kStackFactor = 0.75;

// A new text-format object with one reference, or null.
IKvFormattedText* MakeFormattedText() {
  if (!gpKvObjManager) return nullptr;
  IKvObject* object = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvFormattedText, &object, 0)) || !object) return nullptr;
  void* part = nullptr;
  const HRESULT hr = object->QueryInterface(IID_IKvFormattedText, &part);
  object->Release();
  return SUCCEEDED(hr) ? static_cast<IKvFormattedText*>(part) : nullptr;
}

}  // namespace

void KvConvertFormattedText(KvsStringW& sResult, const WCHAR* text, KvFormattedTextHolder& holder) {
  const KvsStringW source(text);
  if (holder.empty()) holder.attach(MakeFormattedText());
  IKvFormattedText* object = holder.get();
  KvsStringW converted;
  if (!object || FAILED(object->SetText(source)) ||
      FAILED(object->ProduceHostText(converted, kStackFactor))) {
    sResult = source;
    return;
  }
  sResult = converted;
}
