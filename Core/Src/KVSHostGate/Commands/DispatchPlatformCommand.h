// The host command function of every registered platform command.
#pragma once

// Runs the platform command the host is running now: finds its record (the registry's FindCommand with
// the recorded command name, with retry), makes the platform document of the current drawing current,
// disables document activation (unless the record's flags hold 0x200000), marks the document as inside
// a platform command and sets gbPlatformCommandRuns around the handler, then puts everything back (a
// nested run leaves the flag set for the outer one; a registry ended by the handler is deleted when the
// outermost run returns). An
// exception from the handler is caught here (the host's main window is enabled again); a handler that
// changed the resource handle is logged and the handle set back. Nothing happens without a registry or
// a record.
void DispatchPlatformCommand();
