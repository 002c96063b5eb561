// Test classes of module entities and associativity containers: a square that is a module entity by its
// class name and explodes into its four sides, and objects of the container classes for extension
// dictionaries. Each class is registered on first need in a test (the host's reset retires it).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcRx.h>

namespace kvs::testing::gate {

// A square of a side length with its lower left corner at a point, registered as
// "kvsDbObjectTestSquare" (a module entity by its name's prefix). Files, measures and moves its corner
// and side; explodes into its four sides (bottom, right, top, left), each taking the square's
// properties.
class TestModuleSquare : public AcDbEntity {
 public:
  TestModuleSquare() = default;
  TestModuleSquare(const AcGePoint3d& corner, double side) : m_corner(corner), m_side(side) {}

  static AcRxClass* desc() { return acrxFindAcRxClass(u"kvsDbObjectTestSquare"); }
  AcRxClass* isA() const override { return desc(); }
  static AcRxClass* rxInit() {
    if (AcRxClass* known = desc()) return known;
    AcRxClass* made = newAcRxClass(
        u"kvsDbObjectTestSquare", u"AcDbEntity", 0, 0, 0,
        []() -> AcRxObject* { return new TestModuleSquare; }, u"KVSTESTSQUARE", u"KvsTests");
    acrxBuildClassHierarchy();
    return made;
  }

  // While set, every square refuses to be erased.
  static inline bool s_refuseErase = false;

  AcGePoint3d corner() const { return m_corner; }
  double side() const { return m_side; }

  Acad::ErrorStatus explode(AcDbVoidPtrArray& parts) const override {
    const AcGePoint3d c[4] = {m_corner, m_corner + AcGeVector3d(m_side, 0, 0),
                              m_corner + AcGeVector3d(m_side, m_side, 0),
                              m_corner + AcGeVector3d(0, m_side, 0)};
    for (int i = 0; i < 4; ++i) {
      auto* side = new AcDbLine(c[i], c[(i + 1) % 4]);
      side->setPropertiesFrom(this);
      parts.append(side);
    }
    return Acad::eOk;
  }
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override {
    return extents.set(m_corner, m_corner + AcGeVector3d(m_side, m_side, 0));
  }
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
    filer->writePoint3d(m_corner);
    filer->writeDouble(m_side);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    if (Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
    filer->readPoint3d(&m_corner);
    filer->readDouble(&m_side);
    return filer->filerStatus();
  }

 protected:
  Acad::ErrorStatus subErase(bool erasing) override {
    return erasing && s_refuseErase ? Acad::eNotApplicable : AcDbEntity::subErase(erasing);
  }
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override {
    assertWriteEnabled();
    m_corner.transformBy(xform);
    m_side = AcGeVector3d(m_side, 0, 0).transformBy(xform).length();
    return Acad::eOk;
  }

 private:
  AcGePoint3d m_corner;
  double m_side = 1.0;
};

// An object whose run-time class is the one given: stands for a container class in an extension
// dictionary ("KvDbContainer2", "KvDbContainer", or any other name for an entry that stays).
class ClassedObject : public AcDbObject {
 public:
  explicit ClassedObject(AcRxClass* cls) : m_class(cls) {}
  AcRxClass* isA() const override { return m_class; }

 private:
  AcRxClass* m_class;
};

// An entity whose run-time class is the one given.
class ClassedEntity : public AcDbEntity {
 public:
  explicit ClassedEntity(AcRxClass* cls) : m_class(cls) {}
  AcRxClass* isA() const override { return m_class; }

 private:
  AcRxClass* m_class;
};

// The class of a name, registered under the parent when the host does not know it yet.
inline AcRxClass* TestClass(const ACHAR* name, const ACHAR* parent) {
  if (AcRxClass* known = acrxFindAcRxClass(name)) return known;
  AcRxClass* made = newAcRxClass(name, parent);
  acrxBuildClassHierarchy();
  return made;
}

}  // namespace kvs::testing::gate
