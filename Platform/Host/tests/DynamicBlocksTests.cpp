// Dynamic blocks, multiline and block-made attributes, attribute definitions in a block, and the
// result-buffer types of evaluation values.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbAssocCore.h>
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddRecord;
using kvs::testing::host::AppendClosed;

// Each row builds a value in one way and states the group type it has to report, the four integer
// widths each having their own. The checks after the table cover reading a value back: one integer
// is clamped, and values of another type are refused.
TEST(HostEvalVariant, ResultBufferTypesFollowTheStoredForm) {
  struct Row {
    AcDbEvalVariant value;
    int restype;
  };
  const Row rows[] = {
      {AcDbEvalVariant(u"t"), 1},
      {AcDbEvalVariant(2.5), 40},
      {AcDbEvalVariant::integer(AcDbEvalVariant::kInt16, 3), 70},
      {AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, 4), 90},
      {AcDbEvalVariant::integer(AcDbEvalVariant::kInt8, 5), 280},
      {AcDbEvalVariant::integer(AcDbEvalVariant::kInt64, 6), 160},
      {AcDbEvalVariant(AcGePoint2d(1, 2)), 5002},
      {AcDbEvalVariant(AcGePoint3d(1, 2, 3)), 5009},
      {AcDbEvalVariant(), 0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value.restype(), row.restype);
  Adesk::Int32 integer = 0;
  // 1LL << 40 is 1099511627776, far above the largest 32-bit integer, 2147483647. The read still
  // answers eOk, so a caller cannot tell from the status that the number was clamped.
  EXPECT_EQ(AcDbEvalVariant::integer(AcDbEvalVariant::kInt64, 1LL << 40).getValue(integer), Acad::eOk);
  EXPECT_EQ(integer, INT32_MAX) << "saturated";
  // A real is not rounded or cut to an integer: 2.5 is refused.
  EXPECT_EQ(AcDbEvalVariant(2.5).getValue(integer), Acad::eInvalidInput);
  AcGePoint3d point;
  // A 2D point is not widened to 3D with a zero z; the two point forms stay separate types.
  EXPECT_EQ(AcDbEvalVariant(AcGePoint2d(1, 2)).getValue(point), Acad::eInvalidInput);
  // The points differ in z alone, so equality has to look at the third coordinate too.
  EXPECT_FALSE(AcDbEvalVariant(AcGePoint3d(1, 2, 3)) == AcDbEvalVariant(AcGePoint3d(1, 2, 4)));
}

class DynamicBlocks : public testing::Test {
 protected:
  // The dynamic block data is cleared by a static call that takes no database, so it does not go
  // away with m_db. Without this, one test's definitions could reach the next. It runs while m_db
  // still exists, because fixture members are destroyed after TearDown.
  void TearDown() override { AcDbDynBlockReference::kvsClearDynamicBlocks(); }

  AcDbObjectId Block(const ACHAR* name) {
    return AddRecord(m_db, &AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, name);
  }
  AcDbObjectId Reference(const AcDbObjectId& block) {
    return AppendClosed(m_db, new AcDbBlockReference(AcGePoint3d(0, 0, 0), block));
  }
  // The status is dropped, so a reference that is not dynamic simply gives an empty array. The
  // properties are returned by value and outlive the temporary AcDbDynBlockReference they came
  // from.
  AcArray<AcDbDynBlockReferenceProperty> Properties(const AcDbObjectId& reference) {
    AcArray<AcDbDynBlockReferenceProperty> properties;
    AcDbDynBlockReference(reference).getBlockProperties(properties);
    return properties;
  }

  AcDbDatabase m_db{true, true};
};

// The definition declares the properties; each reference keeps its own values, which setValue changes
// only for a value of the default's type among the allowed ones on a writable property, journaled.
TEST_F(DynamicBlocks, ReferencesKeepTheirOwnCheckedValues) {
  const AcDbObjectId definition = Block(u"Door");
  // Each entry gives name, default, read-only flag, description and allowed values. An empty list
  // of allowed values leaves a writable property open to any value of the default's type, as the
  // Panes row below shows with 9.
  AcDbDynBlockReference::kvsSetDefinition(
      definition, {{u"Width", AcDbEvalVariant(1.0), false, u"door width", {AcDbEvalVariant(1.0), AcDbEvalVariant(2.0)}},
                   {u"Style", AcDbEvalVariant(u"a"), true, u"", {}},
                   {u"Panes", AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, 1), false, u"", {}}});
  // Each reference points at a block record of its own; kvsMakeDynamic then ties it to Door, so
  // dynamicBlockTableRecord answers with Door and not with *U1 or *U2.
  const AcDbObjectId first = Reference(Block(u"*U1")), second = Reference(Block(u"*U2"));
  // This one is never made dynamic, and shows the answers of an ordinary reference: a null
  // definition and no properties.
  const AcDbObjectId plain = Reference(Block(u"Plain"));
  ASSERT_EQ(AcDbDynBlockReference::kvsMakeDynamic(first, definition), Acad::eOk);
  ASSERT_EQ(AcDbDynBlockReference::kvsMakeDynamic(second, definition), Acad::eOk);
  EXPECT_TRUE(AcDbDynBlockReference(first).isDynamicBlock());
  EXPECT_EQ(AcDbDynBlockReference(first).dynamicBlockTableRecord(), definition);
  EXPECT_TRUE(AcDbDynBlockReference(plain).dynamicBlockTableRecord().isNull());
  EXPECT_EQ(Properties(plain).length(), 0);

  AcArray<AcDbDynBlockReferenceProperty> properties = Properties(first);
  ASSERT_EQ(properties.length(), 3);
  EXPECT_EQ(properties[0].propertyName(), u"Width");
  EXPECT_EQ(properties[0].description(), u"door width");
  EXPECT_TRUE(properties[1].readOnly());
  AcArray<AcDbEvalVariant> allowed;
  EXPECT_EQ(properties[0].getAllowedValues(allowed), Acad::eOk);
  EXPECT_EQ(allowed.length(), 2);

  // Cleared just before the table, so that the count below covers the setValue calls alone.
  kvs::testing::journal("host.dynblock").clear();
  struct Row {
    int index;
    AcDbEvalVariant value;
    Acad::ErrorStatus status;
  };
  const Row rows[] = {
      {0, AcDbEvalVariant(2.0), Acad::eOk},
      {0, AcDbEvalVariant(3.0), Acad::eInvalidInput},  // not allowed
      {0, AcDbEvalVariant(u"2"), Acad::eInvalidInput},  // another type
      {1, AcDbEvalVariant(u"b"), Acad::eNotApplicable},  // read-only
      {2, AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, 9), Acad::eOk},  // any value of the type
  };
  // The rows run in order on the same property objects. Width becomes 2.0 in the first row, and
  // the refused 3.0 and text "2" must leave it there.
  for (const Row& row : rows) EXPECT_EQ(properties[row.index].setValue(row.value), row.status);
  // Five calls give five entries although only two of them succeed: refusals are journaled as
  // well.
  EXPECT_EQ(kvs::testing::journal("host.dynblock").entries().size(), 5u);
  double width = 0;
  properties[0].value().getValue(width);
  EXPECT_EQ(width, 2.0);
  // The variable still holds 2.0 from the first reference, so a read that failed here would be
  // caught by the comparison with 1.0.
  Properties(second)[0].value().getValue(width);
  EXPECT_EQ(width, 1.0) << "the other reference keeps its value";

  // The property objects are still held after the clear. They must notice that their data is gone,
  // answering with an error and an empty name instead of old values.
  AcDbDynBlockReference::kvsClearDynamicBlocks();
  EXPECT_EQ(properties[0].setValue(AcDbEvalVariant(1.0)), Acad::eNullObjectId);
  EXPECT_EQ(properties[0].propertyName(), u"");
}

// A multiline attribute hands out a copy of its text and takes one back; an attribute set up from a
// definition takes its tag, text and transformed position; a block knows its definitions.
TEST_F(DynamicBlocks, AttributesFromBlocksAndMultilineAttributes) {
  const AcDbObjectId block = Block(u"Tagged");
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(record->hasAttributeDefinitions());
  // Closed before the block is opened again for write below; an object still open for read refuses
  // that.
  record->close();
  auto* definition = new AcDbAttributeDefinition;
  definition->setTag(u"NAME");
  definition->setTextString(u"none");
  definition->setPosition(AcGePoint3d(1, 0, 0));
  EXPECT_FALSE(definition->isConstant());
  definition->setConstant(true);
  ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId definitionId;
  // From here the database owns the definition, so it is closed and not deleted.
  ASSERT_EQ(record->appendAcDbEntity(definitionId, definition), Acad::eOk);
  definition->close();
  EXPECT_TRUE(record->hasAttributeDefinitions());
  record->close();

  // This attribute stays on the stack and is never added to a drawing, so it needs no close.
  AcDbAttribute attribute;
  ASSERT_EQ(acdbOpenObject(definition, definitionId, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(definition->isConstant());
  // The translation by (0, 5, 0) takes the definition's position (1, 0, 0) to (1, 5, 0), hence the
  // y of 5 below.
  EXPECT_EQ(attribute.setAttributeFromBlock(definition, AcGeMatrix3d::translation(AcGeVector3d(0, 5, 0))), Acad::eOk);
  definition->close();
  EXPECT_EQ(std::u16string(attribute.tagConst()), u"NAME");
  EXPECT_EQ(std::u16string(attribute.textStringConst()), u"none");
  EXPECT_EQ(attribute.position().y, 5.0);
  EXPECT_EQ(attribute.setAttributeFromBlock(nullptr, AcGeMatrix3d()), Acad::eInvalidInput);

  EXPECT_FALSE(attribute.isMTextAttribute());
  EXPECT_EQ(attribute.getMTextAttribute(), nullptr);
  AcDbMText mtext;
  // The doubled backslash is C++ escaping: the text holds \P, the paragraph break of multiline
  // text.
  mtext.setContents(u"two\\Plines");
  EXPECT_EQ(attribute.setMTextAttribute(&mtext), Acad::eOk);
  EXPECT_TRUE(attribute.isMTextAttribute());
  AcDbMText* copy = attribute.getMTextAttribute();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy->kvsContents()), u"two\\Plines");
  // The copy belongs to the caller, who has to delete it.
  delete copy;
  EXPECT_EQ(attribute.setMTextAttribute(nullptr), Acad::eInvalidInput);
}

}  // namespace KVS_UNITY_ID
}  // namespace
