// Dimension style test fixture: the styles fixture with helpers to make dimension style records, set
// the drawing's current dimension values and read every getter of a snapshot as text.
#pragma once

#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Dimensions/CKvDimStyle.h"
#include "StylesTestFixture.h"

namespace kvs::testing::gate {

// A getter answer as text.
inline std::string Show(int value) {
  return std::to_string(value);
}
inline std::string Show(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}
inline std::string Show(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}
inline std::string Show(bool value) {
  return value ? "true" : "false";
}
inline std::string Show(WCHAR value) {
  return kvs::standin::ToUtf8(std::u16string(1, value));
}
inline std::string Show(const KvsStringW& value) {
  return kvs::standin::ToUtf8(static_cast<const WCHAR*>(value));
}

// One getter of the snapshot: its slot, its name and its answer as text (for the pair getters, one row
// per argument index).
struct GetterRow {
  int slot;
  std::string name;
  std::function<std::string(IKvDimStyle*)> get;
};

inline std::vector<GetterRow> GetterRows() {
  std::vector<GetterRow> rows;
#define KVS_TEST_PLAIN(slot, Getter, Setter, SetterKind, VAR, stem, Form) \
  rows.push_back({slot, #VAR, [](IKvDimStyle* s) { return Show(s->Getter()); }});
#define KVS_TEST_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form)         \
  rows.push_back({slot, #VAR1, [](IKvDimStyle* s) { return Show(s->Getter(0)); }}); \
  rows.push_back({slot, #VAR2, [](IKvDimStyle* s) { return Show(s->Getter(1)); }}); \
  rows.push_back({slot, #VAR2 " (index 7)", [](IKvDimStyle* s) { return Show(s->Getter(7)); }});
#define KVS_TEST_ZERO(slot, Getter, Setter, VAR, stem, Rule) \
  rows.push_back({slot, #Getter, [](IKvDimStyle* s) { return Show(s->Getter()); }});
  KVS_DIM_PLAIN_SLOTS(KVS_TEST_PLAIN)
  KVS_DIM_PAIR_SLOTS(KVS_TEST_PAIR)
  KVS_DIM_ZERO_SLOTS(KVS_TEST_ZERO)
#undef KVS_TEST_PLAIN
#undef KVS_TEST_PAIR
#undef KVS_TEST_ZERO
  rows.push_back({0, "name", [](IKvDimStyle* s) { return Show(s->GetName()); }});
  rows.push_back({2, "kind", [](IKvDimStyle* s) { return Show(s->GetKind()); }});
  rows.push_back({13, "effective decimals", [](IKvDimStyle* s) { return Show(s->GetEffectiveDecimals()); }});
  rows.push_back({73, "DIMTXSTY", [](IKvDimStyle* s) { return Show(s->GetTextStyleName()); }});
  return rows;
}

// Every getter answer of the snapshot, one "name=value" line each.
inline std::vector<std::string> Dump(IKvDimStyle* style) {
  std::vector<std::string> lines;
  for (const GetterRow& row : GetterRows()) lines.push_back(row.name + "=" + row.get(style));
  return lines;
}

class DimStyleTest : public StylesTest {
 protected:
  // A new object of the class from the object manager, held by the caller.
  static MObjPtr<IKvObject> NewObject(REFCLSID classId) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(classId, &made), S_OK);
    MObjPtr<IKvObject> held;
    held.Attach(made);
    return held;
  }
  // A new dimension style record of the working drawing, filled by fill (resident, open for write).
  AcDbObjectId AddDimStyle(const ACHAR* name,
                           const std::function<void(AcDbDimStyleTableRecord*)>& fill = nullptr) {
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(m_db->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbDimStyleTableRecord;
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    table->close();
    if (fill) fill(record);
    record->close();
    return id;
  }
  // Changes a stored record of the working drawing.
  void Change(const ACHAR* name, const std::function<void(AcDbDimStyleTableRecord*)>& change) {
    AcDbDimStyleTable* table = nullptr;
    ASSERT_EQ(m_db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
    AcDbDimStyleTableRecord* record = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForWrite);
    table->close();
    ASSERT_EQ(es, Acad::eOk);
    change(record);
    record->close();
  }
  // Reads a stored record of the working drawing.
  template <class T>
  T Stored(const ACHAR* name, const std::function<T(const AcDbDimStyleTableRecord&)>& read) {
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(m_db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
    AcDbDimStyleTableRecord* record = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
    table->close();
    EXPECT_EQ(es, Acad::eOk) << kvs::standin::ToUtf8(name);
    if (es != Acad::eOk) return T();
    T value = read(*record);
    record->close();
    return value;
  }
  bool HasDimStyle(const ACHAR* name) {
    AcDbDimStyleTable* table = nullptr;
    if (m_db->getDimStyleTable(table, AcDb::kForRead) != Acad::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  }

  // Unsaved overrides of the current dimension style, through the header variables.
  static void SetVar(const ACHAR* name, double value) {
    resbuf buffer{};
    buffer.restype = RTREAL;
    buffer.resval.rreal = value;
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM) << kvs::standin::ToUtf8(name);
  }
  static void SetVar(const ACHAR* name, int value) {
    resbuf buffer{};
    buffer.restype = RTSHORT;
    buffer.resval.rint = static_cast<Adesk::Int16>(value);
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM) << kvs::standin::ToUtf8(name);
  }
  static void SetVar(const ACHAR* name, const ACHAR* value) {
    resbuf buffer{};
    buffer.restype = RTSTR;
    buffer.resval.rstring = const_cast<ACHAR*>(value);
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM) << kvs::standin::ToUtf8(name);
  }

  // A snapshot read from the named style (the test holds the one reference).
  MObjPtr<CKvDimStyle> Read(const ACHAR* name) {
    MObjPtr<CKvDimStyle> style(new CKvDimStyle);
    EXPECT_EQ(style->ReadDimStyle(name), S_OK) << kvs::standin::ToUtf8(name);
    return style;
  }
};

}  // namespace kvs::testing::gate
