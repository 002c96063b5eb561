// The platform's settings store object: sections of (value, key) entries kept in KT's settings.
//
// Implementation notes: the object manager makes it for CLSID_KvSettingsStore, and the object answers
// IID_IKvSettingsStore (the same id). A section opened by (module name, section) is the KT value of
// section <module name> and key <section>: its entries in stored order, each "key=value", joined by
// '|', with '%', '|', '=', space and control characters written as "%XX" (one store: KT's reads and
// journals it as any value, and a program keeps it in KvSettings.ini). Keys and values compare
// exactly; a key may hold several values, and a null value is empty.
#pragma once

#include <KT/KT.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

// {3C20CAB2-5FEA-4B89-B81D-87D331DF823E}
inline constexpr GUID CLSID_KvSettingsStore = {0x3C20CAB2, 0x5FEA, 0x4B89,
                                                {0xB8, 0x1D, 0x87, 0xD3, 0x31, 0xDF, 0x82, 0x3E}};
inline constexpr GUID IID_IKvSettingsStore = CLSID_KvSettingsStore;

class IKvSettingsStore : public IKvObject {
 public:
  // Opens the section the other calls work on: 0; E_FAIL (and no section open) when it cannot be
  // opened or a name is null or empty.
  virtual HRESULT OpenSection(const WCHAR* moduleName, const WCHAR* section) = 0;
  // Appends the entry (value under key): S_OK; E_INVALIDARG for a null or empty key; E_UNEXPECTED with
  // no section open; E_FAIL when KT refuses the write.
  virtual HRESULT AddValue(const WCHAR* key, const WCHAR* value) = 0;
  // The distinct keys in stored order (the array emptied first).
  virtual HRESULT GetKeys(KvsArray<KvsStringW>& keys) = 0;
  // The entries' values and keys, index for index, in stored order (both emptied first).
  virtual HRESULT GetValues(KvsArray<KvsStringW>& values, KvsArray<KvsStringW>& keys) = 0;
  // Removes every entry of the key / with the value: S_OK; S_FALSE when there was none.
  virtual HRESULT RemoveKey(const WCHAR* key) = 0;
  virtual HRESULT RemoveValue(const WCHAR* value) = 0;
};
