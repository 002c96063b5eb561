// The host's symbol tables and their records: layers, linetypes, text styles, dimension styles,
// registered applications and block records (with model and paper space), and their iterators.
//
// Implementation notes:
// - A table keeps its records' ids in the order they were added. Names compare without case.
// - getAt answers eKeyNotFound (22) for a name the table does not hold (erased records count only with
//   getErased); add answers eDuplicateRecordName (23) for a name it holds, eInvalidInput for a record
//   without a name. Adding needs the table open for write; the record becomes resident, owned by the
//   table, and stays open for write. The fault point "host.append" (keyed by the table's class name)
//   refuses an add with its status (status 0: eInvalidInput) before anything changes; the record stays
//   the caller's.
// - A database builds its default drawing on the first call that needs it (a table, a current id):
//   layer "0", linetypes "ByBlock", "ByLayer", "Continuous", text style "Standard", application
//   "ACAD", block records "*Model_Space" and "*Paper_Space". These objects get the database's next
//   handles and are not journaled as appended. The dimension style table and its "Standard" record are
//   made the same way on the first call that needs them (so other objects keep their handles), and so
//   are the viewport table with its "*Active" record and the layouts of the two spaces.
// - newIterator is the fault point "host.table.iterator" (keyed by the table's class name, e.g.
//   "AcDbLayerTable"); a block record's entity iterator is "host.space.iterator" (keyed by the
//   record's id name). A fired point answers its status and a null iterator.
#pragma once

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcDbDimVariables.h>

#include <string>
#include <vector>

class AcDbSymbolTableRecord;
class AcDbBlockTableRecord;
class AcDbSortentsTable;

namespace kvs::standin::host {
class DefaultDrawing;

// The position of an iterator over a snapshot of ids; it passes over the ids that gone refuses.
class IdCursor {
 public:
  using Gone = bool (*)(const AcDbObjectId& id, bool skipDeleted);
  IdCursor(std::vector<AcDbObjectId> ids, Gone gone) : m_ids(std::move(ids)), m_gone(gone) {}
  void Start(bool atBeginning, bool skipDeleted);
  bool Done() const;
  void Step(bool forward, bool skipDeleted);
  // eInvalidInput (id null) once done.
  Acad::ErrorStatus Current(AcDbObjectId& id) const;

 private:
  void Skip(bool forward, bool skipDeleted);
  std::vector<AcDbObjectId> m_ids;  // a snapshot taken when made
  std::ptrdiff_t m_pos = 0;
  Gone m_gone;
};
}  // namespace kvs::standin::host

// ---- Records ---------------------------------------------------------------------------------

// A named record of a symbol table.
class KVS_HOST_API AcDbSymbolTableRecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord)
  // The name, valid while the record lives and its name is unchanged.
  Acad::ErrorStatus getName(const ACHAR*& name) const;
  // Needs write access once resident; eInvalidInput for null or empty.
  [[nodiscard]] Acad::ErrorStatus setName(const ACHAR* name);
  // Dependent on an external reference: the name holds "|".
  bool isDependent() const;

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF: "100 AcDbSymbolTableRecord"; each record class then writes its own marker, 2 the name, 70
  // its flags and its own groups (each class's groups are listed in src/tables/SymbolTableDxf.cpp).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  // The subclass's own data for rollback; the base keeps the name.
  virtual std::function<void()> kvsRecordSnapshot() { return {}; }

 private:
  std::u16string m_name;
};

class KVS_HOST_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord)
  AcCmColor color() const;
  void setColor(const AcCmColor& color);
  AcDbObjectId linetypeObjectId() const;
  [[nodiscard]] Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
  // Hundredths of a millimetre, or by layer, by block, default (kLnWtByLwDefault at first); a value
  // outside -3..211 answers eInvalidInput.
  AcDb::LineWeight lineWeight() const;
  [[nodiscard]] Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isLocked() const;
  void setIsLocked(bool locked);
  bool isOff() const;
  void setIsOff(bool off);
  bool isPlottable() const;
  Acad::ErrorStatus setIsPlottable(bool plottable);
  bool isHidden() const;
  void setIsHidden(bool hidden);
  // A copy of the description on the host heap (free it with acutDelString); null when that fails.
  ACHAR* description() const;
  // A null text stores an empty description.
  [[nodiscard]] Acad::ErrorStatus setDescription(const ACHAR* text);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  struct Data {
    AcCmColor color;
    AcDbObjectId linetype;
    AcDb::LineWeight lineWeight = AcDb::kLnWtByLwDefault;
    bool frozen = false, locked = false, off = false, plottable = true, hidden = false;
    std::u16string description;
  } m_data;
};

class KVS_HOST_API AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord)
  // The description, valid while the record is open.
  Acad::ErrorStatus comments(const ACHAR*& text) const;
  [[nodiscard]] Acad::ErrorStatus setComments(const ACHAR* text);
  double patternLength() const;
  void setPatternLength(double length);
  int numDashes() const;
  // Dashes beyond the count are added as 0; fewer drop the last ones.
  void setNumDashes(int count);
  // The dash's length (negative a gap, 0 a dot); index outside the dashes is misuse.
  double dashLengthAt(int index) const;
  void setDashLengthAt(int index, double length);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  struct Data {
    std::u16string comments;
    double patternLength = 0.0;
    std::vector<double> dashes;
  } m_data;
};

class KVS_HOST_API AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord)
  Acad::ErrorStatus fileName(const ACHAR*& name) const;
  [[nodiscard]] Acad::ErrorStatus setFileName(const ACHAR* name);
  Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const;
  [[nodiscard]] Acad::ErrorStatus setBigFontFileName(const ACHAR* name);
  // The TrueType face; an empty typeface for a font file style.
  Acad::ErrorStatus font(const ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                         int& pitchAndFamily) const;
  // allowMissingFont is kept for the callers' sake: the stand-in reads no fonts, so no face is missing.
  [[nodiscard]] Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily,
                            bool allowMissingFont = false);
  // The setters below refuse a value that is not finite, a size below 0 and a width factor of 0 or less
  // (eInvalidInput, the value kept).
  double textSize() const;
  [[nodiscard]] Acad::ErrorStatus setTextSize(double height);
  double xScale() const;
  [[nodiscard]] Acad::ErrorStatus setXScale(double widthFactor);
  // Radians.
  double obliquingAngle() const;
  [[nodiscard]] Acad::ErrorStatus setObliquingAngle(double angle);
  // The height last used with the style (offered as the next text's height); above 0, 2.5 at first.
  double priorSize() const;
  [[nodiscard]] Acad::ErrorStatus setPriorSize(double size);
  // Text drawn mirrored left to right, upside down, or one character under the other.
  bool isBackwards() const;
  void setIsBackwards(bool backwards);
  bool isUpsideDown() const;
  void setIsUpsideDown(bool upsideDown);
  bool isVertical() const;
  void setIsVertical(bool vertical);
  // A shape-file style (not usable for text).
  bool isShapeFile() const;
  void setIsShapeFile(bool shape);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  struct Data {
    std::u16string fileName, bigFont, typeface;
    bool bold = false, italic = false;
    int charset = 0, pitchAndFamily = 0;
    double height = 0.0, widthFactor = 1.0, obliquing = 0.0, priorSize = 2.5;
    bool shapeFile = false, backwards = false, upsideDown = false, vertical = false;
  } m_data;
};

// A dimension style: every dimension variable of Host/AcDbDimVariables.h, with the host's accessor
// names (dimasz()/setDimasz(2.5), dimblk()/setDimblk(id) and setDimblk(u"_Oblique"), ...). A new record
// holds the table's defaults. Setters need write access once the record is resident; the refusals and
// the arrow name setters are described in that header. An arrow name setter looks the block up in the
// record's database (the working database while the record is not resident): eNoDatabase without one,
// else the block table's status (the block table is opened for write only when the block is made).
class KVS_HOST_API AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimStyleTableRecord)
#define KVS_HOST_DIM_RECORD_ACCESSORS(NAME, stem, KIND, DEFAULT) \
  KVS_HOST_DIM_DECLARE_ACCESSORS(KVS_HOST_DIM_RECORD_RESULT, NAME, stem, KIND, DEFAULT)
  KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_RECORD_ACCESSORS)
#undef KVS_HOST_DIM_RECORD_ACCESSORS

  // Takes the name and every value of another record (clone() copies the whole record, as for every
  // class, through the copy filer); the caller adds the copy to a table (under a new name) or deletes it.
  [[nodiscard]] Acad::ErrorStatus copyFrom(const AcRxObject* other) override;

  // Every value at once (the database's and the dimensions' copies use these); the setter needs write
  // access once the record is resident.
  const kvs::standin::host::DimValues& kvsDimValues() const { return m_values; }
  void kvsSetDimValues(const kvs::standin::host::DimValues& values);

  // After the name, every value in the table's order; a value the setters refuse is unreadable (301).
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  kvs::standin::host::DimValues m_values;
};

class KVS_HOST_API AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord)
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
};

// A viewport record: the view of a space in one viewport. "*Active" is the current viewport of model
// space. Width and height are above 0 and finite, centre (in the view's plane) and target finite;
// other values answer eInvalidInput and change nothing. A new record shows 12 × 9 around (6, 4.5),
// target the origin.
class KVS_HOST_API AcDbViewportTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewportTableRecord)
  double width() const { return m_data.width; }
  [[nodiscard]] Acad::ErrorStatus setWidth(double width);
  double height() const { return m_data.height; }
  [[nodiscard]] Acad::ErrorStatus setHeight(double height);
  AcGePoint2d centerPoint() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenterPoint(const AcGePoint2d& center);
  AcGePoint3d target() const { return m_data.target; }
  [[nodiscard]] Acad::ErrorStatus setTarget(const AcGePoint3d& target);
  // The viewport's number (CVPORT while it is current); 2 for a new record. Not filed.
  int number() const { return m_number; }
  // Test control: the number the host gave the viewport (1 and above, else eInvalidInput).
  [[nodiscard]] Acad::ErrorStatus kvsSetNumber(int number);

  // After the name: width, height, centre, target; a value the setters refuse is unreadable (301).
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  struct Data {
    double width = 12.0, height = 9.0;
    AcGePoint2d center{6.0, 4.5};
    AcGePoint3d target;
  } m_data;
  int m_number = 2;
};

// An iterator over a block record's entities, in the order they were appended.
class KVS_HOST_API AcDbBlockTableRecordIterator {
 public:
  ~AcDbBlockTableRecordIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
  Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased = false) const;

 private:
  friend class AcDbBlockTableRecord;
  explicit AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids);
  kvs::standin::host::IdCursor m_cursor;
};

namespace AcDb {
// The state of an external reference's block.
enum XrefStatus : int {
  kXrfNotAnXref = 0,
  kXrfResolved = 1,
  kXrfUnloaded = 2,
  kXrfUnreferenced = 3,
  kXrfFileNotFound = 4,
  kXrfUnresolved = 5,
};
}  // namespace AcDb

// A block definition: model space, paper space or a named block.
class KVS_HOST_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord)
  // Makes the entity resident in the record's database, owned by the record, and leaves it open for
  // write. Needs the record resident and open for write (eNotOpenForWrite); eInvalidInput for null or
  // a resident entity; the fault point "host.append" (keyed by "AcDbBlockTableRecord") answers its
  // status (0: eInvalidInput) with nothing changed; otherwise as addAcDbObject.
  [[nodiscard]] Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
  [[nodiscard]] Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
  // Fault point "host.space.iterator"; the caller deletes the iterator.
  Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // The record's draw-order table (Host/AcDbSortentsTable.h) opened in the mode. Missing: eKeyNotFound,
  // or made when createIfNecessary is set (which needs the record open for write); eNoDatabase for a
  // record that is not resident.
  Acad::ErrorStatus getSortentsTable(AcDbSortentsTable*& table, AcDb::OpenMode mode, bool createIfNecessary = false);
  bool isLayout() const;
  // The block's base point (the world origin at first), filed; DXF writes it as the block's 10 point.
  AcGePoint3d origin() const { return m_origin; }
  // Needs write access; eInvalidInput for a point that is not finite.
  [[nodiscard]] Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
  // The insertion-unit code of the block's contents (0 unitless at first, 0..20 as INSUNITS; filed after
  // the origin). Needs write access; eInvalidInput (unchanged) outside the range.
  Adesk::Int16 blockInsertUnits() const { return m_insertUnits; }
  [[nodiscard]] Acad::ErrorStatus setBlockInsertUnits(Adesk::Int16 units);
  // The layout of a space (Host/AcDbLayout.h); null for other blocks. Model and paper space get theirs
  // with the database's layouts, made on first need (AcDbDatabase::layoutDictionaryId).
  AcDbObjectId getLayoutId() const;
  // Needs write access; eInvalidInput for an id that is neither null nor a layout.
  [[nodiscard]] Acad::ErrorStatus setLayoutId(AcDbObjectId layoutId);
  // Whether an entity of the block (erased ones skipped) is an attribute definition.
  bool hasAttributeDefinitions() const;
  // ---- External references ----
  // A block that stands for an external reference: an attachment or an overlay of another drawing.
  // The mark is filed; the overlay flag, the state, the path and the reference's database are not (a
  // drawing read back holds its references unresolved). Tests attach saved drawings
  // (kvs::testing::host::attachXref) or only mark a block (kvsSetFromExternalReference: an unresolved
  // attachment without a path).
  bool isFromExternalReference() const { return m_fromXref; }
  bool isFromOverlayReference() const { return m_fromXref && m_xref.overlay; }
  void kvsSetFromExternalReference(bool fromXref);
  // kXrfNotAnXref for a block that is no reference; kXrfResolved while its database is loaded.
  AcDb::XrefStatus xrefStatus() const { return m_fromXref ? m_xref.status : AcDb::kXrfNotAnXref; }
  // The path the reference was attached from ("" for none); valid while the record lives.
  Acad::ErrorStatus pathName(const ACHAR*& path) const;
  // The reference's database (a side database read from the path, deleted with the record); null for a
  // block that is no resolved reference.
  AcDbDatabase* xrefDatabase(bool includeUnresolved = false) const;
  // Test control: marks the block as a reference with its state, path and database (taken over; the
  // record deletes it). Needs write access once resident.
  void kvsSetExternalReference(bool overlay, AcDb::XrefStatus status, const ACHAR* path, AcDbDatabase* xrefDb);
  // Test control and binding: the block is no reference any more (its database, when any, is kept
  // until the record is deleted).
  void kvsClearExternalReference();
  // The ids of the block references (not erased) of the record's database that show this block, in
  // the order the database holds them; the flags are accepted and ignored (the stand-in has no nested
  // references to follow). eNoDatabase for a record that is not resident.
  Acad::ErrorStatus getBlockReferenceIds(AcDbObjectIdArray& ids, bool directOnly = true,
                                         bool forceValidity = false) const;
  ~AcDbBlockTableRecord() override;
  // Entity ids appended so far (erased ones included).
  const std::vector<AcDbObjectId>& kvsEntityIds() const { return m_entities; }
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  std::function<void()> kvsRecordSnapshot() override;

 private:
  friend class kvs::standin::host::DefaultDrawing;
  std::vector<AcDbObjectId> m_entities;
  bool m_fromXref = false;
  AcDbObjectId m_layoutId;
  AcGePoint3d m_origin;
  Adesk::Int16 m_insertUnits = 0;
  struct Xref {
    bool overlay = false;
    AcDb::XrefStatus status = AcDb::kXrfUnresolved;
    std::u16string path;
    AcDbDatabase* database = nullptr;  // owned
    AcDbDatabase* retired = nullptr;   // owned: the database of a reference since bound
  } m_xref;
};

// ---- Tables ----------------------------------------------------------------------------------

// An iterator over a table's records, in the order they were added.
class KVS_HOST_API AcDbSymbolTableIterator {
 public:
  virtual ~AcDbSymbolTableIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
  Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode, bool openErased = false) const;
  // Typed form: eNotThatKindOfClass (nothing left open) for a record of another class.
  template <class Record>
  Acad::ErrorStatus getRecord(Record*& record, AcDb::OpenMode mode, bool openErased = false) const {
    AcDbSymbolTableRecord* base = nullptr;
    record = nullptr;
    Acad::ErrorStatus status = getRecord(base, mode, openErased);
    if (status != Acad::eOk) return status;
    record = Record::cast(base);
    if (record) return Acad::eOk;
    base->close();
    return Acad::eNotThatKindOfClass;
  }

 private:
  friend class AcDbSymbolTable;
  explicit AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids);
  kvs::standin::host::IdCursor m_cursor;
};
using AcDbLayerTableIterator = AcDbSymbolTableIterator;
using AcDbLinetypeTableIterator = AcDbSymbolTableIterator;
using AcDbTextStyleTableIterator = AcDbSymbolTableIterator;
using AcDbDimStyleTableIterator = AcDbSymbolTableIterator;
using AcDbRegAppTableIterator = AcDbSymbolTableIterator;
using AcDbBlockTableIterator = AcDbSymbolTableIterator;
using AcDbViewportTableIterator = AcDbSymbolTableIterator;

// A table of named records.
class KVS_HOST_API AcDbSymbolTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTable)
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                          bool openErased = false) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  // See the notes at the top; a record of another kind than the table's answers eWrongObjectType.
  [[nodiscard]] Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
  [[nodiscard]] Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
  Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Record ids in order (erased ones included).
  const std::vector<AcDbObjectId>& kvsRecordIds() const { return m_records; }

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  // Whether the record is of the table's kind.
  virtual bool Accepts(const AcDbSymbolTableRecord& record) const = 0;

 private:
  friend class kvs::standin::host::DefaultDrawing;
  std::vector<AcDbObjectId> m_records;
};

// The typed tables: getAt and add with their own record class.
#define KVS_HOST_DECLARE_SYMBOL_TABLE(TABLE, RECORD)                                                  \
  class KVS_HOST_API TABLE : public AcDbSymbolTable {                                                \
   public:                                                                                          \
    ACRX_DECLARE_MEMBERS(TABLE)                                                                     \
    using AcDbSymbolTable::getAt;                                                                   \
    Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& record, AcDb::OpenMode mode,                 \
                            bool openErased = false) const {                                        \
      AcDbSymbolTableRecord* base = nullptr;                                                         \
      const Acad::ErrorStatus status = AcDbSymbolTable::getAt(name, base, mode, openErased);         \
      record = RECORD::cast(base);                                                                   \
      if (!base || record) return status;                                                           \
      base->close(); /* a record of another kind, as a damaged drawing may list */                   \
      return Acad::eNotThatKindOfClass;                                                             \
    }                                                                                               \
                                                                                                    \
   protected:                                                                                       \
    bool Accepts(const AcDbSymbolTableRecord& record) const override {                              \
      return RECORD::cast(&record) != nullptr;                                                       \
    }                                                                                               \
  };

KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord)
KVS_HOST_DECLARE_SYMBOL_TABLE(AcDbViewportTable, AcDbViewportTableRecord)

// The names of the two spaces.
inline constexpr const ACHAR* ACDB_MODEL_SPACE = u"*Model_Space";
inline constexpr const ACHAR* ACDB_PAPER_SPACE = u"*Paper_Space";

// Checks a symbol name by the host's rules: not empty, at most 255 characters, no control character,
// none of < > / \ " : ; ? * , = ` and no "|" unless pipeAllowed is non-zero. RTNORM when valid, else
// RTERROR.
KVS_HOST_API int acdbSNValid(const ACHAR* name, int pipeAllowed);
