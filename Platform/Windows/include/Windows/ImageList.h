// Image lists: headless tokens that count their images. Nothing is drawn or read from a bitmap.
//
// Implementation notes: a list is an opaque handle never reused in the process; ImageList_Add takes any
// non-null bitmap handle and only counts it; the icon of an image is a fixed token for (list, image),
// the same while the list lives, valid for the process (it is not a loaded icon: DrawIcon refuses it).
// Each ImageList_GetIcon hands the icon out once more and each DestroyIcon takes one hand-out back; the
// hand-outs not taken back are counted (kvs::testing::liveIcons, Windows/Testing/ExchangeTesting.h).
// Live lists are counted; kvs::testing::checkImageListsAtEnd (Windows/Testing/ExchangeTesting.h)
// fails a test that leaves one. The Windows reset forgets every list.
#pragma once

#include <Windows/Types.h>

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILD_NORMAL = 0x0000;

// A list of cx by cy images; null for a size that is not positive.
KVS_WINDOWS_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// FALSE for a list that does not exist (destroyed already).
KVS_WINDOWS_API BOOL ImageList_Destroy(HIMAGELIST list);
// Appends the bitmap as one image, the mask colour marking its transparent pixels; the new image's
// index, -1 for no list or a null bitmap.
KVS_WINDOWS_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
KVS_WINDOWS_API int ImageList_GetImageCount(HIMAGELIST list);  // -1 for no list
// The icon of an image (see the notes); null for no list or an index out of range.
KVS_WINDOWS_API HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// Takes back one hand-out of an image list's icon; FALSE for an icon with none outstanding.
KVS_WINDOWS_API BOOL DestroyIcon(HICON icon);
