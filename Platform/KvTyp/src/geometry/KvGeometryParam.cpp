// The geometry reference record.
#include <KvTyp/KvGeometryParam.h>

// Fills, clears and compares a geometry reference; init derives the target id and transform from
// the composite id, so those copies do not follow later changes to it.
void KvGeometryParam::init(const kvsComplexWorkID& complexId, const KvGePoint3d& point,
                           const kvsWorkID& viewportId, std::int32_t kind) {
  m_complexId = complexId;
  m_targetId = complexId.getTargetId();
  m_point = point;
  m_viewportId = viewportId;
  // A null id is not asked for its transform; the default matrix is stored.
  m_transform = complexId.isNull() ? KvGeMatrix3d() : complexId.getOverallTfm();
  m_parameter = 0.0;
  m_kind = kind;
}

void KvGeometryParam::purge() {
  *this = KvGeometryParam();
}

bool KvGeometryParam::operator==(const KvGeometryParam& other) const {
  return m_targetId == other.m_targetId && m_complexId == other.m_complexId && m_point == other.m_point &&
         m_viewportId == other.m_viewportId && m_transform == other.m_transform &&
         m_parameter == other.m_parameter && m_kind == other.m_kind;
}
