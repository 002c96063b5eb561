// The single-operation rule of the command line.
#include "CommandLineOptions.h"

#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

bool CheckSingleOperation(const CommandLineOptions& options) {
  // The conversion counts too: run beside another operation it would stand in for it silently.
  const bool counted[] = {options.m_bConvert,
                          options.m_bSyncEx,
                          options.m_bSyncAll,
                          options.m_bClone,
                          options.m_bBackup,
                          options.m_bRestore,
                          options.m_bImport,
                          options.m_bExport,
                          !options.m_strTranslatePath.IsEmpty(),
                          !options.m_strCommandName.IsEmpty()};
  int count = 0;
  for (const bool set : counted) count += set ? 1 : 0;
  if (count <= 1) return true;
  WriteOutputLine(u"ERROR: multiple options aren't allowed\r\n");
  WriteFailureLine(u"more than one operation requested: nothing runs");
  return false;
}
