// CTAB, the current layout's name: stored with the header variables, checked against the layouts.
#include "db/CurrentLayout.h"

#include "db/HeaderVariables.h"

#include <Host/AcDbDictionary.h>

namespace kvs::standin::host {

std::u16string CurrentLayoutName(const AcDbDatabase& database) {
  return HeaderVariables::Of(&database).CurrentLayout();
}

bool SetCurrentLayoutByName(AcDbDatabase& database, const std::u16string& name) {
  AcDbDictionary* layouts = nullptr;
  if (name.empty() || database.getLayoutDictionary(layouts, AcDb::kForRead) != Acad::eOk) return false;
  const bool found = layouts->has(name.c_str());
  layouts->close();
  if (found) StoreCurrentLayoutName(database, name);
  return found;
}

void StoreCurrentLayoutName(AcDbDatabase& database, std::u16string name) {
  HeaderVariables::Of(&database).SetCurrentLayout(std::move(name));
}

}  // namespace kvs::standin::host
