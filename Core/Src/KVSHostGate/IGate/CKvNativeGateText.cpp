// The native gate's text slots: editing a text in place, the numbered text entries of the working
// drawing, reading and writing a text's string, new multiline texts, and multiline text fragments and
// their measured lengths.
#include <Host/AcDbField.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcGiTextStyle.h>
#include <IKvDocuments.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsIds.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <string>
#include <vector>

#include "Documents/CKvDocument.h"
#include "Documents/DocumentBlocks.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/ImplementingObject.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/GateFlags.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenedObject.h"

namespace {

// The platform's multiline text class.
constexpr const CLSID& kMTextClass = CLSID_KvsMText;
// Default parameters: the platform's own editor for multiline texts (1032) and for texts (1031).
constexpr std::int32_t kPlatformEditsMText = 1032;
constexpr std::int32_t kPlatformEditsText = 1031;
constexpr std::int32_t kDefParamStandard = 32768;

// Numbered text entries: the marking application, the contents' fixed prefix, and the marks dropped
// once no entry is left.
constexpr const WCHAR* kNumberedApp = u"TTE_XData";
constexpr const WCHAR* kNumberedPrefix = u"\\A1;\\Q0;";
constexpr const WCHAR* kDroppedMarks[] = {u"KVSTTC", u"KVSTTEdit"};

// The field of a multiline text whose code slot 81 hands out, and the form it is read in.
constexpr const WCHAR* kTextField = u"TEXT";
constexpr int kFieldCodeFlags = AcDbField::kEvaluatedText | AcDbField::kAddMarkers;

// Runs a host command line through slot 18 (no prefix, no argument).
void RunCommand(CKvNativeGate& gate, const WCHAR* line, bool echo) {
  gate.ExecuteCommand(line, echo, nullptr, false);
}

// The ids of the entities of every layout block of the database, in walking order.
std::vector<AcDbObjectId> LayoutEntities(AcDbDatabase* database) {
  std::vector<AcDbObjectId> entities;
  AcDbObjectIdArray layouts;
  if (!ListedBlockRecords(database, true, layouts)) return entities;
  for (int i = 0; i < layouts.length(); ++i) {
    OpenedObject<AcDbObject> object(layouts[i], AcDb::kForRead);
    auto* record = AcDbBlockTableRecord::cast(object.get());
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (!record || record->newIterator(iterator) != Acad::eOk || !iterator) continue;
    for (; !iterator->done(); iterator->step()) {
      AcDbObjectId id;
      if (iterator->getEntityId(id) == Acad::eOk) entities.push_back(id);
    }
    delete iterator;
  }
  return entities;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Where the first list number (digits, a full stop and a space) of the text begins at or after from;
// the text's size when none does. One pass: every start inside one run of digits ends at the same
// place, so a run that is not followed by ". " is passed over whole.
std::size_t FirstListNumber(const std::u16string& text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size()) {
    if (!IsDigit(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (text.compare(end, 2, u". ") == 0) return at;
    at = end;
  }
  return text.size();
}

// The entry of a numbered multiline text (its "TTE_XData" xdata starting with a 16-bit integer): the
// contents after the prefix, from the first list number on, after the optional "\<n>;" start, ended
// by "\P". False for any other object.
bool NumberedEntry(const AcDbMText& text, std::u16string& entry) {
  resbuf* xdata = text.xData(kNumberedApp);
  const resbuf* first = xdata ? xdata->rbnext : nullptr;
  if (!first || first->restype != kXdInteger16) {
    acutRelRb(xdata);
    return false;
  }
  entry.clear();
  if (const resbuf* second = first->rbnext; second && second->restype == kXdInteger16)
    for (const char c : "\\" + std::to_string(second->resval.rint) + ";") entry += static_cast<char16_t>(c);
  acutRelRb(xdata);

  const std::u16string contents = text.kvsContents();
  const std::size_t prefix = std::char_traits<char16_t>::length(kNumberedPrefix);
  if (contents.size() > prefix) {
    // Characters before the first list number are dropped, and with any of them a closing brace.
    const std::size_t start = FirstListNumber(contents, prefix);
    std::size_t end = contents.size();
    if (start > prefix && start < end && contents[end - 1] == u'}') --end;
    entry.append(contents, start, end - start);
  }
  entry += u"\\P";
  return true;
}

// Removes the marks' xdata from the entity (each where present, leaving the application name alone).
void DropMarks(AcDbObject& object) {
  for (const WCHAR* app : kDroppedMarks) {
    resbuf* present = object.xData(app);
    if (!present) continue;
    acutRelRb(present);
    if (resbuf* name = acutBuildList(kXdRegAppName, app, 0)) {
      object.setXData(name);
      acutRelRb(name);
    }
  }
}

// The host multiline text attachment of a platform alignment pair.
AcDbMText::AttachmentPoint Attachment(std::int32_t horizontal, std::int32_t vertical) {
  if (vertical < 0 || vertical > 2) return AcDbMText::kBottomLeft;
  const int column = horizontal == 1 || horizontal == 2 ? horizontal : 0;
  return static_cast<AcDbMText::AttachmentPoint>(vertical * 3 + column + 1);
}

// The text as multiline text contents: carriage returns dropped, line feeds as "\P".
std::u16string MTextContents(const WCHAR* text) {
  std::u16string contents;
  for (const WCHAR* c = text; *c; ++c) {
    if (*c == u'\r') continue;
    if (*c == u'\n')
      contents += u"\\P";
    else
      contents += *c;
  }
  return contents;
}

// The host command that edits the object in place: "_mtedit" for a multiline text, "_ddedit" for a
// text, each unless the default parameters ask for the platform's editor; null otherwise.
const WCHAR* HostEditCommand(const kvsWorkID& id) {
  if (!gpKvObjManager) return nullptr;
  if (gpKvObjManager->IsObjectOfClass(id, kMTextClass) == S_OK)
    return GetDefParam(kPlatformEditsMText, kDefParamStandard, 0) ? nullptr : u"_mtedit";
  if (gpKvObjManager->IsObjectOfClass(id, IID_IKvText) == S_OK)
    return GetDefParam(kPlatformEditsText, kDefParamStandard, 0) ? nullptr : u"_ddedit";
  return nullptr;
}

}  // namespace

HRESULT CKvNativeGate::DirectEdit(const kvsWorkID& id, const KvGePoint3d& point) {
  CancelCurCommand();
  if (const WCHAR* hostCommand = HostEditCommand(id)) {
    KvsArray<kvsWorkID> ids;
    ids.Add(id);
    AddToSelectionSet(ids, true);
    RunCommand(*this, hostCommand, false);
    return S_OK;
  }
  DirectEditTarget.id = id;
  DirectEditTarget.point = point;
  RunCommand(*this, u"Edit", true);
  return S_OK;
}

HRESULT CKvNativeGate::GetNumberedTexts(KvsArray<kvsWorkID>& ids, KvsStringW& text,
                                        KvsArray<KvGePoint3d>& corners) {
  ids.RemoveAll();
  corners.RemoveAll();
  text.Empty();
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  const std::vector<AcDbObjectId> entities = LayoutEntities(database);
  std::u16string joined;
  for (const AcDbObjectId& hostId : entities) {
    OpenedObject<AcDbObject> object(hostId, AcDb::kForRead);
    const auto* mtext = AcDbMText::cast(object.get());
    std::u16string entry;
    if (!mtext || !NumberedEntry(*mtext, entry)) continue;
    joined += entry;
    AcDbExtents extents;
    mtext->getGeomExtents(extents);
    const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
    ids.Add(gIdsManager.getKvsIdByAcadId(hostId, true));
    corners.Add(KvGePoint3d(low.x, high.y, low.z));
    corners.Add(KvGePoint3d(high.x, low.y, high.z));
  }
  text = joined.c_str();
  if (!joined.empty()) return S_OK;
  for (const AcDbObjectId& hostId : entities) {
    OpenedObject<AcDbObject> object(hostId, AcDb::kForWrite);
    if (object) DropMarks(*object.get());
  }
  return S_OK;
}

HRESULT CKvNativeGate::GetText(const kvsWorkID& id, KvsStringW& text) {
  text.Empty();
  std::u16string found;
  {
    OpenedObject<AcDbObject> object(gIdsManager.getIdByKvsId(id), AcDb::kForRead);
    if (!object) return E_FAIL;
    if (const auto* mtext = AcDbMText::cast(object.get()))
      found = mtext->kvsContents();
    else if (const auto* plain = AcDbText::cast(object.get()))
      found = plain->textStringConst();
    else
      return E_FAIL;
  }
  text = found.c_str();
  return S_OK;
}

HRESULT CKvNativeGate::SetText(const kvsWorkID& id, const WCHAR* stText) {
  RETERRIF(!stText, E_FAIL);
  HRESULT result = S_OK;
  {
    OpenedObject<AcDbObject> object(gIdsManager.getIdByKvsId(id), AcDb::kForWrite);
    if (!object) return E_FAIL;
    Acad::ErrorStatus es = Acad::eOk;
    if (auto* mtext = AcDbMText::cast(object.get()))
      es = mtext->setContents(stText);
    else if (auto* plain = AcDbText::cast(object.get()))
      es = plain->setTextString(stText);
    else
      result = E_INVALIDARG;
    RETERRIF(es != Acad::eOk, E_FAIL);
  }
  if (!gpKvObjManager || !gpKvObjManager->IsKnownObject(id)) return result;
  IKvObject* object = nullptr;
  gpKvObjManager->GetObjectByID(id, &object);
  MObjPtr<IKvObject> holder;
  holder.Attach(object);
  const bool pDb = kvs::gate::AnswersImplementation(object);
  RETERRIF(!pDb, E_FAIL);
  if (MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object); dbObject.p) dbObject->m_nHostIdIndex = -1;
  return result;
}

HRESULT CKvNativeGate::CreateMText(kvsWorkID& id, const WCHAR* text, const KvGePoint3d& location,
                                   const KvGeVector3d& direction, double height, std::int32_t horizontal,
                                   std::int32_t vertical, double width, IKvDocument* document) {
  id.setNull();
  if (!text || !*text) return S_FALSE;
  IKvDocumentPtr pDoc(document);
  if (!pDoc.p && gpKvDocManager) pDoc = gpKvDocManager->GetCurrentSpaceDocument();
  RETERRIF(!pDoc.p, E_FAIL);
  const CKvDocument* native = AsDocument(pDoc.p);
  if (!native) return E_FAIL;

  // A location, direction, width or height the host refuses (not finite, a negative size) makes no text.
  auto* mtext = new AcDbMText;
  const bool taken = mtext->setContents(MTextContents(text).c_str()) == Acad::eOk &&
                     mtext->setAttachment(Attachment(horizontal, vertical)) == Acad::eOk &&
                     mtext->setLocation(kv2ac(location)) == Acad::eOk &&
                     mtext->setDirection(kv2ac(direction)) == Acad::eOk && mtext->setWidth(width) == Acad::eOk &&
                     mtext->setTextHeight(height) == Acad::eOk;
  if (!taken) delete mtext;
  RETERRIF(!taken, E_FAIL);
  AcDbObjectId hostId;
  if (!AddToSpace(mtext, hostId, native->tableRecordId())) {
    delete mtext;
    return E_FAIL;
  }
  id = gIdsManager.getKvsIdByAcadId(hostId, true);
  mtext->close();
  return S_OK;
}

HRESULT CKvNativeGate::GetMTextFragments(const kvsWorkID& id, KvsArray<kvsMTextFragment>& fragments,
                                         KvsStringW* fieldCode) {
  fragments.RemoveAll();
  if (fieldCode) fieldCode->Empty();
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, gIdsManager.getIdByKvsId(id), AcDb::kForRead) != Acad::eOk || !object)
    return E_FAIL;
  if (AcDbText::cast(object)) {
    object->close();
    return S_FALSE;
  }
  const auto* pMT = AcDbMText::cast(object);
  if (!pMT) object->close();
  RETERRIF(!pMT, E_INVALIDARG);

  kvsMTextFragmentCollector collector;
  collector.transform.setToIdentity();
  collector.pFragments = &fragments;
  pMT->explodeFragments(&CEntCvt::CollectMTextFragment, &collector);
  if (fieldCode && pMT->hasFields()) {
    AcDbObjectId fieldId;
    AcDbObject* field = nullptr;
    if (pMT->getField(kTextField, fieldId) == Acad::eOk &&
        acdbOpenObject(field, fieldId, AcDb::kForRead) == Acad::eOk) {
      if (const auto* pField = AcDbField::cast(field)) {
        ACHAR* code = pField->getFieldCode(kFieldCodeFlags);
        *fieldCode = code;
        acutDelString(code);
      }
      field->close();
    }
  }
  object->close();
  return fragments.GetSize() == 0 ? S_FALSE : S_OK;
}

double CKvNativeGate::GetMTextFragmentTextLength(const kvsMTextFragment& fragment, const WCHAR* text) {
  AcDbDatabase* pDb = acdbHostApplicationServices()->workingDatabase();
  RETERRIF3(!pDb, E_FAIL, 0.0);
  AcGiTextStyle style;
  fromAcDbTextStyle(style, pDb->textstyle());
  if (fragment.trueTypeName.IsEmpty()) {
    style.setTextSize(fragment.capsHeight);
    style.setXScale(fragment.widthFactor);
    style.setObliquingAngle(fragment.obliqueAngle);
    style.setTrackingPercent(fragment.trackingFactor);
    style.setVertical(fragment.vertical);
    style.setUnderlined((fragment.flags & kvsMTextFragment::kUnderline) != 0);
    style.setOverlined((fragment.flags & kvsMTextFragment::kOverline) != 0);
    style.setFileName(fragment.font.GetString());
    style.setBigFontFileName(fragment.bigFont.GetString());
    style.setBackward(false);
    style.setUpsideDown(false);
  } else {
    // The fragment record carries no character set: the default one is asked for.
    RETERRIF3(style.setFont(fragment.trueTypeName.GetString(), fragment.bold, fragment.italic, 0, 0) != Acad::eOk,
              E_FAIL, 0.0);
    style.setTextSize(fragment.capsHeight);
  }
  style.loadStyleRec(pDb);
  const AcGePoint2d extents = style.extents(text, false, -1, true);
  return fragment.vertical ? extents.y - fragment.capsHeight / 2.0 : extents.x;
}
