// The platform entity interface: the entity part of a platform object, which its database object
// carries (IKvDbObject::m_pSink) or which a platform object implements itself.
//
// Implementation notes: slots are declared in the order of the platform's table, one each; slots the
// system does not call yet carry numbered placeholders that answer E_NOTIMPL. The interface's query and
// the body of onEdit come from the control library.
#pragma once

#include <IKvObjects.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstddef>

// The edit mode of an entity the user places (onEdit).
inline constexpr DWORD KVS_EDIT_PLACE = 0x20000000;

#define KVS_ENTITY_SLOT(n) \
  virtual HRESULT _entSlot##n() { return E_NOTIMPL; }

class KVS_KVXCTL_API IKvEntity : public virtual IKvObject {
 public:
  IKvEntity() { AddInterface(IID_IKvEntity, this); }

  KVS_ENTITY_SLOT(0)
  KVS_ENTITY_SLOT(1)
  KVS_ENTITY_SLOT(2)
  KVS_ENTITY_SLOT(3)
  KVS_ENTITY_SLOT(4)
  KVS_ENTITY_SLOT(5)
  KVS_ENTITY_SLOT(6)
  KVS_ENTITY_SLOT(7)
  KVS_ENTITY_SLOT(8)
  KVS_ENTITY_SLOT(9)
  // 10: the user edits the entity interactively, starting from point; mode: the edit's kind bits (the
  // system passes 0x20000000 to place an entity). 0 when the edit is done, non-zero when the user
  // dropped it. The control library's body answers from the script.
  virtual HRESULT onEdit(const KvGePoint3d& point, DWORD mode);
  KVS_ENTITY_SLOT(11)
  KVS_ENTITY_SLOT(12)
  KVS_ENTITY_SLOT(13)
  KVS_ENTITY_SLOT(14)
  KVS_ENTITY_SLOT(15)
  KVS_ENTITY_SLOT(16)
  KVS_ENTITY_SLOT(17)
  KVS_ENTITY_SLOT(18)
  KVS_ENTITY_SLOT(19)
  KVS_ENTITY_SLOT(20)
  KVS_ENTITY_SLOT(21)
  KVS_ENTITY_SLOT(22)
  KVS_ENTITY_SLOT(23)
  KVS_ENTITY_SLOT(24)
  KVS_ENTITY_SLOT(25)
  KVS_ENTITY_SLOT(26)
  KVS_ENTITY_SLOT(27)
  KVS_ENTITY_SLOT(28)
  KVS_ENTITY_SLOT(29)
  KVS_ENTITY_SLOT(30)
  KVS_ENTITY_SLOT(31)
  KVS_ENTITY_SLOT(32)
  KVS_ENTITY_SLOT(33)
  KVS_ENTITY_SLOT(34)
  KVS_ENTITY_SLOT(35)
  KVS_ENTITY_SLOT(36)
  KVS_ENTITY_SLOT(37)
  KVS_ENTITY_SLOT(38)
  KVS_ENTITY_SLOT(39)
  KVS_ENTITY_SLOT(40)
  KVS_ENTITY_SLOT(41)
  KVS_ENTITY_SLOT(42)
  KVS_ENTITY_SLOT(43)
  KVS_ENTITY_SLOT(44)
  KVS_ENTITY_SLOT(45)
  KVS_ENTITY_SLOT(46)
  KVS_ENTITY_SLOT(47)
  KVS_ENTITY_SLOT(48)
  KVS_ENTITY_SLOT(49)
  KVS_ENTITY_SLOT(50)
  KVS_ENTITY_SLOT(51)
  KVS_ENTITY_SLOT(52)
  KVS_ENTITY_SLOT(53)
  KVS_ENTITY_SLOT(54)
  KVS_ENTITY_SLOT(55)
  KVS_ENTITY_SLOT(56)
  KVS_ENTITY_SLOT(57)
  KVS_ENTITY_SLOT(58)
  KVS_ENTITY_SLOT(59)
  KVS_ENTITY_SLOT(60)
  KVS_ENTITY_SLOT(61)
  KVS_ENTITY_SLOT(62)
  KVS_ENTITY_SLOT(63)
  KVS_ENTITY_SLOT(64)
  KVS_ENTITY_SLOT(65)
  KVS_ENTITY_SLOT(66)
  KVS_ENTITY_SLOT(67)
  KVS_ENTITY_SLOT(68)
  KVS_ENTITY_SLOT(69)
  KVS_ENTITY_SLOT(70)
  KVS_ENTITY_SLOT(71)
  KVS_ENTITY_SLOT(72)
  KVS_ENTITY_SLOT(73)
  KVS_ENTITY_SLOT(74)
  KVS_ENTITY_SLOT(75)
  KVS_ENTITY_SLOT(76)
  KVS_ENTITY_SLOT(77)
  KVS_ENTITY_SLOT(78)
  KVS_ENTITY_SLOT(79)
  KVS_ENTITY_SLOT(80)
  KVS_ENTITY_SLOT(81)
  KVS_ENTITY_SLOT(82)
  KVS_ENTITY_SLOT(83)
  KVS_ENTITY_SLOT(84)
  KVS_ENTITY_SLOT(85)
  KVS_ENTITY_SLOT(86)
  KVS_ENTITY_SLOT(87)
  KVS_ENTITY_SLOT(88)
  KVS_ENTITY_SLOT(89)
  KVS_ENTITY_SLOT(90)
  KVS_ENTITY_SLOT(91)
  KVS_ENTITY_SLOT(92)
  KVS_ENTITY_SLOT(93)
  KVS_ENTITY_SLOT(94)
  KVS_ENTITY_SLOT(95)
  KVS_ENTITY_SLOT(96)
  KVS_ENTITY_SLOT(97)
  KVS_ENTITY_SLOT(98)
  KVS_ENTITY_SLOT(99)
  KVS_ENTITY_SLOT(100)
  KVS_ENTITY_SLOT(101)
  KVS_ENTITY_SLOT(102)
  KVS_ENTITY_SLOT(103)
  // 104: the entity's base point (the point it is placed by).
  virtual HRESULT getBasePoint(KvGePoint3d& /*point*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(105)
  // 106: fits the entity to a box (an orthogonal box in world coordinates).
  virtual HRESULT setBox(const kvsBoundBlock& /*box*/) { return E_NOTIMPL; }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ~IKvEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

#undef KVS_ENTITY_SLOT
