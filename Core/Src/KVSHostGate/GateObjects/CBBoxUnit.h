// CBBoxUnit: the record the document's filtered enumeration hands a box collector for each entity that
// passes (its work id, the extents and the class id it matched).
#pragma once

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <KvsMapEx.h>
#include <KvsMem.h>
#include <KvsPtr.h>

#include <cstdint>

// The KT allocation site of the units: the platform header that declares the class, and its line.
inline constexpr const char* KVS_BBOX_UNIT_ALLOC_FILE = "IKvObjects.h";
inline constexpr std::int32_t KVS_BBOX_UNIT_ALLOC_LINE = 2491;

// Implementation notes: IKvObject is a direct (not virtual) base; the count starts at 0 as for every
// IKvObject. The enumeration fills only the work id, the two points and the class id; the other members
// belong to the platform that receives the unit. The flag word whose bits 0 and 1 the destructor clears
// is KT's status word of the IKvObject the smart pointer holds (IKvObject::ClearKtStatusBits). The
// members are destroyed in reverse order of declaration: map, smart pointer, array, bound block, then the
// IKvObject part.
class CBBoxUnit : public IKvObject {
 public:
  CBBoxUnit() = default;
  ~CBBoxUnit() override;
  CBBoxUnit(const CBBoxUnit&) = delete;
  CBBoxUnit& operator=(const CBBoxUnit&) = delete;

  KVS_KT_CLASS_ALLOCATION(KVS_BBOX_UNIT_ALLOC_FILE, KVS_BBOX_UNIT_ALLOC_LINE)

  kvsWorkID m_id;                 // the entity's work id
  KvGePoint3d m_minPoint;         // the minimum of its extents
  KvGePoint3d m_maxPoint;         // the maximum of its extents
  GUID m_classId = GUID_NULL;     // the class id that matched, or zero
  kvsBoundBlock m_bounds;
  KvsArray<IKvObject*> m_objects;
  std::uint8_t m_bFlag = 0;
  MComQIPtr<IKvObject, &IID_IKvObject> m_pObject;
  std::uint8_t m_bFlag2 = 0;
  KvsMapEx<void*, void*, void*, void*> m_map{10, true};
};

// Bits of the held object's status word that the unit's destruction clears.
inline constexpr DWORD KVS_BBOX_UNIT_HELD_BITS = 0x3;
