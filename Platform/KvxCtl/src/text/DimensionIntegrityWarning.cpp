// The warning about a dimension text edited in the host: journaled, never shown.
#include <KvxCtl/KvxCtlText.h>

#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <string>
#include <string_view>

namespace {

// Appends the text in double quotes (appending keeps GCC 12's -Wrestrict false positive away).
void AppendQuoted(std::string& line, const KvsStringW& text) {
  line += '"';
  line += kvs::testing::text(std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
  line += '"';
}

}  // namespace

void KvDimensionIntegrityCheckWarning(const kvsWorkID& id, const KvsStringW& oldText, const KvsStringW& newText) {
  WCHAR guid[40] = {};
  StringFromGUID2(id.guid, guid, 40);
  std::string line = kvs::testing::text(reinterpret_cast<const char16_t*>(guid));
  line += ' ';
  AppendQuoted(line, oldText);
  line += ' ';
  AppendQuoted(line, newText);
  kvs::testing::record("kvxctl.dimensions", "KvDimensionIntegrityCheckWarning", line);
}
