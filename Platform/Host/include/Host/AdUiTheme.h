// The host's user-interface themes by name, with their dark flag and colours by element index.
//
// Implementation notes: one theme exists by default, "PropertyPalette", light, with the colours
// below; tests make themes absent, dark or recoloured (Host/Testing/AppServicesTesting.h). Every
// GetTheme that answers a theme is a take that ReleaseTheme gives back; the opt-in end check
// "host.theme" (kvs::testing::host::checkThemeBalanceAtEnd) fails a test that leaves takes open.
// Default colours (COLORREF) by element: 8 0xF5F5F5, 15 0x000000, 22 0xD77800, 25 0xF7E4CC,
// 67 0xFFFFFF, 69 0x6D6D6D, 72 0xDCDCDC; every other element 0.
#pragma once

#include <Host/AcBase.h>

#include <Windows/Types.h>

#include <map>
#include <string>
#include <vector>

class CAdUiTheme;

// Receives a theme's changes (a test changing a colour, Host/Testing/AppServicesTesting.h).
class KVS_HOST_API CAdUiThemeModifiedReactor {
 public:
  virtual ~CAdUiThemeModifiedReactor() = default;
  virtual void ThemeModified(const CAdUiTheme* /*theme*/, int /*element*/) {}
};

class KVS_HOST_API CAdUiTheme {
 public:
  // The theme's reactors, in the order added; adding one twice keeps one entry, removing one that is
  // not there does nothing. Journaled to "host.reactors" as "add theme <name>" and "remove theme <name>".
  // Registrations outlive takes (a theme handed out stays valid) and are dropped by the host reset.
  void RegisterReactor(CAdUiThemeModifiedReactor* reactor);
  void UnregisterReactor(CAdUiThemeModifiedReactor* reactor);
  // Whether the reactor is registered with this theme.
  bool kvsHasReactor(const CAdUiThemeModifiedReactor* reactor) const;

  COLORREF GetColor(int element) const;
  bool IsDark() const { return m_dark; }
  const ACHAR* GetName() const { return m_name.c_str(); }

 private:
  friend class CAdUiThemeManager;
  friend struct kvsThemeAccess;
  std::u16string m_name;
  bool m_dark = false;
  std::map<int, COLORREF> m_colors;
  std::vector<CAdUiThemeModifiedReactor*> m_reactors;
};

class KVS_HOST_API CAdUiThemeManager {
 public:
  // The theme of that name (exact case) with a take counted; null when it is absent.
  CAdUiTheme* GetTheme(const ACHAR* name);
  // Gives a take back; a theme without open takes, or null, is misuse in tests.
  void ReleaseTheme(CAdUiTheme* theme);
};

KVS_HOST_API CAdUiThemeManager* GetAdUiThemeManager();
