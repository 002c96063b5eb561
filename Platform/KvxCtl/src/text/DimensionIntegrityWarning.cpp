// The warning about a dimension text edited in the host: journaled, never shown.
#include <KvxCtl/KvxCtlText.h>

#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <string>
#include <string_view>

namespace {

std::string Quoted(const KvsStringW& text) {
  return "\"" + kvs::testing::text(std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()))) +
         "\"";
}

}  // namespace

void KvDimensionIntegrityCheckWarning(const kvsWorkID& id, const KvsStringW& oldText, const KvsStringW& newText) {
  WCHAR guid[40] = {};
  StringFromGUID2(id.guid, guid, 40);
  kvs::testing::record("kvxctl.dimensions", "KvDimensionIntegrityCheckWarning",
                       kvs::testing::text(reinterpret_cast<const char16_t*>(guid)) + " " + Quoted(oldText) + " " +
                           Quoted(newText));
}
