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

bool MayReplaceDestination(const CommandLineOptions& options, const OperationRoles& roles) {
  if (options.m_bRewrite || !KvBrowserModule::IsForeignFile(options.m_strDestination)) return true;
  KvsStringW reason;
  reason.Format(u"cannot %s: the %s \"%s\" exists and is not a standards database (-rewrite replaces it)",
                roles.action, roles.destination, options.m_strDestination.GetString());
  WriteFailureLine(reason);
  return false;
}
