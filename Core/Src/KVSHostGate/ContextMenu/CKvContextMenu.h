// CKvContextMenu: the module's two context menus in the host's right-click menu. The object menu offers
// the context commands that every selected platform entity offers; the default menu (nothing selected)
// hands the host the product's own popup of the host's main menu bar. Items with a command bitmap are
// owner-drawn with a 16 x 16 GDI+ image as item data; the images are cached by bitmap name for the
// menu's life.
#pragma once

#include <IKvObjects.h>
#include <KvsArray.h>
#include <KvsMapEx.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcEdUIContext.h>
#include <MFC/AfxCtrls.h>

#include <cstdint>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

// Object menu item ids start here: the id is kItemIdBase + the command's index in the item list.
inline constexpr UINT kContextItemIdBase = 1000;
// The most objects the object menu is offered for.
inline constexpr int kContextMenuMaxObjects = 1000;

class CKvContextMenu : public AcEdUIContext {
 public:
  using ImageCache = KvsMapEx<KvsStringW, const WCHAR*, Gdiplus::Bitmap*, Gdiplus::Bitmap*>;

  explicit CKvContextMenu(bool isDefault);
  // Deletes the cached images and destroys the popup.
  ~CKvContextMenu() override;
  CKvContextMenu(const CKvContextMenu&) = delete;
  CKvContextMenu& operator=(const CKvContextMenu&) = delete;

  // The menu for the selection: the object menu is rebuilt from the selected entities' commands; the
  // default menu is the product's popup of the main window's menu bar. A pointer to the current menu
  // handle (null handle: nothing shown).
  void* getMenuContext(const AcRxClass* objectClass, const AcDbObjectIdArray& selected,
                       const std::vector<AcDbFullSubentPath>& subentPaths) override;
  // The default menu passes the id to the host main window as WM_COMMAND; the object menu runs the
  // command of the item through the native gate.
  void onCommand(Adesk::UInt32 id) override;
  void OnUpdateMenu() override {}

  // Fills the menu with the entries for a selection of entityCount entities; items are appended to the
  // item list. True when at least one command item was added.
  bool BuildContextMenuItems(HMENU menu, const KvsArray<ContextCommandEntry>& entries, int entityCount,
                             KvsArray<ContextCommandEntry>& items);
  // Adds one command item, owner-drawn with the command's image when it has one.
  void AddContextMenuItem(HMENU menu, UINT id, const WCHAR* text, const WCHAR* commandName);

  ImageCache m_images;
  BYTE m_bDefault = 0;
  CMenu* m_pPopup = nullptr;
  HMENU m_hCurrent = nullptr;
  KvsArray<ContextCommandEntry> m_items;

 private:
  void BuildObjectMenu(const AcDbObjectIdArray& selected);
  void FindDefaultMenu();
  // The command's 16 x 16 image from the cache or the resource module; null when it has none.
  Gdiplus::Bitmap* CommandImage(const WCHAR* commandName);
};

// The object menu and the default menu, made with the module's global objects.
extern CKvContextMenu& gObjectContextMenu;
extern CKvContextMenu& gDefaultContextMenu;
void MakeContextMenus();
void DestroyContextMenus();

// Registers the two menus with the host (add non-zero) or removes them: the object menu for the classes
// "kvsDbObject" and "AcDbDimension" (a class missing from the class dictionary is skipped), the default
// menu under the product's title.
void KvSetContextMenus(void* appId, int add);
