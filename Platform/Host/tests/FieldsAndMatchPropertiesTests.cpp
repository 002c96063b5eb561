// Fields placed under the object that carries them, the match-properties protocol class, and the base
// of a partial undo with its test control.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbMatchProperties.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UndoTesting.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
using kvs::testing::host::ValueObject;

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
  EXPECT_EQ(carrier->setField(u"OTHER", field, none), Acad::eAlreadyInDb);
  carrier->close();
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
  EXPECT_EQ(carrier->getField(u"OTHER", found), Acad::eKeyNotFound);
  carrier->close();

  // A field is a plain host class made by name, as a drawing's read makes it.
  AcRxClass* fieldClass = acrxFindAcRxClass(u"AcDbField");
  ASSERT_EQ(fieldClass, AcDbField::desc());
  EXPECT_EQ(std::u16string(fieldClass->dxfName()), u"FIELD");
  std::unique_ptr<AcRxObject> made(fieldClass->create());
  EXPECT_NE(AcDbField::cast(made.get()), nullptr);
}

// A match-properties extension of the kind a plug-in attaches: copies colour and transparency only.
class ColourMatch : public AcDbMatchProperties {
 public:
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
  AcDbEntity::desc()->addX(protocol, &match);
  PlainEntity source, target;
  ASSERT_EQ(source.setColorIndex(3), Acad::eOk);
  ASSERT_EQ(source.setTransparency(AcCmTransparency(Adesk::UInt8{40})), Acad::eOk);
  auto* found = AcDbMatchProperties::cast(target.queryX(protocol));
  ASSERT_EQ(found, &match);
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
  kvs::testing::host::throwInPartialUndoOnce();
  EXPECT_THROW(object->applyPartialUndo(nullptr, AcDbObject::desc()), std::runtime_error);
  EXPECT_EQ(object->applyPartialUndo(nullptr, nullptr), Acad::eOk) << "once only";
  const std::string name = kvs::testing::host::idName(id);
  EXPECT_THAT(kvs::testing::journal("host.undo").lines(),
              testing::ElementsAre("partialUndo " + name + " AcDbObject", "partialUndo " + name + " AcDbObject",
                                   "partialUndo " + name + " null"));
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
