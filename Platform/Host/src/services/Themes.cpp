// The host release and the user-interface themes.
#include <Host/AdUiTheme.h>
#include <Host/Testing/AppServicesTesting.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <map>
#include <string>
#include <vector>

struct kvsThemeAccess {
  static CAdUiTheme Make(const std::u16string& name) {
    CAdUiTheme theme;
    theme.m_name = name;
    theme.m_colors = {{8, 0xF5F5F5}, {15, 0x000000}, {22, 0xD77800}, {25, 0xF7E4CC},
                      {67, 0xFFFFFF}, {69, 0x6D6D6D}, {72, 0xDCDCDC}};
    return theme;
  }
  static void SetDark(CAdUiTheme& theme, bool dark) { theme.m_dark = dark; }
  static void SetColor(CAdUiTheme& theme, int element, COLORREF color) { theme.m_colors[element] = color; }
  // Journals the change, then calls the theme's reactors over a snapshot: one registered during the call
  // misses it, one unregistered before its turn is not called.
  static void Modified(CAdUiTheme& theme, int element) {
    kvs::testing::record("host.events", "themeModified", kvs::testing::text(theme.m_name) + " " + std::to_string(element));
    const std::vector<CAdUiThemeModifiedReactor*> snapshot = theme.m_reactors;
    for (CAdUiThemeModifiedReactor* reactor : snapshot)
      if (theme.kvsHasReactor(reactor)) reactor->ThemeModified(&theme, element);
  }
};

namespace {

struct ServicesState {
  int major = 24, minor = 0;
  // Themes live for the process (a pointer handed out stays valid); absent ones are kept aside.
  std::map<std::u16string, CAdUiTheme*> themes;
  std::map<std::u16string, bool> present;
  int openTakes = 0, takeCount = 0;
  bool checkRequested = false, checkRegistered = false;

  CAdUiTheme& Theme(const std::u16string& name) {
    CAdUiTheme*& theme = themes[name];
    if (!theme) theme = new CAdUiTheme(kvsThemeAccess::Make(name));
    return *theme;
  }
  void Reset() {
    major = 24;
    minor = 0;
    for (auto& [name, theme] : themes) *theme = kvsThemeAccess::Make(name);
    present.clear();
    present[u"PropertyPalette"] = true;
    Theme(u"PropertyPalette");
    openTakes = takeCount = 0;
    checkRequested = false;
  }
};

ServicesState& State() {
  static ServicesState* state = [] {
    auto* made = new ServicesState();  // never destroyed: themes handed out stay valid
    made->Reset();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.services", [made] { made->Reset(); });
    return made;
  }();
  return *state;
}

}  // namespace

int AcDbHostApplicationServices::releaseMajorVersion() const { return State().major; }
int AcDbHostApplicationServices::releaseMinorVersion() const { return State().minor; }

COLORREF CAdUiTheme::GetColor(int element) const {
  const auto found = m_colors.find(element);
  return found == m_colors.end() ? 0 : found->second;
}

CAdUiTheme* CAdUiThemeManager::GetTheme(const ACHAR* name) {
  if (!name) return nullptr;
  ServicesState& state = State();
  const auto found = state.present.find(name);
  if (found == state.present.end() || !found->second) return nullptr;
  ++state.openTakes;
  ++state.takeCount;
  return &state.Theme(name);
}

void CAdUiThemeManager::ReleaseTheme(CAdUiTheme* theme) {
  ServicesState& state = State();
  if (!theme || state.openTakes == 0) {
    if (kvs::testing::active()) kvs::testing::misuse("ReleaseTheme without a take");
    return;
  }
  --state.openTakes;
}

CAdUiThemeManager* GetAdUiThemeManager() {
  static CAdUiThemeManager manager;
  return &manager;
}

namespace kvs::testing::host {

void setReleaseVersion(int major, int minor) {
  State().major = major;
  State().minor = minor;
}

void setThemePresent(const std::u16string& name, bool present) {
  State().Theme(name);
  State().present[name] = present;
}

void setThemeDark(const std::u16string& name, bool dark) { kvsThemeAccess::SetDark(State().Theme(name), dark); }

void setThemeColor(const std::u16string& name, int element, COLORREF color) {
  CAdUiTheme& theme = State().Theme(name);
  kvsThemeAccess::SetColor(theme, element, color);
  kvsThemeAccess::Modified(theme, element);
}

int openThemeTakes() { return State().openTakes; }
int themeTakeCount() { return State().takeCount; }

void checkThemeBalanceAtEnd() {
  ServicesState& state = State();
  state.checkRequested = true;
  if (state.checkRegistered) return;
  state.checkRegistered = true;
  kvs::testing::registerEndCheck("host.theme", [] {
    std::vector<std::string> failures;
    const ServicesState& now = State();
    if (now.checkRequested && now.openTakes != 0)
      failures.push_back(std::to_string(now.openTakes) + " theme take(s) not released");
    return failures;
  });
}

}  // namespace kvs::testing::host
