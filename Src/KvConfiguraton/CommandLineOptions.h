// The options the tool's command line sets, and the rule that allows one operation per run.
#pragma once

#include <KT/KT.h>

// The record the command line fills. Flags start false, texts empty.
struct CommandLineOptions {
  KvsStringW m_strSource;       // src: source database, file to import or backup to restore
  KvsStringW m_strDestination;  // dest: destination database, export file or backup file
  KvsStringW m_strFolder;       // folder: folder path or element id for import and export
  bool m_bSyncEx = false;
  bool m_bSyncAll = false;
  bool m_bClone = false;
  bool m_bBackup = false;
  bool m_bRestore = false;
  bool m_bImport = false;
  bool m_bExport = false;  // also the direction of translate
  bool m_bWait = false;
  bool m_bNo3d = false;
  bool m_bNoInv3d = false;
  bool m_bNoVost3d = false;
  bool m_bForceInv3d = false;
  bool m_bForceVost3d = false;
  bool m_bRewrite = false;
  bool m_bWkpRates = false;
  bool m_bConvert = false;           // an operation (run first of all)
  KvsStringW m_strTranslatePath;     // translate:
  KvsStringW m_strCommandName;       // execcmd:
  KvsStringW m_strCommandParameter;  // cmdparam: the text handed to the command
};

// True when at most one operation is requested: the set flags among convert, SyncEx, SyncAll, Clone,
// backup, restore, import and export, plus one for a translate path and one for a command name.
// Otherwise writes "ERROR: multiple options aren't allowed" and answers false.
bool CheckSingleOperation(const CommandLineOptions& options);
