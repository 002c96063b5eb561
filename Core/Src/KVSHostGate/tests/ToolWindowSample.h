// A platform tool window for the tab manager's tests: an IKvWindow over a top-level window of the tree
// that records every notification and counts its references (one, the test's, from the start), so a
// test can check the count is back where it started.
#pragma once

#include <IKvTabManager.h>
#include <KT/KtObject.h>
#include <Windows/User.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

class SampleToolWindow final : public IKvWindow {
 public:
  struct Notice {
    std::int32_t code;
    void* argument;
    std::int32_t extra;
    bool operator==(const Notice&) const = default;
  };

  explicit SampleToolWindow(const char16_t* text = u"tool")
      : m_hwnd(::CreateWindowExW(0, u"Static", text, WS_POPUP | WS_VISIBLE, 500, 400, 120, 80, nullptr, nullptr,
                                 nullptr, nullptr)) {}
  ~SampleToolWindow() {
    if (::IsWindow(m_hwnd)) ::DestroyWindow(m_hwnd);
  }
  SampleToolWindow(const SampleToolWindow&) = delete;
  SampleToolWindow& operator=(const SampleToolWindow&) = delete;

  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }
  HWND GetHwnd() override { return m_hwnd; }
  HRESULT Notify(std::int32_t code, void* argument, std::int32_t extra) override {
    notices.push_back({code, argument, extra});
    if (onNotify) onNotify(code);
    return S_OK;
  }

  int refs() const { return m_refs; }
  HWND hwnd() const { return m_hwnd; }
  // Stands in for a handle that is no window.
  void forgetWindow() { m_hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xDEAD0)); }

  std::vector<Notice> notices;
  // Runs inside each notification (after it is recorded).
  std::function<void(std::int32_t code)> onNotify;

 private:
  HWND m_hwnd;
  int m_refs = 1;
};

}  // namespace kvs::testing::gate
