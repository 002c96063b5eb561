// What each command-line operation calls its source and destination, and the checks of both before
// the operation runs.
#include "OperationArguments.h"

#include <KT/KT.h>

#include "KvBrowserModule.h"
#include "WriteFailureLine.h"

namespace {

bool Missing(const WCHAR* role, const KvsStringW& path, const WCHAR* option, const WCHAR* action) {
  if (!role || !path.IsEmpty()) return false;
  KvsStringW reason;
  reason.Format(u"cannot %s: no %s given (/%s:<path>)", action, role, option);
  WriteFailureLine(reason);
  return true;
}

}  // namespace

bool HasOperationArguments(const CommandLineOptions& options, const OperationRoles& roles) {
  return !Missing(roles.source, options.m_strSource, u"src", roles.action) &&
         !Missing(roles.destination, options.m_strDestination, u"dest", roles.action);
}

bool MayReplaceFile(const WCHAR* path, const OperationRoles& roles, int kind, const WCHAR* remedy) {
  if (!KvBrowserModule::IsForeignFile(path, kind)) return true;
  KvsStringW reason;
  reason.Format(u"cannot %s: the %s \"%s\" exists and is not %s%s", roles.action, roles.destination, path,
                kind == KVB_WRITE_EXPORT ? u"an export file" : u"a standards database", remedy);
  WriteFailureLine(reason);
  return false;
}

bool MayReplaceDestination(const CommandLineOptions& options, const OperationRoles& roles, int kind) {
  return options.m_bRewrite ||
         MayReplaceFile(options.m_strDestination, roles, kind, u" (-rewrite replaces it)");
}
