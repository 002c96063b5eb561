// A program that keeps entries in the platform's settings store: with "write" it replaces the section's
// entries with two of its own, otherwise it prints the section's entries, one "key value" a line.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypSettingsStore.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace

int main(int argc, char** argv) {
  IKvObject* object = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvSettingsStore, &object)) || !object) return 2;
  void* answer = nullptr;
  const HRESULT hr = object->QueryInterface(IID_IKvSettingsStore, &answer);
  object->Release();
  if (FAILED(hr)) return 2;
  auto* store = static_cast<IKvSettingsStore*>(answer);
  int status = store->OpenSection(u"KVSHostGate", u"Palettes") == S_OK ? 0 : 3;
  if (status == 0 && argc > 1 && std::strcmp(argv[1], "write") == 0) {
    store->RemoveKey(u"Tools");
    store->RemoveKey(u"Layers");
    if (store->AddValue(u"Tools", u"Left|Docked") != S_OK || store->AddValue(u"Layers", u"a=b c") != S_OK)
      status = 4;
  } else if (status == 0) {
    KvsArray<KvsStringW> values;
    KvsArray<KvsStringW> keys;
    if (store->GetValues(values, keys) != S_OK) status = 5;
    for (int i = 0; status == 0 && i < keys.GetSize(); ++i)
      std::printf("%s %s\n", Narrow(keys[i]).c_str(), Narrow(values[i]).c_str());
  }
  store->Release();
  return status;
}
