// The one operation a command line chooses, run without a window.
#include "CommandLineOperation.h"

#include <KvTyp/KvTypValues.h>

#include "CommandRegistry.h"
#include "WriteOutputLine.h"

namespace {

// The database operations, in dispatch order.
struct DatabaseOperation {
  const WCHAR* name;
  bool (*requested)(const CommandLineOptions& options);
};
const DatabaseOperation kDatabaseOperations[] = {
    {u"convert", [](const CommandLineOptions& o) { return o.m_bConvert; }},
    {u"import", [](const CommandLineOptions& o) { return o.m_bImport; }},
    {u"export", [](const CommandLineOptions& o) { return o.m_bExport; }},
    {u"SyncEx", [](const CommandLineOptions& o) { return o.m_bSyncEx; }},
    {u"backup", [](const CommandLineOptions& o) { return o.m_bBackup; }},
    {u"restore", [](const CommandLineOptions& o) { return o.m_bRestore; }},
    {u"SyncAll", [](const CommandLineOptions& o) { return o.m_bSyncAll; }},
    {u"Clone", [](const CommandLineOptions& o) { return o.m_bClone; }},
    {u"translate", [](const CommandLineOptions& o) { return !o.m_strTranslatePath.IsEmpty(); }},
};

const DatabaseOperation* RequestedDatabaseOperation(const CommandLineOptions& options) {
  for (const DatabaseOperation& operation : kDatabaseOperations)
    if (operation.requested(options)) return &operation;
  return nullptr;
}

// Without the database browser library no database operation can run.
int ReportNotAvailable(const DatabaseOperation& operation) {
  KvsStringW line;
  line.Format(u"ERROR: operation %s is not available\r\n", operation.name);
  WriteOutputLine(line);
  return 1;
}

}  // namespace

bool HasCommandLineOperation(const CommandLineOptions& options) {
  return RequestedDatabaseOperation(options) || !options.m_strCommandName.IsEmpty();
}

int RunCommandLineOperation(const CommandLineOptions& options) {
  if (const DatabaseOperation* operation = RequestedDatabaseOperation(options))
    return ReportNotAvailable(*operation);
  if (!options.m_strCommandName.IsEmpty()) return RunRegisteredCommand(options);
  return 1;
}

int RunRegisteredCommand(const CommandLineOptions& options) {
  KVSVariant parameter(options.m_strCommandParameter);
  gCommandRegistry.ExecuteCommand(options.m_strCommandName, &parameter);
  return 0;
}
