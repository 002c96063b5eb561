// Toolbars and the support path through host automation. Every failure that ends an operation is thrown
// as KvsThrowCode from the step that met it (logged there with the step's text) and caught once by the
// operation, which logs its own failure text and answers E_FAIL.
#include "KVSHostGate/KvShowToolbar.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <Windows/Strings.h>
#include <Windows/Variant.h>

#include <Host/AcAutomation.h>

#include <string>

namespace {

// The source name the failures are logged under.
constexpr const char* kSource = "AcadMenu";

// The step failed: log its text and code, end the operation.
#define MENU_ERRTHROW2(expr)                                                             \
  if (const HRESULT menuCode_ = (expr); FAILED(menuCode_)) {                             \
    ReportError(menuCode_, KVS_MACRO_EXPR_TEXT_(ERRTHROW2, #expr), kSource, __LINE__);   \
    throw static_cast<KvsThrowCode>(menuCode_);                                          \
  } else                                                                                 \
    (void)0
// The step failed: log its text and code, go on with the next group or toolbar.
#define MENU_ERRCONTINUE2(expr)                                                           \
  if (const HRESULT menuCode_ = (expr); FAILED(menuCode_)) {                              \
    ReportError(menuCode_, KVS_MACRO_EXPR_TEXT_(ERRCONTINUE2, #expr), kSource, __LINE__); \
    continue;                                                                             \
  } else                                                                                  \
    (void)0
// As MENU_ERRCONTINUE2, keeping the step's result in status.
#define MENU_ERRCONTINUE2_STATUS(status, expr)                                            \
  if ((status = (expr)) < 0) {                                                            \
    ReportError(status, KVS_MACRO_EXPR_TEXT_(ERRCONTINUE2, #expr), kSource, __LINE__);    \
    continue;                                                                             \
  } else                                                                                  \
    (void)0

// An automation object reference released at the end of its scope; taking its address releases the
// object held first, so one variable serves every pass of a loop.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* object) : p(object) {}
  ~ComRef() { Release(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** operator&() {
    Release();
    return &p;
  }
  void Release() {
    if (p) p->Release();
    p = nullptr;
  }
  T* p = nullptr;
};

// An automation string freed at the end of its scope; taking its address frees the string held first.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::u16string& text) : m_text(SysAllocString(text.c_str())) {
    if (!m_text) throw static_cast<KvsThrowCode>(E_OUTOFMEMORY);
  }
  ~Bstr() { SysFreeString(m_text); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* operator&() {
    SysFreeString(m_text);
    m_text = nullptr;
    return &m_text;
  }
  operator BSTR() const { return m_text; }
  // The text; empty for a null string.
  const WCHAR* text() const { return m_text ? m_text : u""; }

 private:
  BSTR m_text = nullptr;
};

// An index or a name as an automation argument; the string is freed with it.
class _variant_t : public VARIANT {
 public:
  _variant_t(LONG value, VARTYPE) {
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
  }
  explicit _variant_t(const std::u16string& name) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(name.c_str());
    if (!bstrVal) throw static_cast<KvsThrowCode>(E_OUTOFMEMORY);
  }
  ~_variant_t() { VariantClear(this); }
  _variant_t(const _variant_t&) = delete;
  _variant_t& operator=(const _variant_t&) = delete;
};

bool SameText(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a ? a : u"", b ? b : u"") == 0; }

// The module's menu group: the platform context's text 61, spaces made "_"; traced.
std::u16string ModuleMenuName() {
  std::u16string name = gpKvContext ? gpKvContext->GetName(61).GetString() : u"";
  for (char16_t& c : name)
    if (c == u' ') c = u'_';
  const std::u16string trace = u"MenuName:" + name;
  TraceToDebugMonitorW(trace.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_LOG_RECORD, kSource, __LINE__);
  return name;
}

[[noreturn]] void Fail() { throw static_cast<KvsThrowCode>(E_FAIL); }

// The common start of the toolbar operations: the application, its menu groups, the module's group name.
std::u16string StartMenuWalk(ComRef<IAcadApplication>& pAcad, ComRef<IAcadMenuGroups>& pMenuGroups) {
  pAcad.p = AcadGetIDispatch(FALSE);
  if (!pAcad.p) Fail();
  MENU_ERRTHROW2(pAcad.p->get_MenuGroups(&pMenuGroups.p));
  return ModuleMenuName();
}

// Whether the toolbar's name (byName) or tag string is the caller's text. A failed read is logged and
// answers in skip.
bool ToolbarMatches(IAcadToolbar* toolbar, const WCHAR* text, bool byName, bool& skip) {
  ComRef<IAcadToolbar> pToolbar(toolbar);
  pToolbar.p->AddRef();
  Bstr bstrName;
  skip = true;
  do {
    if (byName) {
      MENU_ERRCONTINUE2(pToolbar.p->get_Name(&bstrName));
    } else {
      MENU_ERRCONTINUE2(pToolbar.p->get_TagString(&bstrName));
    }
    skip = false;
  } while (false);
  return !skip && SameText(bstrName.text(), text);
}

void LogFailure(const WCHAR* text) { ReportError(KVS_NO_CODE, text, kSource, __LINE__); }

// The walk the three toolbar operations share: count the menu groups, then every toolbar of every group
// named as the module's menu group. A group or toolbar that cannot be had is logged and skipped (a
// toolbar's failure left in status); failing to read a matching group's toolbars ends the operation.
// visit(toolbar) answers true to end the walk of that group's toolbars.
template <class Visit>
void WalkModuleToolbars(ComRef<IAcadMenuGroups>& pMenuGroups, const std::u16string& menuName, HRESULT& status,
                        Visit visit) {
  LONG lGroupsCount = 0;
  MENU_ERRTHROW2(pMenuGroups.p->get_Count(&lGroupsCount));
  for (LONG i = 0; i < lGroupsCount; ++i) {
    ComRef<IAcadMenuGroup> pMenuGroup;
    Bstr bstrName;
    MENU_ERRCONTINUE2(pMenuGroups.p->Item(_variant_t(i, VT_I4), &pMenuGroup.p));
    MENU_ERRCONTINUE2(pMenuGroup.p->get_Name(&bstrName));
    if (!SameText(bstrName.text(), menuName.c_str())) continue;
    ComRef<IAcadToolbars> pToolbars;
    LONG lCount = 0;
    MENU_ERRTHROW2(pMenuGroup.p->get_Toolbars(&pToolbars.p));
    MENU_ERRTHROW2(pToolbars.p->get_Count(&lCount));
    for (LONG j = 0; j < lCount; ++j) {
      ComRef<IAcadToolbar> pToolbar;
      MENU_ERRCONTINUE2_STATUS(status, pToolbars.p->Item(_variant_t(j, VT_I4), &pToolbar));
      if (visit(pToolbar.p)) break;
    }
  }
}

}  // namespace

HRESULT KvShowToolbar(const WCHAR* toolbarName, bool bShow, bool byName, bool bFloat) {
  try {
    ComRef<IAcadApplication> pAcad;
    ComRef<IAcadMenuGroups> pMenuGroups;
    const std::u16string menuName = StartMenuWalk(pAcad, pMenuGroups);
    {
      ComRef<IAcadMenuGroup> pModuleGroup;
      if (FAILED(pMenuGroups.p->Item(_variant_t(menuName), &pModuleGroup.p)) || !pModuleGroup.p) {
        if (bShow) Fail();
        return S_FALSE;
      }
    }
    HRESULT hr = S_OK;
    WalkModuleToolbars(pMenuGroups, menuName, hr, [&](IAcadToolbar* toolbar) {
      ComRef<IAcadToolbar> pToolbar(toolbar);
      pToolbar.p->AddRef();
      bool skip = false;
      const bool match = ToolbarMatches(pToolbar.p, toolbarName, byName, skip);
      if (skip) return false;
      // The walk goes on after a match too: the status is that of the last toolbar examined.
      if (!match) {
        hr = E_INVALIDARG;
        return false;
      }
      if (bShow && bFloat) {
        VARIANT_BOOL visible = VARIANT_FALSE;
        MENU_ERRTHROW2(pToolbar.p->get_Visible(&visible));
        if (visible == VARIANT_FALSE) {
          int left = 0, top = 0;
          MENU_ERRTHROW2(pToolbar.p->get_Left(&left));
          MENU_ERRTHROW2(pToolbar.p->get_Top(&top));
          MENU_ERRTHROW2(pToolbar.p->Float(top, left, 1));
        }
      }
      MENU_ERRTHROW2(pToolbar.p->put_Visible(bShow ? VARIANT_TRUE : VARIANT_FALSE));
      hr = S_OK;
      return false;
    });
    return hr;
  } catch (...) {
    LogFailure(u"KvShowToolbar() failed");
    return E_FAIL;
  }
}

HRESULT KvShowAllToolbars(bool bShow) {
  try {
    ComRef<IAcadApplication> pAcad;
    ComRef<IAcadMenuGroups> pMenuGroups;
    const std::u16string menuName = StartMenuWalk(pAcad, pMenuGroups);
    HRESULT hr = S_OK;
    WalkModuleToolbars(pMenuGroups, menuName, hr, [&](IAcadToolbar* toolbar) {
      ComRef<IAcadToolbar> pToolbar(toolbar);
      pToolbar.p->AddRef();
      do {
        MENU_ERRCONTINUE2_STATUS(hr, pToolbar.p->put_Visible(bShow ? VARIANT_TRUE : VARIANT_FALSE));
      } while (false);
      return false;
    });
    return hr;
  } catch (...) {
    LogFailure(u"KvShowAllToolbars() failed");
    return E_FAIL;
  }
}

bool KvGetToolbarVisible(const WCHAR* toolbarName, bool byName) {
  try {
    ComRef<IAcadApplication> pAcad;
    ComRef<IAcadMenuGroups> pMenuGroups;
    const std::u16string menuName = StartMenuWalk(pAcad, pMenuGroups);
    bool answer = false;
    HRESULT hr = S_OK;
    WalkModuleToolbars(pMenuGroups, menuName, hr, [&](IAcadToolbar* toolbar) {
      ComRef<IAcadToolbar> pToolbar(toolbar);
      pToolbar.p->AddRef();
      bool skip = false;
      if (!ToolbarMatches(pToolbar.p, toolbarName, byName, skip)) return false;
      VARIANT_BOOL b = VARIANT_FALSE;
      MENU_ERRTHROW2(pToolbar.p->get_Visible(&b));
      answer = b != VARIANT_FALSE;
      return true;
    });
    return answer;
  } catch (...) {
    LogFailure(u"KvGetToolbarVisible() failed");
    return false;
  }
}

HRESULT AddSupportPath() {
  try {
    ComRef<IAcadApplication> pAcad(AcadGetIDispatch(FALSE));
    if (!pAcad.p) Fail();
    ComRef<IAcadPreferences> pPreferences;
    ComRef<IAcadPreferencesFiles> pFiles;
    Bstr bstrName;
    MENU_ERRTHROW2(pAcad.p->get_Preferences(&pPreferences.p));
    MENU_ERRTHROW2(pPreferences.p->get_Files(&pFiles.p));
    MENU_ERRTHROW2(pFiles.p->get_SupportPath(&bstrName));
    std::u16string folder = gpKvContext ? gpKvContext->GetName(7).GetString() : u"";
    while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    const std::u16string path = bstrName.text();
    if (path.find(folder) == std::u16string::npos) {
      Bstr stNewPrefs(path + u";" + folder);
      MENU_ERRTHROW2(pFiles.p->put_SupportPath(stNewPrefs));
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
