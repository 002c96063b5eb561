// kvsDbNoGraphicObject: the custom host object that keeps one non-graphic platform object in a
// dictionary of the drawing. The CKVSEntity2 part holds the platform object; its work id, flags, host
// id and owner follow the host object through close, erase, hand-over and filing.
#pragma once

#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDb.h>

class CDbObject;

class kvsDbNoGraphicObject : public AcDbObject, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbNoGraphicObject)
  KVS_ENTITY2_OBJECT_NAMES(AcDbObject)
  AcDbObjectId objectId(AcDbObjectId& id) const override { return id = AcDbObject::objectId(); }
  AcDbObjectId ownerId(AcDbObjectId& id) const override { return id = AcDbObject::ownerId(); }
  void assertReadEnabled() const override { AcDbObject::assertReadEnabled(); }
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true) override {
    AcDbObject::assertWriteEnabled(autoUndo, recordModified);
  }
  // Registers the class "kvsDbNoGraphicObject" under "AcDbObject" (the module's registration routine)
  // when the host does not know it yet and rebuilds the hierarchy; the class.
  static AcRxClass* rxInit();
  // The pseudo-constructor the host is given.
  static AcRxObject* pseudoConstructor();

  kvsDbNoGraphicObject() = default;
  // Carries the platform object (with a reference of its own); null carries nothing.
  explicit kvsDbNoGraphicObject(IKvDbObject* object) { setDbObject(object); }

  // True while applyPartialUndo runs.
  bool inPartialUndo() const { return m_bInPartialUndo != 0; }

  // ---- Filing (kvsDbNoGraphicObjectFiling.cpp) ----
  // The object's fields, version 1, the sink's class id (16 zero bytes and nothing more without a
  // platform object or sink), the platform object's stream and the host ids it met (kind 20 as hard
  // pointers, others as soft pointers). eOk, also when no stream can be made (an empty stream and no
  // ids are written then, and the failure logged).
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // Reads that record into the carried platform object, or one made from the class id; the platform
  // object is bound to this object and registered. 301 for a record that cannot be read (another
  // version, no platform object, a length or count that is negative or beyond what the filer holds, a
  // stream that cannot be made or filled, a failed read); the object manager's mode, load bracket,
  // current document and watcher are put back on every path.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // The object's groups, two markers with the host class name, 90 = 1 and the property pairs; eOk.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // 301 without a platform object (traced), 52 without both markers, 301 for data that end at once or
  // do not start with 90 below 2; bad pairs are reported and skipped; then the platform object's update.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  void modified(const AcDbObject* dbObj) override;
  void erased(const AcDbObject* dbObj, Adesk::Boolean erasing = true) override;
  // The object's partial undo with the flag set; an exception is swallowed. eOk.
  Acad::ErrorStatus applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) override;

 protected:
  // Binds the platform object to this object: its host id, a work id when it has none (reported), the
  // link, the registration, the update of a new object and the sink's notice of the close.
  Acad::ErrorStatus subClose() override;
  // The erase of the platform object (2 while its bit 0x200 is set, flags unchanged).
  Acad::ErrorStatus subErase(bool erasing) override;
  // Tells the sink of the replacing kvsDbObject's sink ("newobject"); the platform object takes a new
  // work id.
  Acad::ErrorStatus subHandOverTo(AcDbObject* newObject) override;

 private:
  // The DWG read behind dwgInFields, which puts the object back when it fails.
  Acad::ErrorStatus readRecord(AcDbDwgFiler* filer);
  // The gate's part of the platform object (its host id and owner); null without one.
  CDbObject* bound() const;

  BYTE m_bInPartialUndo = 0;
};
