// The common image list of 16 x 16 icons.
#include <KvxCtl/KvxImages.h>

#include <cstdint>

HIMAGELIST GetCommonImageList16x16() {
  static HIMAGELIST list = nullptr;
  // The Windows layer's reset forgets every list: a list it forgot is made again.
  if (list && ImageList_GetImageCount(list) == KVX_COMMON_IMAGE_COUNT) return list;
  list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, KVX_COMMON_IMAGE_COUNT, 0);
  // The images are tokens: any non-null bitmap handle stands for one.
  const auto image = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x16160000));
  for (int i = 0; i < KVX_COMMON_IMAGE_COUNT; ++i) ImageList_AddMasked(list, image, 0xFF00FF);
  return list;
}
