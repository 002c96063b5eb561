// The event bridge between the host's notifications and the platform (gEventsCaller): every host reactor
// the module installs. For each host event it does the module's own bookkeeping (platform documents,
// per-command state, id lists, document locks, the current platform document) and then tells the
// platform through the native events dispatcher.
//
// The handlers are split by theme: documents (CEventsCallerDocuments.cpp), editor and save
// (CEventsCallerEditor.cpp), open and destroy (CEventsCallerOpen.cpp), the database reactor
// (CEventsCallerDatabase.cpp), layouts, long transactions, theme and transactions
// (CEventsCallerLayouts.cpp), attach and detach (CEventsCallerAttach.cpp).
#pragma once

#include "KVSHostGate/ClassChain.h"

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsMap.h>
#include <KvsMapEx.h>
#include <MFC/Afx.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcEdReactor.h>
#include <Host/AcEdSelection.h>
#include <Host/AdUiTheme.h>

#include <cstdint>
#include <optional>
#include <vector>

class CKVSEntity2;
class NativeEventsDispatcher;

// The answers of the database reactor's kind tests that depend on an object's classes alone
// (CEventsCallerDatabase.cpp finds them once per list of classes).
struct BridgeKinds {
  enum class Carrier : std::uint8_t { None, DbObject, NoGraphicObject, Solid };
  Carrier carrier = Carrier::None;  // which of the module's carrier classes the object is of
  std::int8_t userEntity = -1;      // IsUserEntity's answer; -1 for a block reference (its block decides)
  bool entity = false;
  bool blockReference = false;
  bool dimension = false;
  bool mleader = false;
  bool blockTableRecord = false;
  bool layerTableRecord = false;
  bool attribute = false;
};

class CEventsCaller : public AcApDocManagerReactor,
                      public AcEdSSGetFilter,
                      public AcEditorReactor,
                      public AcDbDatabaseReactor,
                      public AcDbLayoutManagerReactor,
                      public AcApLongTransactionReactor,
                      public CAdUiThemeModifiedReactor,
                      public AcTransactionReactor {
 public:
  // Takes the dispatcher from GetNativeEventsDispatcher; the destructor clears it and does not detach
  // from the host (the module's unload does).
  CEventsCaller();
  ~CEventsCaller() override;
  CEventsCaller(const CEventsCaller&) = delete;
  CEventsCaller& operator=(const CEventsCaller&) = delete;

  // --- document manager (CEventsCallerDocuments.cpp)
  void documentCreated(AcApDocument* document) override;
  void documentToBeDestroyed(AcApDocument* document) override;
  void documentDestroyed(const ACHAR* fileName) override;
  void documentActivated(AcApDocument* document) override;

  // --- selection filter (CEventsCallerEditor.cpp: beginSSGet, endEntsel; CEventsCallerSelection.cpp: the
  // others)
  void beginSSGet(const ACHAR* prompt, int initialFlags, int& newFlags, AcEdSelectionSetService& service) override;
  void endSSGet(Acad::PromptStatus status, int flags, AcEdSelectionSetService& service,
                const AcDbObjectIdArray& selection) override;
  void endEntsel(Acad::PromptStatus status, const AcDbObjectId& picked, const AcGePoint3d& point,
                 AcEdSelectionSetService& service) override;
  void ssgetAddFilter(int flags, AcEdSelectionSetService& service, const AcDbObjectIdArray& selection,
                      const AcDbObjectIdArray& subSelection) override;
  void ssgetRemoveFilter(int flags, AcEdSelectionSetService& service, const AcDbObjectIdArray& selection,
                         const AcDbObjectIdArray& subSelection, AcDbIntArray& removeIndexes,
                         AcArray<AcDbIntArray>& removeSubentIndexes) override;

  // --- editor: commands, save, quit, system variables (CEventsCallerEditor.cpp; command start and end and
  // sysVarChanged in CEventsCallerCommands.cpp, pickfirstModified in CEventsCallerSelection.cpp)
  void commandWillStart(const ACHAR* command) override;
  void commandEnded(const ACHAR* command) override;
  void commandCancelled(const ACHAR* command) override;
  void commandFailed(const ACHAR* command) override;
  void modelessOperationWillStart(const ACHAR* contextString) override;
  void modelessOperationEnded(const ACHAR* contextString) override;
  void beginSave(AcDbDatabase* database, const ACHAR* intendedName) override;
  void saveComplete(AcDbDatabase* database, const ACHAR* actualName) override;
  void abortSave(AcDbDatabase* database) override;
  void beginQuit() override;
  void quitAborted() override;
  void quitWillStart() override;
  void sysVarChanged(const ACHAR* name, bool success) override;
  void pickfirstModified() override;
  // The shared end of a command, a cancelled or failed one and a modeless operation, with the raw name.
  void OnCommandEnd(const ACHAR* command);

  // --- editor: deep clones (CEventsCallerDeepClone.cpp)
  // The host's id translation records which object became which, clones on the fly what the cloned
  // platform objects refer to, and at the end tells each cloned platform object its new references.
  void beginDeepClone(AcDbDatabase* to, AcDbIdMapping& map) override;
  void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus* status) override;
  void abortDeepClone(AcDbIdMapping& map) override;
  void endDeepClone(AcDbIdMapping& map) override;

  // --- selection tracking (CEventsCallerSelection.cpp)
  // The pick-first handling: outside commands, m_selection follows the host's pick-first set. Asked
  // while the platform is being told of the selection, it runs once that notice is over.
  void RefreshPickfirstRecord();
  // The selection changed: redraws what draws differently while selected, tells the platform (the sinks
  // get a copy, so a sink may change the selection meanwhile).
  void OnSelectionChanged();

  // --- objects made or changed during a command (CEventsCallerNewObjects.cpp)
  // The defaults of the dimensions in m_newDimensions (scale, layer); the list is emptied.
  void ApplyNewDimensionDefaults();
  // The scale of the multileaders in m_newMLeaders; the list is emptied.
  void ApplyNewMLeaderScale();
  // Writes each platform object of m_pendingUpdates into its host object; the map is emptied.
  void ApplyPendingUpdates();

  // --- editor: open and destroy (CEventsCallerOpen.cpp)
  void dwgFileOpened(AcDbDatabase* database, const ACHAR* fileName) override;
  void databaseConstructed(AcDbDatabase* database) override;
  void databaseToBeDestroyed(AcDbDatabase* database) override;
  void beginDwgOpen(const ACHAR* fileName) override;
  void endDwgOpen(const ACHAR* fileName, AcDbDatabase* database) override;
  // Makes the bridge the database's database and transaction reactor and remembers it, so that the
  // unload can take the bridge off again (nothing for null).
  void AttachToDatabase(AcDbDatabase* database);
  // Takes the bridge's database and transaction reactors off the database and forgets it.
  void DetachFromDatabase(AcDbDatabase* database);
  // Takes the bridge off every database it is still attached to: side databases read by a command or
  // for an external reference outlive the module otherwise.
  void DetachFromAllDatabases();
  // The databases the bridge is database reactor of, in the order attached.
  const std::vector<AcDbDatabase*>& AttachedDatabases() const { return m_attachedDbs; }

  // --- database reactor (CEventsCallerDatabase.cpp)
  void objectAppended(const AcDbDatabase* database, const AcDbObject* object) override;
  void objectReAppended(const AcDbDatabase* database, const AcDbObject* object) override;
  void objectModified(const AcDbDatabase* database, const AcDbObject* object) override;
  void objectErased(const AcDbDatabase* database, const AcDbObject* object, bool erased) override;
  void headerSysVarChanged(const AcDbDatabase* database, const ACHAR* name, bool success) override;

  // --- layouts, long transactions, theme, transactions (CEventsCallerLayouts.cpp)
  void layoutToBeRemoved(const ACHAR* layoutName, const AcDbObjectId& layoutId) override;
  // The drawing of the layout (a null id: the working drawing) gets the current drawing scale in its
  // variables and display, the tool windows hear of its document, and its graphics start afresh.
  void layoutSwitched(const ACHAR* newLayoutName, const AcDbObjectId& newLayoutId) override;
  void beginCheckOut(AcDbLongTransaction& transaction, AcDbObjectIdArray& originList) override;
  void endCheckIn(AcDbLongTransaction& transaction) override;
  void abortLongTransaction(AcDbLongTransaction& transaction) override;
  void ThemeModified(const CAdUiTheme* theme, int element) override;
  void transactionAboutToStart(int& numTransactions, AcTransactionManager* manager) override;
  void transactionAboutToEnd(int& numTransactions, AcTransactionManager* manager) override;

  // --- steps shared by the handlers (CEventsCallerDocuments.cpp)
  // Applies the style settings' view limits to database and queues a zoom to its extents.
  void ZoomToViewLimits(AcDbDatabase* database);
  // Brings the dimension associativity containers of database up to date when it is in
  // m_assocRefreshDbs.
  void RefreshAssocContainers(AcDbDatabase* database);
  // Offers the missing referenced files of a just-opened drawing to the platform.
  void ResolveMissingReferences(AcDbDatabase* database);
  // A dimension associativity container asks for its database to be refreshed at its next binding.
  void AddAssocRefreshDb(AcDbDatabase* database);

  // --- queries
  // True when database is one whose destruction the bridge was told of since the last database was
  // made: the innermost or one whose destruction encloses it (a side database destroyed with its
  // drawing). A null database answers true while no destruction is handled, so callers test for null
  // first.
  bool isInDestroy(const AcDbDatabase* database) const;
  // Whether the database of object is being destroyed (false for a null object or one without one).
  bool isObjectInDestroy(const AcDbObject* object) const;
  bool isSaving(const AcDbDatabase* database) const;
  const KvsArray<kvsWorkID>& Selection() const { return m_selection; }
  const CString& CommandName() const { return m_strCommand; }
  std::int32_t CommandDepth() const { return m_nCommandDepth; }
  NativeEventsDispatcher* Dispatcher() const { return m_pDispatcher; }

  // Host dimensions appended to the working drawing during the current command.
  AcDbObjectIdArray m_newDimensions{0, 8};
  // Host multileaders appended during an "mleader" command.
  AcDbObjectIdArray m_newMLeaders{0, 8};
  // The database the host announced it is about to destroy; set by databaseToBeDestroyed, cleared by
  // databaseConstructed.
  AcDbDatabase* m_pDestroyingDb = nullptr;
  // The databases announced before m_pDestroyingDb and not yet followed by a database made: the outer
  // levels when one destruction runs inside another. Cleared by databaseConstructed.
  std::vector<AcDbDatabase*> m_outerDestroyingDbs;
  NativeEventsDispatcher* m_pDispatcher = nullptr;
  // The running command's name as recorded at command start (the host's name, its global prefix
  // replaced by "kv" unless it names a record with flag 0x100000); the command registry's lookup without
  // a name uses it.
  CString m_strCommand;
  // The number of host commands running now (nested commands count each); 0 when none runs.
  std::int32_t m_nCommandDepth = 0;
  // The pick point of the last entity selection.
  AcGePoint3d m_pickPoint;
  // The command for which the bridge switched undo recording off; empty otherwise.
  CString m_strUndoOffCommand;
  // The current selection as platform ids: the pick-first set outside commands, the last selection set
  // inside a command.
  KvsArray<kvsWorkID> m_selection;
  // The selection kept while the object manager's mode has bit 0x20000.
  KvsHashsetEx<kvsWorkID, const kvsWorkID&> m_selectionKept{10};
  // Selected platform objects that draw themselves differently while selected.
  KvsHashsetEx<kvsWorkID, const kvsWorkID&> m_selectionDrawn{10};
  // Platform documents that get the product's Regen command when they are next activated.
  KvsArray<kvsWorkID> m_regenDocuments;
  // Platform objects changed during the command, whose host objects are rewritten when it ends.
  KvsMap<kvsWorkID, const kvsWorkID&, std::int32_t, std::int32_t> m_pendingUpdates{10};
  // The databases being saved now, whose object changes are not forwarded to the platform.
  KvsHashsetEx<AcDbDatabase*, AcDbDatabase*> m_savingDbs{10};
  // Databases whose dimension associativity containers need a refresh at their next binding.
  KvsHashsetEx<AcDbDatabase*, AcDbDatabase*> m_assocRefreshDbs{10};
  // The platform object manager's mode saved by beginDwgOpen and put back by endDwgOpen, one entry per
  // read in progress (a drawing read while another read ends nests), innermost last.
  struct SavedOpenMode {
    CString fileName;
    std::uint32_t mode = 0;
  };
  std::vector<SavedOpenMode> m_savedObjModes;
  // The commands running now, outermost first: their recorded names and dimension and multileader
  // flags, given back to the outer command when a nested one ends.
  struct RunningCommand {
    CString name;
    bool dim = false;
    bool mleader = false;
    // An undo or redo: the object manager's mode in force when it started, put back at its end while an
    // ordinary command still runs.
    std::optional<std::uint32_t> modeBeforeUndo;
  };
  std::vector<RunningCommand> m_runningCommands;

 private:
  // Takes the entry of m_savedObjModes the read of the file saved (see CEventsCallerOpen.cpp).
  std::optional<std::uint32_t> TakeSavedObjMode(const ACHAR* fileName);
  // One reading of the host's pick-first set into m_selection, and its notice.
  void ReadPickfirstSet();
  // Pops the ended command's entry and gives the command state back to the one it ran in.
  void RestoreOuterCommand();

  // What objectAppended found of the object it was told of, for the notice of the close that follows
  // (the host's first close of an appended object sends objectModified): the kind answers of its
  // classes and its carrier part. The next objectModified takes it, whatever object it is for, so it
  // never outlives the append and its close.
  struct AppendedKinds {
    const AcDbObject* object = nullptr;
    const AcRxClass* cls = nullptr;  // the object's class when it was appended
    BridgeKinds kinds;
    CKVSEntity2* carrier = nullptr;
  };
  AppendedKinds m_appended;
  // The databases the bridge is database and transaction reactor of.
  std::vector<AcDbDatabase*> m_attachedDbs;
  // Set while the platform is told of the selection; a pick-first change meanwhile is marked pending.
  bool m_bTellingSelection = false;
  bool m_bPickfirstPending = false;
};

// The one event bridge of the module.
extern CEventsCaller& gEventsCaller;

// The gate's own-append flag: raised only while the gate closes a host object it has just made and
// appended itself. While it is raised the bridge leaves that object alone (no work id made, nothing told
// to the object manager, no change by others noted). False from load.
extern bool gGateAppending;

// The current command is one of the dimension commands; the current command is "mleader".
extern bool gbDimCommand;
extern bool gbMLeaderCommand;
// Set by beginSave, cleared by saveComplete and abortSave.
extern bool gbSaving;
// Re-entrancy flags of sysVarChanged and headerSysVarChanged: set while the bridge writes variables back.
extern bool gbInSysVarChanged;
extern bool gbInHeaderSysVarChanged;
// The "WatchForNewDimensions" setting: 0xFFFFFFFF until first read (KvWatchForNewDimensions).
extern std::uint32_t gnWatchForNewDimensions;
// The address of the platform's KvWriteDocumentVersion, null until found.
using KvWriteDocumentVersionFn = HRESULT (*)(class IKvDocument* document);
extern KvWriteDocumentVersionFn gpfnWriteDocumentVersion;
// Looks KvWriteDocumentVersion up in the platform module afresh; null when the module or the export is
// missing.
KvWriteDocumentVersionFn KvFindWriteDocumentVersion();
// The "CacheStdProperties" setting, read at every command start.
extern bool gbCacheStdProperties;

// Reads "WatchForNewDimensions" on first use: 1, then the platform context's settings object
// "KVSHostGate" (key "WatchForNewDimensions") when it has one.
std::uint32_t KvWatchForNewDimensions();
// Puts the module-wide state beside the bridge back to how a load leaves it.
void ResetEventsCallerState();
