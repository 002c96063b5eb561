// COM base: IUnknown and the interface-id objects of the Windows layer.
#pragma once

#include <Windows/Types.h>

// Interface ids are inline constexpr objects: one object per id in the whole program, so a template
// parameterised on an id (a smart pointer typed on its interface) is one type everywhere.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
