// CKvContextMenu: the object and default context menus, their items and images, and their
// registration with the host.
#include "ContextMenu/CKvContextMenu.h"

#include "Commands/CKvCommandRegistry.h"
#include "KVSHostGate/ModuleSlot.h"
#include "Managers/IdLinkMap.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <Windows/GdiPlus.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Menus.h>

#include <Host/AcAp.h>
#include <Host/AcRx.h>

// Builds the right-click menus in two forms, told apart by m_bDefault, and runs the item picked.
// For a selection, getMenuContext maps the host ids to platform entities, keeps the commands they
// share and fills a popup, appending each command to m_items; onCommand turns an item id back into
// an index in that list. The default form finds an existing popup in the main window's menu bar
// and posts picked ids to that window. MakeContextMenus has to run before KvSetContextMenus, which
// gives the host the addresses of both menus.
extern IdLinkMap& gIdsManager;

namespace {

ModuleSlot<CKvContextMenu> gObjectMenuSlot;
ModuleSlot<CKvContextMenu> gDefaultMenuSlot;

// The platform's resource module, looked up once per load of the module.
struct ResourceModule {
  bool looked = false;
  HMODULE handle = nullptr;
};
ResourceModule gResourceModule;

HMODULE ResourceModuleHandle() {
  if (!gResourceModule.looked && gpKvContext) {
    // Set before the lookup, so an empty path or a module that is not loaded is not tried again;
    // without gpKvContext it stays false and a later call retries.
    gResourceModule.looked = true;
    const KvsStringW path = gpKvContext->GetModulePath();
    // GetModuleHandleW adds no reference, so there is nothing to free, and the handle is good only
    // while that module stays loaded.
    if (!path.IsEmpty()) gResourceModule.handle = GetModuleHandleW(path);
  }
  return gResourceModule.handle;
}

// The product code 1 with this context flag names the product "Kavrix" in the host's menus.
constexpr DWORD kKavrixFlag = 0x10000000;
constexpr std::int32_t kProductKavrix = 1;
constexpr std::int32_t kProductTkvl = 2;

bool IsKavrix() {
  return gpKvContext && gpKvContext->GetProductCode() == kProductKavrix && (gpKvContext->GetFlags() & kKavrixFlag);
}
KvsStringW ProductName() { return gpKvContext ? gpKvContext->GetName(0) : KvsStringW(); }

// The silver key colour of the command bitmaps, drawn transparent.
constexpr BYTE kSilver = 192;
constexpr int kImageSize = 16;

// The top-left 16 x 16 pixels of the module's bitmap as ARGB, silver made transparent; null when the
// bitmap does not load or is smaller.
Gdiplus::Bitmap* LoadCommandImage(HMODULE module, const WCHAR* name) {
  Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromResource(module, name);
  if (!loaded) return nullptr;
  // The copy is converted to 32-bit ARGB because the transparent pixels set below need an alpha
  // channel.
  Gdiplus::Bitmap* image =
      loaded->Clone(Gdiplus::Rect(0, 0, kImageSize, kImageSize), Gdiplus::PixelFormat32bppARGB);
  delete loaded;
  if (!image) return nullptr;
  for (int y = 0; y < kImageSize; ++y) {
    for (int x = 0; x < kImageSize; ++x) {
      Gdiplus::Color pixel;
      if (image->GetPixel(x, y, &pixel) != Gdiplus::Ok) continue;
      // Only the exact colour matches: (192,192,192) gets alpha 0, while (192,192,191) stays
      // opaque.
      if (pixel.GetR() == kSilver && pixel.GetG() == kSilver && pixel.GetB() == kSilver)
        image->SetPixel(x, y, Gdiplus::Color(0, kSilver, kSilver, kSilver));
    }
  }
  return image;
}

bool Contains(const KvsArray<ContextCommandEntry>& list, const ContextCommandEntry& entry) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == entry) return true;
  return false;
}

// The platform entity of a work id; empty when the object has no entity interface.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> EntityOf(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  if (!gpKvObjManager || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return {};
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  // The smart pointer holds its own reference, so the one from GetObjectByID is given back here.
  object->Release();
  return entity;
}

}  // namespace

constinit CKvContextMenu& gObjectContextMenu = gObjectMenuSlot.m_object;
constinit CKvContextMenu& gDefaultContextMenu = gDefaultMenuSlot.m_object;

void MakeContextMenus() {
  // Clears the looked flag too, so the resource module is searched for again after the menus are
  // remade.
  gResourceModule = ResourceModule();
  gObjectMenuSlot.Make(false);
  gDefaultMenuSlot.Make(true);
}

void DestroyContextMenus() {
  gDefaultMenuSlot.Destroy();
  gObjectMenuSlot.Destroy();
}

CKvContextMenu::CKvContextMenu(bool isDefault) : m_bDefault(isDefault ? 1 : 0), m_pPopup(new CMenu) {}

CKvContextMenu::~CKvContextMenu() {
  KvsMapExPosition position;
  // The map holds plain pointers, so each bitmap is deleted here before RemoveAll drops the
  // entries.
  if (m_images.StartWalk(position)) {
    const KvsStringW* name = nullptr;
    Gdiplus::Bitmap** image = nullptr;
    while (m_images.WalkNext(position, name, image)) delete *image;
  }
  m_images.RemoveAll();
  delete m_pPopup;
}

void* CKvContextMenu::getMenuContext(const AcRxClass* /*objectClass*/, const AcDbObjectIdArray& selected,
                                     const std::vector<AcDbFullSubentPath>& /*subentPaths*/) {
  if (m_bDefault)
    FindDefaultMenu();
  else
    BuildObjectMenu(selected);
  // The host receives the address of the member, not the handle itself, so a null handle still
  // comes back as a valid pointer.
  return &m_hCurrent;
}

void CKvContextMenu::FindDefaultMenu() {
  const bool kavrix = IsKavrix();
  const std::int32_t product = gpKvContext ? gpKvContext->GetProductCode() : 0;
  // The menu bar may show the caption in either script, so both spellings are compared; for other
  // products the two strings are the same.
  const KvsStringW latin = kavrix ? KvsStringW(u"Kavrix") : product == kProductTkvl ? KvsStringW(u"TKVL") : ProductName();
  const KvsStringW cyrillic =
      kavrix ? KvsStringW(u"Kavrix") : product == kProductTkvl ? KvsStringW(u"ТКВЛ") : ProductName();
  m_hCurrent = nullptr;
  const HMENU bar = GetMenu(adsw_acadMainWnd());
  if (!bar) return;
  const int count = GetMenuItemCount(bar);
  for (int position = 0; position < count; ++position) {
    WCHAR text[1025] = {};
    GetMenuStringW(bar, static_cast<UINT>(position), text, 1025, MF_BYPOSITION);
    if (lstrcmpW(text, latin) == 0 || lstrcmpW(text, cyrillic) == 0) {
      // The popup still belongs to the menu bar, so this class never destroys it.
      m_hCurrent = GetSubMenu(bar, position);
      return;
    }
  }
}

void CKvContextMenu::BuildObjectMenu(const AcDbObjectIdArray& selected) {
  // Frees the previous popup with its attached submenus; m_hCurrent is cleared next so that an
  // early return leaves no stale handle.
  m_pPopup->DestroyMenu();
  m_hCurrent = nullptr;
  // 1000 selected objects still get a menu, 1001 get none.
  if (selected.length() > kContextMenuMaxObjects) return;
  KvsArray<kvsWorkID> ids;
  gIdsManager.LookupByAcadIds(ids, selected, true);
  KvsArray<ContextCommandEntry> common;
  // Counts only ids with an entity interface: one such entity among three ids still gets its
  // one-object commands.
  int entities = 0;
  for (int i = 0; i < ids.GetSize(); ++i) {
    const MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = EntityOf(ids[i]);
    if (!entity) continue;
    KvsArray<ContextCommandEntry> commands;
    entity->getContextMenu(commands);
    // The first entity's commands start the list; each further entity keeps only the commands it
    // shares, so an empty list stays empty.
    if (entities++ == 0) {
      common = commands;
      continue;
    }
    // The result follows the later entity's order: common A, B, C against commands C, A gives C,
    // A.
    KvsArray<ContextCommandEntry> kept;
    for (int c = 0; c < commands.GetSize(); ++c)
      if (Contains(common, commands[c])) kept.Add(commands[c]);
    common = kept;
  }
  m_items.RemoveAll();
  if (!m_pPopup->CreatePopupMenu()) return;
  BuildContextMenuItems(m_pPopup->m_hMenu, common, entities, m_items);
  m_hCurrent = m_pPopup->m_hMenu;
}

bool CKvContextMenu::BuildContextMenuItems(HMENU menu, const KvsArray<ContextCommandEntry>& entries, int entityCount,
                                           KvsArray<ContextCommandEntry>& items) {
  bool added = false;
  for (int i = 0; i < entries.GetSize(); ++i) {
    const ContextCommandEntry& entry = entries[i];
    if (entry.m_oneObjectOnly && entityCount != 1) continue;
    if (entry.m_text.IsEmpty()) {
      // A separator does not set added, so a submenu holding nothing else is dropped.
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (entry.m_subCommands.GetSize() > 0) {
      const HMENU sub = CreatePopupMenu();
      if (BuildContextMenuItems(sub, entry.m_subCommands, entityCount, items)) {
        // Once attached, the submenu is destroyed together with its parent; only an unattached one
        // has to be destroyed here.
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), entry.m_text);
        added = true;
      } else {
        DestroyMenu(sub);
      }
    } else {
      // Every submenu level appends to the same list, so ids stay unique across the whole popup:
      // with two items stored, the next id is 1002.
      const UINT id = kContextItemIdBase + static_cast<UINT>(items.GetSize());
      items.Add(entry);
      AddContextMenuItem(menu, id, entry.m_text, entry.m_commandName);
      added = true;
    }
  }
  return added;
}

Gdiplus::Bitmap* CKvContextMenu::CommandImage(const WCHAR* commandName) {
  const HMODULE module = ResourceModuleHandle();
  const kvsCmd* command = gpKvCommandRegistry ? gpKvCommandRegistry->FindCommand(commandName, true) : nullptr;
  if (!command || !module || command->m_strBitmap.IsEmpty()) return nullptr;
  Gdiplus::Bitmap* image = nullptr;
  if (m_images.Lookup(command->m_strBitmap, image)) return image;
  image = LoadCommandImage(module, command->m_strBitmap);
  // The cache owns the bitmap and callers only borrow it; a failed load is not stored, so the next
  // build tries again.
  if (image) m_images.SetAt(command->m_strBitmap, image);
  return image;
}

void CKvContextMenu::AddContextMenuItem(HMENU menu, UINT id, const WCHAR* text, const WCHAR* commandName) {
  if (Gdiplus::Bitmap* image = CommandImage(commandName)) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID;
    info.fType = MFT_OWNERDRAW;
    info.wID = id;
    info.dwTypeData = const_cast<WCHAR*>(text);
    // The item keeps the bare pointer, which is why cached images are not deleted between menu
    // builds.
    info.dwItemData = reinterpret_cast<ULONG_PTR>(image);
    InsertMenuItemW(menu, id, FALSE, &info);
    return;
  }
  AppendMenuW(menu, MF_STRING, id, text);
}

void CKvContextMenu::onCommand(Adesk::UInt32 id) {
  if (m_bDefault) {
    PostMessageW(adsw_acadMainWnd(), WM_COMMAND, id, 0);
    return;
  }
  // Widened to signed 64 bits so that an id below the base turns negative instead of wrapping: 999
  // gives -1 and is rejected, 1002 gives index 2.
  const std::int64_t index = static_cast<std::int64_t>(id) - kContextItemIdBase;
  if (index < 0 || index >= m_items.GetSize() || !gpKvNativeGate) return;
  gpKvNativeGate->ExecuteCommand(m_items[index].m_commandName, true, nullptr, false);
}

// ---- Registration ---------------------------------------------------------------------------------

namespace {

void SetObjectContextMenu(const WCHAR* className, void* appId, bool add) {
  AcRxDictionary* classes = acrxClassDictionary;
  // Both a name missing from the dictionary and an entry that is not a class end up null here.
  AcRxClass* found = classes ? AcRxClass::cast(classes->at(className)) : nullptr;
  if (!found) return;
  if (add)
    acedAddObjectContextMenu(found, &gObjectContextMenu, appId);
  else
    acedRemoveObjectContextMenu(found, &gObjectContextMenu);
}

}  // namespace

void KvSetContextMenus(void* appId, int add) {
  for (const WCHAR* className : {u"kvsDbObject", u"AcDbDimension"}) SetObjectContextMenu(className, appId, add != 0);
  gDefaultContextMenu.m_bDefault = 1;
  if (!add) {
    acedRemoveDefaultContextMenu(&gDefaultContextMenu);
    return;
  }
  const KvsStringW title = IsKavrix() ? KvsStringW(u"Kavrix") : ProductName();
  acedAddDefaultContextMenu(&gDefaultContextMenu, appId, title);
}
