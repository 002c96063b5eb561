// An object shown in the transient graphics as it is: its display list (entries, each an id and a flag
// word) and the geometry of each entry.
#pragma once

#include <IKvEntityMonitor.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsIds.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One input field of a displayed object, and its flag bits.
inline constexpr std::uint8_t KVS_FIELD_NO_KEYS = 0x4;  // the field takes no typed keys
struct KvsDisplayField {
  std::int32_t id = 0;
  std::uint8_t flags = 0;
};

// The interface of a displayed object.
inline constexpr IID IID_IKvDisplayedObject = {
    0x1E6384AB, 0x7DBC, 0x49DA, {0x8E, 0x6B, 0xF4, 0x4C, 0x88, 0x44, 0x6F, 0x35}};

// Flag bits of a display entry.
inline constexpr DWORD KVS_DISPLAY_HIDDEN = 0x4;        // the entry is not drawn
inline constexpr DWORD KVS_DISPLAY_FACING_TEXT = 0x20;  // the entry's texts keep facing the viewer

// One entry of a display list.
struct KvsDisplayEntry {
  std::int32_t id = 0;
  DWORD flags = 0;
};

class IKvDisplayedObject : public virtual IKvObject {
 public:
  IKvDisplayedObject() { AddInterface(IID_IKvDisplayedObject, static_cast<IKvDisplayedObject*>(this)); }

  // 0: the display list in drawing order (emptied first). Default: empty, E_NOTIMPL.
  virtual HRESULT GetDisplayList(KvsArray<KvsDisplayEntry>& entries) {
    entries.RemoveAll();
    return E_NOTIMPL;
  }
  // 1: appends the geometry of the entry with that id to list; an unknown id answers S_FALSE and adds
  // nothing. Default: nothing added, E_NOTIMPL.
  virtual HRESULT GetEntryGeometry(std::int32_t /*entryId*/, kvsGeomEntArray& /*list*/) { return E_NOTIMPL; }
  // 2: true keeps the object's transient display after an input pass. Default false.
  virtual bool KeepsDisplay() { return false; }
  // 3: the fields that typed keys may fill (emptied first). Default: none, E_NOTIMPL.
  virtual HRESULT GetInputFields(KvsArray<KvsDisplayField>& fields) {
    fields.RemoveAll();
    return E_NOTIMPL;
  }
  // 4: one typed character ('0' to '9' or '.') with the host's main window. Fills ids and entities with
  // the objects it produced; a negative answer means the key was not taken. Default -1.
  virtual std::int32_t OnInputKey(WCHAR /*character*/, HWND /*mainWindow*/, KvsArray<kvsWorkID>& /*ids*/,
                                  std::vector<EM_Entity>& /*entities*/) {
    return -1;
  }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDisplayedObject) {
      *ppv = static_cast<IKvDisplayedObject*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDisplayedObject() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
