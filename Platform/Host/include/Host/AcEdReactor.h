// The host's editor reactors: command, save, open, database and system-variable notifications.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcGe.h>
#include <Host/AcRx.h>

class AcDbDatabase;
class AcDbIdMapping;

// Receives the editor's notifications; every member does nothing unless overridden. Each notification is
// journaled to "host.events" as "<event> <args>" before the reactors are called, over a snapshot: a
// reactor added during an event misses it, one removed during it is not called.
class KVS_HOST_API AcEditorReactor : public AcRxObject {
 public:
  virtual void commandWillStart(const ACHAR* /*command*/) {}
  virtual void commandEnded(const ACHAR* /*command*/) {}
  virtual void commandCancelled(const ACHAR* /*command*/) {}
  virtual void commandFailed(const ACHAR* /*command*/) {}

  virtual void beginSave(AcDbDatabase* /*database*/, const ACHAR* /*intendedName*/) {}
  virtual void saveComplete(AcDbDatabase* /*database*/, const ACHAR* /*actualName*/) {}
  virtual void abortSave(AcDbDatabase* /*database*/) {}

  virtual void beginDwgOpen(const ACHAR* /*fileName*/) {}
  virtual void endDwgOpen(const ACHAR* /*fileName*/, AcDbDatabase* /*database*/) {}
  virtual void dwgFileOpened(AcDbDatabase* /*database*/, const ACHAR* /*fileName*/) {}
  // Fired once for every database made: by code when it is made, for a document's database in the
  // document manager's open and new sequences at their place (Host/AcAp.h).
  virtual void databaseConstructed(AcDbDatabase* /*database*/) {}
  // Fired once for every database deleted (a side database too), before its objects go.
  virtual void databaseToBeDestroyed(AcDbDatabase* /*database*/) {}

  // Deep clone (Host/AcDbIdMapping.h): clones are made and appended after beginDeepClone, their ids
  // translated after beginDeepCloneXlation (a reactor setting *status to an error aborts the clone),
  // then endDeepClone, or abortDeepClone after a failure (the clones are gone by then).
  virtual void beginDeepClone(AcDbDatabase* /*to*/, AcDbIdMapping& /*map*/) {}
  virtual void beginDeepCloneXlation(AcDbIdMapping& /*map*/, Acad::ErrorStatus* /*status*/) {}
  virtual void abortDeepClone(AcDbIdMapping& /*map*/) {}
  virtual void endDeepClone(AcDbIdMapping& /*map*/) {}
  // AcDbDatabase::wblock and insert, around their deep clone.
  virtual void beginWblock(AcDbDatabase* /*to*/, AcDbDatabase* /*from*/, const AcGePoint3d*& /*insertionPoint*/) {}
  virtual void endWblock(AcDbDatabase* /*to*/) {}
  virtual void abortWblock(AcDbDatabase* /*to*/) {}
  virtual void beginInsert(AcDbDatabase* /*to*/, const AcGeMatrix3d& /*xform*/, AcDbDatabase* /*from*/) {}
  virtual void endInsert(AcDbDatabase* /*to*/) {}
  virtual void abortInsert(AcDbDatabase* /*to*/) {}

  virtual void sysVarChanged(const ACHAR* /*name*/, bool /*success*/) {}
  virtual void sysVarWillChange(const ACHAR* /*name*/) {}

  // The QUIT command (Host/AcAp.h): beginQuit, then quitWillStart and every drawing closed, or
  // quitAborted when the quit is refused.
  virtual void beginQuit() {}
  virtual void quitAborted() {}
  virtual void quitWillStart() {}
  // Around an edit made outside a command (kvs::testing::host::runModelessOperation).
  virtual void modelessOperationWillStart(const ACHAR* /*contextString*/) {}
  virtual void modelessOperationEnded(const ACHAR* /*contextString*/) {}
  // The pick-first set changed (acedSSSetFirst).
  virtual void pickfirstModified() {}
};

// The editor: keeps the editor reactors in the order they were added. It is also the service "AcEditor"
// of the service dictionary (AcEditor::cast(acrxServiceDictionary->at(ACED_EDITOR_OBJ))).
class KVS_HOST_API AcEditor : public AcRxService {
 public:
  static AcRxClass* desc();
  static AcEditor* cast(const AcRxObject* object);
  AcRxClass* isA() const override;

  // Adding a reactor twice keeps one entry; removing one that is not there does nothing. Both are
  // journaled to "host.reactors" as "add editor" and "remove editor".
  void addReactor(AcEditorReactor* reactor);
  void removeReactor(AcEditorReactor* reactor);
};

inline constexpr const ACHAR* ACED_EDITOR_OBJ = u"AcEditor";

// The one editor of the process.
KVS_HOST_API AcEditor* kvsAcedEditor();
#define acedEditor (kvsAcedEditor())
