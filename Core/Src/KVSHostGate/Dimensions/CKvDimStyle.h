// CKvDimStyle: a read-only snapshot of one dimension style of the working drawing, as the platform
// reads it. Getters answer the values read; setters change nothing (SetGap alone changes the snapshot).
#pragma once

#include <Host/AcDb.h>
#include <IKvStyles.h>

#include <cstdint>

#include "Dimensions/CKvDimStyleSlots.h"

// The platform forms of the snapshot's values and the argument types of their setters.
using KvDimValue_Int = std::int32_t;
using KvDimValue_Real = double;
using KvDimValue_Bool = bool;
using KvDimValue_Sep = WCHAR;
using KvDimValue_Color = DWORD;
using KvDimValue_Arrow = std::int32_t;
using KvDimValue_Weight = std::int32_t;
using KvDimValue_Ltype = std::int32_t;
using KvDimValue_Text = KvsStringW;
using KvDimValue_Visible = bool;
using KvDimArg_Int = int;
using KvDimArg_Real = double;
using KvDimArg_Bool = bool;
using KvDimArg_Sep = WCHAR;
using KvDimArg_Color = DWORD;
using KvDimArg_Arrow = int;
using KvDimArg_Weight = int;
using KvDimArg_Ltype = int;
using KvDimArg_Text = const WCHAR*;
using KvDimArg_Visible = bool;

// Every value of a dimension style in its platform form: one member per variable, a member per
// zero-suppression flag (named after its getter), the visibility flags (the host's suppression flags
// inverted) and the text style name.
struct KvDimStyleValues {
#define KVS_DIM_MEMBER(slot, Getter, Setter, SetterKind, VAR, stem, Form) KvDimValue_##Form m_##VAR{};
#define KVS_DIM_PAIR_MEMBERS(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form) \
  KvDimValue_##Form m_##VAR1{};                                                    \
  KvDimValue_##Form m_##VAR2{};
#define KVS_DIM_ZERO_MEMBER(slot, Getter, Setter, VAR, stem, Rule) bool m_##Getter = false;
  KVS_DIM_PLAIN_SLOTS(KVS_DIM_MEMBER)
  KVS_DIM_PAIR_SLOTS(KVS_DIM_PAIR_MEMBERS)
  KVS_DIM_ZERO_SLOTS(KVS_DIM_ZERO_MEMBER)
#undef KVS_DIM_MEMBER
#undef KVS_DIM_PAIR_MEMBERS
#undef KVS_DIM_ZERO_MEMBER
  KvsStringW m_DIMTXSTY;  // the text style record's name
};

class CKvDimStyle final : public IKvDimStyle {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvDimStyle; }

  KvsStringW GetName() override { return m_stName; }
  HRESULT LoadForKind(int kind) override;
  int GetKind() override { return m_kind; }

  int GetEffectiveDecimals() override;
  HRESULT SetEffectiveDecimals(int) override { return E_NOTIMPL; }
  KvsStringW GetTextStyleName() override { return m_values.m_DIMTXSTY; }
  HRESULT SetTextStyleName(const WCHAR*) override { return E_NOTIMPL; }
  // Text of a value: the effective decimals, the zero flags of the style's kind, the separator.
  KvsStringW FormatValue(double value) override;

#define KVS_DIM_SETTER_NotImpl(Setter, Form, VAR) \
  HRESULT Setter(KvDimArg_##Form) override {      \
    return E_NOTIMPL;                             \
  }
#define KVS_DIM_SETTER_Keep(Setter, Form, VAR)
#define KVS_DIM_SETTER_Store(Setter, Form, VAR)    \
  HRESULT Setter(KvDimArg_##Form value) override { \
    m_values.m_##VAR = value;                      \
    return S_OK;                                   \
  }
#define KVS_DIM_PLAIN_METHODS(slot, Getter, Setter, SetterKind, VAR, stem, Form) \
  KvDimValue_##Form Getter() override {                                          \
    return m_values.m_##VAR;                                                     \
  }                                                                              \
  KVS_DIM_SETTER_##SetterKind(Setter, Form, VAR)
#define KVS_DIM_PAIR_METHODS(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form) \
  KvDimValue_##Form Getter(int index) override {                                   \
    return index == 0 ? m_values.m_##VAR1 : m_values.m_##VAR2;                     \
  }                                                                                \
  HRESULT Setter(int, KvDimArg_##Form) override {                                  \
    return E_NOTIMPL;                                                              \
  }
#define KVS_DIM_ZERO_METHODS(slot, Getter, Setter, VAR, stem, Rule) \
  bool Getter() override {                                          \
    return m_values.m_##Getter;                                     \
  }                                                                 \
  HRESULT Setter(bool) override {                                   \
    return E_NOTIMPL;                                               \
  }
  KVS_DIM_PLAIN_SLOTS(KVS_DIM_PLAIN_METHODS)
  KVS_DIM_PAIR_SLOTS(KVS_DIM_PAIR_METHODS)
  KVS_DIM_ZERO_SLOTS(KVS_DIM_ZERO_METHODS)
#undef KVS_DIM_PLAIN_METHODS
#undef KVS_DIM_PAIR_METHODS
#undef KVS_DIM_ZERO_METHODS
#undef KVS_DIM_SETTER_NotImpl
#undef KVS_DIM_SETTER_Keep
#undef KVS_DIM_SETTER_Store

  // 182 and 183: the class's own slots.
  virtual bool IsUnsetFlag() {
    return m_unset;
  }
  virtual int GetReserved() {
    return 0;
  }

  // Reads the named style of the working database into the snapshot (name and values); S_OK, or
  // E_FAIL without a name or working database, or when the table or the name cannot be read.
  HRESULT ReadDimStyle(const KvsStringW& name);

  // The values as read, for the routines that fill them.
  const KvDimStyleValues& values() const {
    return m_values;
  }

 private:
  KvsStringW m_stName;
  std::int32_t m_kind = 0;
  KvDimStyleValues m_values;
  bool m_unset = false;  // nothing sets it
};

class AcDbDimension;
class AcDbDimStyleTableRecord;

// Gives a host dimension (open for write) the named dimension style of the database (null: the
// dimension's own); a child name missing from the table falls back to its parent (the part before the
// last "$"). With copyValues the style's values become the dimension's own too. E_INVALIDARG without a
// dimension; E_FAIL without a database, when the table cannot be read, the name is unknown or the
// dimension refuses the style; each failure is logged and leaves the dimension's style as it was.
HRESULT SetDimStyle(AcDbDimension* pDim, const WCHAR* name, AcDbDatabase* database, bool copyValues);

// Makes the drawing's standard dimension style (the style manager's standard name) with the values of
// the product and drafting standard in force, its child styles and the settings file's defaults; an
// existing style is refilled only when asked. makeCurrent makes it the current style with its values.
void EnsureStandardDimStyle(AcDbDatabase* pDb, bool refill, const AcDbObjectId& textStyleId,
                            bool makeCurrent);

// Sets DIMDEC and DIMADEC of the record (open for write) from the props the style manager's XML settings
// give the named style; names other than those two are ignored, a value that cannot be read is logged
// and skipped. Nothing without a settings document.
void ApplyDimStyleXmlDefaults(AcDbDimStyleTableRecord* record, const KvsStringW& name);
