// How the command line's own commands refuse their line.
#pragma once

#include <string>

namespace kvs::standin::host {

// Prints the refusal and notes it (channel "host.file", kind "refused", the text without its line end),
// so that a script run can tell a refused line from one that did its work.
void RefuseCommandLine(const std::u16string& text);

}  // namespace kvs::standin::host
