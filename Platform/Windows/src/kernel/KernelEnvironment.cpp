// Environment variables: a settable overlay over the process environment.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "KernelInternal.h"

namespace kvs::standin {
namespace {

// Upper-cased name -> value; an empty optional hides the process environment's variable.
std::map<std::u16string, std::optional<std::u16string>>& Overlay() {
  // Allocated once and not deleted, so code running at process exit can still read the overlay.
  static auto* overlay = new std::map<std::u16string, std::optional<std::u16string>>();
  return *overlay;
}

// A name must be non-empty and hold no '=', the character that parts name from value in an
// environment entry.
bool ValidName(std::u16string_view name) {
  return !name.empty() && name.find(u'=') == std::u16string_view::npos;
}

std::optional<std::u16string> Lookup(std::u16string_view name) {
  // An overlay entry wins even when its optional is empty, which is how a removed variable stays
  // hidden. The overlay ignores case, while getenv gets the name as the caller spelt it.
  if (auto it = Overlay().find(ToUpper(name)); it != Overlay().end()) return it->second;
  const char* value = std::getenv(ToUtf8(name).c_str());
  if (!value) return std::nullopt;
  return FromUtf8(value);
}

}  // namespace

void SetEnvironmentOverlay(std::u16string_view name, std::optional<std::u16string> value) {
  if (!ValidName(name)) return;
  EnsureKernelTestHooks();
  Overlay()[ToUpper(name)] = std::move(value);
}

void ClearEnvironmentOverlay() {
  Overlay().clear();
}

}  // namespace kvs::standin

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) return 0;
  std::optional<std::u16string> value = kvs::standin::Lookup(name);
  if (!value) return 0;
  // The size asked for counts the terminator, the length returned on success does not: "abc" with
  // size 3 answers 4 and writes nothing, with size 4 it is copied and answers 3.
  if (!buffer || size <= value->size()) return static_cast<DWORD>(value->size() + 1);
  std::copy(value->begin(), value->end(), buffer);
  buffer[value->size()] = u'\0';
  return static_cast<DWORD>(value->size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name || !kvs::standin::ValidName(name)) return FALSE;
  // A null value stores an empty optional. The process environment itself is not changed.
  kvs::standin::SetEnvironmentOverlay(name, value ? std::optional<std::u16string>(value) : std::nullopt);
  return TRUE;
}
