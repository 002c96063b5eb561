// String tables by module, id and language, and LoadStringW over them.
#include <Windows/Resources.h>

#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace kvs::standin {

namespace {

// Serves strings from arrays that modules register, in one process-wide language with US English
// as the fallback. The registry holds pointers to those arrays, so they must stay alive while
// registered. LoadStringW gets its text from FindStringResource and then applies the buffer rules.
struct Table {
  const StringResource* entries = nullptr;
  std::size_t count = 0;
};

struct Registry {
  std::map<HINSTANCE, Table> tables;
  LANGID language = LANG_ENGLISH_US;
};

Registry& TheRegistry() {
  static auto* registry = [] {
    auto* made = new Registry();  // never destroyed: modules may read strings while the process ends
    // The reset puts back the language only; registered tables stay, since modules do not register
    // again between tests.
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.resources",
                                [made] { made->language = LANG_ENGLISH_US; });
    return made;
  }();
  return *registry;
}

const WCHAR* FindIn(const Table& table, UINT id, LANGID language) {
  const StringResource* end = table.entries + table.count;
  auto matches = [id, language](const StringResource& e) { return e.id == id && e.language == language; };
  const StringResource* found = std::find_if(table.entries, end, matches);
  return found == end ? nullptr : found->text;
}

}  // namespace

void RegisterStringTable(HINSTANCE module, const StringResource* entries, std::size_t count) {
  if (!module || !entries) return;
  TheRegistry().tables[module] = Table{entries, count};
}

bool UnregisterStringTable(HINSTANCE module) { return TheRegistry().tables.erase(module) != 0; }

const WCHAR* FindStringResource(HINSTANCE module, UINT id) {
  const Registry& registry = TheRegistry();
  auto found = registry.tables.find(module);
  // Null is no wildcard here: registration refuses a null module, so looking one up finds nothing.
  if (found == registry.tables.end()) return nullptr;
  if (const WCHAR* text = FindIn(found->second, id, registry.language)) return text;
  return FindIn(found->second, id, LANG_ENGLISH_US);
}

LANGID GetResourceLanguage() { return TheRegistry().language; }

void SetResourceLanguage(LANGID language) { TheRegistry().language = language; }

}  // namespace kvs::standin

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size < 0) return 0;
  const WCHAR* text = kvs::standin::FindStringResource(module, id);
  // With size 0 the buffer is taken as room for a pointer, which receives the registered text
  // itself, not a copy. A missing string returns 0 and leaves that pointer unwritten.
  if (size == 0) {
    if (!text) return 0;
    *reinterpret_cast<const WCHAR**>(buffer) = text;
    return static_cast<int>(std::u16string_view(text).size());
  }
  const std::u16string_view found = text ? std::u16string_view(text) : std::u16string_view();
  // Leaves room for the terminator: "Hello" with size 4 copies 3 units and returns 3. Size is at
  // least 1 here, so size - 1 cannot go negative before the cast. A missing string gives an empty,
  // terminated buffer.
  const std::size_t copied = std::min(found.size(), static_cast<std::size_t>(size - 1));
  if (copied) std::memcpy(buffer, found.data(), copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return static_cast<int>(copied);
}
