// The dialogs' access to the platform's settings, through the platform context.
#include "ToolSettings.h"

#include <KvTyp/KvTyp.h>

namespace {

constexpr std::int32_t kListFirst = 1;
constexpr std::int32_t kListMaxCount = 10;

// The section's settings object with one reference for the caller, or null.
IKvSettings* TakeSettings(const WCHAR* section) {
  return gpKvContext ? gpKvContext->GetSettings(section) : nullptr;
}

}  // namespace

bool HasSettingsSection(const WCHAR* section) {
  IKvSettings* settings = TakeSettings(section);
  if (!settings) return false;
  settings->Release();
  return true;
}

bool ReadSetting(const WCHAR* section, const WCHAR* key, KvsStringW& value) {
  IKvSettings* settings = TakeSettings(section);
  if (!settings) return false;
  value = settings->GetString(key);
  settings->Release();
  return true;
}

void WriteSetting(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  IKvSettings* settings = TakeSettings(section);
  if (!settings) return;
  settings->SetString(key, value);
  settings->Release();
}

KvsArray<KvsStringW> ReadList(const WCHAR* section, const WCHAR* key) {
  KvsArray<KvsStringW> values;
  if (gpKvContext) gpKvContext->GetList(section, key, values);
  return values;
}

void AddToList(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  if (gpKvContext) gpKvContext->AddToList(section, key, value, kListFirst, kListMaxCount);
}
