// Test control of image lists and global memory blocks: live counts and opt-in end-of-test checks.
#pragma once

#include <Windows/Types.h>

namespace kvs::testing {

// Image lists and global blocks made and not yet destroyed or freed (in the whole process since the
// last reset).
KVS_WINDOWS_API int liveImageLists();
KVS_WINDOWS_API int liveGlobalBlocks();
// Icons handed out by ImageList_GetIcon and not yet destroyed (DestroyIcon), in the whole process.
KVS_WINDOWS_API int liveIcons();
// Switch on, for the current test, the end checks "win.imagelists" ("<n> image list(s) not
// destroyed") and "win.global" ("<n> global block(s) not freed").
KVS_WINDOWS_API void checkImageListsAtEnd();
KVS_WINDOWS_API void checkGlobalBlocksAtEnd();

}  // namespace kvs::testing
