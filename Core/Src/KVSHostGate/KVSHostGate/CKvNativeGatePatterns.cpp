// The native gate's hatch pattern names (slot 63): the headers of the host's standard pattern file, or
// the pattern files on the host's support path.
//
// Implementation notes: a header is a "*" at the start of a line; its name runs to the first "," on the
// same line. Files are read as bytes and converted from the ANSI code page.
#include <Host/AcAutomation.h>
#include <KvsDebug.h>
#include <KvsStrings.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Variant.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"

namespace {

constexpr int kPathLength = 2048;

// An automation object released at the end of its scope.
template <class T>
struct AutoRef {
  AutoRef() = default;
  AutoRef(const AutoRef&) = delete;
  AutoRef& operator=(const AutoRef&) = delete;
  ~AutoRef() {
    if (p) p->Release();
  }
  T* p = nullptr;
};

// An automation string freed at the end of its scope.
struct AutoBstr {
  AutoBstr() = default;
  AutoBstr(const AutoBstr&) = delete;
  AutoBstr& operator=(const AutoBstr&) = delete;
  ~AutoBstr() { SysFreeString(text); }
  BSTR* operator&() { return &text; }
  BSTR text = nullptr;
};

std::u16string Trimmed(std::u16string text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

std::u16string FromAnsi(const char* bytes, int count) {
  if (count <= 0) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes, count, nullptr, 0);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes, count, text.data(), length);
  return text;
}

// Appends the name of every pattern header in the file's bytes.
void AddHeaderNames(const std::string& bytes, KvsArray<KvsStringW>& names) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '*' || (i > 0 && bytes[i - 1] != '\n')) continue;
    const std::size_t end = bytes.find_first_of(",\n", i + 1);
    if (end == std::string::npos || bytes[end] != ',') continue;
    const std::u16string name = Trimmed(FromAnsi(bytes.data() + i + 1, static_cast<int>(end - i - 1)));
    if (!name.empty()) names.Add(KvsStringW(name.c_str()));
  }
}

bool ReadWhole(const std::u16string& windowsPath, std::string& bytes) {
  const std::optional<std::filesystem::path> path = kvs::standin::ToPosixPath(windowsPath);
  if (!path) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*path, error)) return false;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The base names of the folder's ".pat" files, in name order.
std::vector<std::u16string> PatternFilesOf(const std::u16string& folder) {
  std::vector<std::u16string> found;
  const std::optional<std::filesystem::path> path = kvs::standin::ToPosixPath(folder);
  if (!path) return found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::u16string extension = it->path().extension().u16string();
    if (_wcsicmp(extension.c_str(), u".pat") != 0) continue;
    found.push_back(it->path().stem().u16string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

HRESULT StandardPatternNames(KvsArray<KvsStringW>& names) {
  AcDbDatabase* pDb = acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!pDb, E_FAIL);
  int measurement = 0;
  const ACHAR* stPatName =
      KvGetDrawingShort(pDb, u"MEASUREMENT", measurement) && measurement == 1 ? u"acadiso.pat" : u"acad.pat";
  ACHAR stPatPath[kPathLength] = {};
  if (acdbHostApplicationServices()->findFile(stPatPath, static_cast<int>(std::size(stPatPath)), stPatName,
                                              pDb, AcDbHostApplicationServices::kPatternFile) != Acad::eOk ||
      !stPatPath[0]) {
    ReportError(E_FAIL,
                u"RETERRIF marco, expr: Acad::eOk != acdbHostApplicationServices()->findFile(stPatPath, "
                u"stPatName, pDb, AcDbHostApplicationServices::kPatternFile) || stPatPath.isEmpty() ",
                __FILE__, __LINE__);
    return E_FAIL;
  }
  std::string bytes;
  if (!ReadWhole(stPatPath, bytes)) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: hFile == INVALID_HANDLE_VALUE ", __FILE__, __LINE__);
    return E_FAIL;
  }
  AddHeaderNames(bytes, names);
  return S_OK;
}

HRESULT SupportPathPatternNames(KvsArray<KvsStringW>& names) {
  AutoRef<IAcadApplication> pAcad;
  pAcad.p = AcadGetIDispatch(FALSE);
  RETERRIF(!pAcad.p, E_FAIL);
  AutoRef<IAcadPreferences> pPreferences;
  AutoRef<IAcadPreferencesFiles> pFiles;
  AutoBstr bstrName;
  ERRRET2(pAcad.p->get_Preferences(&pPreferences.p));
  ERRRET2(pPreferences.p->get_Files(&pFiles.p));
  ERRRET2(pFiles.p->get_SupportPath(&bstrName));

  const std::u16string path = bstrName.text ? bstrName.text : u"";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u';', start);
    if (end == std::u16string::npos) end = path.size();
    std::u16string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // an empty entry names no folder
    if (folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
    for (const std::u16string& name : PatternFilesOf(folder)) {
      if (name.empty() || _wcsicmp(name.c_str(), u"acad") == 0 || _wcsicmp(name.c_str(), u"acadiso") == 0)
        continue;
      if (HasStringNoCase(names, name.c_str())) continue;
      names.Add(KvsStringW(name.c_str()));
    }
  }
  return S_OK;
}

}  // namespace

HRESULT CKvNativeGate::GetHatchPatternNames(std::int32_t mode, KvsArray<KvsStringW>& names) {
  return mode == 1 ? StandardPatternNames(names) : SupportPathPatternNames(names);
}
