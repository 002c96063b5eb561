// The record a legacy converter fills while a custom entity of an older drawing is read: the parts the
// DWG read puts into the wrapper stream ahead of the platform object's own data, or the old class name
// that sends the read down the normal path.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstdint>

class kvsDbObject;

// Bits of m_flags: which lists go into the wrapper stream.
inline constexpr std::int32_t KVS_LEGACY_THIRD_LIST = 0x1;   // the third list
inline constexpr std::int32_t KVS_LEGACY_BOTH_LISTS = 0x2;   // the third and the second list
inline constexpr std::int32_t KVS_LEGACY_SECOND_LIST = 0x4;  // the second list
inline constexpr std::int32_t KVS_LEGACY_ANY_LIST = 0x7;

struct LegacyReadRecord {
  LegacyReadRecord() = default;
  LegacyReadRecord(const LegacyReadRecord&) = delete;
  LegacyReadRecord& operator=(const LegacyReadRecord&) = delete;

  std::int32_t m_flags = 0;
  // Non-zero: becomes the flags of the platform object's IKvCdEntity part.
  std::int32_t m_maskFlags = 0;
  // Written into the wrapper stream when m_flags is not 0.
  double m_scale = 0.0;
  // Declared in this order so that the third list goes first when the record goes.
  KvsArray<KvsEntityGeometry> m_firstList;
  KvsArray<KvsEntityGeometry> m_secondList;
  KvsArray<KvsEntityGeometry> m_thirdList;
  // Identity; filled only by the old pseudo-entity reader.
  KvGeMatrix3d m_placement;
  // The entity being read; not owned.
  kvsDbObject* m_pTarget = nullptr;
  // Narrow text in the ANSI code page; when set, the record is not converted and the normal read runs
  // with this class name. Not owned.
  const char* m_pszOldClassName = nullptr;
  // Set: the platform object's second list is drawn (status bit 0x10) after the read.
  bool m_bExtraGeometry = false;
};
