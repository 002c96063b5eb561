// The common file dialog, headless: scripted answers in tests, Cancel in programs.
#include <MFC/AfxDlgs.h>

#include <MFC/Testing/FileDialogTesting.h>
#include <Windows/Dialogs.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr const WCHAR* kDialogClass = u"#32770";
constexpr const WCHAR* kControlClass = u"Static";

// Controls made by running dialogs: window to control id.
std::map<HWND, int>& ControlIds() {
  static auto* ids = new std::map<HWND, int>;
  return *ids;
}

void RegisterClassOnce(const WCHAR* name) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);  // 0 when it exists already
}

std::string Hex(DWORD value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
  return buffer;
}

// "a|b|c|d||" as the block's "a\0b\0c\0d\0\0".
std::u16string BlockFilter(LPCWSTR filter) {
  std::u16string block = filter ? std::u16string(filter) : std::u16string();
  for (char16_t& unit : block)
    if (unit == u'|') unit = u'\0';
  block.push_back(u'\0');
  block.push_back(u'\0');
  return block;
}

std::size_t NameStart(const std::u16string& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string::npos ? 0 : separator + 1;
}

}  // namespace

CFileDialog::CFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD /*size*/, BOOL /*vistaStyle*/)
    : m_ofn{}, m_bOpenFileDialog(open), m_pParentWnd(parent), m_fileBuffer(kFileBufferSize, u'\0') {
  m_ofn.lStructSize = sizeof(OPENFILENAMEW);
  m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
  if (filter) {
    m_filter = BlockFilter(filter);
    m_ofn.lpstrFilter = m_filter.c_str();
  }
  if (defaultExtension) {
    m_defaultExt = defaultExtension;
    m_ofn.lpstrDefExt = m_defaultExt.c_str();
  }
  SetFile(fileName ? std::u16string(fileName) : std::u16string());
  m_ofn.Flags = flags;
}

CFileDialog::~CFileDialog() { DestroyDialogWindow(); }

void CFileDialog::SetFile(const std::u16string& path) {
  if (path.size() + 1 > m_fileBuffer.size()) m_fileBuffer.assign(path.size() + 1, u'\0');
  std::fill(m_fileBuffer.begin(), m_fileBuffer.end(), u'\0');
  std::copy(path.begin(), path.end(), m_fileBuffer.begin());
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
  m_ofn.nFileOffset = static_cast<WORD>(NameStart(path));
}

INT_PTR CFileDialog::DoModal() {
  if (!kvs::testing::active()) return IDCANCEL;
  if (m_pParentWnd) m_ofn.hwndOwner = m_pParentWnd->GetSafeHwnd();
  using kvs::testing::text;
  kvs::testing::record("mfc.dialog", "fileDialog",
                       std::string(m_bOpenFileDialog ? "open " : "save ") + Hex(m_ofn.Flags) + " " +
                           text(m_fileBuffer.data()));
  RegisterClassOnce(kDialogClass);
  m_hWnd = CreateWindowExW(0, kDialogClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, m_ofn.hInstance, nullptr);
  MakeTemplateControls();
  OnInitDialog();
  OnPaint();
  const auto answer = kvs::testing::script().take<kvs::testing::FileDialogAnswer>();
  if (!answer.path.empty()) {
    SetFile(answer.path);
    OnFileNameChange();
  }
  OnDestroy();
  DestroyDialogWindow();
  kvs::testing::record("mfc.dialog", "fileDialog",
                       "answer " + std::to_string(answer.answer) + " " + text(answer.path));
  return answer.answer;
}

void CFileDialog::MakeTemplateControls() {
  m_fromTemplate = false;
  const auto id = reinterpret_cast<UINT_PTR>(m_ofn.lpTemplateName);
  if (!(m_ofn.Flags & OFN_ENABLETEMPLATE) || !m_ofn.lpTemplateName || id >= 0x10000 || !m_hWnd) return;
  const DialogResource* dialog = kvs::standin::FindDialogTemplate(m_ofn.hInstance, static_cast<UINT>(id));
  if (!dialog) return;
  m_fromTemplate = true;
  for (std::size_t i = 0; i < dialog->itemCount; ++i) {
    const DialogItemResource& item = dialog->items[i];
    const RECT rect = kvs::standin::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowExW(item.exStyle, item.className, item.text ? item.text : u"", item.style | WS_CHILD,
                                   rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), m_ofn.hInstance, nullptr);
    if (control) ControlIds()[control] = item.id;
  }
}

void CFileDialog::DestroyDialogWindow() {
  for (auto& [id, control] : m_controls) {
    ControlIds().erase(control->m_hWnd);
    control->m_hWnd = nullptr;
  }
  m_controls.clear();
  if (m_hWnd && IsWindow(m_hWnd)) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      ControlIds().erase(child);
    ::DestroyWindow(m_hWnd);
  }
  m_hWnd = nullptr;
  m_fromTemplate = false;
}

CWnd* CFileDialog::GetDlgItem(int id) {
  if (!m_hWnd) return nullptr;
  auto found = m_controls.find(id);
  if (found != m_controls.end()) return found->second.get();
  HWND window = nullptr;
  if (m_fromTemplate) {
    window = ::GetDlgItem(m_hWnd, id);
  } else {
    RegisterClassOnce(kControlClass);
    window = CreateWindowExW(0, kControlClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), m_ofn.hInstance, nullptr);
  }
  if (!window) return nullptr;
  auto control = std::make_unique<CWnd>();
  control->m_hWnd = window;
  ControlIds()[window] = id;
  return m_controls.emplace(id, std::move(control)).first->second.get();
}

CString CFileDialog::GetPathName() const { return CString(m_fileBuffer.data()); }

CString CFileDialog::GetFileName() const {
  const std::u16string path(m_fileBuffer.data());
  return CString(path.substr(NameStart(path)).c_str());
}

CString CFileDialog::GetFileExt() const {
  const std::u16string name(GetFileName().GetString());
  const std::size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? CString() : CString(name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const {
  const std::u16string name(GetFileName().GetString());
  const std::size_t dot = name.rfind(u'.');
  return CString(name.substr(0, dot).c_str());
}

BOOL CFileDialog::OnInitDialog() { return TRUE; }

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnDestroy() {}

void CFileDialog::OnPaint() {}

namespace kvs::standin::mfc {

int DialogControlId(HWND window) {
  auto found = ControlIds().find(window);
  return found == ControlIds().end() ? -1 : found->second;
}

}  // namespace kvs::standin::mfc
