// The platform's tab manager of the tool windows, as native gate slot 15 hands it out, and IKvWindow, one
// tool window the platform hands to it.
//
// Implementation notes: the slot order below is the order the platform's libraries are compiled against.
// IKvTabManager is counted through its IMObject base; IKvWindow is a plain table whose implementation
// the platform owns (its destructor is not part of the table).
#pragma once

#include <KT/KtObject.h>
#include <Windows/Types.h>

#include <cstdint>

// Notification codes the gate sends to the tool windows (IKvWindow::Notify).
inline constexpr std::int32_t KVS_TAB_NOTIFY_DOCUMENT_ACTIVATED = 1;    // argument: the document
inline constexpr std::int32_t KVS_TAB_NOTIFY_DOCUMENT_DEACTIVATED = 2;  // argument: the previous one or null
inline constexpr std::int32_t KVS_TAB_NOTIFY_PALETTE = 4;               // argument: 1 activated, 0 deactivated

// One platform tool window.
struct IKvWindow {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The tool window's window handle.
  virtual HWND GetHwnd() = 0;
  // A notification (KVS_TAB_NOTIFY_...); for the document codes the argument is the document's
  // IKvObject part (or null), for the palette code the value 1 or 0.
  virtual HRESULT Notify(std::int32_t code, void* argument, std::int32_t extra) = 0;

 protected:
  ~IKvWindow() = default;
};

struct IKvTabManager : public IMObject {
  // As AddTab, with the tab's icon made from a bitmap whose mask colour marks its transparent pixels.
  // The default forwards to AddTab with a null icon.
  virtual HRESULT AddTabBitmap(IKvWindow* window, const WCHAR* name, DWORD reserved, HBITMAP /*bitmap*/,
                               COLORREF /*mask*/) {
    return AddTab(window, name, reserved, nullptr);
  }
  // Puts the tool window into a palette named name (icon: null for the platform's program icon).
  virtual HRESULT AddTab(IKvWindow* window, const WCHAR* name, DWORD reserved, HICON icon) = 0;
  // Takes the tool window's palette away.
  virtual HRESULT RemoveTab(IKvWindow* /*window*/) { return E_NOTIMPL; }
  // Shows the palette's set and rolls it out.
  virtual HRESULT RollOutTab(IKvWindow* /*window*/) { return E_NOTIMPL; }
  // Shows (and activates) or hides the palette's set.
  virtual HRESULT ShowTab(IKvWindow* /*window*/, bool /*show*/) { return E_NOTIMPL; }

 protected:
  IKvTabManager() = default;
  ~IKvTabManager() override = default;
};
