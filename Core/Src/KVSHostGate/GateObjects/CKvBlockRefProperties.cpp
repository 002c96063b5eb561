// CKvBlockRef: properties by name: the block names, the attributes by exact tag (typed by the markers of
// the upper-cased tag) and the dynamic block's properties.
#include "GateObjects/CKvBlockRef.h"
#include "GateUtils/HostAnswers.h"

#include <CKvDbEntity.h>
#include <Host/AcDb.h>
#include <Host/AcDbAssocCore.h>
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTyp.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "GateObjects/CKvBlockRefSupport.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "Resources/GateStrings.h"

using kvs::gate::blockref::ImplementingObject;

namespace {

// The platform id ConvertFromNative is given for a multiline attribute's text, and the factor and flags
// ConvertToNative is given for a text going into one.
constexpr DWORD kPlatformTextId = 4096;
constexpr double kNativeTextFactor = 0.75;
constexpr DWORD kNativeTextFlags = 0;

// The host block reference of the owner, opened in the mode for one operation; null when there is none.
class OwnerReference {
 public:
  // Opens through the host id the owner carries. An entity that opens but is not a block reference
  // leaves get() null while m_entity is still set, so it is closed all the same.
  OwnerReference(IKvDbObject* owner, AcDb::OpenMode mode) {
    const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner);
    if (!pDbEnt || FAILED(OpenObject(m_entity, pDbEnt.p->m_acadId, mode))) {
      // Reset so that the destructor does not close something that was never opened.
      m_entity = nullptr;
      return;
    }
    m_reference = AcDbBlockReference::cast(m_entity);
  }
  ~OwnerReference() {
    if (m_entity) CloseObject(m_entity);
  }
  // A copy would close the same entity a second time in its destructor.
  OwnerReference(const OwnerReference&) = delete;
  OwnerReference& operator=(const OwnerReference&) = delete;

  AcDbBlockReference* get() const { return m_reference; }

 private:
  AcDbEntity* m_entity = nullptr;
  AcDbBlockReference* m_reference = nullptr;
};

// Whether the whole text is a decimal integer in the 32-bit range (optional sign, digits only).
bool IsIntegerText(const KvsStringW& text, std::int32_t& value) {
  const std::u16string digits(text.GetString());
  std::size_t at = (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+')) ? 1 : 0;
  // Refuses an empty text and a lone sign. It also guarantees that digits[0] exists for the sign
  // test after the loop.
  if (at == digits.size()) return false;
  long long parsed = 0;
  for (; at < digits.size(); ++at) {
    if (digits[at] < u'0' || digits[at] > u'9') return false;
    parsed = parsed * 10 + (digits[at] - u'0');
    // The bound is one above INT32_MAX so that the digits of "-2147483648" get through. Testing
    // after each digit also keeps parsed far from overflowing, however long the text is.
    if (parsed > 2147483648LL) return false;
  }
  if (digits[0] == u'-') parsed = -parsed;
  // Settles the one magnitude the loop lets through too far: "2147483648" fails here, while
  // "-2147483648" is accepted.
  if (parsed > INT32_MAX || parsed < INT32_MIN) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// The text form a KVSVariant gives a boolean ("1" for true, "0" for false).
KvsStringW BoolText(bool value) {
  KVSVariant variant(value);
  return KvsStringW(static_cast<const WCHAR*>(variant));
}

// An attribute's text as a value, typed by the markers of the upper-cased tag.
void TypedAttributeValue(const KvsStringW& tag, const KvsStringW& text, KVSVariant& value) {
  // The plain text is the fallback. A text that does not fit its marker stays a string: "12a"
  // under a "#INT" tag comes back as "12a", and "yes" under "#BOOL" as "yes".
  value = text;
  KvsStringW upper = tag;
  upper.MakeUpper();
  // The first marker found in this order decides, so a tag with both "#VALUE" and "#INT" is read
  // as a real. KindOfTag tests in the same order, and the two must stay in step for kind and value
  // to agree.
  if (upper.Find(u"#VALUE") >= 0) {
    if (text.IsReal()) value = static_cast<double>(KVSVariant(text));
  } else if (upper.Find(u"#BOOL") >= 0) {
    if (text == BoolText(false))
      value = false;
    else if (text == BoolText(true))
      value = true;
  } else if (upper.Find(u"#INT") >= 0) {
    std::int32_t integer = 0;
    if (IsIntegerText(text, integer)) value = integer;
  }
}

// The kind the markers of an attribute definition's upper-cased tag give; the kind as it was otherwise.
std::int32_t KindOfTag(const KvsStringW& tag, std::int32_t kind) {
  KvsStringW upper = tag;
  upper.MakeUpper();
  if (upper.Find(u"#VALUE") >= 0) return 2;
  if (upper.Find(u"#BOOL") >= 0) return 4;
  if (upper.Find(u"#INT") >= 0) return 1;
  return kind;
}

}  // namespace

// Appends to the caller's list without clearing it or removing duplicates: first the tags read
// live from the host, then the cached dynamic names. Without a reachable reference the cached
// names alone are given, still with S_OK.
HRESULT CKvBlockRef::getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
  {
    const OwnerReference reference(owner(), AcDb::kForRead);
    if (AcDbBlockReference* pBR = reference.get()) {
      if (AcDbObjectIterator* pAI = pBR->attributeIterator()) {
        for (pAI->start(); !pAI->done(); pAI->step()) {
          AcDbAttribute* pA = nullptr;
          if (acdbOpenObject(pA, pAI->objectId(), AcDb::kForRead) != Acad::eOk) continue;
          names.Add(KvsStringW(pA->tagConst()));
          pA->close();
        }
        delete pAI;
      }
    }
  }
  names.Append(m_propNames);
  return S_OK;
}

// "#BOOL" compares the text with KVSVariant's text forms of false and true, "0" and "1".
HRESULT CKvBlockRef::getProperty(const KvsStringW& name, DWORD /*flags*/, KVSVariant& value) {
  // The fixed names are tested first, so an attribute or dynamic property that is also called
  // "Name" cannot be reached through this method.
  if (name == KvsStringW(u"BlockName") || name == KvsStringW(u"Name")) {
    value = m_blockName;
    return S_OK;
  }
  if (name == KvsStringW(u"DynBlockName")) {
    value = m_dynBlockName;
    return S_OK;
  }
  {
    // Attributes are read from the host at each call, not from m_attributes, so a text edited in
    // the drawing shows up at once. The surrounding block closes the reference before the dynamic
    // properties are searched.
    const OwnerReference reference(owner(), AcDb::kForRead);
    if (AcDbBlockReference* pBR = reference.get()) {
      if (AcDbObjectIterator* pAI = pBR->attributeIterator()) {
        bool found = false;
        for (pAI->start(); !pAI->done() && !found; pAI->step()) {
          AcDbAttribute* pA = nullptr;
          if (acdbOpenObject(pA, pAI->objectId(), AcDb::kForRead) != Acad::eOk) continue;
          const KvsStringW tag(pA->tagConst());
          if (tag == name) {
            KvsStringW text;
            if (pA->isMTextAttribute()) {
              const std::unique_ptr<AcDbMText> mtext(pA->getMTextAttribute());
              if (mtext && gpKvStyleManager)
                text = gpKvStyleManager->ConvertFromNative(mtext->kvsContents(), kPlatformTextId);
            } else {
              text = KvsStringW(pA->textStringConst());
            }
            TypedAttributeValue(tag, text, value);
            found = true;
          }
          pA->close();
        }
        // Freed before the return that follows, so a hit does not leak the iterator.
        delete pAI;
        if (found) return S_OK;
      }
    }
  }
  // Dynamic properties come last and from the copy, so they are as recent as the last host or
  // stream read, or the last setProperty that was accepted.
  const int at = findPropName(name);
  if (at >= 0 && at < m_propValues.GetSize()) {
    value = m_propValues[at];
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CKvBlockRef::getPropertyInfo(const KvsStringW& name, DWORD /*flags*/, KvPropertyInfo& info) {
  // Set before any lookup, so info.flags reads as read-only even when the name turns out unknown
  // and E_INVALIDARG is returned.
  info.flags = KVS_PROPERTY_READONLY;
  const bool blockName = name == KvsStringW(u"BlockName");
  if (blockName || name == KvsStringW(u"DynBlockName")) {
    info.kind = 0;
    info.displayName = KvsStringW(
        kvs::gate::LoadGateString(GetModuleInstance(), blockName ? kvs::gate::IDS_BLOCK_NAME : kvs::gate::IDS_DYN_BLOCK_NAME)
            .c_str());
    return S_OK;
  }
  {
    const OwnerReference reference(owner(), AcDb::kForRead);
    AcDbBlockTableRecord* pBlock = nullptr;
    // Searches the definitions in the block, not the attributes on the reference, because the
    // definition is what tells constant from variable.
    if (reference.get() && acdbOpenObject(pBlock, reference.get()->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
      bool found = false;
      AcDbBlockTableRecordIterator* pIter = nullptr;
      if (pBlock->hasAttributeDefinitions() && pBlock->newIterator(pIter) == Acad::eOk && pIter) {
        for (pIter->start(); !pIter->done() && !found; pIter->step()) {
          AcDbEntity* pEnt = nullptr;
          if (pIter->getEntity(pEnt, AcDb::kForRead) != Acad::eOk) continue;
          const auto* pDef = AcDbAttributeDefinition::cast(pEnt);
          if (pDef && KvsStringW(pDef->tagConst()) == name) {
            // Without a marker in the tag, the kind the caller passed in stays.
            info.kind = KindOfTag(name, info.kind);
            // addToDocument makes no attribute for a constant definition, so the reference has no
            // text of its own to change.
            info.flags = pDef->isConstant() ? KVS_PROPERTY_READONLY : 0;
            info.displayName = name;
            found = true;
          }
          pEnt->close();
        }
        delete pIter;
      }
      pBlock->close();
      if (found) return S_OK;
    }
  }
  const int at = findPropName(name);
  // m_propInfos is filled from the host but not by a stream read, so a name can be known while its
  // info is not; the bound check covers that. A hit replaces the whole info, including the flags
  // set at the start.
  if (at >= 0 && at < m_propInfos.GetSize()) {
    info = m_propInfos[at];
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CKvBlockRef::setProperty(const KvsStringW& name, DWORD /*flags*/, const KVSVariant& value) {
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  if (!pDbEnt) return E_FAIL;
  {
    // Read mode is enough for the iterator; each attribute is opened for write by itself in the
    // loop.
    const OwnerReference reference(owner(), AcDb::kForRead);
    if (AcDbBlockReference* pBR = reference.get()) {
      if (AcDbObjectIterator* pAI = pBR->attributeIterator()) {
        bool taken = false;
        bool refused = false;
        for (pAI->start(); !pAI->done() && !taken; pAI->step()) {
          AcDbEntity* pEnt = nullptr;
          if (FAILED(OpenObject(pEnt, pAI->objectId(), AcDb::kForWrite))) continue;
          auto* pA = AcDbAttribute::cast(pEnt);
          if (pA && KvsStringW(pA->tagConst()) == name) {
            KVSVariant copy = value;
            const KvsStringW text(static_cast<const WCHAR*>(copy));
            if (pA->isMTextAttribute()) {
              const KvsStringW native = gpKvStyleManager
                                            ? gpKvStyleManager->ConvertToNative(text.GetString(), kNativeTextFactor,
                                                                                kNativeTextFlags)
                                            : text;
              AcDbMText mtext;
              // All three calls run, in this order, before their results are judged, so one
              // refusal does not stop the others. The plain string and the multiline text are both
              // given the same converted text.
              refused = !AllTaken({pA->setTextString(native.GetString()),
                                   mtext.setContents(native.GetString()), pA->setMTextAttribute(&mtext)});
            } else {
              refused = pA->setTextString(text.GetString()) != Acad::eOk;
            }
            // Set even after a refusal, so only the first attribute with the tag is tried, and a
            // refused one does not fall through to a dynamic property of the same name.
            taken = true;
          }
          CloseObject(pEnt);
        }
        delete pAI;
        // The platform's text: a refusal keeps the attribute's own.
        RETERRIF(refused, E_FAIL);
        if (taken) return S_OK;
      }
    }
  }
  if (!m_isDynamic || m_propNames.GetSize() == 0) return E_FAIL;

  AcDbEvalVariant hostValue;
  KVSVariant copy = value;
  // Accepts fewer types than writeToBlockRef: a point or an array of reals fails here before any
  // property is touched.
  switch (copy.GetType()) {
    case KVSVariant::kKvsInt:
      hostValue = AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, static_cast<std::int32_t>(copy));
      break;
    case KVSVariant::kKvsReal: hostValue = AcDbEvalVariant(static_cast<double>(copy)); break;
    case KVSVariant::kKvsString: hostValue = AcDbEvalVariant(static_cast<const WCHAR*>(copy)); break;
    default: return E_FAIL;
  }
  AcArray<AcDbDynBlockReferenceProperty> properties(0, 8);
  AcDbDynBlockReference(pDbEnt.p->m_acadId).getBlockProperties(properties);
  // A value no same-named property accepts is a failure, not a success.
  bool accepted = false;
  // Goes on after a success, so every property of that name is offered the value. If one of two
  // named "Width" refuses and the other accepts, the answer is S_OK.
  for (int i = properties.length() - 1; i >= 0; --i) {
    if (KvsStringW(properties[i].propertyName().c_str()) != name) continue;
    if (properties[i].setValue(hostValue) != Acad::eOk) continue;
    accepted = true;
    const int at = findPropName(name);
    // The copy follows only a value the host took, so a refused one leaves the cached value as it
    // was.
    if (at >= 0 && at < m_propValues.GetSize()) m_propValues[at] = value;
  }
  return accepted ? S_OK : E_FAIL;
}
