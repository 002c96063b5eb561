// CKvBlockRef: construction, identity, the copy to and from the host reference, the stream and the
// factory.
#include "GateObjects/CKvBlockRef.h"

#include <CKvDbEntity.h>
#include <Host/AcDb.h>
#include <Host/AcDbAssocCore.h>
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <memory>

#include "GateObjects/CKvBlockRefSupport.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

using kvs::gate::blockref::OwnerEntity;

// Keeps a copy of a host block reference's state and moves it between the host, this object and a
// copy stream. readFromBlockRef refills placement, names, attributes and dynamic properties from
// an open reference; the setters change the copied fields, and writeToBlockRef later pushes the
// copy into a reference open for write. The stream pair write and read must agree on one field
// order, with the minor version telling which fields a block has. The dynamic-property lists are
// parallel, so one index from findPropName serves them all.
CKvBlockRef::CKvBlockRef() {
  entityFlags() = 4;
  m_cdReal = -100000.0;
}

// The lists and texts go in the reverse order of the fields; the bases follow.
CKvBlockRef::~CKvBlockRef() {
  m_attributes.RemoveAll();
  m_propInfos.RemoveAll();
  m_propValues.RemoveAll();
  m_propNames.RemoveAll();
  m_dynBlockName.Empty();
  m_blockName.Empty();
}

// Changes the copy; the host reference receives the point when writePlacement next runs, from
// writeToBlockRef or addToDocument.
HRESULT CKvBlockRef::setInsertPoint(const KvGePoint3d& point) {
  writeEnabled(0);
  m_insertPoint = point;
  return S_OK;
}

// addToDocument looks this name up in the block table. writeToBlockRef does not use it, so a new
// name does not move an existing host reference to another block.
HRESULT CKvBlockRef::setBlockName(const KvsStringW& name) {
  m_blockName = name;
  return S_OK;
}

HRESULT CKvBlockRef::setScale(double x, double y, double z) {
  writeEnabled(0);
  m_scale[0] = x;
  m_scale[1] = y;
  m_scale[2] = z;
  return S_OK;
}

// Callers pass 0, 1 or 2; any other axis reads as z.
double CKvBlockRef::getScale(unsigned axis) {
  return m_scale[axis < 2 ? axis : 2];
}

HRESULT CKvBlockRef::setRotation(double angle) {
  writeEnabled(0);
  m_rotation = angle;
  return S_OK;
}

// Hands out the matrix as readFromBlockRef copied it from the host. The placement setters do not
// recompute it, so it reflects the placement at that reading, not later edits of the copy.
HRESULT CKvBlockRef::getTransform(KvGeMatrix3d& matrix) {
  matrix = m_transform;
  return S_OK;
}

// Linear search in which the first of several equal names wins. Callers still compare the index
// with the size of the list they index, because names, values and infos are separate arrays and a
// stream read fills only the first two.
int CKvBlockRef::findPropName(const KvsStringW& name) const {
  for (int i = 0; i < m_propNames.GetSize(); ++i) {
    if (m_propNames[i] == name) return i;
  }
  return -1;
}

HRESULT CKvBlockRef::evalVariantToKvsVariant(const AcDbEvalVariant& from, KVSVariant& to) {
  switch (from.restype()) {
    case AcDbEvalVariant::kResText: {
      std::u16string text;
      from.getValue(text);
      to = KvsStringW(text.c_str());
      return S_OK;
    }
    case AcDbEvalVariant::kResReal: {
      double value = 0.0;
      from.getValue(value);
      to = value;
      return S_OK;
    }
    // Both widths end as one 32-bit platform integer, so the original width is lost;
    // writeToBlockRef sends every cached integer back as kInt32.
    case AcDbEvalVariant::kResInt16:
    case AcDbEvalVariant::kResInt32: {
      Adesk::Int32 value = 0;
      from.getValue(value);
      to = static_cast<std::int32_t>(value);
      return S_OK;
    }
    // A type without a case, such as a point, ends here. readFromBlockRef then leaves that
    // property out of its lists, and FillAllowedValues skips the value.
    default:
      return E_FAIL;
  }
}

namespace {

// The text an attribute holds: a multiline attribute's contents (empty without a multiline text), else
// its single-line text.
KvsStringW AttributeText(const AcDbAttribute* pA) {
  if (pA->isMTextAttribute()) {
    // The host returns a separate AcDbMText that the caller owns, so the unique_ptr has to free it
    // on both outcomes.
    const std::unique_ptr<AcDbMText> mtext(pA->getMTextAttribute());
    return mtext ? KvsStringW(mtext->kvsContents()) : KvsStringW();
  }
  const ACHAR* text = pA->textStringConst();
  return text ? KvsStringW(text) : KvsStringW();
}

// The property's allowed values sorted into the information: strings (kind 22), else integers (20),
// else reals (21); nothing when none converts.
void FillAllowedValues(const AcDbDynBlockReferenceProperty& property, KvPropertyInfo& info) {
  AcArray<AcDbEvalVariant> allowed(0, 8);
  if (property.getAllowedValues(allowed) != Acad::eOk || allowed.length() == 0) return;
  KvsArray<KvsStringW> texts;
  KvsArray<std::int32_t> integers;
  KvsArray<double> reals;
  for (int i = 0; i < allowed.length(); ++i) {
    KVSVariant value;
    if (FAILED(CKvBlockRef::evalVariantToKvsVariant(allowed[i], value))) continue;
    switch (value.GetType()) {
      case KVSVariant::kKvsString: texts.Add(KvsStringW(static_cast<const WCHAR*>(value))); break;
      case KVSVariant::kKvsInt: integers.Add(static_cast<std::int32_t>(value)); break;
      case KVSVariant::kKvsReal: reals.Add(static_cast<double>(value)); break;
      default: break;
    }
  }
  // One list wins and the others are dropped. Allowed values "A", 3 and 2.5 give kind 22 with the
  // single string "A"; 3 and 2.5 alone give kind 20 with the single integer 3.
  if (texts.GetSize() > 0) {
    info.values.StringArray() = texts;
    info.kind = 22;
  } else if (integers.GetSize() > 0) {
    info.values.IntArray() = integers;
    info.kind = 20;
  } else if (reals.GetSize() > 0) {
    info.values.DoubleArray() = reals;
    info.kind = 21;
  }
}

}  // namespace

// Nothing is rolled back on failure. The lists are emptied before the entity type is even checked,
// and by the time the block record fails to open or has no name, placement and attributes already
// hold the new values.
HRESULT CKvBlockRef::readFromBlockRef(AcDbEntity* pEnt) {
  m_propNames.RemoveAll();
  m_propValues.RemoveAll();
  m_propInfos.RemoveAll();
  m_attributes.RemoveAll();

  AcDbBlockReference* pBR = AcDbBlockReference::cast(pEnt);
  if (!pBR) return E_FAIL;
  m_insertPoint = ac2kv(pBR->position());
  const AcGeScale3d scale = pBR->scaleFactors();
  m_scale[0] = scale.sx;
  m_scale[1] = scale.sy;
  m_scale[2] = scale.sz;
  m_rotation = pBR->rotation();
  m_transform = ac2kv(pBR->blockTransform());

  if (AcDbObjectIterator* pAI = pBR->attributeIterator()) {
    for (pAI->start(); !pAI->done(); pAI->step()) {
      AcDbAttribute* pA = nullptr;
      CONTINUEERRIF(Acad::eOk != acdbOpenObject(pA, pAI->objectId(), AcDb::kForRead), E_FAIL);
      KvBlockAttribute record;
      record.tag = KvsStringW(pA->tagConst());
      record.value = AttributeText(pA);
      m_attributes.Add(record);
      pA->close();
    }
    delete pAI;
  }

  AcDbBlockTableRecord* pRecord = nullptr;
  if (acdbOpenObject(pRecord, pBR->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return E_FAIL;
  const ACHAR* name = nullptr;
  if (pRecord->getName(name) != Acad::eOk || !name) {
    pRecord->close();
    return E_FAIL;
  }
  m_blockName = KvsStringW(name);
  // Set before the dynamic test because the early return for an ordinary block leaves with this
  // value.
  m_isDynamic = false;
  m_isXref = pRecord->isFromExternalReference();

  const AcDbDynBlockReference dynamic(pBR->objectId());
  if (!dynamic.isDynamicBlock()) {
    pRecord->close();
    return S_OK;
  }
  m_isDynamic = true;
  AcDbBlockTableRecord* pDefinition = nullptr;
  if (acdbOpenObject(pDefinition, dynamic.dynamicBlockTableRecord(), AcDb::kForRead) == Acad::eOk) {
    const ACHAR* dynamicName = nullptr;
    if (pDefinition->getName(dynamicName) == Acad::eOk && dynamicName) m_blockName = KvsStringW(dynamicName);
    // A dynamic reference points at a block record of its own, whose name goes here, while
    // m_blockName takes the name of the dynamic definition. The name pointer came from pRecord,
    // which is why that record stays open until after this use.
    m_dynBlockName = KvsStringW(name);
    pDefinition->close();
  }

  AcArray<AcDbDynBlockReferenceProperty> properties(0, 8);
  dynamic.getBlockProperties(properties);
  for (int i = 0; i < properties.length(); ++i) {
    const AcDbDynBlockReferenceProperty& property = properties[i];
    KVSVariant value;
    // This skip has to come before the first Add. Name, value and info are then added together or
    // not at all, which keeps index i on the same property in all three lists.
    if (FAILED(evalVariantToKvsVariant(property.value(), value))) continue;
    m_propNames.Add(KvsStringW(property.propertyName().c_str()));
    m_propValues.Add(value);
    KvPropertyInfo info;
    if (property.readOnly()) info.flags |= KVS_PROPERTY_READONLY;
    info.description = KvsStringW(property.description().c_str());
    FillAllowedValues(property, info);
    m_propInfos.Add(info);
  }
  pRecord->close();
  return S_OK;
}

bool CKvBlockRef::writePlacement(AcDbBlockReference* pBR) const {
  // Saved before the first setter, as the undo below needs them. If scale 2 is accepted over an
  // old 1 and the rotation is then refused, the scale goes back to 1. The position needs no saved
  // value because it is set last.
  const AcGeScale3d oldScale = pBR->scaleFactors();
  const double oldRotation = pBR->rotation();
  if (pBR->setScaleFactors(AcGeScale3d(m_scale[0], m_scale[1], m_scale[2])) != Acad::eOk) return false;
  // The old values put back are the host's own.
  if (pBR->setRotation(m_rotation) != Acad::eOk) {
    (void)pBR->setScaleFactors(oldScale);
    return false;
  }
  if (pBR->setPosition(kv2ac(m_insertPoint)) != Acad::eOk) {
    (void)pBR->setRotation(oldRotation);
    (void)pBR->setScaleFactors(oldScale);
    return false;
  }
  return true;
}

// Placement goes first so that a refusal there returns before any attribute or dynamic property
// has been touched. Past that point the work carries on through single refusals.
HRESULT CKvBlockRef::writeToBlockRef(AcDbEntity* pEnt) {
  AcDbBlockReference* pBR = AcDbBlockReference::cast(pEnt);
  RETERRIF(pBR == NULL, E_INVALIDARG);
  RETERRIF(!writePlacement(pBR), E_FAIL);

  // A refused attribute text or property value is reported and answered once the rest is written.
  HRESULT hr = S_OK;
  if (m_attributes.GetSize() > 0) {
    if (AcDbObjectIterator* pAI = pBR->attributeIterator()) {
      for (pAI->start(); !pAI->done(); pAI->step()) {
        AcDbAttribute* pA = nullptr;
        CONTINUEERRIF(Acad::eOk != acdbOpenObject(pA, pAI->objectId(), AcDb::kForWrite), E_FAIL);
        if (!pA->hasFields()) {
          const KvsStringW tag(pA->tagConst());
          for (int i = 0; i < m_attributes.GetSize(); ++i) {
            if (m_attributes[i].tag != tag) continue;
            bool taken = true;
            if (pA->isMTextAttribute()) {
              const std::unique_ptr<AcDbMText> mtext(pA->getMTextAttribute());
              // getMTextAttribute gives a detached text, so changed contents reach the attribute
              // only through setMTextAttribute. When there is no multiline text, the attribute
              // stays as it is and this does not count as a refusal.
              if (mtext)
                taken = mtext->setContents(m_attributes[i].value.GetString()) == Acad::eOk &&
                        pA->setMTextAttribute(mtext.get()) == Acad::eOk;
            } else {
              taken = pA->setTextString(m_attributes[i].value.GetString()) == Acad::eOk;
            }
            LOGERRIF_OPER(!taken, E_FAIL);
            // The first cached record with the tag decides; later records with the same tag are
            // not looked at for this attribute.
            break;
          }
        }
        pA->close();
      }
      delete pAI;
    }
  }

  if (!m_isDynamic || m_propNames.GetSize() == 0) return hr;
  AcArray<AcDbDynBlockReferenceProperty> properties(0, 8);
  AcDbDynBlockReference(pBR->objectId()).getBlockProperties(properties);
  for (int i = properties.length() - 1; i >= 0; --i) {
    // A read-only property keeps its value: the host refuses any.
    if (properties[i].readOnly()) continue;
    const int at = findPropName(KvsStringW(properties[i].propertyName().c_str()));
    // A host property without a cached value keeps its own. That includes those readFromBlockRef
    // left out because their type did not convert.
    if (at < 0 || at >= m_propValues.GetSize()) continue;
    KVSVariant cached = m_propValues[at];
    AcDbEvalVariant value;
    bool given = true;
    switch (cached.GetType()) {
      case KVSVariant::kKvsInt:
        value = AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, static_cast<std::int32_t>(cached));
        break;
      case KVSVariant::kKvsReal: value = AcDbEvalVariant(static_cast<double>(cached)); break;
      case KVSVariant::kKvsRealArray:
        // Only an array of exactly two reals can stand for a 2D point: {3.0, 4.0} becomes the
        // point (3, 4), while three reals leave the property alone.
        given = cached.DoubleArray().GetSize() == 2;
        if (given) value = AcDbEvalVariant(AcGePoint2d(cached.DoubleArray()[0], cached.DoubleArray()[1]));
        break;
      case KVSVariant::kKvsString: value = AcDbEvalVariant(static_cast<const WCHAR*>(cached)); break;
      case KVSVariant::kKvsPoint: value = AcDbEvalVariant(kv2ac(static_cast<KvGePoint3d>(cached))); break;
      default: given = false; break;
    }
    // The given test comes first, so a cached type with no host form is passed over without
    // calling setValue and without being reported.
    LOGERRIF_OPER(given && properties[i].setValue(value) != Acad::eOk, E_FAIL);
  }
  return hr;
}

// Asks the host rather than the copy, and refreshes the copy on the way. A point set by
// setInsertPoint but not yet written to the host is therefore replaced by the host's position.
HRESULT CKvBlockRef::getInsertPoint(KvGePoint3d& point) {
  const MObjPtr<CKvDbEntity> pDbEnt = kvs::gate::blockref::ImplementingObject(owner());
  if (!pDbEnt) return E_FAIL;
  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, pDbEnt.p->m_acadId, AcDb::kForRead))) return E_FAIL;
  // This answer stands when the opened entity is not a block reference; the entity is closed below
  // in either case.
  HRESULT hr = E_FAIL;
  if (const AcDbBlockReference* pBR = AcDbBlockReference::cast(pEnt)) {
    m_insertPoint = ac2kv(pBR->position());
    point = m_insertPoint;
    hr = S_OK;
  }
  CloseObject(pEnt);
  return hr;
}

HRESULT CKvBlockRef::write(IKvsStream* pStream) {
  HRESULT hr = pStream->putVersion(1, 3, 0);
  // Other stream modes get only the version block, with no body. In both cases the first failing
  // call leaves hr failed and each later step is skipped, the block end included.
  if (SUCCEEDED(hr) && pStream->getMode() == KVS_STREAM_COPY) {
    kvsGeomEntArray geometry;
    // Without an owner the geometry stays empty, but the list is still written below, because read
    // expects it in that place.
    if (auto pDbEnt = OwnerEntity(owner())) pDbEnt->explode(geometry);
    if (SUCCEEDED(hr)) hr = pStream->writeString(m_blockName.GetString());
    if (SUCCEEDED(hr)) hr = pStream->writePoint(m_insertPoint);
    if (SUCCEEDED(hr)) hr = pStream->writeGeometryList(geometry);
    // The order from here on is tied to the minor version that read tests: the dynamic data
    // belongs to 1.1, rotation and scale to 1.2, the attributes to 1.3. A further field has to go
    // after them under a higher minor.
    if (SUCCEEDED(hr)) hr = pStream->writeBool(m_isDynamic);
    if (SUCCEEDED(hr)) hr = pStream->writeString(m_dynBlockName.GetString());
    if (SUCCEEDED(hr)) hr = pStream->writeStringArray(m_propNames);
    if (SUCCEEDED(hr)) hr = pStream->writeVariantArray(m_propValues);
    if (SUCCEEDED(hr)) hr = pStream->writeDouble(m_rotation);
    for (int i = 0; i < 3 && SUCCEEDED(hr); ++i) hr = pStream->writeDouble(m_scale[i]);
    if (SUCCEEDED(hr)) hr = pStream->writeInt(m_attributes.GetSize());
    for (int i = 0; i < m_attributes.GetSize() && SUCCEEDED(hr); ++i) {
      hr = pStream->writeString(m_attributes[i].tag.GetString());
      if (SUCCEEDED(hr)) hr = pStream->writeString(m_attributes[i].value.GetString());
    }
  }
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

// Everything is read into locals and taken only when the whole block reads, so a damaged block changes
// nothing. An attribute count is checked against what the stream still holds before anything is made.
HRESULT CKvBlockRef::read(IKvsStream* pStream) {
  std::int32_t major = 0, minor = 0;
  HRESULT hr = pStream->getVersion(&major, &minor);
  if (FAILED(hr)) return hr;
  // Only the major version is refused. A higher minor passes, and the fields known here are read
  // from it.
  if (major != 1) return KVS_E_STREAM_FORMAT;
  if (pStream->getMode() != KVS_STREAM_COPY) {
    hr = pStream->readVersionBlockEnd();
    return FAILED(hr) ? hr : S_OK;
  }

  KvsStringW blockName, dynBlockName;
  KvGePoint3d insertPoint;
  kvsGeomEntArray geometry;
  bool isDynamic = false;
  KvsArray<KvsStringW> propNames;
  KvsArray<KVSVariant> propValues;
  double rotation = 0.0;
  // These starting values stand in for fields an older block lacks. A 1.1 block ends with rotation
  // 0.0, scale (1, 1, 1) and no attributes, and these replace what the object held.
  double scale[3] = {1.0, 1.0, 1.0};
  KvsArray<KvBlockAttribute> attributes;

  hr = pStream->readString(blockName);
  if (SUCCEEDED(hr)) hr = pStream->readPoint(insertPoint);
  if (SUCCEEDED(hr)) hr = pStream->readGeometryList(geometry);
  if (SUCCEEDED(hr) && minor >= 1) {
    hr = pStream->readBool(isDynamic);
    if (SUCCEEDED(hr)) hr = pStream->readString(dynBlockName);
    if (SUCCEEDED(hr)) hr = pStream->readStringArray(propNames);
    if (SUCCEEDED(hr)) hr = pStream->readVariantArray(propValues);
  }
  if (SUCCEEDED(hr) && minor >= 2) {
    hr = pStream->readDouble(rotation);
    for (int i = 0; i < 3 && SUCCEEDED(hr); ++i) hr = pStream->readDouble(scale[i]);
  }
  if (SUCCEEDED(hr) && minor >= 3) {
    std::int32_t count = 0;
    hr = pStream->readInt(count);
    // Each attribute is two string items in the stream: a count of more than the bytes left can hold
    // cannot be right. The list grows as attributes are read, so its memory follows what was read.
    if (SUCCEEDED(hr) && !kvsStreamCountFits(pStream, count, 2 * kvsStreamMinItemSize(kMST_StringW)))
      hr = KVS_E_STREAM_FORMAT;
    for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
      KvBlockAttribute attribute;
      hr = pStream->readString(attribute.tag);
      if (SUCCEEDED(hr)) hr = pStream->readString(attribute.value);
      if (SUCCEEDED(hr)) attributes.Add(attribute);
    }
  }
  if (SUCCEEDED(hr)) hr = pStream->readVersionBlockEnd();
  if (FAILED(hr)) return hr;

  // From here nothing can return a failure, so the object changes only after the block end has
  // been read as well.
  m_blockName = blockName;
  m_insertPoint = insertPoint;
  // The geometry is kept only when there is an owner entity; both the covering and the original
  // cache then get the same list in place of their old contents.
  if (OwnerEntity(owner())) {
    covering().RemoveAll();
    covering().Append(geometry);
    m_2dOriginalCache.RemoveAll();
    m_2dOriginalCache.Append(geometry);
  }
  m_isDynamic = isDynamic;
  m_propNames.RemoveAll();
  m_propValues.RemoveAll();
  if (minor >= 1) {
    m_dynBlockName = dynBlockName;
    m_propNames.Append(propNames);
    m_propValues.Append(propValues);
  }
  m_rotation = rotation;
  for (int i = 0; i < 3; ++i) m_scale[i] = scale[i];
  m_attributes.RemoveAll();
  m_attributes.Append(attributes);
  return S_OK;
}

HRESULT CKvBlockRef::updateOriginalCache() {
  const auto pDbEnt = OwnerEntity(owner());
  // Checked before the cache is emptied, so without an owner the old cache survives.
  if (!pDbEnt) return E_FAIL;
  m_2dOriginalCache.RemoveAll();
  pDbEnt->explode(m_2dOriginalCache);
  return S_OK;
}

HRESULT CKvBlockRef::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Handled here because the class has two interface bases, and the caller must get the pointer to
  // this one. The AddRef gives the caller a reference to release; other ids go to the IKvBlockRef
  // base.
  if (riid == IID_IKvBlockRef2) {
    *ppv = static_cast<IKvBlockRef2*>(this);
    AddRef();
    return S_OK;
  }
  return IKvBlockRef::QueryInterface(riid, ppv);
}

HRESULT ReadBlockRefPart(IKvEntity* part, AcDbEntity* entity) {
  if (!part || !entity) return S_FALSE;
  auto* blockRef = dynamic_cast<CKvBlockRef*>(part);
  // S_FALSE is a success code, so a caller testing with FAILED does not take a part of another
  // kind for an error.
  return blockRef ? blockRef->readFromBlockRef(entity) : S_FALSE;
}

HRESULT NewKvBlockRef(IKvObject** object) {
  // Nowhere to hand the object to: nothing is made.
  if (!object) return E_INVALIDARG;
  // The class's operator new is noexcept, so when it returns null the language skips the
  // constructor and yields null instead of throwing.
  auto* made = new CKvBlockRef;  // null when the allocation fails
  *object = made ? static_cast<IKvObject*>(static_cast<IKvBlockRef2*>(made)) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}
