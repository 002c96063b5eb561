// Fields made by a plug-in: a new field's code, format, evaluation and data; attaching, opening and
// removing a carrier's field; the field dialog answered from the script; the values fields hold.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbField.h>
#include <Host/AcDbXdata.h>
#include <Host/AcFdUi.h>
#include <Host/AcValue.h>
#include <Host/Testing/FieldTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;

// Takes ownership of a string the host allocated: the text is copied before acutDelString releases
// the buffer, so the result outlives it. A null pointer becomes "<null>", because a string cannot
// be built from null; the comparison in the test then fails with readable text.
std::u16string TakeText(ACHAR* text) {
  std::u16string copy = text ? text : u"<null>";
  acutDelString(text);
  return copy;
}
std::u16string CodeOf(const AcDbField& field) { return TakeText(field.getFieldCode(AcDbField::kFieldCode)); }
// The pointer starts as null and the status check is an EXPECT, so a failing call is recorded and
// the helper still returns. If the call left the pointer alone, the caller gets "<null>", which
// differs from the empty text of a field without a format.
std::u16string FormatOf(const AcDbField& field) {
  ACHAR* format = nullptr;
  EXPECT_EQ(field.getFormat(format), Acad::eOk);
  return TakeText(format);
}
// Reads the value as text whatever kind it holds, so an integer value of 42 comes back as "42".
// The overload taking an AcValue is the one that shows the kind.
std::u16string ValueTextOf(const AcDbField& field) {
  ACHAR* value = nullptr;
  EXPECT_EQ(field.getValue(value), Acad::eOk);
  return TakeText(value);
}

TEST(HostFieldValues, ValueHoldsOneKindAtATime) {
  AcDbDatabase db(true, true);
  const AcDbObjectId id = AddClosed(&db, new PlainEntity);
  AcValue value;
  EXPECT_FALSE(value.isValid());
  Adesk::Int32 number = 0;
  double real = 0.0;
  const ACHAR* text = nullptr;
  AcDbObjectId held;
  EXPECT_TRUE(value.set(Adesk::Int32{7}));
  EXPECT_TRUE(value.get(number));
  EXPECT_EQ(number, 7);
  // The integer 7 would fit a double exactly, yet the read is refused: callers have to ask for the
  // kind that was stored.
  EXPECT_FALSE(value.get(real)) << "a value of another kind is not converted";
  EXPECT_TRUE(value.set(2.5));
  EXPECT_FALSE(value.get(number));
  EXPECT_TRUE(value.set(u"text"));
  ASSERT_TRUE(value.get(text));
  EXPECT_EQ(std::u16string(text), u"text");
  // The pointer handed in came from this value's own get, so set must not destroy the old text
  // before it has read the new one. The pointer is then fetched again instead of being reused,
  // since a set may replace the storage behind it.
  EXPECT_TRUE(value.set(text)) << "its own text";
  ASSERT_TRUE(value.get(text));
  EXPECT_EQ(std::u16string(text), u"text");
  // The cast selects the text overload. The refused call leaves the value as it was, which the
  // kind check on the next line shows.
  EXPECT_FALSE(value.set(static_cast<const ACHAR*>(nullptr)));
  EXPECT_EQ(value.dataType(), AcValue::kString);
  EXPECT_TRUE(value.set(id));
  EXPECT_EQ(value.dataType(), AcValue::kObjectId);
  ASSERT_TRUE(value.get(held));
  EXPECT_EQ(held, id);
  EXPECT_EQ(value, AcValue(id));
  EXPECT_NE(value, AcValue(u"text"));
  value.reset();
  EXPECT_EQ(value.dataType(), AcValue::kUnknown);
}

// A field its maker keeps out of a drawing: code, format, evaluation by code and format or by the
// test's value, a failing evaluation, and named data.
TEST(HostFieldValues, NewFieldEvaluatesItsCodeAndKeepsItsData) {
  AcDbDatabase db(true, true);
  const std::string dbName = kvs::testing::host::databaseName(&db);
  // The journal is shared by name, so it is emptied before the first field is made; the lines
  // checked at the end then come from this test.
  kvs::testing::journal("host.fields").clear();
  auto* field = new AcDbField(u"%<\\AcVar Date>%");
  EXPECT_TRUE(field->objectId().isNull());
  EXPECT_EQ(CodeOf(*field), u"%<\\AcVar Date>%");
  EXPECT_EQ(field->setFieldCode(nullptr, 1), Acad::eInvalidInput);
  ASSERT_EQ(field->setFieldCode(u"%<\\AcVar Filename \\f \"%fn2\">%", 1), Acad::eOk);
  EXPECT_EQ(FormatOf(*field), u"") << "no format until one is set";
  EXPECT_EQ(ValueTextOf(*field), u"") << "no value before an evaluation";

  // Both counters start at -1, a number no successful evaluation here reports, so reading 1 proves
  // that evaluate wrote them.
  int found = -1, evaluated = -1;
  ASSERT_EQ(field->evaluate(AcDbField::kDemand, &db, &found, &evaluated), Acad::eOk);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(evaluated, 1);
  // With no value set for this code, evaluation gives the code itself as the value. Once a format
  // is set, the result becomes the code, a bar and the format, as the evaluation after setFormat
  // shows.
  EXPECT_EQ(ValueTextOf(*field), u"%<\\AcVar Filename \\f \"%fn2\">%");
  EXPECT_EQ(field->setFormat(nullptr), Acad::eInvalidInput);
  ASSERT_EQ(field->setFormat(u"%fn2"), Acad::eOk);
  EXPECT_EQ(FormatOf(*field), u"%fn2");
  ASSERT_EQ(field->evaluate(AcDbField::kOpen), Acad::eOk);
  EXPECT_EQ(ValueTextOf(*field), u"%<\\AcVar Filename \\f \"%fn2\">%|%fn2");

  // The test's value for the code; a failing evaluation keeps the value it had.
  kvs::testing::host::setFieldValue(u"%<\\AcVar Filename \\f \"%fn2\">%", AcValue(Adesk::Int32{42}));
  ASSERT_EQ(field->evaluate(AcDbField::kDemand, &db), Acad::eOk);
  AcValue value;
  ASSERT_EQ(field->getValue(value), Acad::eOk);
  EXPECT_EQ(value, AcValue(Adesk::Int32{42}));
  EXPECT_EQ(ValueTextOf(*field), u"42");
  // The fault is keyed by the field code and hits the next evaluation. The value set for the code
  // is changed to "other" as well, so a failing evaluation that stored anything would show "other"
  // in place of "42".
  kvs::testing::faults().failNth("host.field.evaluate", 1, Acad::eInvalidInput, "%<\\AcVar Filename \\f \"%fn2\">%");
  kvs::testing::host::setFieldValue(u"%<\\AcVar Filename \\f \"%fn2\">%", AcValue(u"other"));
  EXPECT_EQ(field->evaluate(AcDbField::kDemand, &db, &found, &evaluated), Acad::eInvalidInput);
  // The counters still held 1 from the first evaluation, so 0 shows that a failing evaluation
  // resets them and does not leave old results behind.
  EXPECT_EQ(found, 0);
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(ValueTextOf(*field), u"42");

  // Named data: an object id, another key, removal.
  const AcDbObjectId target = AddClosed(&db, new PlainEntity);
  AcValue data;
  EXPECT_EQ(field->getData(u"ObjectPropertyId", &data), Acad::eKeyNotFound);
  EXPECT_EQ(field->setData(u"", &data), Acad::eInvalidInput);
  const AcValue link(target);
  ASSERT_EQ(field->setData(u"ObjectPropertyId", &link), Acad::eOk);
  ASSERT_EQ(field->getData(u"ObjectPropertyId", &data), Acad::eOk);
  AcDbObjectId linked;
  ASSERT_TRUE(data.get(linked));
  EXPECT_EQ(linked, target);
  EXPECT_EQ(field->getData(u"objectpropertyid", &data), Acad::eKeyNotFound) << "keys compare exactly";
  EXPECT_EQ(field->getData(u"ObjectPropertyId", nullptr), Acad::eInvalidInput);
  // A null value pointer removes the entry, so the following read answers eKeyNotFound just as it
  // did before the key was set.
  ASSERT_EQ(field->setData(u"ObjectPropertyId", nullptr), Acad::eOk);
  EXPECT_EQ(field->getData(u"ObjectPropertyId", &data), Acad::eKeyNotFound);

  EXPECT_THAT(kvs::testing::journal("host.fields").lines(),
              testing::Contains("setFieldCode new 1"));
  // In these lines "new" stands where a resident field shows its id name, followed by the
  // evaluation context and the database. The demand evaluations with a database log 32 and its
  // name; the kOpen one, called without a database, logs 1 and null. Other evaluations are logged
  // too, hence a superset check.
  EXPECT_THAT(kvs::testing::journal("host.fields").lines(),
              testing::IsSupersetOf(std::vector<std::string>{"evaluate new 32 " + dbName, "evaluate new 1 null"}));
  delete field;  // never resident: its maker deletes it
}

// A field attached to an entity is opened from the id getField gives, in the mode asked, and removed
// with the entity open for write.
TEST(HostFieldValues, AttachedFieldOpensFromItsIdAndIsRemovedByName) {
  AcDbDatabase db(true, true);
  const AcDbObjectId carrierId = AddClosed(&db, new PlainEntity);
  kvs::testing::journal("host.fields").clear();
  AcDbObject* carrier = nullptr;
  ASSERT_EQ(acdbOpenObject(carrier, carrierId, AcDb::kForWrite), Acad::eOk);
  auto* field = new AcDbField(u"%<\\AcVar Author>%");
  AcDbObjectId fieldId;
  // From here the database owns the field, so it is closed and not deleted. setField leaves it
  // open, and it must be closed before the later opens by id can succeed.
  ASSERT_EQ(carrier->setField(u"Tag", field, fieldId), Acad::eOk);
  ASSERT_EQ(field->addPersistentReactor(carrierId), Acad::eOk);
  field->close();
  carrier->close();
  const std::string carrierName = kvs::testing::host::idName(carrierId);
  const std::string fieldName = kvs::testing::host::idName(fieldId);

  AcDbObjectId found;
  ASSERT_EQ(acdbOpenObject(carrier, carrierId, AcDb::kForRead), Acad::eOk);
  // Field names are found without regard to case, "TAG" for "Tag", unlike the keys of a field's
  // named data, which compare exactly.
  ASSERT_EQ(carrier->getField(u"TAG", found), Acad::eOk);
  EXPECT_EQ(AcDbField::removeField(carrier, u"Tag"), Acad::eNotOpenForWrite);
  carrier->close();
  AcDbField* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, found, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(CodeOf(*opened), u"%<\\AcVar Author>%");
  ASSERT_EQ(opened->evaluate(AcDbField::kDemand, &db), Acad::eOk);
  opened->close();
  // Opening again for read shows that the value evaluated under the write open stayed with the
  // resident field after close.
  ASSERT_EQ(acdbOpenObject(opened, found, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ValueTextOf(*opened), u"%<\\AcVar Author>%");
  opened->close();

  // A field that does not open for write stays; then the removal erases it.
  ASSERT_EQ(acdbOpenObject(carrier, carrierId, AcDb::kForWrite), Acad::eOk);
  // Makes opening the field fail although the carrier itself is open for write. The faults are
  // cleared afterwards, or the later removal could not open the field either.
  kvs::testing::host::failOpen(fieldId, Acad::eWasOpenForRead);
  EXPECT_EQ(AcDbField::removeField(carrier, u"Tag"), Acad::eWasOpenForRead);
  kvs::testing::faults().clear();
  ASSERT_EQ(carrier->getField(u"Tag", found), Acad::eOk);
  EXPECT_EQ(AcDbField::removeField(carrier, nullptr), Acad::eInvalidInput);
  EXPECT_EQ(AcDbField::removeField(carrier, u"tag"), Acad::eOk);
  EXPECT_EQ(carrier->getField(u"Tag", found), Acad::eKeyNotFound);
  EXPECT_EQ(AcDbField::removeField(carrier, u"Tag"), Acad::eKeyNotFound);
  carrier->close();
  EXPECT_TRUE(fieldId.isErased());
  // The removal line carries the name as the caller spelled it, "tag", not "Tag" as it was
  // attached.
  EXPECT_THAT(kvs::testing::journal("host.fields").lines(),
              testing::IsSupersetOf(std::vector<std::string>{"attach " + carrierName + " Tag " + fieldName,
                                     "evaluate " + fieldName + " 32 " + kvs::testing::host::databaseName(&db),
                                     "remove " + carrierName + " tag " + fieldName}));
}

// The field dialog: insert mode makes a new field on 1 only; edit mode changes the code on 1 only;
// every answer comes back; the journal names the mode and the parent window.
TEST(HostFieldValues, FieldDialogAnswersTheScriptInBothModes) {
  using kvs::testing::host::FieldDialogAnswer;
  AcDbDatabase db(true, true);
  const std::string dbName = kvs::testing::host::databaseName(&db);
  // An invented handle value; it is there to be recognised in the journal as parent=0x5A0.
  const HWND parent = reinterpret_cast<HWND>(std::uintptr_t{0x5A0});
  kvs::testing::journal("host.ui").clear();
  // Answers are used up in the order added, one for each dialog that runs. There are six answers
  // for seven DoModal calls, because the last call has no field to edit and takes none. An answer
  // built without arguments acts as cancel and returns 2.
  kvs::testing::script().add(FieldDialogAnswer(1, u"%<\\AcVar Date>%"));
  kvs::testing::script().add(FieldDialogAnswer());
  kvs::testing::script().add(FieldDialogAnswer(7, u"%<\\AcVar Author>%"));
  kvs::testing::script().add(FieldDialogAnswer(1, u"%<\\AcVar Author>%"));
  kvs::testing::script().add(FieldDialogAnswer(2, u"%<\\AcVar Title>%"));
  kvs::testing::script().add(FieldDialogAnswer(1));

  AcFdUiFieldDialog dialog(parent);
  AcDbField* field = nullptr;
  ASSERT_EQ(dialog.DoModal(field, false, &db), 1);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->objectId().isNull()) << "the caller attaches or deletes it";
  EXPECT_EQ(CodeOf(*field), u"%<\\AcVar Date>%");
  // Starts as a non-null address that must never be followed, so finding null afterwards proves
  // that DoModal cleared the pointer.
  AcDbField* none = reinterpret_cast<AcDbField*>(std::uintptr_t{0x8});
  EXPECT_EQ(AcFdUiFieldDialog().DoModal(none, false, &db), 2);
  EXPECT_EQ(none, nullptr);
  // The answer 7 comes with a code, yet no field is made: the result has to be exactly 1. The
  // value 7 itself still reaches the caller.
  EXPECT_EQ(dialog.DoModal(none, false, nullptr), 7);
  EXPECT_EQ(none, nullptr);

  EXPECT_EQ(dialog.DoModal(field, true, &db), 1);
  EXPECT_EQ(CodeOf(*field), u"%<\\AcVar Author>%");
  // This answer carries the Title code together with 2, so the unchanged Author code shows that
  // the code is ignored on any result but 1 here.
  EXPECT_EQ(dialog.DoModal(field, true, &db), 2);
  EXPECT_EQ(CodeOf(*field), u"%<\\AcVar Author>%") << "cancel changes nothing";
  EXPECT_EQ(dialog.DoModal(field, true, &db), 1);
  EXPECT_EQ(CodeOf(*field), u"%<\\AcVar Author>%") << "OK without a code keeps the code";
  EXPECT_EQ(dialog.DoModal(none, true, &db), 2) << "no field: no dialog, no script event";
  // The field was never attached to an object, so no database owns it and the test has to delete
  // it.
  delete field;

  // An exact list in order: three insert lines and three edit lines, with nothing for the call
  // without a field. Insert lines name the database, edit lines name the field.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              testing::ElementsAre("fieldDialog insert parent=0x5A0 db=" + dbName,
                                   "fieldDialog insert parent=null db=" + dbName,
                                   "fieldDialog insert parent=0x5A0 db=null",
                                   "fieldDialog edit parent=0x5A0 field=new", "fieldDialog edit parent=0x5A0 field=new",
                                   "fieldDialog edit parent=0x5A0 field=new"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
