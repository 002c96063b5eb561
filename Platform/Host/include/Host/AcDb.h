// The host's drawing database: object ids and handles, database objects and entities, opening and
// closing, database reactors, transactions and the application services (the working database).
//
// Implementation notes:
// - An id names a stub owned by the host; a stub outlives its database and is reused only under a new
//   generation, so an id whose database is gone answers isValid() false. The id's 64-bit value
//   (asOldId) is the stub's address with the stub's generation in its top 16 bits.
// - Handles are handed out per database from 1 upwards.
// - Open rules: many read opens, or one write open; a notify open may join either (the host notifies
//   reactors of an object that is open for write). Statuses in
//   the order they are tested: fault "host.open" (keyed by the id's journal name, see
//   kvs::testing::host::idName), null or stale id eNullObjectId, 81 permanently erased, 80 erased
//   (without openErased), 86 notifying, 83 open for write, 82 write asked while open for read, 320 write
//   in a document that is not write-locked, eOnLockedLayer (9003) write to an entity whose layer is locked
//   (ObjectAccess::OnLockedLayer has the details); a typed open of another class eNotThatKindOfClass.
// - A transaction's hold counts as an open for these rules, but a transaction's getObject ignores the
//   opens made outside it.
// - Database events go to "host.events" ("objectAppended db1:1", "objectModified db1:1",
//   "objectErased db1:1 1", "goodbye db1"); transactions and undo facts to "host.undo"; draw requests
//   to "host.gfx".
#pragma once

#include <Host/AcBase.h>
#include <Host/AcCm.h>
#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGePlane.h>
#include <Host/AcGiDrawable.h>
#include <Host/AcRx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class AcDbBlockTable;
class AcDbDatabase;
class AcDbDictionary;
class AcDbDimStyleTable;
class AcDbDimStyleTableRecord;
class AcDbDwgFiler;
class AcDbDxfFiler;
class AcDbField;
class AcDbIdMapping;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbObject;
class AcDbObjectIdArray;
class AcDbFullSubentPath;
class AcDbLayoutManager;
class AcDbPlotSettingsValidator;
class AcDbRegAppTable;
class AcDbTextStyleTable;
class AcDbViewportTable;
class AcDbStub;
class AcDbTransactionManager;

namespace kvs::standin::host {
class DrawingContainer;
class ObjectAccess;
class ObjectTable;
class ObjectReactors;
class TransactionStack;
class XdataStore;
}  // namespace kvs::standin::host

namespace AcDb {
enum OpenMode : int { kForRead = 0, kForWrite = 1, kForNotify = 2 };
// Object snap modes of getOsnapPoints.
enum OsnapMode : int {
  kOsModeEnd = 1, kOsModeMid = 2, kOsModeCen = 3, kOsModeNode = 4, kOsModeQuad = 5, kOsModeIns = 7,
  kOsModePerp = 8, kOsModeTan = 9, kOsModeNear = 10,
};
// Lineweights in hundredths of a millimetre, and the three special values.
enum LineWeight : int {
  kLnWt000 = 0, kLnWt005 = 5, kLnWt009 = 9, kLnWt013 = 13, kLnWt015 = 15, kLnWt018 = 18,
  kLnWt020 = 20, kLnWt025 = 25, kLnWt030 = 30, kLnWt035 = 35, kLnWt040 = 40, kLnWt050 = 50,
  kLnWt053 = 53, kLnWt060 = 60, kLnWt070 = 70, kLnWt080 = 80, kLnWt090 = 90, kLnWt100 = 100,
  kLnWt106 = 106, kLnWt120 = 120, kLnWt140 = 140, kLnWt158 = 158, kLnWt200 = 200, kLnWt211 = 211,
  kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3,
};
enum Visibility : int { kVisible = 0, kInvisible = 1 };
// Why the host asks an entity for its save graphics (AcDbEntity::saveAs): a save in an older drawing
// form (0) or the proxy graphics kept with the entity for readers that do not know its class (1).
enum SaveType : int { kSaveOlderForm = 0, kSaveProxyGraphics = 1 };
// What became of an entity's grips (AcDbEntity::gripStatus): the grip edit is done, the grip data are
// about to be deleted (the entity lets go of what it keeps for them), the dimension grip data likewise.
enum GripStat : int { kGripsDone = 0, kGripsToBeDeleted = 1, kDimDataToBeDeleted = 2 };
// Which operands intersectWith extends: none, this entity, the argument, both.
enum Intersect : int { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
// What a clone does with a symbol table record whose name the destination holds (the host's numbers).
enum DuplicateRecordCloning : int {
  kDrcNotApplicable = 0,
  kDrcIgnore = 1,
  kDrcReplace = 2,
  kDrcXrefMangleName = 3,
  kDrcMangleName = 4,
  kDrcUnmangleName = 5,
};
enum SubentType : int;  // Host/AcDbSubent.h
}  // namespace AcDb

// The arrays of the entity queries: grip snap modes and geometry ids, and the pieces of an explode.
using AcDbIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;
// The grip-data protocol's array: host grip data (Host/AcDbGripData.h) the entity appends and the host
// owns once appended.
class AcDbGripData;
using AcDbGripDataPtrArray = AcArray<AcDbGripData*>;
// The empty sub-entity path (Host/AcDbSubent.h): the whole entity.
KVS_HOST_API extern const AcDbFullSubentPath kNullSubent;

// A database handle: a 64-bit number, unique within its database; 0 is the null handle.
class KVS_HOST_API AcDbHandle {
 public:
  AcDbHandle() = default;
  AcDbHandle(Adesk::UInt64 value) : m_value(value) {}  // NOLINT: the host converts implicitly
  // From hexadecimal text; null for text that is not a hexadecimal number.
  explicit AcDbHandle(const ACHAR* hexText);

  bool isNull() const { return m_value == 0; }
  void setNull() { m_value = 0; }
  Adesk::UInt64 value() const { return m_value; }
  // Upper-case hexadecimal, no leading zeros ("0" for null); false when the buffer is too small.
  bool getIntoAsciiBuffer(ACHAR* buffer, std::size_t size) const;
  AcDbHandle& operator++() {
    ++m_value;
    return *this;
  }
  friend bool operator==(const AcDbHandle& a, const AcDbHandle& b) { return a.m_value == b.m_value; }
  friend bool operator!=(const AcDbHandle& a, const AcDbHandle& b) { return a.m_value != b.m_value; }
  friend bool operator<(const AcDbHandle& a, const AcDbHandle& b) { return a.m_value < b.m_value; }

 private:
  Adesk::UInt64 m_value = 0;
};

// The id of a database object: a value that stays usable while the object is closed.
class KVS_HOST_API AcDbObjectId {
 public:
  AcDbObjectId() = default;
  static const AcDbObjectId kNull;

  bool isNull() const { return m_pStub == nullptr; }
  void setNull() { m_pStub = nullptr; }
  // Non-null and its database still exists.
  bool isValid() const;
  // Erased (permanently erased objects count as erased); false for a null or stale id.
  bool isErased() const;
  // The database the object lives in; null for a null or stale id.
  AcDbDatabase* database() const;
  // The database the object was made in (the same as database() so far).
  AcDbDatabase* originalDatabase() const;
  AcDbHandle handle() const;
  // The 64-bit value: the hash key of the id; 0 for null.
  Adesk::IntPtr asOldId() const { return reinterpret_cast<Adesk::IntPtr>(m_pStub); }
  AcDbObjectId& setFromOldId(Adesk::IntPtr oldId) {
    m_pStub = reinterpret_cast<AcDbStub*>(oldId);
    return *this;
  }

  friend bool operator==(const AcDbObjectId& a, const AcDbObjectId& b) { return a.m_pStub == b.m_pStub; }
  friend bool operator!=(const AcDbObjectId& a, const AcDbObjectId& b) { return a.m_pStub != b.m_pStub; }
  friend bool operator<(const AcDbObjectId& a, const AcDbObjectId& b) { return a.m_pStub < b.m_pStub; }

 private:
  friend class kvs::standin::host::ObjectAccess;
  explicit AcDbObjectId(AcDbStub* stub) : m_pStub(stub) {}
  AcDbStub* m_pStub = nullptr;  // the stub's address and generation (see the notes above)
};

template <>
struct std::hash<AcDbObjectId> {
  std::size_t operator()(const AcDbObjectId& id) const noexcept {
    return std::hash<Adesk::IntPtr>()(id.asOldId());
  }
};

class AcDbKeptRecord;

// A database object. Made on the host heap; once added to a database it is resident, the database owns
// it and deleting it is misuse (logged). close() balances exactly one open.
class KVS_HOST_API AcDbObject : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbObject)
  AcDbObject();
  ~AcDbObject() override;
  AcDbObject(const AcDbObject&) = delete;
  AcDbObject& operator=(const AcDbObject&) = delete;

  AcDbObjectId objectId() const;
  AcDbObjectId ownerId() const { return m_ownerId; }
  [[nodiscard]] Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
  // Clones this object (open for read) into owner (open for write) within the deep clone running on
  // idMap: filed with the clone filer into a new object of its class, appended to the owner (an entity
  // to a block record, anything else owned through its owner id), its owned objects cloned too and the
  // pair recorded. The clone comes back open for write for the caller to close; the running clone
  // translates it with its own. eNotApplicable when no deep clone runs on idMap; eInvalidInput for a
  // null owner, a source not open or an owner of another database; eNotOpenForWrite for an owner not
  // open for write; eAlreadyInDb for a source the map holds.
  Acad::ErrorStatus deepClone(AcDbObject* pOwnerObject, AcDbObject*& pClonedObject, AcDbIdMapping& idMap,
                              bool isPrimary = true) const;
  // Null while the object is not resident.
  AcDbDatabase* database() const;
  void getAcDbHandle(AcDbHandle& handle) const;

  bool isErased() const;
  bool isReadEnabled() const;
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const { return m_notifyCount > 0; }
  bool isNotifying() const { return m_notifyCount > 0; }
  bool isModified() const { return m_modified; }
  // True from the append that made the object resident until that write open (or the transaction
  // holding it) ends.
  bool isNewObject() const { return m_new; }
  // True for a proxy (Host/AcDbProxy.h): an object whose record its class could not read.
  virtual bool isAProxy() const { return false; }
  // The record a zombie or proxy keeps (Host/AcDbProxy.h); null for every other object. Filing asks it
  // of every object, so it is a virtual call rather than a cast.
  virtual const AcDbKeptRecord* kvsKept() const { return nullptr; }

  // Closes one open: a notify open first, then the write open, then one read open. Closing a modified
  // write open runs subClose, then the persistent reactors' modified, then the database reactors'
  // objectModified. Without an open: misuse.
  Acad::ErrorStatus close();
  // Needs write access: eNotOpenForWrite otherwise. erase(true) of an erased object answers eWasErased;
  // erase(false) of a live one does nothing. Runs subErase, then the persistent reactors' erased, then
  // the database reactors' objectErased.
  Acad::ErrorStatus erase(bool erasing = true);
  // Read to write: 82 while another reader holds the object, 320 in a document not locked for write,
  // eOnLockedLayer for an entity on a locked layer (the read open stays).
  Acad::ErrorStatus upgradeOpen();
  // Write to read.
  Acad::ErrorStatus downgradeOpen();

  // The extension dictionary (Host/AcDbDictionary.h): null while the object has none. Creating one
  // needs the object resident and open for write (eNotOpenForWrite); eAlreadyInDb when it has one.
  AcDbObjectId extensionDictionary() const;
  Acad::ErrorStatus createExtensionDictionary();
  // Erases the extension dictionary when it is empty (eContainerNotEmpty otherwise); needs write access.
  Acad::ErrorStatus releaseExtensionDictionary();

  // Persistent reactors: objects (by id) that follow this one. The object's reactor list keeps them in
  // the order added, each once, apart from transient reactors. Adding needs write access
  // (eNotOpenForWrite; not for an object that is not resident yet) and an id that is not null
  // (eNullObjectId); an id listed already is kept once (eOk, nothing else). A new entry marks the object
  // modified and is journaled "addPersistent <object> <reactor>" to "host.reactors"
  // (kvs::testing::host::idName). Not filed yet, and not taken back by a transaction's abort.
  Acad::ErrorStatus addPersistentReactor(AcDbObjectId reactorId);
  bool hasPersistentReactor(AcDbObjectId reactorId) const;
  // Removing follows the rules of adding (write access, a non-null id); an id that is not listed answers
  // eOk and changes nothing. A removed entry marks the object modified and is journaled
  // "removePersistent <object> <reactor>" to "host.reactors".
  Acad::ErrorStatus removePersistentReactor(AcDbObjectId reactorId);
  // The reactor list's persistent entries (their ids) in the order added; transient ones are skipped.
  std::vector<AcDbObjectId> persistentReactorIds() const;

  // ---- Notifications to persistent reactors, notify opens, partial undo, fields ----
  // What this object hears as a persistent reactor of another object (empty here): modified after that
  // object's modified write open is closed (after its subClose, before objectModified); erased after
  // its subErase, with erasing false for an unerase (before objectErased). The host opens the reactor
  // for notify around each call, from a snapshot of the list: a reactor added during the round misses
  // it, one removed before its turn is not called, and an id that does not open (erased, stale, a
  // failing open, notifying already) is skipped. While an object's closing round runs, that object is
  // notifying too (other opens answer 86; reading it through the pointer is allowed). Each call is
  // journaled to "host.events" as "modified <object> <reactor>" or "erased <object> <reactor> <0|1>".
  virtual void modified(const AcDbObject* dbObj);
  virtual void erased(const AcDbObject* dbObj, Adesk::Boolean erasing = true);
  // Write access for an object open for notify, so a reactor can write itself during its call.
  // wasWritable is set when it could write already (then nothing changes). 82 while a reader holds it,
  // 320 in a document not locked for write; an object not open for notify is misuse.
  Acad::ErrorStatus upgradeFromNotify(Adesk::Boolean& wasWritable);
  // Back to the notify open: nothing when wasWritable; otherwise a changed object runs its close
  // notifications here, as downgradeOpen does. Without an upgrade to give back: misuse. A reactor that
  // returns still upgraded is logged as misuse and given back by the host.
  Acad::ErrorStatus downgradeToNotify(Adesk::Boolean wasWritable);
  // Applies the class's part of a partial undo record; eOk here. Journals "partialUndo <id> <class>" to
  // "host.undo"; a test can make the next call throw (Host/Testing/UndoTesting.h).
  virtual Acad::ErrorStatus applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj);
  // Fields (Host/AcDbField.h) lie in the dictionary "ACAD_FIELD" of the object's extension dictionary,
  // keyed by the property name. setField makes the extension dictionary and that dictionary when
  // missing and adds the field (left open for write for the caller, as a dictionary's setAt does); an
  // entry of the same name is replaced. Needs the object resident and open for write
  // (eNotOpenForWrite); eInvalidInput for a null field or an empty name, eAlreadyInDb for a resident one.
  [[nodiscard]] Acad::ErrorStatus setField(const ACHAR* propName, AcDbField* field, AcDbObjectId& fieldId);
  // eKeyNotFound when the object has no field of that name.
  Acad::ErrorStatus getField(const ACHAR* propName, AcDbObjectId& fieldId) const;
  // The "ACAD_FIELD" dictionary's id; null when the object has none.
  AcDbObjectId getFieldDictionary() const;
  // True when the object carries at least one field (its "ACAD_FIELD" dictionary holds an entry).
  bool hasFields() const;

  // Misuse without read access (an open for notify reads too; an object that is not resident yet is
  // always readable).
  void assertReadEnabled() const;
  // Misuse without write access; otherwise marks the object modified when recordModified is set and
  // journals "modify <id> undo=<0|1> modified=<0|1>" to "host.undo" (undo=1 only when autoUndo is set and
  // the database records undo).
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);

  // Extended data (rules in Host/AcDbXdata.h): a copy of the application's part (every part for null),
  // freed by the caller with acutRelRb; null when there is none.
  virtual resbuf* xData(const ACHAR* regappName = nullptr) const;
  // Replaces the parts of the applications named in the chain; refusals change nothing.
  [[nodiscard]] virtual Acad::ErrorStatus setXData(const resbuf* xdata);

  // Filing through a DWG filer (Host/AcDbFiler.h): the base fields (owner, extension dictionary, xdata)
  // in our own layout, then each class's own data after its parent's. Both answer the filer's status
  // when it is an error already. dwgInFields needs write access (an object that is not resident yet
  // belongs to its maker, so a loader files it in before making it resident); a count read that is
  // negative or larger than the items left answers eRecordNotReadable (301) and allocates nothing.
  // A read that fails leaves the object as it was (see kvsFilingSnapshot).
  virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
  virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);

  // A copy through a memory filer of type kCopyFiler: a new object of this object's class made by the
  // class's pseudo-constructor, filled by this object's dwgOutFields and the copy's dwgInFields. The
  // copy is not in a drawing (null id, no database) and keeps every id as filed: the owner, the
  // extension dictionary and the class's own references. Null when the class has no pseudo-constructor
  // or makes no object of the class, or when filing out or in fails (the half-made copy is deleted).
  // Needs read access.
  AcRxObject* clone() const override;
  // Filing through a DXF filer (Host/AcDbFiler.h), each class's groups after its parent's. The
  // object's groups: 5 the handle; the persistent reactors as 330 groups between "102 {ACAD_REACTORS"
  // and "102 }"; the extension dictionary as 360 between "102 {ACAD_XDICTIONARY" and "102 }"; 330 the
  // owner. Both answer the filer's status when it is an error already. dxfInFields needs write access
  // as dwgInFields does, keeps the object's own handle and leaves the object as it was when it fails
  // (eRecordNotReadable for groups out of shape, eMissingSubclass for a missing subclass marker).
  //
  // The DXF form: both answer eNotImplementedYet, with nothing written or read, for an object whose
  // class has no DXF form. A host class has one when its source declares it (src/dxf/DxfForm.h):
  // AcDbObject, AcDbEntity and AcDbCurve (which have groups of their own or none), and each class whose
  // groups are built. A class registered with newAcRxClass has the form of its nearest host ancestor,
  // since it writes its own groups after that ancestor's; proxies and zombies have none.
  virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
  virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
  // The whole DXF record: dxfOutFields, then the xdata (every application's, 1001 first). dxfIn runs
  // dxfInFields, then takes the xdata groups after the object's (without the registered-application
  // check, as a filer read does); xdata the xdata rules refuse answers eRecordNotReadable and the
  // object stays as it was.
  Acad::ErrorStatus dxfOut(AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dxfIn(AcDbDxfFiler* filer);

  // Puts newObject in this object's place: newObject (not resident, not this) takes the id, the owner
  // and, when asked, the xdata and the extension dictionary, and is left open for write and modified;
  // this object leaves the database, closed, and the caller deletes it. Answers eObjectToBeDeleted
  // (36) when done. Refusals change nothing: eInvalidInput (no new object, this one, or a resident
  // one), eNoDatabase (this object is not resident), eNotOpenForWrite (not open for write by a plain
  // open, or also open for notify or held by a transaction), and the fault "host.handOver" (keyed by
  // the id's journal name; a status of 0 or 36 answers eInvalidInput). Once those checks pass, the
  // class's subHandOverTo runs first, with this object still in place; a status other than eOk from it
  // is answered and nothing is handed over.
  Acad::ErrorStatus handOverTo(AcDbObject* newObject, Adesk::Boolean keepXData = true,
                               Adesk::Boolean keepExtDict = true);

 protected:
  virtual Acad::ErrorStatus subOpen(AcDb::OpenMode mode);
  // Runs when a modified write open is closed, while the object is still open for write.
  virtual Acad::ErrorStatus subClose();
  virtual Acad::ErrorStatus subErase(bool erasing);
  // The class's part of handing this object's place over to newObject; eOk here.
  virtual Acad::ErrorStatus subHandOverTo(AcDbObject* newObject);
  // The object's world drawing: an entity draws its host class's data (the data hook, see AcDbEntity),
  // so a subclass that calls this form still draws it; other objects draw nothing. True: no viewport
  // drawing needed.
  virtual Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw);

 public:
  // Stand-in hook for transaction rollback (until the undo filer takes over): answers a function that
  // puts the object's own data back as it is now; empty when the class keeps nothing to restore.
  virtual std::function<void()> kvsSnapshot() { return {}; }
  // Stand-in hook for filing: puts the base fields and the class data (kvsSnapshot) back as they are
  // now. A class's dwgInFields takes it before its parent's part and runs it when a part fails.
  std::function<void()> kvsFilingSnapshot();
  // The same for a DXF read, which also replaces the persistent reactors: those are put back too.
  std::function<void()> kvsDxfFilingSnapshot();

 private:
  friend class kvs::standin::host::ObjectAccess;
  AcDbStub* m_pStub = nullptr;
  AcDbObjectId m_ownerId;
  int m_readCount = 0;
  int m_notifyCount = 0;
  bool m_writeOpen = false;
  int m_transactionMode = 0;  // 0 none, 1 read, 2 write: the hold of an active transaction
  bool m_modified = false;
  bool m_new = false;  // appended in the write open that is still running
  bool m_deletedByDatabase = false;
  kvs::standin::host::XdataStore* m_pXdata = nullptr;  // null while the object has no xdata
  AcDbObjectId m_extensionDictionary;
  kvs::standin::host::ObjectReactors* m_pReactors = nullptr;  // null while no reactor is listed
  bool m_upgradedFromNotify = false;  // write access taken by upgradeFromNotify, not given back yet
};

// An axis-aligned box. A default box is empty (its minimum above its maximum) until a point is added.
class KVS_HOST_API AcDbExtents {
 public:
  AcDbExtents();
  // Taken as given, even when min lies above max.
  AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : m_min(min), m_max(max) {}

  AcGePoint3d minPoint() const { return m_min; }
  AcGePoint3d maxPoint() const { return m_max; }
  // eInvalidExtents (unchanged) when min lies above max on an axis.
  [[nodiscard]] Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
  // Grows the box to hold the point, or the other box (an empty one adds nothing).
  void addPoint(const AcGePoint3d& point);
  void addExt(const AcDbExtents& other);
  // Moves each corner outwards by the vector's components.
  void expandBy(const AcGeVector3d& vector);

 private:
  AcGePoint3d m_min, m_max;
};

// An entity: a database object with graphics and the common properties.
//
// Implementation notes: a new entity has no layer and no linetype (their ids are null; the names read
// "0" and "ByLayer"), colour by layer, linetype scale 1.0, lineweight by layer and plot style "ByLayer".
// Appended to a block, an entity without a layer gets the database's current layer and one without a
// linetype the current linetype. Names are looked up in the entity's database, or the working database
// while it is not resident. Subclasses give their own data's snapshot through kvsEntitySnapshot.
class KVS_HOST_API AcDbEntity : public AcDbObject, public AcGiDrawable {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEntity)
  AcDbEntity() = default;

  // Drawing (Host/AcGi.h): each pass checks read access, then runs the class's own drawing.
  Adesk::Boolean worldDraw(AcGiWorldDraw* draw) final;
  void viewportDraw(AcGiViewportDraw* draw) final;

 protected:
  // The class's world drawing: the base draws the host class's data (kvsHostWorldDraw) and answers
  // its result; true without host data (no viewport drawing needed).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // The class's viewport drawing: the base draws nothing.
  virtual void subViewportDraw(AcGiViewportDraw* draw);

 public:

  // The entity's graphics for a save (AcDb::SaveType), drawn into the host's save context: read check,
  // then the entity's world drawing. The host calls it when it writes an entity's graphics for another
  // form (kvs::testing::host::saveGraphics plays that pass).
  virtual void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType);

  // Journals "draw <id>" to "host.gfx".
  Acad::ErrorStatus draw();
  // Shows the entity, or the sub-entity the path names, highlighted (in every view with highlightAll),
  // and back. Journals "highlight <id> <path>" or "unhighlight <id> <path>" to "host.gfx", the path
  // as "-" when empty, else its ids joined by ">" then "#<type>.<index>", and " all" with highlightAll.
  Acad::ErrorStatus highlight(const AcDbFullSubentPath& subId = kNullSubent, bool highlightAll = false) const;
  Acad::ErrorStatus unhighlight(const AcDbFullSubentPath& subId = kNullSubent, bool highlightAll = false) const;
  // Journals "recordGraphicsModified <id>" to "host.gfx" when asked to; needs write access.
  void recordGraphicsModified(bool setModified = true);

  // The setters need write access; doSubents is accepted and ignored (no entity has sub-entities yet).
  AcCmColor color() const;
  [[nodiscard]] Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
  // 256 by layer, 0 by block, 1-255 an index colour (a true colour its nearest index).
  Adesk::UInt16 colorIndex() const;
  // eInvalidInput (unchanged) above 256.
  [[nodiscard]] Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, bool doSubents = true);
  AcCmEntityColor entityColor() const;

  AcDbObjectId linetypeId() const;
  // A copy of the linetype's name on the host heap (free it with acutDelString).
  ACHAR* linetype() const;
  // eKeyNotFound for a name the linetype table does not hold; eNoDatabase without a database.
  [[nodiscard]] Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
  // eInvalidInput for an id that is not a linetype (of the entity's database when it is resident).
  [[nodiscard]] Acad::ErrorStatus setLinetype(AcDbObjectId id, bool doSubents = true);
  double linetypeScale() const;
  // eInvalidInput (unchanged) for a scale that is not a finite number above 0.
  [[nodiscard]] Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
  AcDb::LineWeight lineWeight() const;
  // eInvalidInput (unchanged) for a value that is not a lineweight.
  [[nodiscard]] Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, bool doSubents = true);

  AcDbObjectId layerId() const;
  // A copy of the layer's name on the host heap (free it with acutDelString).
  ACHAR* layer() const;
  // As setLinetype, with the layer table.
  [[nodiscard]] Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
  [[nodiscard]] Acad::ErrorStatus setLayer(AcDbObjectId id, bool doSubents = true, bool allowHiddenLayer = false);

  // kVisible (the default) or kInvisible. The setter needs write access; eInvalidInput (unchanged) for
  // another value. Kept with the common properties (snapshot, setPropertiesFrom), not filed yet.
  AcDb::Visibility visibility() const;
  [[nodiscard]] Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, bool doSubents = true);

  // A copy of the plot style name on the host heap (free it with acutDelString).
  ACHAR* plotStyleName() const;
  // eInvalidInput for a null or empty name.
  [[nodiscard]] Acad::ErrorStatus setPlotStyleName(const ACHAR* name, bool doSubents = true);

  // ---- Material and transparency (filed after the plot style name) ----
  // The material's id; null (the default) is by layer.
  AcDbObjectId materialId() const;
  // The null id, or the id of a live object (of the entity's database when it is resident);
  // eInvalidInput (unchanged) otherwise. The stand-in keeps no material table to check the class.
  [[nodiscard]] Acad::ErrorStatus setMaterial(AcDbObjectId materialId, bool doSubents = true);
  // By layer by default.
  AcCmTransparency transparency() const;
  // eInvalidInput (unchanged) for an invalid transparency (kErrorValue).
  [[nodiscard]] Acad::ErrorStatus setTransparency(const AcCmTransparency& transparency, bool doSubents = true);

  // The database's current layer and linetype, colour by layer, scale 1.0, lineweight by layer, plot
  // style "ByLayer", material and transparency by layer; the entity's database (else the working
  // database) for null.
  void setDatabaseDefaults(AcDbDatabase* database = nullptr);
  // Colour, layer, linetype, linetype scale, lineweight, plot style name, visibility, material and
  // transparency of the other entity.
  [[nodiscard]] Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* other, bool doSubents = true);

  // The box around the entity's geometry; eInvalidExtents (30) for a class that has none. The base
  // answers subGetGeomExtents.
  virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
  // Appends the snap points of a mode for the part of the entity a selection marker names;
  // eNotApplicable for a class without snap points (the hatch has its own).
  virtual Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                           const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                           const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                           AcGeIntArray& geomIds) const;
  // Appends the grip points (world coordinates); osnapModes and geomIds are left alone. The base answers
  // subGetGripPoints (eNotApplicable for a class without grip points); the host's own classes override
  // this form directly.
  virtual Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                          AcDbIntArray& geomIds) const;
  // Appends the stretch points (world coordinates): the class's answer (subGetStretchPoints).
  Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const;
  // Moves the stretch points with the indices by the offset: the write check of moveGripPointsAt, then
  // the class's answer (subMoveStretchPointsAt).
  [[nodiscard]] Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);
  // Appends new entities (not resident; the caller deletes or adds them) that together draw this one;
  // this entity is unchanged. eNotApplicable for a class that does not explode; on a failure nothing is
  // appended.
  virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
  // The transform from a compound object's own coordinates to the drawing's (a block reference answers
  // its block transform); eNotApplicable, xform untouched, for every other entity (dimensions included).
  virtual Acad::ErrorStatus getCompoundObjectTransform(AcGeMatrix3d& xform) const;
  // Moves the entity's geometry by the matrix: eNotOpenForWrite for a resident entity without write
  // access, eInvalidInput for a matrix that is singular or not finite, else the class's answer
  // (subTransformBy).
  [[nodiscard]] Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
  // A transformed copy, not resident, that the caller owns: the same checks as transformBy (write access
  // aside), then the class's answer (subGetTransformedCopy); entity is null on a failure.
  [[nodiscard]] Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const;
  // True (the default) when a drag shows a moving copy of the entity; a class that must not be copied
  // for dragging answers false.
  virtual bool cloneMeForDragging() const { return true; }
  // Moves the grip points with the indices (those of getGripPoints) by the offset: eNotOpenForWrite for a
  // resident entity without write access, else the class's answer (subMoveGripPointsAt).
  [[nodiscard]] Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);

  // ---- The grip-data protocol (asked before the point and index forms above) ----
  // Appends host grip data for the current view (its unit size, the grip size in pixels, its direction)
  // with the host's flags as given: the class's answer (subGetGripPoints). The base appends nothing and
  // answers eNotImplementedYet (1): the host then asks the plain getGripPoints.
  virtual Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                          const AcGeVector3d& curViewDir, int bitflags) const;
  // Moves the grips named by their application data by the offset, with the host's flags: the write check
  // of the index form, then the class's answer (the grip-data subMoveGripPointsAt). eNotImplementedYet
  // (1) sends the host to the index form.
  [[nodiscard]] Acad::ErrorStatus moveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                     int bitflags);
  // Tells the entity what became of its grips (AcDb::GripStat); the class's answer (subGripStatus).
  void gripStatus(AcDb::GripStat status);

  // The common properties follow the object's base fields; a colour word, lineweight or scale that is
  // not one answers eRecordNotReadable.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // The object's groups, then "100 AcDbEntity" and the common properties: 8 layer, 6 linetype, 347
  // material (when set), 62 colour index, 420 true colour (a true colour only), 370 lineweight, 48
  // linetype scale, 60 visibility, 440 transparency (by layer not written). Reading takes them in
  // any order up to the first other group, which it leaves; a layer or linetype the database does not
  // hold, or a value the setter refuses, answers eRecordNotReadable.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // The common properties and the subclass's own data (kvsEntitySnapshot).
  std::function<void()> kvsSnapshot() override;
  // Subclasses' part of kvsSnapshot: puts their own data back; empty when they keep none.
  virtual std::function<void()> kvsEntitySnapshot() { return {}; }
  // Gives an entity appended to a block the current layer and linetype where it has none.
  void kvsTakeDatabaseDefaults(AcDbDatabase& database);

  // The entity's hyperlinks as the hyperlink protocol extension keeps them (Host/AcDbHyperlink.h);
  // rolled back with the entity, not filed.
  struct KvsHyperlink {
    std::u16string name, description, subLocation;
  };
  const std::vector<KvsHyperlink>& kvsHyperlinks() const { return m_hyperlinks; }
  void kvsSetHyperlinks(std::vector<KvsHyperlink> hyperlinks) { m_hyperlinks = std::move(hyperlinks); }

 protected:
  // The class's own transformation; eNotApplicable for a class without geometry to move,
  // eCannotScaleNonUniformly for a matrix its geometry cannot take. A refusal changes nothing.
  [[nodiscard]] virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform);
  // The class's transformed copy; the base clones the entity and transforms the clone (a refusal of
  // either answers with no copy).
  [[nodiscard]] virtual Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const;
  // The class's grip move; eNotApplicable in the base.
  [[nodiscard]] virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);
  // The class's grip-data move; eNotImplementedYet (1) in the base, nothing moved.
  [[nodiscard]] virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                                int bitflags);
  // The class's answer to a grip status; the base keeps nothing for its grips and does nothing.
  virtual void subGripStatus(AcDb::GripStat status);
  // The class's grip points, both forms: eNotApplicable (points) and eNotImplementedYet (grip data),
  // nothing appended, in the base.
  virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                             AcDbIntArray& geomIds) const;
  virtual Acad::ErrorStatus subGetGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                             const AcGeVector3d& curViewDir, int bitflags) const;
  // The class's stretch points and their move; the base answers the grip points and the grip move.
  virtual Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& stretchPoints) const;
  [[nodiscard]] virtual Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);
  // The class's extents; the base answers the host class's data (kvsHostGeomExtents).
  virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const;

  // ---- The data hook ----
  // A host class whose custom subclasses may file, move, measure, explode or draw through the entity's
  // own forms (the dimensions, multiline text) keeps its data behind these: AcDbEntity::dwgOutFields and
  // dwgInFields file it after the common properties, AcDbEntity::subTransformBy, subGetGeomExtents,
  // explode and subWorldDraw answer it. So a subclass that calls the entity's forms directly keeps the
  // host class's data. The defaults have no data: filing writes and reads nothing, transform answers
  // eNotApplicable, extents eInvalidExtents, explode eNotApplicable, drawing draws nothing (true). A
  // class overriding the read form reads its part only; the entity's read puts everything back when a
  // part fails.
  virtual Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const;
  virtual Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer);
  [[nodiscard]] virtual Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform);
  virtual Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const;
  virtual Acad::ErrorStatus kvsHostExplode(AcDbVoidPtrArray& entitySet) const;
  virtual Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw);

  // ---- Edge sub-entities and intersections ----
  // The host's own answers (the base's sub forms) know lines, arcs, circles and lightweight polylines
  // (and their subclasses): a line, arc or circle is one edge, index 1; a polyline's segment i is the edge
  // with index and marker i + 1. Every other class answers eNotApplicable, and intersects nothing.
 public:
  // Sub-entity paths at a graphics marker: numPaths and subentPaths are set to 0 and null first; on eOk
  // subentPaths is a host-heap array the caller frees with delete[]. eWrongSubentityType (230) for a type
  // other than edge; eInvalidInput for a polyline marker that names no segment (any marker names a line's,
  // arc's or circle's edge). The path holds this entity's id alone (pick point, view and insert stack are
  // accepted and not used).
  Acad::ErrorStatus getSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                             const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                             int& numPaths, AcDbFullSubentPath*& subentPaths, int numInserts = 0,
                                             AcDbObjectId* entAndInsertStack = nullptr) const;
  // Appends the edge's marker: eWrongSubentityType for a type other than edge, eInvalidInput for an index
  // that names no edge.
  Acad::ErrorStatus getGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                             AcArray<Adesk::GsMarker>& gsMarkers) const;
  // A new entity (not resident; the caller deletes it) for the edge the path names: a copy of a line,
  // arc or circle (through a copy filer, without owner or extension dictionary), a polyline segment as
  // a line or arc; null for another type or index, a zero-length segment, or another class. The path's
  // ids are not checked.
  AcDbEntity* subentPtr(const AcDbFullSubentPath& id) const;

  // Appends the points where this entity meets the other one; the markers pick a polyline's segment
  // (1..segments; any other value takes the whole polyline). Extending makes a line infinite, an arc its
  // whole circle, an open polyline's first and last segments continue past its ends (a lone picked
  // segment extends as a line or arc would). Parallel and overlapping lines, concentric circles and
  // zero-length segments give no points; a point met by several segment pairs is given once. eOk with
  // no points for a pair with any other class. eNullEntityPointer (20) without another entity,
  // eInvalidInput for an intersection type outside 0..3; a resident operand must be open for read.
  Acad::ErrorStatus intersectWith(const AcDbEntity* entity, AcDb::Intersect intType, AcGePoint3dArray& points,
                                  Adesk::GsMarker thisGsMarker = 0, Adesk::GsMarker otherGsMarker = 0) const;
  // The projected form. The plane is accepted and the points are the ones of the form without it:
  // for entities lying in the plane (what this host's callers give) projecting changes nothing.
  Acad::ErrorStatus intersectWith(const AcDbEntity* entity, AcDb::Intersect intType, const AcGePlane& projPlane,
                                  AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,
                                  Adesk::GsMarker otherGsMarker = 0) const;

 protected:
  // What the public forms above call after their own checks; custom classes override them.
  virtual Acad::ErrorStatus subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                        const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                                        int& numPaths, AcDbFullSubentPath*& subentPaths,
                                                        int numInserts, AcDbObjectId* entAndInsertStack) const;
  virtual Acad::ErrorStatus subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                        AcArray<Adesk::GsMarker>& gsMarkers) const;
  virtual AcDbEntity* subSubentPtr(const AcDbFullSubentPath& id) const;
  virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                             AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                             Adesk::GsMarker otherGsMarker) const;
  // The base runs the form without the plane.
  virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                             const AcGePlane& projPlane, AcGePoint3dArray& points,
                                             Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const;

 private:
  friend class AcDbObject;  // AcDbObject::subWorldDraw runs the data hook
  struct Properties {
    AcCmColor color;
    AcDbObjectId layer;
    AcDbObjectId linetype;
    double linetypeScale = 1.0;
    AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
    std::u16string plotStyleName = u"ByLayer";
    AcDb::Visibility visibility = AcDb::kVisible;
    AcDbObjectId material;  // null: by layer
    AcCmTransparency transparency;
  };
  Properties m_properties;
  std::vector<KvsHyperlink> m_hyperlinks;
};

// Opens the object of the id; object is null unless the answer is eOk.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
// Typed open: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
// Typed open of any other host class: eNotThatKindOfClass (nothing left open) for an object of another
// class.
template <class T>
  requires(!std::is_same_v<T, AcDbObject> && !std::is_same_v<T, AcDbEntity>)
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
  object = nullptr;
  AcDbObject* opened = nullptr;
  if (const Acad::ErrorStatus status = acdbOpenObject(opened, id, mode, openErased); status != Acad::eOk)
    return status;
  object = T::cast(opened);
  if (object) return Acad::eOk;
  opened->close();
  return Acad::eNotThatKindOfClass;
}
inline Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                            bool openErased = false) {
  return acdbOpenObject(object, id, mode, openErased);
}
inline Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                            bool openErased = false) {
  return acdbOpenObject(entity, id, mode, openErased);
}

// Receives a database's notifications. Each registry fires over a snapshot: a reactor added during an
// event misses it, one removed during it is not called.
class KVS_HOST_API AcDbDatabaseReactor : public AcRxObject {
 public:
  virtual void objectAppended(const AcDbDatabase*, const AcDbObject*) {}
  virtual void objectModified(const AcDbDatabase*, const AcDbObject*) {}
  virtual void objectErased(const AcDbDatabase*, const AcDbObject*, bool /*erased*/) {}
  // An object whose creation was undone came back (an undo's replay, kvs::testing::host::replayUndo).
  virtual void objectReAppended(const AcDbDatabase*, const AcDbObject*) {}
  // A header variable was set (acedSetVar), before the editor's sysVarChanged.
  virtual void headerSysVarChanged(const AcDbDatabase*, const ACHAR* /*name*/, bool /*success*/) {}
  // The database is being deleted; its objects are still there.
  virtual void goodbye(const AcDbDatabase*) {}
};

class AcTransactionManager;

// Receives a database's transaction events, for every level (nested ones included), each with the
// number of active transactions at that moment and the manager: transactionAboutToStart (n before the
// start), transactionStarted (n + 1), transactionAboutToEnd (the level still active: objects it fetches
// or opens and closes now are part of it), transactionEnded (after its objects are closed). An abort
// sends none. Journaled to "host.events" as "<event> db<n> <count>" before the reactors are called,
// over a snapshot: a reactor added during an event misses it, one removed during it is not called.
class KVS_HOST_API AcTransactionReactor : public AcRxObject {
 public:
  virtual void transactionAboutToStart(int& /*numTransactions*/, AcTransactionManager* /*manager*/) {}
  virtual void transactionStarted(int& /*numTransactions*/, AcTransactionManager* /*manager*/) {}
  virtual void transactionAboutToEnd(int& /*numTransactions*/, AcTransactionManager* /*manager*/) {}
  virtual void transactionEnded(int& /*numTransactions*/, AcTransactionManager* /*manager*/) {}
};

// One level of a database's transactions.
class KVS_HOST_API AcTransaction : public AcRxObject {
 public:
  // Fetches the object for this transaction in any mode, even when it is open outside; write after
  // read upgrades the hold. Statuses: fault "host.txn.getObject" (keyed by the id's journal name),
  // eNullObjectId, 81, 80 (without openErased), 86, 320; eOnLockedLayer for write to an entity on a
  // locked layer that the transactions do not hold for write already (a read hold stays). The object
  // stays open until the outermost transaction ends or aborts.
  Acad::ErrorStatus getObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                              bool openErased = false);
  // Hands a new resident object, open for write by the caller, over to the transaction (which closes
  // it); an abort then makes it permanently erased.
  Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* object, bool add = true);

 private:
  friend class kvs::standin::host::TransactionStack;
  AcTransaction(kvs::standin::host::TransactionStack& stack, int level) : m_stack(stack), m_level(level) {}
  kvs::standin::host::TransactionStack& m_stack;
  int m_level;
};

// The transactions of one database. An inner end hands its objects to its parent; the outermost end
// closes them in the order they were fetched. Abort restores each object written in the level, also
// through a pointer an outer level fetched (what filing saves, kvsFilingSnapshot, and the erased flag),
// makes objects created in it permanently erased, and closes the objects it fetched. Ending or aborting without an active transaction is misuse.
class KVS_HOST_API AcDbTransactionManager : public AcRxObject {
 public:
  // Null when the fault "host.txn.start" fires (keyed by the database's name).
  virtual AcTransaction* startTransaction();
  virtual Acad::ErrorStatus endTransaction();
  virtual Acad::ErrorStatus abortTransaction();
  virtual int numActiveTransactions();
  virtual AcTransaction* topTransaction();
  // getObject of the top transaction.
  virtual Acad::ErrorStatus getObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                      bool openErased = false);
  virtual Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* object, bool add = true);
  // Transaction reactors, in the order added; adding one twice keeps one entry, removing one that is not
  // there does nothing. Journaled to "host.reactors" as "add transaction db<n>" and "remove transaction
  // db<n>".
  virtual void addReactor(AcTransactionReactor* reactor);
  virtual void removeReactor(AcTransactionReactor* reactor);

 protected:
  friend class kvs::standin::host::ObjectTable;
  explicit AcDbTransactionManager(AcDbDatabase& database);
  ~AcDbTransactionManager() override;
  kvs::standin::host::TransactionStack* m_pStack;
};

// The application's form: graphics flushing on top. "host.gfx" gets "queueForGraphicsFlush" and
// "flushGraphics <db>".
class KVS_HOST_API AcTransactionManager : public AcDbTransactionManager {
 public:
  virtual Acad::ErrorStatus queueForGraphicsFlush();
  virtual Acad::ErrorStatus flushGraphics();
  virtual bool enableGraphicsFlush(bool enable);

 private:
  friend class kvs::standin::host::ObjectTable;
  explicit AcTransactionManager(AcDbDatabase& database) : AcDbTransactionManager(database) {}
  bool m_graphicsFlush = true;
};

// The transaction manager of the working database; null without one.
KVS_HOST_API AcTransactionManager* kvsActrTransactionManager();
#define actrTransactionManager (kvsActrTransactionManager())

// A drawing database: its objects by handle, its transactions, reactors and header variable TILEMODE.
//
// Implementation notes: a database made with new comes from the host heap (null when that fails, the
// constructor then does not run). Deleting the working database, or the database of an open document,
// is misuse in tests; the working database then becomes none and the document keeps no database.
// Deleting a database tells its reactors goodbye, then deletes its objects; their ids become stale.
class KVS_HOST_API AcDbDatabase {
 public:
  // The host class "AcDbDatabase" (protocol extensions of the database hang on it).
  static AcRxClass* desc();
  // Both flags are accepted for the callers' sake; the drawing starts empty either way.
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  virtual ~AcDbDatabase();
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  // Makes the object resident with the next handle and leaves it open for write; reactors get
  // objectAppended, and objectModified when it is closed (unless a test switched that off,
  // kvs::testing::host::setModifiedAfterAppend). eInvalidInput for null or an object resident already; 320 in a document that is
  // not locked for write.
  [[nodiscard]] Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* object);
  [[nodiscard]] Acad::ErrorStatus addAcDbObject(AcDbObject* object);
  // The id of the handle: eOk, or eKeyNotFound (id null) for a handle this database never gave.
  Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                    Adesk::UInt32 xRefId = 0);
  AcDbHandle handseed() const;

  AcDbTransactionManager* transactionManager() const;
  bool undoRecording() const;
  // Switches undo recording off (true) or on; journaled "disableUndoRecording <db> <0|1>".
  void disableUndoRecording(bool disable);

  void addReactor(AcDbDatabaseReactor* reactor) const;
  void removeReactor(AcDbDatabaseReactor* reactor) const;

  // TILEMODE: true while model space is shown (the default), false while a layout is. Setting it does
  // not touch CVPORT.
  bool tilemode() const { return m_tilemode; }
  Acad::ErrorStatus setTilemode(bool mode);

  // Loads a linetype by name (case-insensitive) from a ".lin" file into the linetype table. The file:
  // "*NAME,description" starts a linetype and the next line "A,dash,dash,..." gives its dashes (positive
  // a dash, negative a gap, 0 a dot; the pattern length is the sum of their sizes); ";" starts a
  // comment line; blank lines are skipped. eInvalidInput for a null or empty argument or a file that
  // cannot be read; eKeyNotFound when the file does not define the name (or defines it without a
  // valid "A," line); eDuplicateRecordName when the table holds the name; the table's own statuses
  // (320 in a document that is not write-locked).
  Acad::ErrorStatus loadLineTypeFile(const ACHAR* linetypeName, const ACHAR* fileName);
  // The standard lineweight nearest to a value in hundredths of a millimetre (the smaller one on a tie);
  // negative values give kLnWt000.
  static AcDb::LineWeight getNearestLineWeight(int weight);

  // Symbol tables and the named-objects dictionary (Host/AcDbSymbolTables.h, Host/AcDbDictionary.h);
  // the default drawing is built on the first of these calls. Opened as acdbOpenObject does.
  Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId layerTableId();
  AcDbObjectId linetypeTableId();
  AcDbObjectId textStyleTableId();
  AcDbObjectId dimStyleTableId();
  AcDbObjectId regAppTableId();
  AcDbObjectId blockTableId();
  AcDbObjectId namedObjectsDictionaryId();
  // The viewport table (its "*Active" record) and the layout dictionary ("ACAD_LAYOUT" in the
  // named-objects dictionary: "Model" and "Layout1", the layouts of model and paper space), made
  // together on the first of these calls or of a space's getLayoutId.
  Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId viewportTableId();
  Acad::ErrorStatus getLayoutDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId layoutDictionaryId();
  // Current layer (CLAYER, layer "0" at first), linetype (CELTYPE, "ByLayer"), text style (TEXTSTYLE,
  // "Standard"), dimension style (DIMSTYLE, "Standard"). A setter answers eInvalidInput for an id that is not a record of that table in this
  // database; setClayer refuses a frozen layer the same way and changes nothing.
  AcDbObjectId clayer();
  [[nodiscard]] Acad::ErrorStatus setClayer(AcDbObjectId id);
  AcDbObjectId celtype();
  [[nodiscard]] Acad::ErrorStatus setCeltype(AcDbObjectId id);
  AcDbObjectId textstyle();
  [[nodiscard]] Acad::ErrorStatus setTextstyle(AcDbObjectId id);
  AcDbObjectId dimstyle();
  [[nodiscard]] Acad::ErrorStatus setDimstyle(AcDbObjectId id);
  // The current dimension values (the DIM header variables, Host/AcDbDimVariables.h): the values new
  // dimensions take. Setting one through acedSetVar makes an unsaved override of the current style (the
  // style's record keeps its values). setDimstyle changes DIMSTYLE alone; acedSetVar("DIMSTYLE") also
  // copies the style's values in, dropping the overrides.
  // getDimstyleData fills the record with the current values: a record given (resident and open for
  // write, else eNotOpenForWrite; or not resident), or, for null, a new record that is not resident
  // (the caller deletes it). The record's name is left as it is (a new one has none).
  Acad::ErrorStatus getDimstyleData(AcDbDimStyleTableRecord*& record);
  // Copies a record's values into the current values (DIMSTYLE is unchanged). The id form opens the
  // record for read and answers the open's status (eNotThatKindOfClass for another kind); eInvalidInput
  // for a null record or a record of another database.
  [[nodiscard]] Acad::ErrorStatus setDimstyleData(AcDbObjectId id);
  [[nodiscard]] Acad::ErrorStatus setDimstyleData(const AcDbDimStyleTableRecord* record);
  // Header variables filed with the drawing: LUPREC (decimal places of lengths, 0..8, 4 at first),
  // AUPREC (of angles, 0..8, 0 at first), LTSCALE (the linetype scale, above 0, 1.0 at first). A value
  // outside the range answers eInvalidInput and changes nothing.
  //
  // The direct setters of the variables the editor also reads (setTextstyle and setDimstyle as TEXTSTYLE
  // and DIMSTYLE, setLtscale, setCeltscale, setPsltscale, setDimscale, setTextsize, setLimmin, setLimmax,
  // setSaveproxygraphics) send the database reactors headerSysVarChanged when they succeed, inside the
  // setter, and nothing more (acedSetVar adds the editor's sysVarChanged).
  Adesk::Int16 luprec() const;
  [[nodiscard]] Acad::ErrorStatus setLuprec(Adesk::Int16 places);
  // ANGBASE, the direction of angle 0 in radians (0 at first), and ANGDIR, angles measured clockwise when
  // set (off at first); set through acedSetVar.
  double angbase() const;
  bool angdir() const;
  Adesk::Int16 auprec() const;
  [[nodiscard]] Acad::ErrorStatus setAuprec(Adesk::Int16 places);
  double ltscale() const;
  [[nodiscard]] Acad::ErrorStatus setLtscale(double scale);
  // TEXTSIZE, the default text height (above 0, 2.5 at first); eInvalidInput otherwise.
  double textsize() const;
  [[nodiscard]] Acad::ErrorStatus setTextsize(double size);
  // CELTSCALE, the linetype scale of new entities (above 0, 1.0 at first).
  double celtscale() const;
  [[nodiscard]] Acad::ErrorStatus setCeltscale(double scale);
  // PSLTSCALE, paper-space linetype scaling (on at first).
  bool psltscale() const;
  Acad::ErrorStatus setPsltscale(bool scale);
  // DIMSCALE of the current dimension values (0 or above, 1.0 at first; eInvalidInput otherwise).
  double dimscale() const;
  [[nodiscard]] Acad::ErrorStatus setDimscale(double scale);
  // LIMMIN and LIMMAX, the drawing limits ((0, 0) and (12, 9) at first); eInvalidInput for a point that
  // is not finite.
  AcGePoint2d limmin() const;
  [[nodiscard]] Acad::ErrorStatus setLimmin(const AcGePoint2d& point);
  AcGePoint2d limmax() const;
  [[nodiscard]] Acad::ErrorStatus setLimmax(const AcGePoint2d& point);
  // SAVEPROXYGRAPHICS, 0 or 1 (1 at first); eInvalidInput otherwise.
  Adesk::Int16 saveproxygraphics() const;
  [[nodiscard]] Acad::ErrorStatus setSaveproxygraphics(Adesk::Int16 saveImages);
  // PDMODE, how points are drawn (0 at first; filed): a shape 0..4 plus 32 (circle) and/or 64 (square);
  // eInvalidInput (unchanged) for any other value. No notifications (acedSetVar sends them).
  Adesk::Int16 pdmode() const;
  [[nodiscard]] Acad::ErrorStatus setPdmode(Adesk::Int16 mode);
  // UCSXDIR, the x axis of the drawing's user coordinate system (a unit vector, the world x axis at
  // first; filed). setUcsxdir keeps the direction as a unit vector; eInvalidInput for a zero vector or
  // one that is not finite.
  AcGeVector3d ucsxdir() const;
  [[nodiscard]] Acad::ErrorStatus setUcsxdir(const AcGeVector3d& xAxis);
  // INSUNITS, the insertion-unit code of the drawing (0..20, 4 millimetres at first; filed);
  // eInvalidInput (unchanged) outside. Sends headerSysVarChanged like the setters above.
  Adesk::Int16 insunits() const;
  [[nodiscard]] Acad::ErrorStatus setInsunits(Adesk::Int16 units);
  // EXTMIN and EXTMAX, the drawing's extents as filed ((1e20, 1e20, 1e20) and the negated point at first,
  // the empty extents); nothing recomputes them. eInvalidInput for a point that is not finite.
  AcGePoint3d extmin() const;
  [[nodiscard]] Acad::ErrorStatus setExtmin(const AcGePoint3d& point);
  AcGePoint3d extmax() const;
  [[nodiscard]] Acad::ErrorStatus setExtmax(const AcGePoint3d& point);
  // INSBASE, the point of the drawing that lands on the insertion point when it is inserted as a block
  // (the origin at first; filed; wblock sets it to its base point). eInvalidInput for a point that is
  // not finite; sends headerSysVarChanged like the setters above.
  AcGePoint3d insbase() const;
  [[nodiscard]] Acad::ErrorStatus setInsbase(const AcGePoint3d& point);
  AcDbObjectId byLayerLinetype();
  AcDbObjectId byBlockLinetype();
  AcDbObjectId continuousLinetype();
  // Model space while TILEMODE is 1, else paper space.
  AcDbObjectId currentSpaceId();
  AcDbObjectId modelSpaceId();
  AcDbObjectId paperSpaceId();
  // The reference block (in the drawing that refers to this one) when this database is an external
  // reference's, else null. Set for the side database of an attached reference; tests may set it.
  AcDbObjectId xrefBlockId() const { return m_xrefBlockId; }
  void kvsSetXrefBlockId(AcDbObjectId id) { m_xrefBlockId = id; }

  // The current container format number, written in the file, and the drawing version that callers
  // name when they save and that the version queries answer (the container's checksummed form of
  // version 33 is format 34).
  static constexpr int kDrawingFormat = 34;
  static constexpr int kDrawingVersion = 33;

  // Drawing files in the host's container format (src/container/DrawingContainer.h). Paths are
  // converted as every file operation of the host converts them (Windows paths, drives mapped).
  //
  // saveAs writes the whole drawing to a temporary file beside the target and renames it into place
  // when complete, so a failed save leaves an existing file as it was. Editor events: beginSave, then
  // saveComplete or abortSave; a save that succeeds sets DWGTITLED to 1 and makes the path the file
  // name. Objects are filed as they are, open or not. Statuses: eInvalidInput (null or empty name, or
  // a path that does not convert), fault "host.saveAs" (keyed by the name in UTF-8; status 0 answers
  // eFileAccessErr), eFileAccessErr (cannot write or rename), 86 (an object only open for notify), or
  // the first failing dwgOutFields.
  Acad::ErrorStatus saveAs(const ACHAR* fileName);
  // The same with a backup and a format number: with backupAndRename an existing file at the path is
  // first renamed to the same name with the extension ".bak" (replacing an older backup); a version
  // other than kDrawingVersion answers eBadDrawingVersion before anything happens.
  Acad::ErrorStatus saveAs(const ACHAR* fileName, bool backupAndRename, int formatVersion = kDrawingVersion);
  // Reads a drawing into this database, which must hold nothing but an untouched default drawing: no
  // object open, no transaction, no objects but symbol tables, their records, dictionaries and
  // layouts. The whole file is checked before anything changes; a refused file leaves the database as
  // it was.
  // Statuses: eInvalidInput (null or empty name, or a path that does not convert), fault
  // "host.readDwgFile" (keyed by the name in UTF-8; status 0 answers eFileAccessErr),
  // eDatabaseNotEmpty, eFileAccessErr (missing or unreadable), eNotADrawingFile (no magic),
  // eBadDrawingVersion (a format number other than 34), eDamagedDrawing (a checksum that does not
  // match, a length or count past the end, an unknown item tag, trailing bytes, a duplicate or null
  // handle, an unreadable header, a header handle that names no object of its table's, dictionary's,
  // record's or space's class, or whose record does not read), eOutOfMemory (the host heap refused an
  // object). Objects keep their handles and are added without objectAppended; a class the class
  // dictionary does not know loads as a zombie, a record whose dwgInFields fails loads as a proxy
  // (Host/AcDbProxy.h). Editor events for a database no document owns: beginDwgOpen, the read, then
  // endDwgOpen and dwgFileOpened when it succeeded (nothing for a null or empty name); a document's
  // database reads silently, the document manager firing the open sequence around the call. The
  // share mode, conversion flag and password are accepted and ignored.
  Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode = 0, bool allowCPConversion = false,
                                const ACHAR* password = nullptr);
  // Writes the drawing as a DXF file (AC1032, UTF-8) through a temporary file beside the target,
  // renamed into place as saveAs does. A drawing holding a zombie, a proxy or an object whose class
  // has no DXF form answers eNotImplementedYet and leaves no file (an existing one unchanged).
  Acad::ErrorStatus dxfOut(const ACHAR* fileName);
  // Deep clone (Host/AcDbIdMapping.h; the clone rules in src/clone/DeepClone.h). Each runs in a
  // transaction of the destination and answers eOk, or undoes every clone and answers the failure.
  // Editor events: [beginWblock | beginInsert] → beginDeepClone → clones with objectAppended →
  // beginDeepCloneXlation → translation → endDeepClone → [endWblock | endInsert]; after a failure
  // abortDeepClone → [abortWblock | abortInsert].
  //
  // wblock: a new database (default drawing, no document) holding clones of the entities (all of this
  // database, erased ones refused) in its model space, with what they own and the symbol table records
  // they point to (block records of block references, layers, linetypes); ids of objects not cloned
  // are nulled. The base point must be finite and becomes the new database's INSBASE (the clones keep
  // their coordinates).
  // outputDb is null unless the answer is eOk; on a failure the new database is deleted. Statuses:
  // eInvalidInput (an id that is null, of another database, erased or not an entity; a base point not
  // finite), eOutOfMemory, fault "host.wblock" (keyed by this database's journal name, after the clones
  // are translated; status 0 answers eInvalidInput), or the failing step's status.
  Acad::ErrorStatus wblock(AcDbDatabase*& outputDb, const AcDbObjectIdArray& outObjIds, const AcGePoint3d& basePoint);
  // insert: clones the source's model-space entities (not erased) into this database's model space,
  // each primary clone transformed by xform (none for the identity), as wblock clones: a record of
  // a name this database holds stands for the source's (block definitions are not redefined). The
  // source is left unchanged either way. Statuses: eInvalidInput (no source, or this database),
  // 320 (this database is a document's not locked for write), fault "host.insert" (keyed by the
  // source's journal name, after translation and transformation), a transformBy refusal, or the
  // failing step's status.
  [[nodiscard]] Acad::ErrorStatus insert(const AcGeMatrix3d& xform, AcDbDatabase* sourceDb, bool preserveSourceDatabase = true);
  // insert as a block: clones the source's model-space entities (not erased) into a block record
  // named newBlockName, as the form above clones them. With a null block to replace a new record is
  // added to the block table, its origin the source's INSBASE; otherwise that block record of this database is replaced in place: it
  // keeps its id (so references to it stay), takes the name, loses its former entities (erased) and
  // stops being an external reference. blockId gets the block's id (null unless eOk). Statuses:
  // eInvalidInput (no source, this database, a null or empty name, a block to replace that is no
  // block record of this database, a layout or erased), eDuplicateRecordName (another record holds the
  // name), 320, fault "host.insert" as above; a failure leaves no new record and the replaced block
  // as it was.
  [[nodiscard]] Acad::ErrorStatus insert(AcDbObjectId& blockId, const ACHAR* newBlockName, AcDbDatabase* sourceDb,
                           AcDbObjectId blockToReplace);
  // Clones entities of this database into a block record of it (owner) as primary objects; ids of
  // objects not cloned are kept. The map gets the pairs (context kDcCopy). eInvalidInput for an
  // entity id not of this database or erased, or an owner that is not a block record of it.
  Acad::ErrorStatus deepCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                     AcDbIdMapping& idMap);
  // Clones objects of another database into this one as primary objects (context kDcWblkObjects, as
  // wblock clones them): entities into a block record of this database (owner), or symbol table
  // records (a block record with its entities among them) into this database's table of their kind.
  // The map answers each source id's clone. A record whose name the table holds is mapped onto that
  // record, not cloned, under kDrcIgnore and kDrcNotApplicable; the other choices answer
  // eNotImplementedYet before anything is cloned. eInvalidInput for no ids, an id that is null, of this
  // database or of two databases, erased, or of a kind the owner does not hold; the failing step's
  // status otherwise (every clone undone). deferXlation is accepted and ignored.
  Acad::ErrorStatus wblockCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                       AcDbIdMapping& idMap, AcDb::DuplicateRecordCloning drc,
                                       bool deferXlation = false);

  // The path of the last save or read; "" for a database never saved nor read. Valid until the next
  // save or read.
  Acad::ErrorStatus getFilename(const ACHAR*& fileName) const;
  // The drawing versions: the version the drawing was last saved in, and the version of the file it
  // was read from (both the current version, 33, for a new database).
  int lastSavedAsVersion() const { return m_lastSavedAsVersion; }
  int originalFileVersion() const { return m_originalFileVersion; }

 private:
  friend class kvs::standin::host::ObjectAccess;
  friend class kvs::standin::host::DrawingContainer;
  bool m_tilemode = true;
  AcDbObjectId m_xrefBlockId;
  kvs::standin::host::ObjectTable* m_pObjects;
  std::u16string m_fileName;
  int m_lastSavedAsVersion = kDrawingVersion;
  int m_originalFileVersion = kDrawingVersion;
};

// The host application's services. The working database is the database that host operations act on
// when they are given none; it is none until a document opens or a caller sets one.
class KVS_HOST_API AcDbHostApplicationServices {
 public:
  // What findFile looks for: the hint supplies the extension of a name that has none.
  enum FindFileHint {
    kDefault = 0,            // the name as given
    kFontFile = 1,           // ".shx"
    kCompiledShapeFile = 2,  // ".shx"
    kTrueTypeFontFile = 3,   // ".ttf"
    kPatternFile = 6,        // ".pat"
  };
  AcDbDatabase* workingDatabase() const;
  // The SDK version these headers describe, the one a plug-in built against them reports from its
  // version query: the SDK of release 24, whatever release a test sets.
  static constexpr int kApiVersion = 24;
  // The SDK version a plug-in built for the 2022 host reports (the stand-in numbers it 25).
  static constexpr int kApiVersion2022 = 25;
  // The host release, 24.0 unless a test sets another (kvs::testing::host::setReleaseVersion).
  int releaseMajorVersion() const;
  int releaseMinorVersion() const;
  // Finds a file: a name with a folder is taken as it is; a bare name is looked for in each folder of
  // the support path in order (kvs::standin::host::readSupportPath; a failed read is an empty path).
  // The hint's extension is added to a name without one. The first regular file found is written
  // to fullPath, with the folder as the support path gives it and "/" before the name. eOk;
  // eInvalidInput for a null or empty name, a null buffer, or a path longer than bufferLength - 1;
  // eFileNotFound when no file is found. The database is accepted and not searched.
  Acad::ErrorStatus findFile(ACHAR* fullPath, int bufferLength, const ACHAR* fileName,
                             AcDbDatabase* database = nullptr, FindFileHint hint = kDefault);
  // Makes the database (or none) the working database; journaled to "host.events" as
  // "setWorkingDatabase <name>" even when nothing changes. A deleted database is misuse in tests.
  void setWorkingDatabase(AcDbDatabase* database);
  // The one layout manager (Host/AcDbLayout.h); null while the fault point "host.layout.manager" fires.
  AcDbLayoutManager* layoutManager() const;
  // The one plot settings validator (Host/AcDbLayout.h); null while a test makes it missing
  // (kvs::testing::host::setPlotValidatorMissing).
  AcDbPlotSettingsValidator* plotSettingsValidator() const;
};

// The one services object of the process.
KVS_HOST_API AcDbHostApplicationServices* acdbHostApplicationServices();
