// The document interfaces: IKvDocument (a drawing, or one space or block of it) and
// IKvDocumentsManager (finds, opens and makes documents and says which one is current).
//
// Implementation notes: both interfaces derive virtually from IKvObject (IKvDocument through
// IKvPropertySource), so an object has one IKvObject part. Each answers a query for its own id itself
// and passes any other id on (IKvDocument to IKvPropertySource, which passes it to IKvObject; the
// manager to IKvObject); each registers its id in the object's interface table when it is built.
// Objects are allocated with KvsNew and freed through KvsDelete by the deleting destructor. Virtual
// methods are declared in the order of the platform's tables, one slot each; slots without a role in
// this system keep numbered names. Three IKvDocument slots (getAlbums, get3dHistory,
// GetPreviewBlocksOfDocument) have their bodies in the control library (KvxCtl), so the class's table
// and type data live there; the class is exported so that callers built with hidden visibility bind
// to them.
#pragma once

#include <IKvObjects.h>
#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <KvsDefaults.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstddef>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// Types of the platform libraries and of other interfaces, named by pointer or reference here.
class IKvDocument;
class IKvsStream;
class IKvsNativeView;
class kvsBoundBlock;
// The filter record of getObjByFilter (flags, class list, layer list, bounds, box collector).
struct KvsObjectFilter;
// The 24-byte options record of the drawing file dialog.
struct KvsDwgFileOptions;

// The holders in which documents are passed.
using IKvDocumentPtr = MComQIPtr<IKvDocument, &IID_IKvDocument>;
using IKvsNativeViewPtr = MComQIPtr<IKvsNativeView, &IID_IKvsNativeView>;

// ---- IKvDocument -------------------------------------------------------------------------------------
// A platform document: a top document stands for one drawing, a sub-document for one block table
// record of it (model space, a layout, an external reference or another block). Texts passed in are
// wide texts; a null text stands for an empty one unless a slot says otherwise.
class KVS_KVXCTL_API IKvDocument : public virtual IKvPropertySource {
 public:
  IKvDocument() { AddInterface(IID_IKvDocument, this); }
  ~IKvDocument() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // Own id: this part, one reference added; any other id goes to IKvPropertySource's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IKvDocument) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvPropertySource::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDocument; }

  virtual HRESULT getName(KvsStringW& name) = 0;      // 0
  virtual HRESULT getFilePath(KvsStringW& path) = 0;  // 1
  // 2: sets the path of an external reference and reloads it.
  virtual HRESULT setXrefPath(const WCHAR* /*path*/) { return E_NOTIMPL; }
  // 3: the top document of a sub-document; empty for a top document.
  virtual IKvDocumentPtr GetParentDocument() = 0;
  // 4: the work id of the top document (a top document's own id).
  virtual kvsWorkID getKey() = 0;
  virtual bool isSub() = 0;  // 5
  // 6: true when the file path (slot 1) fails or has no folder (no separator, '\' or '/').
  virtual bool hasNoFullPath() {
    KvsStringW path;
    if (FAILED(getFilePath(path))) return true;
    return KvsFindLastPathSeparator(path.GetString()) == nullptr;
  }
  virtual bool IsLayoutSpace() = 0;  // 7
  virtual bool ownsDatabase() = 0;   // 8
  virtual bool _slot9() { return false; }
  virtual bool isModel() { return false; }  // 10
  // 11: the kind bits (8 top document, 24 sub-document, 56 layout, 120 model space, 152 external
  // reference).
  virtual DWORD GetKindFlags() { return 8; }
  // 12: the work ids (or, by the filter's flags, the class ids) of the space's entities that pass the
  // filter; S_FALSE when none.
  virtual HRESULT getObjByFilter(KvsArray<kvsWorkID>& objects, KvsObjectFilter& filter, void* reserved) = 0;
  virtual HRESULT Activate() = 0;                 // 13
  virtual HRESULT Save(const WCHAR* path) = 0;    // 14: an empty path saves in place
  // 15: closes the document; the default closes it through slot 16 with the same flag.
  virtual HRESULT Close(bool save) { return CloseWithoutSaving(save); }
  virtual HRESULT CloseWithoutSaving(bool save) = 0;  // 16
  virtual HRESULT getCurrentSpace(IKvDocumentPtr& space) = 0;  // 17
  // 18: a new layout and its document (sheet may be null); an empty name takes the first free one.
  virtual HRESULT CreateSheetDocument(IKvDocumentPtr* sheet, const WCHAR* name) = 0;
  // 19: deletes a layout (this document when sheet is null).
  virtual HRESULT deleteSheet(IKvDocument* /*sheet*/) { return E_NOTIMPL; }
  // 20: default: not implemented (logged), an empty pointer.
  virtual IKvDocumentPtr createSubDocument(const WCHAR* /*name*/) {
    KVS_LOGGED_NOTIMPL("IKvDocument", "createSubDocument");
    return IKvDocumentPtr();
  }
  // 21: a new block and its document (block may be null); a taken name is made unique on request.
  virtual HRESULT createBlock(IKvDocumentPtr* block, const WCHAR* name, bool makeUnique) = 0;
  // 22-24: the sub-documents (layouts or blocks) by id, as documents, and the work id of a block
  // (cloned from source when this drawing lacks it).
  virtual HRESULT getSubDocumentIds(KvsArray<kvsWorkID>& ids, bool layouts) = 0;
  virtual HRESULT getSubDocuments(KvsArray<IKvDocumentPtr>& documents, bool layouts) = 0;
  virtual HRESULT getBlockId(kvsWorkID& id, const WCHAR* blockName, IKvDocument* source) = 0;
  // 25: erases a sub-document (a layout or a block).
  virtual HRESULT eraseSubDocument(IKvDocument* /*document*/) { return E_NOTIMPL; }
  // 26: the external references; 27: re-paths them from oldPath to newPath.
  virtual HRESULT getXrefDocuments(KvsArray<IKvDocumentPtr>& /*documents*/) { return E_NOTIMPL; }
  virtual HRESULT repathXrefs(const WCHAR* /*oldPath*/, const WCHAR* /*newPath*/) { return E_NOTIMPL; }
  // 28-30: attach an external reference (id: its block), reload it, bind it.
  virtual HRESULT attachXref(const WCHAR* /*fileName*/, const WCHAR* /*blockName*/, kvsWorkID& /*id*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT reloadXref() { return E_NOTIMPL; }
  virtual HRESULT bindXref(bool /*insert*/) { return E_NOTIMPL; }
  // 31: writes a named blob (size 0 removes it); 32: a named stream (a null stream removes it).
  virtual HRESULT writeData(const WCHAR* name, const void* data, DWORD size) = 0;
  virtual HRESULT writeCustomData(const WCHAR* name, IKvsStream* stream, bool intoDictionary = false) = 0;
  // 33: reads a named blob; 34: a named stream into stream; 35: the names of the named streams.
  virtual HRESULT readData(const WCHAR* name, KvsArray<BYTE>& data) = 0;
  virtual HRESULT readCustomData(const WCHAR* name, IKvsStream* stream, bool fromDictionary = false) = 0;
  virtual HRESULT getCustomDataNames(KvsArray<KvsStringW>& names, bool fromDictionary = false) = 0;
  // 36: true when the layer (the current one for an empty name) is locked or cannot be checked.
  virtual bool CheckLayerWritable(const WCHAR* layerName) = 0;
  virtual HRESULT CreateView(IKvsNativeViewPtr& view) = 0;  // 37
  virtual HRESULT _slot38() { return E_NOTIMPL; }
  // 39: the origin of the space's block table record; the default gives (0, 0, 0).
  virtual KvGePoint3d getBlockOrigin() { return KvGePoint3d(0.0, 0.0, 0.0); }
  // 40: the bounds of the space's entities.
  virtual HRESULT getBounds(kvsBoundBlock& /*bounds*/) { return E_NOTIMPL; }
  // 41: puts a platform object into the document's drawing.
  virtual HRESULT AddObjectToDocument(IKvObject* object) = 0;
  // 42 (KvxCtl): the document's albums (an object answering IID_IKvAlbums); empties albums first.
  virtual HRESULT getAlbums(MComQIPtr<IKvObject, &IID_IKvObject>& albums);
  virtual HRESULT setAlbum(IKvObject* /*album*/) { return E_NOTIMPL; }  // 43
  // 44: switches the drawing's undo recording off (disable) or on.
  virtual HRESULT DisableUndoRecording(bool /*disable*/) { return E_NOTIMPL; }
  // 45 (KvxCtl): the document's 3D history (an object answering IID_IKv3dDocHistory); empties
  // history first.
  virtual HRESULT get3dHistory(MComQIPtr<IKvObject, &IID_IKvObject>& history);
  // 46, 47: the current user coordinate system. Defaults: not implemented (logged).
  virtual HRESULT GetUCS(KvGeMatrix3d& /*ucs*/) { return KVS_LOGGED_NOTIMPL("IKvDocument", "GetUCS"); }
  virtual HRESULT SetUCS(const KvGeMatrix3d& /*ucs*/) { return KVS_LOGGED_NOTIMPL("IKvDocument", "SetUCS"); }
  virtual HRESULT _slot48() { return 0; }
  // 49: copies this block into target; 50: copies objects into target (as a block of blockName, or
  // exploded without a name; matrix may be null). Defaults: E_FAIL.
  virtual HRESULT CopyDocumentTo(IKvDocument* /*target*/, const WCHAR* /*blockName*/,
                                 const KvGeMatrix3d* /*matrix*/) {
    return E_FAIL;
  }
  virtual HRESULT CopyObjectsTo(const KvsArray<kvsWorkID>& /*ids*/, IKvDocument* /*target*/,
                                const WCHAR* /*blockName*/, const KvGeMatrix3d* /*matrix*/) {
    return E_FAIL;
  }
  // 51 (KvxCtl): the work ids of the blocks that preview the document; empties blocks first.
  virtual HRESULT GetPreviewBlocksOfDocument(KvsArray<kvsWorkID>& blocks);
  // 52: the document's parameter object (shared by a top document and its sub-documents), not
  // counted for the caller. Default: not implemented (logged), null.
  virtual IKvObject* params() {
    KVS_LOGGED_NOTIMPL("IKvDocument", "params()");
    return nullptr;
  }
  virtual HRESULT _slot53() { return 0; }
  virtual HRESULT _slot54() { return 0; }
  virtual HRESULT _slot55() { return 0; }
  virtual HRESULT _slot56() { return E_NOTIMPL; }
  // 57: default: empties text, S_FALSE.
  virtual HRESULT _slot57(DWORD /*kind*/, KvsStringW& text) {
    text.Empty();
    return S_FALSE;
  }
};

// ---- IKvDocumentParams -------------------------------------------------------------------------------
// The parameter object of a document, made by the object manager. Its class id names its interface
// too; the document calls its first operation with the top document it serves. Slots the system does
// not call carry numbered placeholders.
inline constexpr CLSID CLSID_KvDocumentParams = KvsPlatformGuid(0x00000050, KVS_GUID_GROUP_OBJECT_MODEL);
inline constexpr IID IID_IKvDocumentParams = CLSID_KvDocumentParams;
// The document parameter naming the hidden layers (a string list of layer names).
inline constexpr std::int32_t KVS_PARAM_HIDDEN_LAYERS = 1034;

// A layer's definition as a document's parameters give it: colour word, lineweight word, linetype
// name, description and whether it plots. A new record holds the defaults a layer has without one.
struct KvsLayerDefinition {
  DWORD color = 0xFFFFFF;
  std::int32_t lineWeight = -5;
  KvsStringW linetype;
  KvsStringW description;
  bool plottable = true;
};

struct IKvDocumentParams : public virtual IKvObject {
  virtual HRESULT SetDocument(IKvDocument* document) = 0;  // 0
  // 1: the value of a document parameter under the flags (the system reads with 0x8000) into value:
  // S_OK; S_FALSE with an empty value for a parameter the object does not know. Default: E_NOTIMPL,
  // value emptied.
  virtual HRESULT GetParam(std::int32_t /*id*/, DWORD /*flags*/, KVSVariant& value) {
    value.SetType(KVSVariant::kKvsEmpty);
    return E_NOTIMPL;
  }
  // 2: makes the parameters' options window as a child of parent into window (null when none is
  // made); 3: closes it. The window tells its parent of a change with message 0x809 and applies the
  // changes on message 0x808. Default: E_NOTIMPL, no window.
  virtual HRESULT CreateOptionsWindow(HWND /*parent*/, HWND* window) {
    if (window) *window = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT CloseOptionsWindow() { return E_NOTIMPL; }
  virtual HRESULT _paramsSlot4() { return E_NOTIMPL; }
  virtual HRESULT _paramsSlot5() { return E_NOTIMPL; }
  virtual HRESULT _paramsSlot6() { return E_NOTIMPL; }
  virtual HRESULT _paramsSlot7() { return E_NOTIMPL; }
  // 8: the definition of the named layer into definition: 0 when the parameters define it, else a
  // non-zero code with definition unchanged. Default: E_NOTIMPL.
  virtual HRESULT GetLayerDefinition(const WCHAR* /*name*/, KvsLayerDefinition& /*definition*/) { return E_NOTIMPL; }
  virtual HRESULT _paramsSlot9() { return E_NOTIMPL; }
  // 10: gives another top document the parameters of the document this object serves.
  virtual HRESULT ApplyTo(IKvDocument* document) = 0;

 protected:
  ~IKvDocumentParams() override = default;
};

// ---- IKvDocumentsManager -----------------------------------------------------------------------------
// The one documents manager (gpKvDocManager): the document of the working drawing, the current
// document, documents by file name and id, opening and making drawings.
struct IKvDocumentsManager : public virtual IKvObject {
  IKvDocumentsManager() { AddInterface(IID_IKvDocumentsManager, this); }
  ~IKvDocumentsManager() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // Own id: this part, one reference added; any other id goes to IKvObject's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IKvDocumentsManager) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDocumentsManager; }

  // 0: the document of the working drawing (made when missing); empty without one.
  virtual IKvDocumentPtr GetWorkingDocument() = 0;
  // 1: the document of the working drawing's current space: slot 0's document when it is empty or a
  // sub-document, otherwise that document's current space (its slot 17).
  virtual IKvDocumentPtr GetCurrentSpaceDocument() {
    IKvDocumentPtr document = GetWorkingDocument();
    if (!document || document->isSub()) return document;
    IKvDocumentPtr space;
    document->getCurrentSpace(space);
    return space;
  }
  // 2: makes document the current one (null clears the override); 3: the current document.
  virtual HRESULT SetCurrentDocument(IKvDocument* document) = 0;
  virtual IKvDocumentPtr GetCurrentDocument() = 0;
  // 4: the open document of a file (null: slot 0's); 5: the document of a work id.
  virtual IKvDocumentPtr GetDocumentByFileName(const WCHAR* fileName) = 0;
  virtual IKvDocumentPtr GetDocumentById(const kvsWorkID& id) = 0;
  // 6: the documents of all open drawings (the array is emptied first).
  virtual HRESULT GetDocuments(KvsArray<IKvDocumentPtr>& documents) = 0;
  // 7: the drawing file dialog: path in (initial) and out (chosen), options in and out.
  virtual HRESULT DrawingFileDialog(KvsStringW& /*path*/, KvsDwgFileOptions* /*options*/) { return E_NOTIMPL; }
  // 8: opens the drawing at path (activating it on request; databaseOnly: without a window).
  virtual HRESULT OpenDocument(IKvDocumentPtr& document, const WCHAR* path, bool activate, bool databaseOnly) = 0;
  // 9: a new empty drawing held as a database only.
  virtual HRESULT NewDocument(IKvDocumentPtr& document) = 0;
  // 10: a new host drawing (reserved is not read), activated on request.
  virtual HRESULT NewHostDrawing(IKvDocumentPtr& document, const WCHAR* reserved, bool activate) = 0;
};
