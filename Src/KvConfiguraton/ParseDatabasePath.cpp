// The selection dialog's database path reading.
#include "ParseDatabasePath.h"

#include <vector>

namespace {

// The parts between the separators; n separators always give n + 1 parts.
std::vector<KvsStringW> SplitAtColons(const KvsStringW& text) {
  std::vector<KvsStringW> parts;
  int start = 0;
  for (int colon = text.Find(u':'); colon >= 0; colon = text.Find(u':', start)) {
    parts.push_back(text.Mid(start, colon - start));
    start = colon + 1;
  }
  parts.push_back(text.Mid(start));
  return parts;
}

}  // namespace

HRESULT ParseDatabasePath(const WCHAR* path, DatabasePathParts& parts) {
  const KvsStringW text(path);
  parts.postgres = 0;
  const bool sqlServer = text.GetLength() > 5 && text.Left(3) == u"SQL";
  if (!sqlServer && text.GetLength() >= 7 && text.Left(6).CompareNoCase(u"pgsql:") == 0) parts.postgres = 1;

  const std::vector<KvsStringW> split = SplitAtColons(text);
  if (!parts.postgres) {
    if (split.size() < 3) return E_FAIL;
    parts.server = split[1];
    parts.database = split[2];
    return S_OK;
  }
  switch (split.size()) {
    case 2:
      parts.server.Empty();
      parts.database = split[1];
      break;
    case 3:
      parts.server = split[1];
      parts.database = split[2];
      break;
    case 4:
      parts.server = split[1] + KvsStringW(u":") + split[2];
      parts.database = split[3];
      break;
    default:
      break;
  }
  return S_OK;
}
