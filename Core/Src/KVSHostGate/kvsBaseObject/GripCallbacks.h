// The pieces of the grip callbacks (kvsBaseObject/GripState.h) used on their own: the menu of a menu grip
// and its command callback.
#pragma once

#include <KvsArray.h>
#include <Windows/Types.h>

struct KvGripMenuItem;

// A popup menu of the platform's items, inserted by position: a separator for an empty text, a sub-menu
// for an item with sub-items, else an owner-drawn item with its id, its check state and, as item bitmap,
// a GDI+ bitmap of its 16 x 16 icon of the common image list (icon 62 for the index -1). Null for no items.
// The menu and the bitmaps go to the host with the menu.
HMENU BuildGripMenu(const KvsArray<KvGripMenuItem>& items);

// The host reports the chosen item of a grip menu: the hot grip runs its command (reported without one).
void KvGripMenuCommandCallback(unsigned commandId);
