// What the layer knows of the icons image lists hand out.
#pragma once

#include <Windows/Types.h>

namespace kvs::standin {

// The size of an icon ImageList_GetIcon gave (its list's image size); false for any other handle.
bool ImageListIconSize(HICON icon, int& cx, int& cy);

}  // namespace kvs::standin
