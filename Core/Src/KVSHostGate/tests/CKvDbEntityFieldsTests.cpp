// Host fields of a platform entity: the field names, a field's value, code and linked object, field
// writes (attached to the host entity or kept pending while the object has no owner id) and the field
// dialogs answered from the script.
#include <CKvDbEntity.h>

#include "KvDbEntityFixture.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbField.h>
#include <Host/AcDbXdata.h>
#include <Host/AcValue.h>
#include <Host/Testing/FieldTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Guids.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::KvDbEntityTest;
using kvs::testing::gate::NewWorkId;
using kvs::testing::host::FieldDialogAnswer;

constexpr DWORD kValue = KVS_PROPERTY_FIELD_VALUE;
constexpr DWORD kCode = KVS_PROPERTY_FIELD_CODE;
constexpr DWORD kLink = KVS_PROPERTY_FIELD_LINK;

std::u16string Text(ACHAR* text) {
  std::u16string copy = text ? text : u"<null>";
  acutDelString(text);
  return copy;
}

// What the host holds of one field.
struct HostField {
  bool found = false;
  std::u16string code;
  std::u16string format;
  std::u16string value;
  AcDbObjectId data;  // the "ObjectPropertyId" data when it is an object id
  std::vector<AcDbObjectId> reactors;
};

class KvDbEntityFieldsTest : public KvDbEntityTest {
 protected:
  void TearDown() override {
    kvs::testing::kvtyp::context().setMainWnd(nullptr);
    KvDbEntityTest::TearDown();
  }

  // A line in model space (its owner id resolves) or added without an owner (none resolves).
  AcDbObjectId AddOwnedLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }
  AcDbObjectId AddLooseLine() { return AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }
  // Binds the object to the host entity and links its own work id with it.
  void BindLinked(const AcDbObjectId& id) {
    Bind(id);
    m_entity->m_ID = NewWorkId();
    ASSERT_TRUE(gIdsManager.Link(m_entity->m_ID, id));
  }

  static HostField ReadField(const AcDbObjectId& entityId, const ACHAR* name) {
    HostField result;
    AcDbObjectId fieldId;
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk) return result;
    entity->getField(name, fieldId);
    entity->close();
    AcDbField* field = nullptr;
    if (acdbOpenObject(field, fieldId, AcDb::kForRead) != Acad::eOk) return result;
    result.found = true;
    result.code = Text(field->getFieldCode(AcDbField::kFieldCode));
    ACHAR* format = nullptr;
    field->getFormat(format);
    result.format = Text(format);
    ACHAR* value = nullptr;
    field->getValue(value);
    result.value = Text(value);
    AcValue data;
    if (field->getData(u"ObjectPropertyId", &data) == Acad::eOk) data.get(result.data);
    result.reactors = field->persistentReactorIds();
    field->close();
    return result;
  }
  // Sets the field's "ObjectPropertyId" data on the host.
  static void SetFieldData(const AcDbObjectId& entityId, const ACHAR* name, const AcValue& data) {
    AcDbObjectId fieldId;
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, entityId, AcDb::kForRead), Acad::eOk);
    entity->getField(name, fieldId);
    entity->close();
    AcDbField* field = nullptr;
    ASSERT_EQ(acdbOpenObject(field, fieldId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(field->setData(u"ObjectPropertyId", &data), Acad::eOk);
    field->close();
  }

  KvsStringW ReadCode(const KvsStringW& name) {
    KVSVariant value;
    EXPECT_EQ(m_entity->getProperty(name, kCode, value), S_OK);
    return KvsStringW(static_cast<const WCHAR*>(value));
  }
  static std::vector<std::string> FieldJournal() { return kvs::testing::journal("host.fields").lines(); }
  static std::vector<std::string> Names(const KvsArray<KvsStringW>& names) {
    std::vector<std::string> texts;
    for (int i = 0; i < names.GetSize(); ++i) texts.push_back(kvs::testing::text(names[i].GetString()));
    return texts;
  }
};

// A code's format: the text between the first quote after the first "\f" and the next quote; nothing
// without "\f", without a quote after it, or without a closing quote. Every write sets the code with
// option 1 and evaluates the field on demand in the entity's database.
TEST_F(KvDbEntityFieldsTest, FieldCodeSetsTheFormatItNames) {
  struct Row {
    const char* name;
    const char16_t* code;
    const char16_t* format;
  };
  const Row rows[] = {
      {"no \\f", u"%<\\AcVar Date>%", u""},
      {"quoted", u"%<\\AcVar Date \\f \"%lu2\">%", u"%lu2"},
      {"first quote after the first \\f", u"\"x\" %<\\AcVar Date \\f \"M/d\" \\f \"y\">%", u"M/d"},
      {"unclosed quote", u"%<\\AcVar Date \\f \"%lu2>%", u""},
      {"no quote after \\f", u"\"x\" %<\\AcVar Date \\f>%", u""},
      {"empty quotes", u"%<\\AcVar Date \\f \"\">%", u""},
  };
  const AcDbObjectId line = AddOwnedLine();
  BindLinked(line);
  const std::string dbName = kvs::testing::host::databaseName(m_db);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("host.fields").clear();
    ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(row.code)), S_OK);
    const HostField field = ReadField(line, u"Label");
    ASSERT_TRUE(field.found);
    EXPECT_EQ(field.code, row.code);
    EXPECT_EQ(field.format, row.format);
    EXPECT_EQ(field.value, *row.format ? std::u16string(row.code) + u"|" + row.format : std::u16string(row.code));
    EXPECT_THAT(FieldJournal(), testing::Contains("setFieldCode new 1"));
    EXPECT_THAT(FieldJournal(), testing::Contains(testing::AllOf(testing::StartsWith("evaluate "),
                                                                 testing::EndsWith(" 32 " + dbName))));
    // Removed again, so each row starts from a new field (the format of an earlier row stays otherwise).
    EXPECT_EQ(m_entity->removeField(u"Label"), S_OK);
  }
}

// With an owner id a new field is attached under the name with the host entity as its persistent
// reactor; a refused attach or an entity that does not open for write deletes the field and fails.
TEST_F(KvDbEntityFieldsTest, NewFieldIsAttachedToAnOwnedEntity) {
  const AcDbObjectId line = AddOwnedLine();
  BindLinked(line);
  kvs::testing::journal("host.fields").clear();
  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Author>%")), S_OK);
  EXPECT_FALSE(m_entity->getOwnerId().isNull());
  EXPECT_EQ(m_entity->m_pPendingFields, nullptr) << "nothing kept pending";
  const HostField field = ReadField(line, u"Label");
  ASSERT_TRUE(field.found);
  EXPECT_EQ(field.code, u"%<\\AcVar Author>%");
  EXPECT_THAT(field.reactors, testing::ElementsAre(line));
  EXPECT_THAT(FieldJournal(), testing::Contains(testing::StartsWith("attach " + kvs::testing::host::idName(line) + " Label ")));
  EXPECT_EQ(ReadCode(u"Label"), KvsStringW(u"%<\\AcVar Author>%"));

  // The code of an existing field changes in place.
  ASSERT_EQ(m_entity->setProperty(u"label", kCode, KVSVariant(u"%<\\AcVar Title>%")), S_OK);
  EXPECT_EQ(ReadField(line, u"Label").code, u"%<\\AcVar Title>%");
  KvsArray<KvsStringW> names;
  ASSERT_EQ(m_entity->getProperties(names, kCode), S_OK);
  EXPECT_THAT(Names(names), testing::ElementsAre("Label"));

  // Refused by the field dictionary: the field goes, nothing is attached.
  kvs::testing::faults().failNth("host.dict.setAt", 1, Acad::eOutOfMemory, "Refused");
  EXPECT_EQ(m_entity->setProperty(u"Refused", kCode, KVSVariant(u"%<\\AcVar Date>%")), E_FAIL);
  EXPECT_FALSE(ReadField(line, u"Refused").found);
  // The entity does not open for write (the read open of the write goes first).
  kvs::testing::faults().failNth("host.open", 2, Acad::eWasOpenForRead, kvs::testing::host::idName(line));
  EXPECT_EQ(m_entity->setProperty(u"Locked", kCode, KVSVariant(u"%<\\AcVar Date>%")), E_FAIL);
  EXPECT_FALSE(ReadField(line, u"Locked").found);
  ASSERT_EQ(m_entity->getProperties(names, kValue), S_OK);
  EXPECT_THAT(Names(names), testing::ElementsAre("Label"));
  EXPECT_EQ(m_entity->m_pPendingFields, nullptr);
}

// Without an owner id the field is kept pending: found by a read, changed in place, still found once
// the object has an owner id, and removed from the pending fields.
TEST_F(KvDbEntityFieldsTest, FieldWithoutAnOwnerIsKeptPending) {
  const AcDbObjectId line = AddLooseLine();
  BindLinked(line);
  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Date \\f \"%lu2\">%")), S_OK);
  ASSERT_NE(m_entity->m_pPendingFields, nullptr);
  EXPECT_EQ(m_entity->m_pPendingFields->GetCount(), 1);
  EXPECT_FALSE(ReadField(line, u"Label").found) << "not on the host entity";
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_entity->getProperties(names, kValue), E_FAIL) << "the host entity has no field dictionary";
  EXPECT_EQ(ReadCode(u"Label"), KvsStringW(u"%<\\AcVar Date \\f \"%lu2\">%"));
  KVSVariant value;
  ASSERT_EQ(m_entity->getProperty(u"Label", kValue, value), S_OK);
  EXPECT_EQ(KvsStringW(static_cast<const WCHAR*>(value)), KvsStringW(u"%<\\AcVar Date \\f \"%lu2\">%|%lu2"));

  // The object joins a drawing: the pending field is not moved, and still found.
  m_entity->m_ownerId = NewWorkId();
  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Author>%")), S_OK);
  EXPECT_EQ(ReadCode(u"Label"), KvsStringW(u"%<\\AcVar Author>%"));
  EXPECT_EQ(m_entity->m_pPendingFields->GetCount(), 1);
  EXPECT_FALSE(ReadField(line, u"Label").found);

  EXPECT_EQ(m_entity->removeField(u"Label"), S_OK);
  EXPECT_EQ(m_entity->m_pPendingFields->GetCount(), 0);
  EXPECT_EQ(m_entity->getProperty(u"Label", kCode, value), E_FAIL);
  EXPECT_EQ(m_entity->removeField(u"Label"), E_FAIL);

  // A field left pending goes with the object (the leak check of the sanitizer build sees it).
  m_entity->m_ownerId = kvsWorkID();
  ASSERT_EQ(m_entity->setProperty(u"Kept", kCode, KVSVariant(u"%<\\AcVar Date>%")), S_OK);
  EXPECT_EQ(m_entity->m_pPendingFields->GetCount(), 1);
}

// A link write stores the host id of a work id and evaluates the field; a link read gives the linked
// object's work id (made and linked when it has none), the null id for data that is not an object id.
// Value writes evaluate; a missing field, a link that is not a work id and a failing evaluation fail.
TEST_F(KvDbEntityFieldsTest, LinkAndValueWritesAndReads) {
  const AcDbObjectId line = AddOwnedLine();
  const AcDbObjectId target = AddOwnedLine();
  BindLinked(line);
  ASSERT_EQ(m_entity->setProperty(u"Length", kCode, KVSVariant(u"%<\\AcObjProp Object.Length>%")), S_OK);
  const kvsWorkID targetWorkId = gIdsManager.getKvsIdByAcadId(target, true);
  kvs::testing::journal("host.fields").clear();
  KVSVariant link;
  link = targetWorkId;
  ASSERT_EQ(m_entity->setProperty(u"Length", kLink, link), S_OK);
  EXPECT_EQ(ReadField(line, u"Length").data, target);
  EXPECT_THAT(FieldJournal(), testing::Contains(testing::StartsWith("evaluate ")));
  KVSVariant read;
  ASSERT_EQ(m_entity->getProperty(u"Length", kLink, read), S_OK);
  EXPECT_EQ(read.GetType(), KVSVariant::kKvsWorkID);
  EXPECT_EQ(static_cast<kvsWorkID>(read), targetWorkId);

  // Data naming an object without a work id: one is made and linked, once.
  const AcDbObjectId unlinked = AddOwnedLine();
  SetFieldData(line, u"Length", AcValue(unlinked));
  ASSERT_EQ(m_entity->getProperty(u"Length", kLink, read), S_OK);
  const kvsWorkID made = read;
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(gIdsManager.getIdByKvsId(made), unlinked);
  ASSERT_EQ(m_entity->getProperty(u"Length", kLink, read), S_OK);
  EXPECT_EQ(static_cast<kvsWorkID>(read), made);
  // Data that is not an object id.
  SetFieldData(line, u"Length", AcValue(u"not an id"));
  ASSERT_EQ(m_entity->getProperty(u"Length", kLink, read), S_OK);
  EXPECT_EQ(read.GetType(), KVSVariant::kKvsWorkID);
  EXPECT_TRUE(static_cast<kvsWorkID>(read).isNull());

  // Refused links, and writes to a field that does not exist.
  EXPECT_EQ(m_entity->setProperty(u"Length", kLink, KVSVariant(u"{00000000-0000-0000-0000-000000000001}")), E_FAIL);
  EXPECT_EQ(m_entity->setProperty(u"Missing", kLink, link), E_FAIL);
  EXPECT_EQ(m_entity->setProperty(u"Missing", kValue, KVSVariant()), E_FAIL);
  EXPECT_EQ(m_entity->getProperty(u"Missing", kValue, read), E_FAIL);
  EXPECT_FALSE(ReadField(line, u"Missing").found);

  // A value write evaluates: the value the host gives is read back as its kind.
  kvs::testing::host::setFieldValue(u"%<\\AcObjProp Object.Length>%", AcValue(2.5));
  ASSERT_EQ(m_entity->setProperty(u"Length", kValue, KVSVariant()), S_OK);
  ASSERT_EQ(m_entity->getProperty(u"Length", kValue, read), S_OK);
  EXPECT_EQ(read.GetType(), KVSVariant::kKvsReal);
  EXPECT_EQ(static_cast<double>(read), 2.5);
  kvs::testing::host::setFieldValue(u"%<\\AcObjProp Object.Length>%", AcValue(Adesk::Int32{3}));
  kvs::testing::faults().failNth("host.field.evaluate", 1, Acad::eInvalidInput, "%<\\AcObjProp Object.Length>%");
  EXPECT_EQ(m_entity->setProperty(u"Length", kValue, KVSVariant()), E_FAIL) << "the failure is answered";
  ASSERT_EQ(m_entity->getProperty(u"Length", kValue, read), S_OK);
  EXPECT_EQ(static_cast<double>(read), 2.5) << "the value of the last evaluation that succeeded";
  ASSERT_EQ(m_entity->setProperty(u"Length", kValue, KVSVariant()), S_OK);
  ASSERT_EQ(m_entity->getProperty(u"Length", kValue, read), S_OK);
  EXPECT_EQ(read.GetType(), KVSVariant::kKvsInt);
  EXPECT_EQ(static_cast<std::int32_t>(read), 3);
}

// A code write without a code is refused with its text; an unbound object or one whose host entity
// does not open fails; the names need a field dictionary.
TEST_F(KvDbEntityFieldsTest, RefusedWritesAndNames) {
  const AcDbObjectId line = AddOwnedLine();
  BindLinked(line);
  EXPECT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant()), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pField || !stFieldCode "));
  EXPECT_FALSE(ReadField(line, u"Label").found);
  EXPECT_EQ(m_entity->m_pPendingFields, nullptr);
  KvsArray<KvsStringW> names;
  names.Add(KvsStringW(u"stale"));
  EXPECT_EQ(m_entity->getProperties(names, kValue), E_FAIL);
  EXPECT_EQ(names.GetSize(), 0);

  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Date>%")), S_OK);
  EXPECT_EQ(ReadField(line, u"Label").code, u"%<\\AcVar Date>%");
  ASSERT_EQ(m_entity->setProperty(u"Other", kCode, KVSVariant(u"%<\\AcVar Title>%")), S_OK);
  ASSERT_EQ(m_entity->getProperties(names, kValue), S_OK);
  EXPECT_THAT(Names(names), testing::UnorderedElementsAre("Label", "Other"));

  kvs::testing::host::failOpen(line, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Title>%")), E_FAIL);
  EXPECT_EQ(m_entity->getProperties(names, kValue), E_FAIL);
  EXPECT_EQ(m_entity->removeField(u"Label"), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(ReadField(line, u"Label").code, u"%<\\AcVar Date>%");

  NewEntity();
  EXPECT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Title>%")), E_FAIL);
  EXPECT_EQ(m_entity->getProperties(names, kValue), E_FAIL);
}

// The insert dialog: answered 1 it gives a field named by a new GUID's registry text, attached or kept
// pending; any other answer makes nothing. The dialog's parent is the window given or the platform's
// main window.
TEST_F(KvDbEntityFieldsTest, InsertFieldNamesTheNewFieldByAGuid) {
  const HWND mainWindow = reinterpret_cast<HWND>(std::uintptr_t{0x3A0});
  const HWND given = reinterpret_cast<HWND>(std::uintptr_t{0x5B0});
  kvs::testing::kvtyp::context().setMainWnd(mainWindow);
  const std::string dbName = kvs::testing::host::databaseName(m_db);
  struct Row {
    const char* name;
    bool owned;
    HWND parent;
    const char* parentText;
  };
  const Row rows[] = {
      {"owned, given window", true, given, "0x5B0"},
      {"without an owner, main window", false, nullptr, "0x3A0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewEntity();
    const AcDbObjectId line = row.owned ? AddOwnedLine() : AddLooseLine();
    BindLinked(line);
    kvs::testing::journal("host.ui").clear();
    kvs::testing::script().add(FieldDialogAnswer(1, u"%<\\AcVar Date>%"));
    WCHAR expected[40] = {};
    ASSERT_GT(StringFromGUID2(kvs::testing::testGuid(kvs::testing::guidSeed()), expected, 40), 0);
    KvsStringW name;
    ASSERT_EQ(m_entity->insertField(row.parent, name), S_OK);
    EXPECT_EQ(name, KvsStringW(expected));
    EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
                testing::ElementsAre(std::string("fieldDialog insert parent=") + row.parentText + " db=" + dbName));
    EXPECT_EQ(ReadField(line, name).found, row.owned);
    EXPECT_EQ(m_entity->m_pPendingFields != nullptr, !row.owned);
    EXPECT_EQ(ReadCode(name), KvsStringW(u"%<\\AcVar Date>%"));
  }

  // Cancelled or answered otherwise: nothing made, the name untouched.
  NewEntity();
  const AcDbObjectId line = AddOwnedLine();
  BindLinked(line);
  kvs::testing::script().add(FieldDialogAnswer(2, u"%<\\AcVar Date>%"));
  kvs::testing::script().add(FieldDialogAnswer(5, u"%<\\AcVar Date>%"));
  KvsStringW name(u"kept");
  EXPECT_EQ(m_entity->insertField(given, name), E_FAIL);
  EXPECT_EQ(m_entity->insertField(given, name), E_FAIL);
  EXPECT_EQ(name, KvsStringW(u"kept"));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_entity->getProperties(names, kValue), E_FAIL) << "no field dictionary was made";
  EXPECT_EQ(m_entity->m_pPendingFields, nullptr);
}

// The edit dialog on an attached or a pending field: 1 S_OK (the code the user built taken), 2 S_FALSE,
// any other answer E_FAIL; no field, no dialog.
TEST_F(KvDbEntityFieldsTest, EditFieldAnswersByTheDialog) {
  const HWND mainWindow = reinterpret_cast<HWND>(std::uintptr_t{0x3A0});
  kvs::testing::kvtyp::context().setMainWnd(mainWindow);
  const AcDbObjectId line = AddOwnedLine();
  BindLinked(line);
  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Date>%")), S_OK);
  kvs::testing::journal("host.ui").clear();
  kvs::testing::script().add(FieldDialogAnswer(1, u"%<\\AcVar Title>%"));
  kvs::testing::script().add(FieldDialogAnswer(2, u"%<\\AcVar Author>%"));
  kvs::testing::script().add(FieldDialogAnswer(9));
  EXPECT_EQ(m_entity->editField(u"Label", nullptr), S_OK);
  EXPECT_EQ(ReadField(line, u"Label").code, u"%<\\AcVar Title>%");
  EXPECT_EQ(m_entity->editField(u"Label", reinterpret_cast<HWND>(std::uintptr_t{0x5B0})), S_FALSE);
  EXPECT_EQ(ReadField(line, u"Label").code, u"%<\\AcVar Title>%");
  EXPECT_EQ(m_entity->editField(u"Label", nullptr), E_FAIL);
  EXPECT_EQ(m_entity->editField(u"Missing", nullptr), E_FAIL) << "no field, no script event taken";
  const std::string field = "field=" + kvs::testing::host::idName([&] {
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, line, AcDb::kForRead) == Acad::eOk) {
      entity->getField(u"Label", id);
      entity->close();
    }
    return id;
  }());
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              testing::ElementsAre("fieldDialog edit parent=0x3A0 " + field, "fieldDialog edit parent=0x5B0 " + field,
                                   "fieldDialog edit parent=0x3A0 " + field));

  // A pending field is edited where it is.
  NewEntity();
  BindLinked(AddLooseLine());
  ASSERT_EQ(m_entity->setProperty(u"Label", kCode, KVSVariant(u"%<\\AcVar Date>%")), S_OK);
  kvs::testing::script().add(FieldDialogAnswer(1, u"%<\\AcVar Author>%"));
  EXPECT_EQ(m_entity->editField(u"Label", nullptr), S_OK);
  EXPECT_EQ(ReadCode(u"Label"), KvsStringW(u"%<\\AcVar Author>%"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
