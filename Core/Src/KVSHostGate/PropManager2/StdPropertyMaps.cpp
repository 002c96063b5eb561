// The standard property maps, kept in the module's property state.
#include "PropManager2/StdPropertyMaps.h"

#include "PropManager2/PropertyState.h"

const KvsArray<KvsStringW>* FindStdPropertyNames(REFIID key) {
  for (const auto& entry : gPropertyState.stdMaps.names)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

bool FindStdPropertyInfo(const KvsStringW& name, KvPropertyInfo& info) {
  for (const auto& entry : gPropertyState.stdMaps.infos) {
    if (entry.first == name) {
      info = entry.second;
      return true;
    }
  }
  return false;
}

void SetStdPropertyNames(REFIID key, const KvsArray<KvsStringW>& names) {
  for (auto& entry : gPropertyState.stdMaps.names) {
    if (entry.first == key) {
      entry.second = names;
      return;
    }
  }
  gPropertyState.stdMaps.names.emplace_back(key, names);
}

void SetStdPropertyInfo(const KvsStringW& name, const KvPropertyInfo& info) {
  for (auto& entry : gPropertyState.stdMaps.infos) {
    if (entry.first == name) {
      entry.second = info;
      return;
    }
  }
  gPropertyState.stdMaps.infos.emplace_back(name, info);
}
