// The key-state table behind GetKeyState.
#pragma once

namespace kvs::standin {

// Marks the key (0-255) down or up; a down toggles its low bit. Other values are ignored.
void SetKeyDown(int virtualKey, bool down);

}  // namespace kvs::standin
