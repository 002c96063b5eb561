// The old-data conversion decision.
#include "KVSHostGate/OldDataConversion.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>

#include <Windows/Kernel.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr std::int32_t kConvertMarkerFolderKind = 4;
constexpr const WCHAR* kConvertMarkerFile = u"kvsConvert.dat";
constexpr const WCHAR* kConvertVariable = u"KvConvertOldObjects";

// True when the marker file was found; it is deleted then.
bool TakeConvertMarker() {
  if (!gpKvContext) return false;
  const KvsStringW folder = gpKvContext->GetName(kConvertMarkerFolderKind);
  std::u16string name(static_cast<const WCHAR*>(folder), static_cast<std::size_t>(folder.GetLength()));
  if (name.empty()) return false;
  name += kConvertMarkerFile;
  const std::optional<std::filesystem::path> file = kvs::standin::ToPosixPath(name);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
  std::filesystem::remove(*file, error);
  return true;
}

bool ConvertVariableDefined() { return GetEnvironmentVariableW(kConvertVariable, nullptr, 0) != 0; }

}  // namespace

OldDataConversion DecideOldDataConversion() {
  const AcDbHostApplicationServices* services = acdbHostApplicationServices();
  const int major = services->releaseMajorVersion();
  const int minor = services->releaseMinorVersion();
  OldDataConversion decision;
  decision.tables = major < 16 || (major == 16 && minor == 0);
  decision.arcDimensions = major < 16 || (major == 16 && minor < 2);
  if (TakeConvertMarker()) decision.tables = decision.arcDimensions = true;
  if (ConvertVariableDefined()) decision.tables = decision.arcDimensions = true;
  return decision;
}
