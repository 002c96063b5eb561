// The dialogs' access to the platform's settings, through the platform context: one settings object
// per read or write, released after use.
#pragma once

#include <KT/KT.h>
#include <KvsArray.h>
#include <Windows/Types.h>

// The tool's own section, and the browser library's section the synchronisation reads.
inline constexpr const WCHAR* kToolSection = u"KvConfiguraton";
inline constexpr const WCHAR* kBrowserSection = u"KVSBrowser";

// Whether the context has the section (its settings object is taken and released at once).
bool HasSettingsSection(const WCHAR* section);
// The value of key into value; false (value untouched) without a context or that section.
bool ReadSetting(const WCHAR* section, const WCHAR* key, KvsStringW& value);
// Stores value under key; skipped without a context or that section.
void WriteSetting(const WCHAR* section, const WCHAR* key, const WCHAR* value);
// The remembered list of section and key (empty without a context or that list).
KvsArray<KvsStringW> ReadList(const WCHAR* section, const WCHAR* key);
// Puts value first in the remembered list (at most ten values).
void AddToList(const WCHAR* section, const WCHAR* key, const WCHAR* value);
