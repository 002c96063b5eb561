// What the explode conversions share: an owner for a host entity not yet handed out, and the steps
// every made entity takes (transform, colour override, append).
#pragma once

#include <KvsArray.h>
#include <KvsHostBridge.h>
#include <KvTyp/KvTypGeometry.h>

#include <Host/AcDb.h>

namespace kvs::gate {

// Deletes the entity it holds when the scope ends, unless it was released to the caller. Only for
// entities in no database.
class EntityGuard {
 public:
  explicit EntityGuard(AcDbEntity* entity = nullptr) : m_entity(entity) {}
  ~EntityGuard() { delete m_entity; }
  EntityGuard(const EntityGuard&) = delete;
  EntityGuard& operator=(const EntityGuard&) = delete;

  AcDbEntity* get() const { return m_entity; }
  void reset(AcDbEntity* entity) {
    delete m_entity;
    m_entity = entity;
  }
  AcDbEntity* release() {
    AcDbEntity* entity = m_entity;
    m_entity = nullptr;
    return entity;
  }

 private:
  AcDbEntity* m_entity;
};

// Deletes the curve it holds when the scope ends.
template <class T>
class CurveGuard {
 public:
  explicit CurveGuard(T* curve = nullptr) : m_curve(curve) {}
  ~CurveGuard() { delete m_curve; }
  CurveGuard(const CurveGuard&) = delete;
  CurveGuard& operator=(const CurveGuard&) = delete;
  T* get() const { return m_curve; }
  T* operator->() const { return m_curve; }

 private:
  T* m_curve;
};

// Transforms the entity when a transform is given. False when the host refuses the matrix (not finite,
// not uniform where the entity needs it): the entity is left as it is and must not be used as placed.
[[nodiscard]] inline bool TransformEntity(AcDbEntity* entity, const KvGeMatrix3d* pTransform) {
  return !entity || !pTransform || entity->transformBy(kv2ac(*pTransform)) == Acad::eOk;
}

}  // namespace kvs::gate

class KvsEntityGeometry;

namespace kvs::gate {

// Colour words the explode compares with.
inline constexpr DWORD kNoColourOverride = KVS_COLOR_UNSET;

// Gives the entity the colour override, when there is one.
void ApplyColourOverride(AcDbEntity* entity, DWORD colourOverride);

// The dashes and shapes of a repeated shape whose curve and lengths were checked (a curve; line and
// space lengths not both below the tolerance and not summing below it). Each shape placement explodes
// the shape's items in the coordinate system at that point of the curve.
void ExplodeRepeatedShape(KvsArray<AcDbEntity*>& arrEnt, const KvsEntityGeometry& item, const KvGeCurve3d& curve,
                          std::int32_t standard, AcDbEntity* pRef, const KvGeMatrix3d* pTransform,
                          DWORD colourOverride, double rLtScale);

}  // namespace kvs::gate
