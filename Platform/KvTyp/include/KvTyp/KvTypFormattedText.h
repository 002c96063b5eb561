// The platform's text-format object: holds one platform text, converts it and gives it back, or gives
// it as host multiline text.
//
// Implementation notes: a stand-in interface with named methods. The system's code numbers its slots;
// the map is:
//   slot 2  → GetText              slot 5  → SetText
//   slot 32 → ProduceHostText      slot 33 → Convert
// The object is made by the object manager from CLSID_KvFormattedText; KvTyp registers no factory for
// it, so without one a caller gets nothing (tests register the recording object of
// KvTyp/Testing/KvTypFormattedTextTesting.h).
#pragma once

#include <KT/KT.h>
#include <KvsIds.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

class IKvFormattedText : public virtual IKvObject {
 public:
  IKvFormattedText() { AddInterface(IID_IKvFormattedText, this); }
  ~IKvFormattedText() override = default;

  // 2: the text held (after a conversion, the converted text).
  virtual KvsStringW GetText() = 0;
  // 5: takes a text (null: empty) in place of the one held.
  virtual HRESULT SetText(const WCHAR* text) = 0;
  // 32: the text held as host multiline text into text (cleared first); stackFactor scales the
  // height of stacked parts.
  virtual HRESULT ProduceHostText(KvsStringW& text, double stackFactor) = 0;
  // 33: converts the text held under flags (the marker text uses 4096 and 1).
  virtual HRESULT Convert(DWORD flags, DWORD options) = 0;

  // The default text settings (stand-in slots by name): the colour word, the platform lineweight, the
  // text height and the text style's name that a text without its own values takes.
  virtual DWORD GetDefaultColor() = 0;
  virtual std::int32_t GetDefaultLineWeight() = 0;
  virtual double GetDefaultTextHeight() = 0;
  virtual KvsStringW GetDefaultTextStyle() = 0;
  virtual HRESULT SetDefaultTextStyle(const WCHAR* name) = 0;

  const IID* getTypeID() override { return &IID_IKvFormattedText; }
};
