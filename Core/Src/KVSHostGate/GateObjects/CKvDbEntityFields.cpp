// Host fields attached to a platform entity's host entity under a property name, and the field dialogs.
//
// A field attached to the host entity lies in the entity's field dictionary and is opened and closed
// like any host object. A field made while the object has no owner id is kept in the pending-field map:
// it is not in a drawing, so it is used without an open and never closed; the object deletes it.
#include <CKvDbEntity.h>

#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbXdata.h>
#include <Host/AcFdUi.h>
#include <Host/AcValue.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <Windows/Com.h>

namespace {

// The field data that holds the id of the object a field reads.
constexpr const ACHAR* kObjectPropertyId = u"ObjectPropertyId";
constexpr DWORD kFieldBits = KVS_PROPERTY_FIELD_VALUE | KVS_PROPERTY_FIELD_CODE | KVS_PROPERTY_FIELD_LINK;
// The option a field code is set with.
constexpr int kFieldCodeOption = 1;

// Closes a field found on the host entity; a pending field is not in a drawing and stays as it is.
void CloseField(AcDbField* field) {
  if (field && !field->objectId().isNull()) field->close();
}

// The format a field code names: the text between the first double quote after the first "\f" and the
// next double quote. Empty without "\f", without an opening quote after it, or without a closing one.
KvsStringW FieldCodeFormat(const KvsStringW& code) {
  const int option = code.Find(u"\\f");
  if (option < 0) return {};
  const int open = code.Find(u'"', option + 2);
  if (open < 0) return {};
  const int close = code.Find(u'"', open + 1);
  if (close < 0) return {};
  return code.Mid(open + 1, close - open - 1);
}

// Sets the field's code and, when the code names one, its format.
HRESULT SetFieldCode(AcDbField* pField, const KvsStringW& stFieldCode) {
  if (!pField || stFieldCode.IsEmpty()) {
    ReportError(E_INVALIDARG, u"RETERRIF marco, expr: !pField || !stFieldCode ", __FILE__, __LINE__);
    return E_INVALIDARG;
  }
  RETERRIF(pField->setFieldCode(stFieldCode, kFieldCodeOption) != Acad::eOk, E_FAIL);
  const KvsStringW format = FieldCodeFormat(stFieldCode);
  if (!format.IsEmpty()) {
    RETERRIF(pField->setFormat(format) != Acad::eOk, E_FAIL);
  }
  return S_OK;
}

// The field of the name in the mode: the host entity's (the one given, else the object's host entity
// opened for read here), else the pending one of that name. Null when neither has it.
AcDbField* FindField(CKvDbEntity& object, const AcDbEntity* entity, const KvsStringW& name, AcDb::OpenMode mode) {
  AcDbObjectId fieldId;
  if (entity) {
    entity->getField(name, fieldId);
  } else {
    AcDbEntity* pEnt = nullptr;
    if (SUCCEEDED(OpenObject(pEnt, object.m_acadId, AcDb::kForRead))) {
      pEnt->getField(name, fieldId);
      CloseObject(pEnt);
    }
  }
  AcDbField* field = nullptr;
  if (!fieldId.isNull() && acdbOpenObject(field, fieldId, mode) == Acad::eOk) return field;
  field = nullptr;
  if (object.m_pPendingFields) object.m_pPendingFields->Lookup(name, field);
  return field;
}

// Puts a new field under the name: on the host entity, with the entity as the field's persistent
// reactor, when the object has an owner id; else in the pending-field map. A field that cannot be
// attached is deleted.
HRESULT AttachOrKeep(CKvDbEntity& object, const AcDbObjectId& hostId, const KvsStringW& name, AcDbField* field) {
  if (object.getOwnerId().isNull()) {
    object.pendingFields()[name] = field;
    return S_OK;
  }
  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, hostId, AcDb::kForWrite))) {
    delete field;
    RETERR(E_FAIL);
  }
  AcDbObjectId fieldId;
  const Acad::ErrorStatus es = pEnt->setField(name, field, fieldId);
  if (es == Acad::eOk) {
    field->addPersistentReactor(pEnt->objectId());
    field->close();
  } else {
    delete field;  // refused before it became resident
  }
  CloseObject(pEnt);
  RETERRIF(es != Acad::eOk, E_FAIL);
  return S_OK;
}

// The field's value as a property value: numbers and texts as they are, any other kind as its text.
void FieldValue(const AcDbField& field, KVSVariant& value) {
  AcValue held;
  field.getValue(held);
  Adesk::Int32 number = 0;
  double real = 0.0;
  const ACHAR* text = nullptr;
  if (held.get(number)) {
    value = std::int32_t{number};
  } else if (held.get(real)) {
    value = real;
  } else if (held.get(text)) {
    value = text;
  } else {
    ACHAR* shown = nullptr;
    field.getValue(shown);
    value = shown;
    acutDelString(shown);
  }
}

// The window the field dialog is shown over: the given one, else the platform's main window.
HWND DialogParent(HWND parent) {
  if (parent) return parent;
  return gpKvContext ? gpKvContext->GetMainWnd() : nullptr;
}

}  // namespace

HRESULT CKvDbEntity::getFieldNames(KvsArray<KvsStringW>& names) {
  names.RemoveAll();
  AcDbEntity* pEnt = nullptr;
  RETERRIF(FAILED(OpenObject(pEnt, gIdsManager.getIdByKvsId(m_ID), AcDb::kForRead)), E_FAIL);
  const AcDbObjectId dictionaryId = pEnt->getFieldDictionary();
  CloseObject(pEnt);
  AcDbDictionary* pDict = nullptr;
  RETERRIF(acdbOpenObject(pDict, dictionaryId, AcDb::kForRead) != Acad::eOk, E_FAIL);
  AcDbDictionaryIterator* iterator = pDict->newIterator();
  for (; iterator && !iterator->done(); iterator->next()) names.Add(KvsStringW(iterator->name()));
  delete iterator;
  pDict->close();
  return S_OK;
}

HRESULT CKvDbEntity::getFieldProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  AcDbField* pField = FindField(*this, nullptr, name, AcDb::kForRead);
  RETERRIF(!pField, E_FAIL);
  if (flags & KVS_PROPERTY_FIELD_CODE) {
    ACHAR* code = pField->getFieldCode(AcDbField::kFieldCode);
    value = KvsStringW(code);
    acutDelString(code);
  } else if (flags & KVS_PROPERTY_FIELD_LINK) {
    // The linked object's platform id, made and linked when it has none; the null id for data that is
    // not an object id.
    AcValue data;
    AcDbObjectId linked;
    kvsWorkID id;
    if (pField->getData(kObjectPropertyId, &data) == Acad::eOk && data.get(linked))
      id = gIdsManager.getKvsIdByAcadId(linked, true);
    value = id;
  } else {
    FieldValue(*pField, value);
  }
  CloseField(pField);
  return S_OK;
}

HRESULT CKvDbEntity::setFieldProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (!(flags & kFieldBits)) return CDbEntity::setProperty(name, flags, value);

  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(m_ID);
  AcDbEntity* pEnt = nullptr;
  RETERRIF(FAILED(OpenObject(pEnt, hostId, AcDb::kForRead)), E_FAIL);
  AcDbDatabase* database = pEnt->database();
  AcDbField* pField = FindField(*this, pEnt, name, AcDb::kForWrite);
  CloseObject(pEnt);

  if (flags & KVS_PROPERTY_FIELD_VALUE) {
    RETERRIF(!pField, E_FAIL);
    const Acad::ErrorStatus es = pField->evaluate(AcDbField::kDemand, database);
    CloseField(pField);
    // The evaluation is the whole of a value write: its failure is the write's.
    RETERRIF(es != Acad::eOk, E_FAIL);
    return S_OK;
  }

  if (flags & KVS_PROPERTY_FIELD_LINK) {
    if (!pField || value.GetType() != KVSVariant::kKvsWorkID) {
      CloseField(pField);
      return E_FAIL;
    }
    const AcValue data(gIdsManager.getIdByKvsId(static_cast<kvsWorkID>(value)));
    const Acad::ErrorStatus es = pField->setData(kObjectPropertyId, &data);
    // An evaluation that fails leaves the field showing its error value; the link is set all the same.
    if (es == Acad::eOk) pField->evaluate(AcDbField::kDemand, database);
    CloseField(pField);
    RETERRIF(es != Acad::eOk, E_FAIL);
    return S_OK;
  }

  // The field code.
  const KvsStringW code(static_cast<const WCHAR*>(value));
  if (pField) {
    const HRESULT hr = SetFieldCode(pField, code);
    if (SUCCEEDED(hr)) pField->evaluate(AcDbField::kDemand, database);
    CloseField(pField);
    return hr;
  }
  auto* field = new AcDbField;
  if (const HRESULT hr = SetFieldCode(field, code); FAILED(hr)) {
    delete field;
    return hr;
  }
  field->evaluate(AcDbField::kDemand, database);
  return AttachOrKeep(*this, hostId, name, field);
}

HRESULT CKvDbEntity::insertField(HWND parent, KvsStringW& name) {
  AcFdUiFieldDialog dialog(DialogParent(parent));
  AcDbField* field = nullptr;
  const int answer = dialog.DoModal(field, false, acdbHostApplicationServices()->workingDatabase());
  if (answer != AcFdUiFieldDialog::kOk || !field) {
    delete field;
    return E_FAIL;
  }
  GUID guid;
  WCHAR text[40] = {};
  if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 40) == 0) {
    delete field;
    return E_FAIL;
  }
  const KvsStringW fieldName(text);
  if (const HRESULT hr = AttachOrKeep(*this, m_acadId, fieldName, field); FAILED(hr)) return hr;
  name = fieldName;
  return S_OK;
}

HRESULT CKvDbEntity::editField(const KvsStringW& name, HWND parent) {
  AcDbField* pField = FindField(*this, nullptr, name, AcDb::kForWrite);
  if (!pField) return E_FAIL;
  AcDbDatabase* database = pField->database() ? pField->database() : acdbHostApplicationServices()->workingDatabase();
  AcFdUiFieldDialog dialog(DialogParent(parent));
  const int answer = dialog.DoModal(pField, true, database);
  CloseField(pField);
  if (answer == AcFdUiFieldDialog::kOk) return S_OK;
  if (answer == AcFdUiFieldDialog::kCancel) return S_FALSE;
  return E_FAIL;
}

HRESULT CKvDbEntity::removeField(const KvsStringW& name) {
  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, m_acadId, AcDb::kForWrite))) return E_FAIL;
  const Acad::ErrorStatus es = AcDbField::removeField(pEnt, name);
  CloseObject(pEnt);
  if (es == Acad::eOk) return S_OK;
  AcDbField* pending = nullptr;
  if (!m_pPendingFields || !m_pPendingFields->Lookup(name, pending)) return E_FAIL;
  m_pPendingFields->RemoveKey(name);
  delete pending;
  return S_OK;
}
