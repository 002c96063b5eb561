// CKvDocument: the platform document of one host drawing (a top document) or of one block table record
// of it (a sub-document: model space, a layout, an external reference or another block).
//
// Implementation notes: documents are registered with the platform object manager, which owns them;
// the documents manager keeps only a table from database to work id. A document owning its database
// deletes it when destroyed. The members are defined in several files: CKvDocument.cpp (identity, kind,
// close, params), CKvDocumentAdd.cpp (adding platform objects), CKvDocumentData.cpp (named streams and blobs,
// the document settings), CKvDocumentProperties.cpp (the property source part), CKvDocumentSpaces.cpp
// (layouts, blocks, activation, bounds), CKvDocumentCopies.cpp (copies into another document),
// CKvDocumentFiles.cpp (saving), CKvDocumentXrefs.cpp (external references), CKvDocumentSettings.cpp
// (layer checks, undo recording, erased objects, summary information, albums) and CKvDocumentUcs.cpp.
// Slots whose behaviour comes with later work keep the interface's default bodies, or answer E_NOTIMPL
// where the interface has none.
#pragma once

#include <IKvDocuments.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsPtr.h>

#include <Host/AcDb.h>

#include <cstddef>

class AcDbObject;

// The parameter object of a document (IKvDocumentParams, CLSID_KvDocumentParams) is declared in
// IKvDocuments.h.

// Kind bits of a document (slot 11).
inline constexpr DWORD KVS_DOC_KIND_TOP = 8;
inline constexpr DWORD KVS_DOC_KIND_SUB = 24;
inline constexpr DWORD KVS_DOC_KIND_LAYOUT = 56;
inline constexpr DWORD KVS_DOC_KIND_MODEL = 120;
inline constexpr DWORD KVS_DOC_KIND_XREF = 152;

// The document's own failures (the bound objects' KVS_E_CHANGE_REFUSED shares the first number with
// another meaning): a symbol table that does not open for write, a name already in use.
inline constexpr HRESULT KVS_E_DOC_BLOCK_TABLE_LOCKED = static_cast<HRESULT>(0x8004BA1E);
inline constexpr HRESULT KVS_E_DOC_NAME_TAKEN = static_cast<HRESULT>(0x8004BA1F);

class CKvDocument : public IKvDocument {
 public:
  CKvDocument();
  ~CKvDocument() override;
  CKvDocument(const CKvDocument&) = delete;
  CKvDocument& operator=(const CKvDocument&) = delete;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // IKvDocument's id is answered by the interface; the class id {7BB843AF-...} answers this object.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const kvsWorkID& getWorkID() override { return m_idDocument; }

  // ---- IKvPropertySource part (CKvDocumentProperties.cpp) ----
  // Kind 8192: the drawing's custom summary information; 16384: the document's named streams.
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;  // E_NOTIMPL

  // ---- IKvDocument ----
  // 0: a reference's space answers its path, a layout its layout name ("Model" for model space).
  HRESULT getName(KvsStringW& name) override;                  // 0
  // 1: a reference's space answers the path it is loaded from.
  HRESULT getFilePath(KvsStringW& path) override;              // 1
  // 2: gives a reference a new path and reloads it; the document then works on the new drawing.
  HRESULT setXrefPath(const WCHAR* path) override;             // 2
  IKvDocumentPtr GetParentDocument() override;                 // 3
  kvsWorkID getKey() override;                                 // 4
  bool isSub() override { return !m_idTop.isNull(); }          // 5
  bool IsLayoutSpace() override { return m_bLayout; }          // 7
  bool ownsDatabase() override { return m_bOwnDatabase; }      // 8
  bool isModel() override { return m_bModel; }                 // 10
  DWORD GetKindFlags() override;                               // 11
  HRESULT getObjByFilter(KvsArray<kvsWorkID>& objects, KvsObjectFilter& filter, void* reserved) override;  // 12 (CKvDocumentFilter.cpp)
  HRESULT Activate() override;                                 // 13
  HRESULT Save(const WCHAR* path) override;                    // 14
  HRESULT Close(bool save) override;                           // 15
  HRESULT CloseWithoutSaving(bool save) override;              // 16: slot 15 with false
  HRESULT getCurrentSpace(IKvDocumentPtr& space) override;     // 17
  HRESULT CreateSheetDocument(IKvDocumentPtr* sheet, const WCHAR* name) override;  // 18
  HRESULT createBlock(IKvDocumentPtr* block, const WCHAR* name, bool makeUnique) override;  // 21
  HRESULT getSubDocumentIds(KvsArray<kvsWorkID>& ids, bool layouts) override;             // 22
  HRESULT getSubDocuments(KvsArray<IKvDocumentPtr>& documents, bool layouts) override;    // 23
  HRESULT getBlockId(kvsWorkID& id, const WCHAR* blockName, IKvDocument* source) override;  // 24
  // 13, 18, 19, 21-25 (CKvDocumentSpaces.cpp).
  HRESULT deleteSheet(IKvDocument* sheet) override;          // 19
  HRESULT eraseSubDocument(IKvDocument* document) override;  // 25
  // 26-30: external references (CKvDocumentXrefs.cpp). 27 answers E_OUTOFMEMORY past 32 nested levels.
  HRESULT getXrefDocuments(KvsArray<IKvDocumentPtr>& documents) override;  // 26
  HRESULT repathXrefs(const WCHAR* oldPath, const WCHAR* newPath) override;  // 27
  HRESULT attachXref(const WCHAR* fileName, const WCHAR* blockName, kvsWorkID& id) override;  // 28
  HRESULT reloadXref() override;                               // 29
  HRESULT bindXref(bool insert) override;                      // 30
  // 31-35: named blobs and streams (CKvDocumentData.cpp). A sub-document's streams live only in its block
  // table record, whatever the dictionary flag; a record that does not open answers E_FAIL
  // (E_ACCESSDENIED when its drawing is not locked) and nothing changes.
  HRESULT writeData(const WCHAR* name, const void* data, DWORD size) override;
  HRESULT writeCustomData(const WCHAR* name, IKvsStream* stream, bool intoDictionary = false) override;
  HRESULT readData(const WCHAR* name, KvsArray<BYTE>& data) override;
  HRESULT readCustomData(const WCHAR* name, IKvsStream* stream, bool fromDictionary = false) override;
  HRESULT getCustomDataNames(KvsArray<KvsStringW>& names, bool fromDictionary = false) override;
  bool CheckLayerWritable(const WCHAR* layerName) override;    // 36
  // 37: a new native view of the document (E_OUTOFMEMORY, with a null view, when it cannot be made); a
  // test may install a hook that makes it instead.
  HRESULT CreateView(IKvsNativeViewPtr& view) override;        // 37
  using CreateViewHook = HRESULT (*)(CKvDocument& document, IKvsNativeViewPtr& view);
  // Installs the maker of native views (null: none) and answers the one it replaces.
  static CreateViewHook SetCreateViewHook(CreateViewHook hook);
  // 41: puts a platform object into the drawing (CKvDocumentAdd.cpp).
  HRESULT AddObjectToDocument(IKvObject* object) override;     // 41
  // 39: the block record's origin, (0, 0, 0) for a top document or a record that does not open.
  KvGePoint3d getBlockOrigin() override;                       // 39
  // 40: the extents of the space's entities, walked again only after SetBoundsDirty (E_NOTIMPL for a
  // top document).
  HRESULT getBounds(kvsBoundBlock& bounds) override;           // 40
  // The space changed: slot 40 walks its entities again at its next call.
  void SetBoundsDirty() { m_bBoundsDirty = true; }
  // 49, 50: copies into another document (CKvDocumentCopies.cpp).
  HRESULT CopyDocumentTo(IKvDocument* target, const WCHAR* blockName, const KvGeMatrix3d* matrix) override;
  HRESULT CopyObjectsTo(const KvsArray<kvsWorkID>& ids, IKvDocument* target, const WCHAR* blockName,
                        const KvGeMatrix3d* matrix) override;
  // 46: the host editor's current user coordinate system as a platform matrix; E_FAIL (logged, the
  // matrix unchanged) when the host cannot give it (CKvDocumentUcs.cpp).
  HRESULT GetUCS(KvGeMatrix3d& ucs) override;                  // 46
  // 47: makes the matrix the host editor's current user coordinate system; E_FAIL (logged) on refusal.
  HRESULT SetUCS(const KvGeMatrix3d& ucs) override;            // 47
  // 42, 43: the document's album through the outside album module (E_NOINTERFACE without it).
  HRESULT getAlbums(MComQIPtr<IKvObject, &IID_IKvObject>& albums) override;  // 42
  HRESULT setAlbum(IKvObject* album) override;                 // 43
  // 44: switches the database's undo recording off (disable) or on; S_FALSE when it is so already.
  HRESULT DisableUndoRecording(bool disable) override;         // 44
  IKvObject* params() override;                                // 52

  // ---- Own slots ----
  virtual bool isXref() { return m_bXref; }  // 58
  // 59: forgets the database (E_ACCESSDENIED when the document owns it, S_FALSE without one).
  virtual HRESULT DetachDatabase();
  // 60: brings back the erased host object of a platform object (S_FALSE when it is not erased).
  virtual HRESULT RestoreErasedObject(IKvObject* object);
  // 61-63: the drawing's custom summary information (keys, the text value of a key, set a key); an
  // unknown key gives E_INVALIDARG.
  virtual HRESULT getSummaryInfoKeys(KvsArray<KvsStringW>& keys);
  virtual HRESULT getSummaryInfo(const KvsStringW& key, KVSVariant& value);
  virtual HRESULT setSummaryInfo(const KvsStringW& key, const KVSVariant& value);
  // 64: removes the platform data from the drawing, keeping its identity (CKvDocumentData.cpp).
  virtual HRESULT cleanCustomData();

  // ---- Document settings (CKvDocumentData.cpp) ----
  // Writes "KvDocData" when it changed (S_FALSE otherwise or for a sub-document).
  HRESULT WriteDocData();
  // Reads "KvDocData" into the hatch values (S_FALSE when nothing is stored or for a sub-document).
  HRESULT ReadDocData();
  // Fills in the text height and hatch values not known yet; apply: set HPSPACE/HPSCALE scaled (E_FAIL,
  // reported, when the host refuses one).
  HRESULT SetHatchDefaults(bool apply);
  // Files object under key in the dictionary "KVS_DICT" of database's named-objects dictionary; id stays
  // null (reported) when the dictionary refuses it, and the object is then still the caller's.
  static void StoreInKvsDict(AcDbObject* object, AcDbObjectId& id, AcDbDatabase* database, const ACHAR* key);

  // ---- Gate access ----
  AcDbDatabase* database() const { return m_pDbBase; }
  const AcDbObjectId& tableRecordId() const { return m_idTableRecord; }
  const kvsWorkID& topId() const { return m_idTop; }
  // A reference's document working on the reference's own (loaded) drawing.
  bool HasXrefDrawing() const {
    return m_bXref && !m_idTableRecord.isNull() && m_pDbBase && m_pDbBase != m_idTableRecord.database();
  }
  // The work ids of the sub-documents made for this top document.
  const KvsArray<kvsWorkID>& subDocuments() const { return m_subDocuments; }
  void markDataChanged() { m_bDataChanged = true; }
  // Whether the transient graphics show this document's markers as spatial glyphs.
  bool WantsSpatialGlyphs() const { return m_bSpatialGlyphs; }

  // ---- Fields ----
  AcDbObjectId m_idTableRecord;     // block table record of a sub-document; null for a top document
  AcDbDatabase* m_pDbBase = nullptr;
  bool m_bOwnDatabase = false;      // made its database and deletes it
  bool m_bLayout = false;
  bool m_bXref = false;
  bool m_bModel = false;            // the layout "*Model_Space"
  bool m_bBoundsDirty = true;
  kvsWorkID m_idDocument;
  kvsWorkID m_idTop;                // null for a top document
  KvsArray<kvsWorkID> m_subDocuments;
  kvsBoundBlock m_bounds;
  MComQIPtr<IKvObject, &IID_IKvObject> m_params;
  double m_dTextHeight = -1.0;      // negative: not known yet
  double m_dHatchScale = -1.0;
  double m_dHatchSpace = -1.0;
  bool m_bDataChanged = false;      // "KvDocData" must be written again
  bool m_bSpatialGlyphs = false;    // markers drawn as spatial glyphs (a 3D view of the document)

 private:
  // Slot 41's steps by kind (CKvDocumentAdd.cpp). AlreadyInDrawing comes first for each kind: S_FALSE
  // when the object's host object is live in this drawing, else slot 60's answer.
  HRESULT AlreadyInDrawing(IKvObject* object);
  HRESULT AddToNamedObjects(IKvDbObject* pDbObj);
  HRESULT AddGeometry(IKvObject* object, const AcDbObjectId& idLayer);
  HRESULT AddEntity(IKvDbObject* pDbObj, const AcDbObjectId& idLayer);
  HRESULT AddToExtensionDictionary(IKvDbObject* pDbObj, AcDbObject* owner);
  HRESULT AddDimension(IKvObject* object, const AcDbObjectId& idLayer);
  // Slot 27 at a nesting depth (CKvDocumentXrefs.cpp).
  HRESULT RepathXrefs(const WCHAR* oldPath, const WCHAR* newPath, int depth);
};

// The implementing document of a platform object (no reference kept); null for anything else.
CKvDocument* AsDocument(IKvObject* object);
// The database's file name; "" when it has none.
const ACHAR* DatabaseFileName(const AcDbDatabase* database);
