// The standard property table's registrations and the readers' lookups, on the module's property state.
#include "PropManager2/StdPropertyMaps.h"

#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"

#include <KvTyp/KvTyp.h>

void RegisterStdProperty(REFGUID key, const WCHAR* name, std::uint32_t nameId, const WCHAR* suffix,
                         std::uint32_t categoryId, std::uint32_t kind, StdPropertyGetter getter) {
  gPropertyState.stdMaps.table.Add(StdPropertyRecord{key, name, nameId, suffix, categoryId, kind, getter});
}

void RegisterStdPropertyKey(REFGUID key) {
  gPropertyState.stdMaps.classMap.SetAt(key, StdPropertyClassEntry());
  if (gpKvObjManager) gpKvObjManager->OnNewClassId(key);
}

bool HasStdProperties(REFGUID key) {
  return gPropertyState.stdMaps.classMap.Contains(key);
}

bool HasGeneralThickness(REFGUID key) {
  for (const IID* thick : {&kStdPropertyKeyLine, &kStdPropertyKeyArc, &kStdPropertyKeyCircle,
                           &kStdPropertyKeyPoint, &kStdPropertyKeyPolyline, &kStdPropertyKeyText})
    if (*thick == key) return true;
  return false;
}

const StdPropertyClassEntry* FindStdPropertyClass(REFGUID key) {
  return gPropertyState.stdMaps.classMap.PLookup(key);
}

bool FindStdPropertyInfo(const KvsStringW& name, KvPropertyInfo& info) {
  const KvPropertyInfo* found = gPropertyState.stdMaps.infoMap.PLookup(name);
  if (!found) return false;
  info = *found;
  return true;
}
