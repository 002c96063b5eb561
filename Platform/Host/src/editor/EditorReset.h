// The editor's per-test reset: reactors, header variables and the command stack.
#pragma once

namespace kvs::standin::host {

// Registers the editor's reset (after the host's own) under the test main, once; does nothing in
// programs.
void EnsureEditorReset();

}  // namespace kvs::standin::host
