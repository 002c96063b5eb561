// Dialog templates by module, id and language.
#include <Windows/Resources.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kvs::standin {

namespace {

// Finds dialog templates in arrays that modules register. Each table keeps only a pointer to the
// module's array, so the array must outlive its registration. A lookup walks the tables in
// registration order and tries two languages in each.
struct Table {
  HINSTANCE module = nullptr;
  const DialogResource* entries = nullptr;
  std::size_t count = 0;
};

// In registration order; never destroyed, as modules may ask while the process ends.
std::vector<Table>& Tables() {
  static auto* tables = new std::vector<Table>();
  return *tables;
}

const DialogResource* FindIn(const Table& table, UINT id, LANGID language) {
  const DialogResource* end = table.entries + table.count;
  auto matches = [id, language](const DialogResource& e) { return e.id == id && e.language == language; };
  const DialogResource* found = std::find_if(table.entries, end, matches);
  return found == end ? nullptr : found;
}

const DialogResource* FindInModule(const Table& table, UINT id) {
  // The current resource language comes first; US English stands in for an id that has no template
  // in it.
  if (const DialogResource* found = FindIn(table, id, GetResourceLanguage())) return found;
  return FindIn(table, id, LANG_ENGLISH_US);
}

}  // namespace

void RegisterDialogTemplates(HINSTANCE module, const DialogResource* entries, std::size_t count) {
  if (!module || !entries) return;
  // Keeps one table per module; registering again also moves the module to the end of the search
  // order.
  UnregisterDialogTemplates(module);
  Tables().push_back(Table{module, entries, count});
}

bool UnregisterDialogTemplates(HINSTANCE module) {
  auto& tables = Tables();
  const auto before = tables.size();
  tables.erase(std::remove_if(tables.begin(), tables.end(), [module](const Table& t) { return t.module == module; }),
               tables.end());
  return tables.size() != before;
}

const DialogResource* FindDialogTemplate(HINSTANCE module, UINT id) {
  for (const Table& table : Tables()) {
    // A null module searches all tables. Both languages are tried in one table before the next, so
    // an earlier module's English template wins over a later module's translated one.
    if (module && table.module != module) continue;
    if (const DialogResource* found = FindInModule(table, id)) return found;
  }
  return nullptr;
}

}  // namespace kvs::standin
