// Fields placed under the object that carries them, the match-properties protocol class, and the base
// of a partial undo with its test control.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbMatchProperties.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UndoTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
using kvs::testing::host::ValueObject;

// Gives a null id when the object cannot be opened for read, so a broken link in the ownership
// chain fails the comparison. The object is closed before returning; anything still open for write
// by a caller could not be read here.
AcDbObjectId OwnerOf(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return {};
  const AcDbObjectId owner = object->ownerId();
  object->close();
  return owner;
}

TEST(HostFields, FieldLiesInTheFieldDictionaryOfTheCarriersExtensionDictionary) {
  AcDbDatabase db(true, true);
  const AcDbObjectId carrierId = AddClosed(&db, new ValueObject);
  AcDbObject* carrier = nullptr;
  ASSERT_EQ(acdbOpenObject(carrier, carrierId, AcDb::kForWrite), Acad::eOk);
  // There is no field dictionary before the first field. setField creates the containers it needs,
  // so asking for the dictionary is also a way to see whether fields were ever attached.
  EXPECT_TRUE(carrier->getFieldDictionary().isNull());
  auto* field = new AcDbField;
  AcDbObjectId fieldId;
  ASSERT_EQ(carrier->setField(u"TEXT", field, fieldId), Acad::eOk);
  EXPECT_TRUE(field->isWriteEnabled()) << "left open for the caller";
  field->close();

  // Refusals: nothing added.
  AcDbField loose;
  AcDbObjectId none;
  EXPECT_EQ(carrier->setField(u"TEXT", nullptr, none), Acad::eInvalidInput);
  EXPECT_EQ(carrier->setField(u"", &loose, none), Acad::eInvalidInput);
  // The field already lives under "TEXT", so a second name for it is refused: a resident object
  // has one owner.
  EXPECT_EQ(carrier->setField(u"OTHER", field, none), Acad::eAlreadyInDb);
  carrier->close();
  // The carrier is reopened for read so that the next refusal can only come from the open mode;
  // the name and the field are both acceptable. The loose field is a local variable and must never
  // become resident, since the database would then own an object on the stack.
  ASSERT_EQ(acdbOpenObject(carrier, carrierId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(carrier->setField(u"OTHER", &loose, none), Acad::eNotOpenForWrite);

  // The walk up: field → "ACAD_FIELD" → extension dictionary → carrier.
  const AcDbObjectId fields = carrier->getFieldDictionary();
  EXPECT_EQ(OwnerOf(fieldId), fields);
  EXPECT_EQ(OwnerOf(fields), carrier->extensionDictionary());
  EXPECT_EQ(OwnerOf(carrier->extensionDictionary()), carrierId);
  AcDbObjectId found;
  EXPECT_EQ(carrier->getField(u"text", found), Acad::eOk);
  EXPECT_EQ(found, fieldId);
  // "OTHER" was used in two refused calls, so its absence shows that neither left an entry behind.
  EXPECT_EQ(carrier->getField(u"OTHER", found), Acad::eKeyNotFound);
  carrier->close();

  // A field is a plain host class made by name, as a drawing's read makes it.
  AcRxClass* fieldClass = acrxFindAcRxClass(u"AcDbField");
  ASSERT_EQ(fieldClass, AcDbField::desc());
  EXPECT_EQ(std::u16string(fieldClass->dxfName()), u"FIELD");
  // The created object never enters a database, so the unique_ptr owns and deletes it.
  std::unique_ptr<AcRxObject> made(fieldClass->create());
  EXPECT_NE(AcDbField::cast(made.get()), nullptr);
}

// The field code of the field a multiline text carries under "TEXT", and whether it carries any.
std::u16string TextFieldCode(AcDbDatabase& db, bool& hasFields) {
  AcDbBlockTableRecord* space = nullptr;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  AcDbObjectId textId;
  if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead) == Acad::eOk) {
    // Looks at the first entity only, so the drawing must hold the text as its first one. In an
    // empty space the id stays null and the open below answers "<no text>".
    if (space->newIterator(iterator) == Acad::eOk && !iterator->done()) iterator->getEntityId(textId);
    delete iterator;
    space->close();
  }
  AcDbMText* text = nullptr;
  if (acdbOpenObject(text, textId, AcDb::kForRead) != Acad::eOk) return u"<no text>";
  hasFields = text->hasFields();
  AcDbObjectId fieldId;
  // The status is not checked: if the text has no such field, the id stays null, opening it fails
  // and the result is "<no field>".
  text->getField(u"TEXT", fieldId);
  text->close();
  AcDbField* field = nullptr;
  if (acdbOpenObject(field, fieldId, AcDb::kForRead) != Acad::eOk) return u"<no field>";
  ACHAR* code = field->getFieldCode(AcDbField::kEvaluatedText | AcDbField::kAddMarkers);
  // The code is copied before its buffer is released, and the field is closed before the result
  // goes back.
  const std::u16string result = code;
  acutDelString(code);
  field->close();
  return result;
}

TEST(HostFields, FieldCodeIsFiledWithTheFieldAndTheCarrierKnowsItHasFields) {
  const std::u16string code = u"%<\\AcVar Filename>%";
  AcDbDatabase db(true, true);
  auto* text = new AcDbMText;
  AcDbObjectId textId;
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  // The text now belongs to the database but stays open, so fields can be attached to it directly;
  // it is closed further down, before the drawing is saved.
  ASSERT_EQ(space->appendAcDbEntity(textId, text), Acad::eOk);
  space->close();
  EXPECT_FALSE(text->hasFields());
  auto* field = new AcDbField;
  EXPECT_EQ(field->setFieldCode(nullptr), Acad::eInvalidInput);
  ASSERT_EQ(field->setFieldCode(code.c_str()), Acad::eOk);
  AcDbObjectId fieldId;
  ASSERT_EQ(text->setField(u"TEXT", field, fieldId), Acad::eOk);
  EXPECT_TRUE(text->hasFields());

  // DXF: the field's groups read into a new field give the same code.
  AcDbMemoryDxfFiler out;
  ASSERT_EQ(field->dxfOut(&out), Acad::eOk);
  field->close();
  text->close();
  AcDbField copy;
  // The filer stands at its end after writing, so it has to be rewound or dxfIn would find no
  // groups to read.
  out.rewind();
  ASSERT_EQ(copy.dxfIn(&out), Acad::eOk);
  ACHAR* copied = copy.getFieldCode(0);
  EXPECT_EQ(std::u16string(copied), code);
  acutDelString(copied);

  // A drawing saved and read again keeps the field and its code.
  const std::filesystem::path path = kvs::testing::scratch() / "field.dwg";
  ASSERT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  // Built without default contents because readDwgFile fills it from the saved file.
  AcDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(path.u16string().c_str()), Acad::eOk);
  bool hasFields = false;
  // Cleared after the drawing is read, so that the single line expected below is the one
  // getFieldCode call made by TextFieldCode. The line ends with the flags of that call,
  // kEvaluatedText and kAddMarkers combined, which is 18.
  kvs::testing::journal("host.fields").clear();
  EXPECT_EQ(TextFieldCode(read, hasFields), code);
  EXPECT_TRUE(hasFields);
  ASSERT_EQ(kvs::testing::journal("host.fields").lines().size(), 1u);
  EXPECT_THAT(kvs::testing::journal("host.fields").lines()[0], ::testing::EndsWith(" 18"));
}

// A match-properties extension of the kind a plug-in attaches: copies colour and transparency only.
class ColourMatch : public AcDbMatchProperties {
 public:
  // Each flag is tested on its own, so one call can copy either property, both or neither; other
  // flags are ignored.
  void copyProperties(AcDbEntity* source, AcDbEntity* target, unsigned int flags) const override {
    if (flags & kColorFlag) target->setColor(source->color());
    if (flags & kTransparencyFlag) target->setTransparency(source->transparency());
  }
};

TEST(HostMatchProperties, ProtocolClassTakesExtensionsThatCopyByFlags) {
  AcRxClass* protocol = acrxFindAcRxClass(u"AcDbMatchProperties");
  ASSERT_EQ(protocol, AcDbMatchProperties::desc());
  EXPECT_EQ(protocol->myParent(), AcRxObject::desc());

  ColourMatch match;
  // The extension is attached to the AcDbEntity class, not to an object, and queryX on a derived
  // PlainEntity finds it there. The class holds a pointer to this local object, so delX has to run
  // before the object goes out of scope.
  AcDbEntity::desc()->addX(protocol, &match);
  PlainEntity source, target;
  ASSERT_EQ(source.setColorIndex(3), Acad::eOk);
  ASSERT_EQ(source.setTransparency(AcCmTransparency(Adesk::UInt8{40})), Acad::eOk);
  auto* found = AcDbMatchProperties::cast(target.queryX(protocol));
  ASSERT_EQ(found, &match);
  // Only the transparency flag is passed: alpha becomes 40 while the colour index keeps its
  // initial 256, although the source has 3. The second call passes the colour flag and brings the
  // 3 across.
  found->copyProperties(&source, &target, AcDbMatchProperties::kTransparencyFlag);
  EXPECT_EQ(target.colorIndex(), 256);
  EXPECT_EQ(target.transparency().alpha(), 40);
  found->copyProperties(&source, &target, AcDbMatchProperties::kColorFlag);
  EXPECT_EQ(target.colorIndex(), 3);
  AcDbEntity::desc()->delX(protocol);
}

TEST(HostPartialUndo, BaseAnswersOkAndTheTestControlThrowsOnce) {
  AcDbDatabase db(true, true);
  const AcDbObjectId id = AddClosed(&db, new ValueObject);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  kvs::testing::journal("host.undo").clear();
  EXPECT_EQ(object->applyPartialUndo(nullptr, AcDbObject::desc()), Acad::eOk);
  // Arms one throw for the next applyPartialUndo. The call after that answers eOk again without
  // any reset.
  kvs::testing::host::throwInPartialUndoOnce();
  EXPECT_THROW(object->applyPartialUndo(nullptr, AcDbObject::desc()), std::runtime_error);
  EXPECT_EQ(object->applyPartialUndo(nullptr, nullptr), Acad::eOk) << "once only";
  const std::string name = kvs::testing::host::idName(id);
  // Three calls give three lines, so the throwing call is journaled as well. The last call passes
  // no class, which is written as null.
  EXPECT_THAT(kvs::testing::journal("host.undo").lines(),
              testing::ElementsAre("partialUndo " + name + " AcDbObject", "partialUndo " + name + " AcDbObject",
                                   "partialUndo " + name + " null"));
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
