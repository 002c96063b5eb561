// Reading the tool's command line into CommandLineOptions.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <vector>

#include "CommandLineOptions.h"

// Reads options (arguments that begin with '-' or '/') in order: keys with a value ("dest:x"), switches
// (whole text, ignoring case), "?"/"help" for the usage text. Arguments that are no option are ignored.
//
// Implementation notes: keys are compared ignoring case, like the switches. "database:" ends the
// reading and clears the option mark, so that the main dialog opens; every other option sets it. A
// conflict between the 3D switches writes its line and ends the process at once with code -1. An
// option that matches nothing ends the reading with one line on standard error: a mistyped operation
// or switch must not pass for a run that did nothing (the caller then runs nothing and fails). So do
// a bare word on a line that has options (a lost dash: "backup /src:a"), an empty "translate:" or
// "execcmd:" value, a key with a value given twice, and an argument whose bytes are not UTF-8 (its name would
// reach the file system as another name). A line of bare words only reads as no option at all.
class CKvCommandLine {
 public:
  // Reads the arguments after the program's own path (arguments[0]) into options; bytes, when given,
  // are the same arguments as received (UTF-8), to refuse those that are not UTF-8.
  void Read(int count, const WCHAR* const* arguments, CommandLineOptions& options,
            const char* const* bytes = nullptr);

  // The path of "database:", its double quotes removed from both ends; empty when none was given.
  const KvsStringW& DatabasePath() const { return m_strDatabasePath; }
  // An option was read (and "database:" was not the last one).
  bool OptionMark() const { return m_bOptionMark; }
  // The usage text was shown.
  bool UsageMark() const { return m_bUsageMark; }
  // An argument was refused (its line is written); nothing may run and no dialog opens.
  bool Refused() const { return m_bRefused; }

  // Writes the usage text line by line (allocating a console first when no standard output is stored).
  static void ShowUsage();

 private:
  // Handles one option (an argument that begins with '-' or '/'); false ends the reading.
  bool ReadOption(const WCHAR* argument, CommandLineOptions& options);
  bool ReadSwitch(const WCHAR* option, CommandLineOptions& options);
  // Writes the refusal's line and ends the reading with nothing to run.
  template <class WriteLine>
  void Refuse(WriteLine writeLine);

  KvsStringW m_strDatabasePath;
  std::vector<const WCHAR*> m_keysGiven;  // the keys with a value read so far
  bool m_bOptionMark = false;
  bool m_bUsageMark = false;
  bool m_bRefused = false;
};
