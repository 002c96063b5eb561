// The standard property maps: per key interface id the names of the standard properties listed for
// objects of that kind (IUnknown's id: the General properties every entity shows), and per property
// name its description. They live in the module's property state, so they start empty with each
// attach; the standard property table fills them at start-up.
#pragma once

#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Com.h>

#include <utility>
#include <vector>

struct StdPropertyMaps {
  std::vector<std::pair<GUID, KvsArray<KvsStringW>>> names;
  std::vector<std::pair<KvsStringW, KvPropertyInfo>> infos;
};

// The names kept under a key interface id; null when the id has no entry.
const KvsArray<KvsStringW>* FindStdPropertyNames(REFIID key);
// The description kept under a property name (compared exactly); false, info untouched, when none is.
bool FindStdPropertyInfo(const KvsStringW& name, KvPropertyInfo& info);
// Keeps names under the key id, replacing an entry the id had.
void SetStdPropertyNames(REFIID key, const KvsArray<KvsStringW>& names);
// Keeps the description under the name, replacing one the name had.
void SetStdPropertyInfo(const KvsStringW& name, const KvPropertyInfo& info);
