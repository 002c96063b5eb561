// The platform's shared images: the common image list of 16 x 16 icons that menus and controls take their
// icons from.
#pragma once

#include <Windows/ImageList.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// The number of icons of the common 16 x 16 list.
inline constexpr int KVX_COMMON_IMAGE_COUNT = 64;

// The common image list of 16 x 16 icons (KVX_COMMON_IMAGE_COUNT of them), made on first use and kept by
// the library; never destroyed by the caller. An icon taken from it (ImageList_GetIcon) is the caller's
// to destroy (DestroyIcon); the icons handed out are counted (kvs::testing::liveIcons).
KVS_KVXCTL_API HIMAGELIST GetCommonImageList16x16();
