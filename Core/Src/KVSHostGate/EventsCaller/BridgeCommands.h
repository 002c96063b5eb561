// The event bridge's command bookkeeping beside CEventsCaller: the name a command is recorded under, the
// object manager's mode a command starts with, the kinds of command the start and end tell apart, and the
// drawing whose undo recording a command start switched off.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Types.h>

class AcDbDatabase;

// The name recorded at command start: a name whose record (found without retry) has flag 0x100000
// stays as it is; a name longer than the global prefix that begins with it (ignoring case) has that
// prefix replaced by "kv"; any other name stays as it is. Null counts as empty.
CString NormaliseCommandName(const WCHAR* hostName);

// The object manager's mode a command sets when it starts, by its normalised name (ignoring case); false
// for a name outside the table, whose start leaves the mode as it is.
bool CommandStartMode(const WCHAR* name, DWORD& mode);

// Undo ("U", "UNDO", "MUNDO") and redo ("REDO", "MREDO") by the normalised name, ignoring case; every
// other name is an ordinary command.
enum class CommandKind { kOrdinary, kUndo, kRedo };
CommandKind KindOfCommand(const WCHAR* name);

// One of the host's dimension commands, by the host's name, ignoring case.
bool IsDimensionCommand(const WCHAR* hostName);

// The database whose undo recording the start of m_strUndoOffCommand switched off; its end switches that
// one on again, also when the command ended in another drawing. Null when none.
extern AcDbDatabase* gpUndoOffDatabase;
// A database about to be destroyed is never touched again.
void ForgetUndoOffDatabase(const AcDbDatabase* database);
