// The parameter object the gate hands a property's platform dialog function (the description's
// dialogFunction, KvTyp/KvTypValues.h), and that function's type.
//
// Implementation notes: the object manager makes the object for CLSID_KvPropertyDialogParams (no
// factory registered, no document), and it answers IID_IKvPropertyDialogParams (the same id). Its three
// fields are plain members the caller fills before the call.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

// {00000043-0001-AAAA-AAAA-050B00000000}
inline constexpr CLSID CLSID_KvPropertyDialogParams = KvsPlatformGuid(0x00000043, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvPropertyDialogParams = CLSID_KvPropertyDialogParams;

class IKvPropertyDialogParams : public IKvObject {
 public:
  // In the order the caller fills them: the objects under edit, the dialog's parent window and the
  // property's name.
  KvsArray<kvsWorkID> m_ids;
  HWND m_hParent = nullptr;
  KvsStringW m_stName;
};

// A platform dialog function: edits the property of the objects the parameters name; 0 when the user
// confirmed the edit, anything else when it was cancelled.
using KvPropertyDialogFunction = std::int32_t (*)(IKvPropertyDialogParams* params);
