// DXF groups of every database object (handle, reactors, extension dictionary, owner, xdata) and of
// every entity (the common properties).
#include "db/ObjectAccess.h"
#include "db/ObjectReactors.h"
#include "dxf/DxfFiling.h"
#include "dxf/DxfForm.h"
#include "xdata/XdataStore.h"

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <optional>
#include <string>
#include <vector>

KVS_HOST_DXF_FORM(AcDbObject)
KVS_HOST_DXF_FORM(AcDbEntity)
KVS_HOST_DXF_FORM(AcDbCurve)

using kvs::standin::host::DxfUnreadable;
using kvs::standin::host::HasDxfForm;
using kvs::standin::host::ObjectAccess;
using kvs::standin::host::ObjectReactors;
using kvs::standin::host::ReadDxfGroups;
using kvs::standin::host::XdataStore;

namespace {

constexpr const ACHAR* kReactorsBlock = u"{ACAD_REACTORS";
constexpr const ACHAR* kXdictionaryBlock = u"{ACAD_XDICTIONARY";
constexpr const ACHAR* kBlockEnd = u"}";

AcDbObjectId IdOf(const resbuf& rb) {
  AcDbObjectId id;
  id.setFromOldId(rb.resval.rlname[0]);
  return id;
}

// The name of the symbol table record behind an entity's layer or linetype id, unset when the id names no
// live record: the text layer() and linetype() answer, read in place instead of copied to the heap.
const ACHAR* DxfRecordName(const AcDbObjectId& id, const ACHAR* unset) {
  const AcDbObject* object =
      ObjectAccess::CheckExists(id, true) == Acad::eOk ? ObjectAccess::Stub(id)->object : nullptr;
  const auto* record = AcDbSymbolTableRecord::cast(object);
  const ACHAR* name = unset;
  if (record) record->getName(name);
  return name;
}

bool IsText(const resbuf& rb, const ACHAR* text) {
  return rb.resval.rstring && std::u16string_view(rb.resval.rstring) == text;
}

// What AcDbObject's groups hold once read.
struct ObjectGroups {
  std::vector<AcDbObjectId> reactors;
  AcDbObjectId extensionDictionary;
  std::optional<AcDbObjectId> owner;
};

// The items of one "102 {name" block up to its "102 }": reactor ids (330) and the extension
// dictionary (360) in their blocks; other applications' blocks are passed over. A block that does not
// end, or an item of another kind in a block of ours, is unreadable.
Acad::ErrorStatus ReadControlBlock(AcDbDxfFiler& filer, const std::u16string& name, ObjectGroups& read) {
  const bool reactors = name == kReactorsBlock;
  const bool xdictionary = name == kXdictionaryBlock;
  for (;;) {
    resbuf rb{};
    if (filer.readItem(&rb) != Acad::eOk) return DxfUnreadable(filer);
    if (rb.restype == AcDb::kDxfControlString) {
      return IsText(rb, kBlockEnd) ? Acad::eOk : DxfUnreadable(filer);
    }
    if (reactors) {
      if (rb.restype != AcDb::kDxfSoftPointerId) return DxfUnreadable(filer);
      read.reactors.push_back(IdOf(rb));
    } else if (xdictionary) {
      if (rb.restype != AcDb::kDxfHardOwnershipId) return DxfUnreadable(filer);
      read.extensionDictionary = IdOf(rb);
    }
  }
}

// The object's groups in the order written, each one optional; the first other group is left.
Acad::ErrorStatus ReadObjectGroups(AcDbDxfFiler& filer, ObjectGroups& read) {
  resbuf rb{};
  Acad::ErrorStatus status = filer.readItem(&rb);
  if (status == Acad::eOk && rb.restype == AcDb::kDxfHandle) status = filer.readItem(&rb);  // its own kept
  while (status == Acad::eOk && rb.restype == AcDb::kDxfControlString && rb.resval.rstring &&
         rb.resval.rstring[0] == u'{') {
    if (Acad::ErrorStatus block = ReadControlBlock(filer, rb.resval.rstring, read); block != Acad::eOk)
      return block;
    status = filer.readItem(&rb);
  }
  if (status == Acad::eEndOfFile) return Acad::eOk;
  if (status != Acad::eOk) return status;
  if (rb.restype == AcDb::kDxfSoftPointerId) {
    read.owner = IdOf(rb);
    return Acad::eOk;
  }
  return filer.pushBackItem();
}

}  // namespace

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!HasDxfForm(isA())) return Acad::eNotImplementedYet;
  AcDbHandle handle;
  getAcDbHandle(handle);
  filer->writeAcDbHandle(AcDb::kDxfHandle, handle);
  const std::vector<AcDbObjectId> reactors = persistentReactorIds();
  if (!reactors.empty()) {
    filer->writeString(AcDb::kDxfControlString, kReactorsBlock);
    for (const AcDbObjectId& id : reactors) filer->writeObjectId(AcDb::kDxfSoftPointerId, id);
    filer->writeString(AcDb::kDxfControlString, kBlockEnd);
  }
  if (!m_extensionDictionary.isNull()) {
    filer->writeString(AcDb::kDxfControlString, kXdictionaryBlock);
    filer->writeObjectId(AcDb::kDxfHardOwnershipId, m_extensionDictionary);
    filer->writeString(AcDb::kDxfControlString, kBlockEnd);
  }
  filer->writeObjectId(AcDb::kDxfSoftPointerId, m_ownerId);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!HasDxfForm(isA())) return Acad::eNotImplementedYet;
  // As for dwgInFields: a resident object must be open for write, a new one belongs to its maker.
  assertWriteEnabled();
  ObjectGroups read;
  if (Acad::ErrorStatus status = ReadObjectGroups(*filer, read); status != Acad::eOk) return status;
  if (read.owner) m_ownerId = *read.owner;
  m_extensionDictionary = read.extensionDictionary;
  // The list holds persistent entries only so far: it becomes the list read.
  delete m_pReactors;
  m_pReactors = nullptr;
  if (!read.reactors.empty()) {
    m_pReactors = new ObjectReactors;
    for (const AcDbObjectId& id : read.reactors) m_pReactors->AddPersistent(id);
  }
  return filer->filerStatus();
}

std::function<void()> AcDbObject::kvsDxfFilingSnapshot() {
  return [this, filed = kvsFilingSnapshot(), reactors = persistentReactorIds()]() {
    if (filed) filed();
    delete m_pReactors;
    m_pReactors = nullptr;
    if (reactors.empty()) return;
    m_pReactors = new ObjectReactors;
    for (const AcDbObjectId& id : reactors) m_pReactors->AddPersistent(id);
  };
}

Acad::ErrorStatus AcDbObject::dxfOut(AcDbDxfFiler* filer) const {
  if (Acad::ErrorStatus status = dxfOutFields(filer); status != Acad::eOk) return status;
  if (!m_pXdata) return filer->filerStatus();
  resbuf* xdata = xData(nullptr);
  if (!xdata) return Acad::eOutOfMemory;
  filer->writeResBuf(xdata);
  acutRelRb(xdata);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfIn(AcDbDxfFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  Acad::ErrorStatus status = dxfInFields(filer);
  resbuf* chain = nullptr;
  XdataStore* xdata = nullptr;
  if (status == Acad::eOk) status = filer->readXData(&chain);
  if (status == Acad::eOk) status = XdataStore::FromChain(chain, xdata);
  acutRelRb(chain);
  if (status != Acad::eOk) {
    if (status == Acad::eRecordNotReadable) DxfUnreadable(*filer);
    if (undo) undo();
    return status;
  }
  XdataStore::Free(m_pXdata);
  m_pXdata = xdata;
  return Acad::eOk;
}

// ---- AcDbEntity ------------------------------------------------------------------------------

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, u"AcDbEntity");
  filer->writeString(AcDb::kDxfLayerName, DxfRecordName(m_properties.layer, u"0"));
  filer->writeString(AcDb::kDxfLinetypeName, DxfRecordName(m_properties.linetype, u"ByLayer"));
  if (!m_properties.material.isNull()) filer->writeObjectId(AcDb::kDxfMaterial, m_properties.material);
  filer->writeInt16(AcDb::kDxfColor, static_cast<Adesk::Int16>(colorIndex()));
  if (m_properties.color.isByColor()) {
    const AcCmColor& color = m_properties.color;
    filer->writeInt32(AcDb::kDxfColorRGB,
                      static_cast<Adesk::Int32>((color.red() << 16) | (color.green() << 8) | color.blue()));
  }
  filer->writeInt16(AcDb::kDxfLineWeight, static_cast<Adesk::Int16>(m_properties.lineWeight));
  filer->writeDouble(AcDb::kDxfLinetypeScale, m_properties.linetypeScale);
  filer->writeInt16(AcDb::kDxfVisibility, static_cast<Adesk::Int16>(m_properties.visibility));
  if (!m_properties.transparency.isByLayer())
    filer->writeInt32(AcDb::kDxfAlpha, static_cast<Adesk::Int32>(m_properties.transparency.serializeOut()));
  return filer->filerStatus();
}

namespace {

// The common properties as read, applied only once every group was taken.
struct EntityGroups {
  std::optional<std::u16string> layer, linetype;
  std::optional<AcDbObjectId> material;
  std::optional<Adesk::Int16> colorIndex;
  std::optional<Adesk::Int32> rgb;
  std::optional<Adesk::Int16> lineWeight;
  std::optional<double> linetypeScale;
  std::optional<Adesk::Int16> visibility;
  std::optional<Adesk::Int32> transparency;
};

Acad::ErrorStatus TakeEntityGroup(const resbuf& rb, EntityGroups& read) {
  switch (rb.restype) {
    case AcDb::kDxfLayerName:
      read.layer = rb.resval.rstring ? rb.resval.rstring : u"";
      return Acad::eOk;
    case AcDb::kDxfLinetypeName:
      read.linetype = rb.resval.rstring ? rb.resval.rstring : u"";
      return Acad::eOk;
    case AcDb::kDxfMaterial:
      read.material = IdOf(rb);
      return Acad::eOk;
    case AcDb::kDxfColor:
      read.colorIndex = rb.resval.rint;
      return Acad::eOk;
    case AcDb::kDxfColorRGB:
      read.rgb = rb.resval.rlong;
      return Acad::eOk;
    case AcDb::kDxfLineWeight:
      read.lineWeight = rb.resval.rint;
      return Acad::eOk;
    case AcDb::kDxfLinetypeScale:
      read.linetypeScale = rb.resval.rreal;
      return Acad::eOk;
    case AcDb::kDxfVisibility:
      read.visibility = rb.resval.rint;
      return Acad::eOk;
    case AcDb::kDxfAlpha:
      read.transparency = rb.resval.rlong;
      return Acad::eOk;
    default:
      return Acad::eNotApplicable;
  }
}

}  // namespace

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
  using kvs::standin::host::ReadDxfAfterParent;
  using kvs::standin::host::ReadSubclass;
  auto parent = [&] { return AcDbObject::dxfInFields(filer); };
  return ReadDxfAfterParent(*this, *filer, parent, [&]() -> Acad::ErrorStatus {
    if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbEntity"); status != Acad::eOk) return status;
    EntityGroups read;
    Acad::ErrorStatus status =
        ReadDxfGroups(*filer, [&](const resbuf& rb) { return TakeEntityGroup(rb, read); });
    if (status != Acad::eOk) return status;
    // Each value goes through its setter, so what a setter refuses makes the groups unreadable.
    auto apply = [&](Acad::ErrorStatus result) {
      if (status == Acad::eOk && result != Acad::eOk) status = DxfUnreadable(*filer);
    };
    if (read.layer) apply(setLayer(read.layer->c_str()));
    if (read.linetype) apply(setLinetype(read.linetype->c_str()));
    if (read.material) apply(setMaterial(*read.material));
    if (read.colorIndex) apply(setColorIndex(static_cast<Adesk::UInt16>(*read.colorIndex)));
    if (read.rgb) {
      AcCmColor color;
      const auto word = static_cast<Adesk::UInt32>(*read.rgb);
      apply(word > 0xFFFFFF ? Acad::eInvalidInput
                            : color.setRGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF));
      if (status == Acad::eOk) apply(setColor(color));
    }
    if (read.lineWeight) apply(setLineWeight(static_cast<AcDb::LineWeight>(*read.lineWeight)));
    if (read.linetypeScale) apply(setLinetypeScale(*read.linetypeScale));
    if (read.visibility) apply(setVisibility(static_cast<AcDb::Visibility>(*read.visibility)));
    AcCmTransparency transparency;  // by layer when no 440 group was written
    if (read.transparency) apply(transparency.serializeIn(static_cast<Adesk::UInt32>(*read.transparency)));
    if (status == Acad::eOk) apply(setTransparency(transparency));
    return status;
  });
}
