// Reading a dimension style of the working drawing into the snapshot. The current style is read from
// the drawing's current values (its unsaved overrides included); a child of the current style takes a
// current value wherever it differs from the parent's stored one; any other style is read as stored.
#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>

#include <memory>

#include "Dimensions/CKvDimStyle.h"
#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvArrowTypes.h"
#include "Styles/StyleTables.h"

namespace {

// Host values in their platform forms.
std::int32_t FromHost_Int(int value) {
  return value;
}
double FromHost_Real(double value) {
  return value;
}
bool FromHost_Bool(bool value) {
  return value;
}
bool FromHost_Visible(bool suppressed) {
  return !suppressed;
}
WCHAR FromHost_Sep(ACHAR value) {
  return value;
}
DWORD FromHost_Color(const AcCmColor& color) {
  return CEntCvt::ColorFromAc(color);
}
std::int32_t FromHost_Arrow(const AcDbObjectId& block) {
  return KvGetArrowTypeByBlockId(block);
}
std::int32_t FromHost_Weight(AcDb::LineWeight weight) {
  return CEntCvt::LineWeightFromAc(weight);
}
std::int32_t FromHost_Ltype(const AcDbObjectId& linetype) {
  return CEntCvt::GetLinetypeCode(linetype);
}
KvsStringW FromHost_Text(const ACHAR* text) {
  return KvsStringW(text);
}

// Every value of a record in its platform form.
KvDimStyleValues ReadValues(const AcDbDimStyleTableRecord& record) {
  KvDimStyleValues values;
#define KVS_DIM_READ(slot, Getter, Setter, SetterKind, VAR, stem, Form) \
  values.m_##VAR = FromHost_##Form(record.dim##stem());
#define KVS_DIM_READ_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form) \
  values.m_##VAR1 = FromHost_##Form(record.dim##stem1());                       \
  values.m_##VAR2 = FromHost_##Form(record.dim##stem2());
#define KVS_DIM_READ_ZERO(slot, Getter, Setter, VAR, stem, Rule) \
  values.m_##Getter = KvDimZeroFlag(KvDimZeroRule::Rule, record.dim##stem());
  KVS_DIM_PLAIN_SLOTS(KVS_DIM_READ)
  KVS_DIM_PAIR_SLOTS(KVS_DIM_READ_PAIR)
  KVS_DIM_ZERO_SLOTS(KVS_DIM_READ_ZERO)
#undef KVS_DIM_READ
#undef KVS_DIM_READ_PAIR
#undef KVS_DIM_READ_ZERO
  values.m_DIMTXSTY = kvs::gate::SymbolRecordName(record.dimtxsty());
  return values;
}

// A child of the current style: each value from the current ones where they differ from the parent's
// stored value, else the child's own. Every comparison is made on the platform form.
KvDimStyleValues MergeOverrides(const KvDimStyleValues& current, const KvDimStyleValues& parent,
                                const KvDimStyleValues& own) {
  KvDimStyleValues values;
#define KVS_DIM_PICK(member) values.member = current.member != parent.member ? current.member : own.member;
#define KVS_DIM_MERGE(slot, Getter, Setter, SetterKind, VAR, stem, Form) KVS_DIM_PICK(m_##VAR)
#define KVS_DIM_MERGE_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form) \
  KVS_DIM_PICK(m_##VAR1)                                                         \
  KVS_DIM_PICK(m_##VAR2)
#define KVS_DIM_MERGE_ZERO(slot, Getter, Setter, VAR, stem, Rule) KVS_DIM_PICK(m_##Getter)
  KVS_DIM_PLAIN_SLOTS(KVS_DIM_MERGE)
  KVS_DIM_PAIR_SLOTS(KVS_DIM_MERGE_PAIR)
  KVS_DIM_ZERO_SLOTS(KVS_DIM_MERGE_ZERO)
  KVS_DIM_PICK(m_DIMTXSTY)
#undef KVS_DIM_MERGE
#undef KVS_DIM_MERGE_PAIR
#undef KVS_DIM_MERGE_ZERO
#undef KVS_DIM_PICK
  return values;
}

// The database's current dimension values; false when they cannot be read.
bool ReadCurrentValues(AcDbDatabase* pDb, KvDimStyleValues& values) {
  AcDbDimStyleTableRecord* pCurrent = nullptr;
  const Acad::ErrorStatus es = pDb->getDimstyleData(pCurrent);
  std::unique_ptr<AcDbDimStyleTableRecord> owned(pCurrent);  // in memory only: deleted here
  if (es != Acad::eOk || !pCurrent) return false;
  values = ReadValues(*pCurrent);
  return true;
}

// The values of a child of the current style merged with the current ones; false when the name is no
// such child (or its parent or the current values cannot be read).
bool ReadChildOfCurrent(AcDbDatabase* pDb, const AcDbDimStyleTable& table, const KvsStringW& name,
                        const AcDbDimStyleTableRecord& own, KvDimStyleValues& values) {
  const int dollar = name.ReverseFind(u'$');
  if (dollar <= 0) return false;
  AcDbDimStyleTableRecord* pParent = nullptr;
  if (table.getAt(name.Left(dollar), pParent, AcDb::kForRead) != Acad::eOk) return false;
  const bool isCurrent = pParent->objectId() == pDb->dimstyle();
  const KvDimStyleValues parent = isCurrent ? ReadValues(*pParent) : KvDimStyleValues();
  pParent->close();
  KvDimStyleValues current;
  if (!isCurrent || !ReadCurrentValues(pDb, current)) return false;
  values = MergeOverrides(current, parent, ReadValues(own));
  return true;
}

}  // namespace

HRESULT CKvDimStyle::ReadDimStyle(const KvsStringW& name) {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (name.IsEmpty() || !pDb) return E_FAIL;
  AcDbDimStyleTable* pDST = nullptr;
  if (pDb->getDimStyleTable(pDST, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbDimStyleTableRecord* pRecord = nullptr;
  if (pDST->getAt(name, pRecord, AcDb::kForRead) != Acad::eOk) {
    pDST->close();
    return E_FAIL;
  }
  KvDimStyleValues values;
  bool read = true;
  if (pRecord->objectId() == pDb->dimstyle()) {
    pRecord->close();
    read = ReadCurrentValues(pDb, values);
  } else {
    if (!ReadChildOfCurrent(pDb, *pDST, name, *pRecord, values)) values = ReadValues(*pRecord);
    pRecord->close();
  }
  pDST->close();
  if (!read) return E_FAIL;
  m_stName = name;
  m_values = values;
  return S_OK;
}
