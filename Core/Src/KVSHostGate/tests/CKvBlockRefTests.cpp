// Tests of the platform block reference: reading and writing the host reference, typed attributes and
// dynamic properties by name, the block's entities, a new reference added to a drawing, the stream,
// identity, the factory and the reread after a transform.
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbField.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypStream.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/PeakMemory.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BaseStylesFixture.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/EntityFactoryRows.h"
#include "QueryInterfaceCheck.h"
#include "StreamDamage.h"
#include "GateObjects/EntityRereadHooks.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "KvDbEntityFixture.h"
#include "Managers/IdLinkMap.h"

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(std::u16string(text.GetString())); }
std::string Text(const KVSVariant& value) {
  KVSVariant copy = value;
  return Utf8(KvsStringW(static_cast<const WCHAR*>(copy)));
}

struct AttributeSpec {
  const char16_t* tag;
  const char16_t* text;
  bool multiline = false;
};

AcDbEvalVariant Int16(int value) { return AcDbEvalVariant::integer(AcDbEvalVariant::kInt16, value); }
AcDbEvalVariant Int32(int value) { return AcDbEvalVariant::integer(AcDbEvalVariant::kInt32, value); }
AcDbEvalVariant Real(double value) { return AcDbEvalVariant(value); }
AcDbEvalVariant Str(const char16_t* value) { return AcDbEvalVariant(value); }

class BlockRefTest : public kvs::testing::gate::KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    m_ref = new CKvBlockRef;
    m_ref->attachTo(m_entity);
  }
  void TearDown() override {
    m_ref = nullptr;
    AcDbDynBlockReference::kvsClearDynamicBlocks();
    KvDbEntityTest::TearDown();
  }

  // A block of three lines and the attribute definitions (tag, default text, constant).
  AcDbObjectId MakeBlock(const char16_t* name, std::vector<std::pair<const char16_t*, bool>> definitions = {}) {
    const AcDbObjectId block = AddBlock(name);
    for (int i = 0; i < 3; ++i) Append(new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0)), block);
    for (const auto& [tag, constant] : definitions) {
      auto* definition = new AcDbAttributeDefinition;
      definition->setTag(tag);
      definition->setTextString(u"default");
      definition->setPosition(AcGePoint3d(1, 0, 0));
      definition->setConstant(constant);
      Append(definition, block);
    }
    return block;
  }
  // A reference to the block in model space with the attributes; its id, bound to the owner.
  AcDbObjectId MakeReference(const AcDbObjectId& block, std::vector<AttributeSpec> attributes = {}) {
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* reference = new AcDbBlockReference(AcGePoint3d(5, 6, 0), block);
    reference->setRotation(0.5);
    reference->setScaleFactors(AcGeScale3d(2, 3, 4));
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, reference), Acad::eOk);
    for (const AttributeSpec& spec : attributes) {
      auto* attribute = new AcDbAttribute;
      attribute->setTag(spec.tag);
      attribute->setTextString(spec.text);
      if (spec.multiline) {
        AcDbMText mtext;
        mtext.setContents(spec.text);
        attribute->setMTextAttribute(&mtext);
      }
      EXPECT_EQ(reference->appendAttribute(attribute), Acad::eOk);
      m_attributeIds.push_back(attribute->objectId());
      attribute->close();
    }
    reference->close();
    space->close();
    Bind(id);
    m_entity->m_ID = gIdsManager.getKvsIdByAcadId(id, true);
    return id;
  }
  HRESULT ReadBack(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    const HRESULT hr = m_ref->readFromBlockRef(entity);
    entity->close();
    return hr;
  }
  // The reference made dynamic over a definition record named definitionName with the properties.
  void MakeDynamic(const AcDbObjectId& reference, const char16_t* definitionName,
                   std::vector<AcDbDynBlockPropertyDefinition> properties) {
    const AcDbObjectId definition = AddBlock(definitionName);
    AcDbDynBlockReference::kvsSetDefinition(definition, std::move(properties));
    ASSERT_EQ(AcDbDynBlockReference::kvsMakeDynamic(reference, definition), Acad::eOk);
  }
  std::vector<std::string> Attributes() const {
    std::vector<std::string> texts;
    for (int i = 0; i < m_ref->m_attributes.GetSize(); ++i)
      texts.push_back(Utf8(m_ref->m_attributes[i].tag) + "=" + Utf8(m_ref->m_attributes[i].value));
    return texts;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> texts;
    for (int i = 0; i < m_ref->m_propNames.GetSize(); ++i) texts.push_back(Utf8(m_ref->m_propNames[i]));
    return texts;
  }
  std::string AttributeText(const AcDbObjectId& id) {
    return Read<AcDbAttribute>(id, [](AcDbAttribute* attribute) {
      if (attribute->isMTextAttribute()) {
        AcDbMText* mtext = attribute->getMTextAttribute();
        const std::string text = kvs::testing::text(mtext->kvsContents());
        delete mtext;
        return "m:" + text;
      }
      return kvs::testing::text(attribute->textStringConst());
    });
  }
  AcDbEvalVariant DynValue(const AcDbObjectId& reference, int index) {
    AcArray<AcDbDynBlockReferenceProperty> properties;
    AcDbDynBlockReference(reference).getBlockProperties(properties);
    return properties[index].value();
  }

  MObjPtr<CKvBlockRef> m_ref;
  std::vector<AcDbObjectId> m_attributeIds;
  kvs::testing::gate::ScopedBaseStyles m_styles;
  CKvNativeGate m_gate;
};

// A plain reference: placement, block name, attributes in order (a multiline one by its contents, one that
// does not open skipped and logged), no dynamic lists; an external block; another entity.
TEST_F(BlockRefTest, ReadsAPlainReference) {
  const AcDbObjectId block = MakeBlock(u"Door");
  const AcDbObjectId id = MakeReference(block, {{u"A", u"one"}, {u"B", u"skipped"}, {u"C", u"multi", true}});
  AcDbObject* held = nullptr;
  ASSERT_EQ(acdbOpenObject(held, m_attributeIds[1], AcDb::kForWrite), Acad::eOk);
  m_ref->m_propNames.Add(KvsStringW(u"stale"));
  ASSERT_EQ(ReadBack(id), S_OK);
  held->close();
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: Acad::eOk != acdbOpenObject(pA, pAI->objectId(), AcDb::kForRead) "));
  EXPECT_EQ(Utf8(m_ref->m_blockName), "Door");
  EXPECT_FALSE(m_ref->m_isDynamic);
  EXPECT_FALSE(m_ref->m_isXref);
  EXPECT_THAT(Attributes(), ElementsAre("A=one", "C=multi"));
  EXPECT_EQ(m_ref->m_propNames.GetSize(), 0);
  EXPECT_EQ(m_ref->m_propInfos.GetSize(), 0);
  EXPECT_DOUBLE_EQ(m_ref->m_insertPoint.x, 5);
  EXPECT_DOUBLE_EQ(m_ref->getScale(1), 3);
  EXPECT_DOUBLE_EQ(m_ref->getRotation(), 0.5);
  KvGeMatrix3d transform;
  EXPECT_EQ(m_ref->getTransform(transform), S_OK);
  EXPECT_DOUBLE_EQ(transform(0, 3), 5);
  KVSVariant value;
  EXPECT_EQ(m_ref->getProperty(KvsStringW(u"DynBlockName"), 0, value), S_OK);
  EXPECT_EQ(Text(value), "");

  const AcDbObjectId external = AddBlock(u"Site", true);
  ASSERT_EQ(ReadBack(MakeReference(external)), S_OK);
  EXPECT_TRUE(m_ref->isXref());
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(m_ref->getEntities(ids, false), E_ACCESSDENIED);
  EXPECT_EQ(ids.GetSize(), 0);

  AcDbLine line;
  EXPECT_EQ(m_ref->readFromBlockRef(&line), E_FAIL);
  for (const AcDbObjectId& attribute : m_attributeIds) EXPECT_TRUE(kvs::testing::gate::IsClosed(attribute));
}

// A dynamic reference: the definition's and the anonymous record's names, the convertible properties with
// their information (allowed values sorted by kind, read-only flag, description).
TEST_F(BlockRefTest, ReadsADynamicReference) {
  const AcDbObjectId id = MakeReference(MakeBlock(u"U7"));
  MakeDynamic(id, u"Window",
              {{u"Style", Str(u"a"), false, u"the style", {Str(u"a"), Real(1.5), Str(u"b")}},
               {u"Panes", Int16(2), true, u"", {Int16(1), Int16(2)}},
               {u"Width", Real(1.0), false, u"", {Real(1.0), Real(2.0)}},
               {u"Origin", AcDbEvalVariant(AcGePoint3d(1, 2, 3)), false, u"", {}},
               {u"Count", Int32(7), false, u"", {}}});
  ASSERT_EQ(ReadBack(id), S_OK);
  EXPECT_TRUE(m_ref->isDynamic());
  EXPECT_THAT(Names(), ElementsAre("Style", "Panes", "Width", "Count")) << "a point does not convert";
  KVSVariant value;
  EXPECT_EQ(m_ref->getProperty(KvsStringW(u"BlockName"), 0, value), S_OK);
  EXPECT_EQ(Text(value), "Window");
  EXPECT_EQ(m_ref->getProperty(KvsStringW(u"Name"), 0, value), S_OK);
  EXPECT_EQ(Text(value), "Window");
  EXPECT_EQ(m_ref->getProperty(KvsStringW(u"DynBlockName"), 0, value), S_OK);
  EXPECT_EQ(Text(value), "U7");

  ASSERT_EQ(m_ref->m_propInfos.GetSize(), 4);
  const KvPropertyInfo& style = m_ref->m_propInfos[0];
  EXPECT_EQ(style.kind, 22);
  KVSVariant styles = style.values;
  EXPECT_EQ(styles.StringArray().GetSize(), 2) << "strings win over the real";
  EXPECT_EQ(Utf8(style.description), "the style");
  EXPECT_EQ(style.flags, 0u);
  EXPECT_EQ(m_ref->m_propInfos[1].kind, 20);
  EXPECT_EQ(m_ref->m_propInfos[1].flags, 1u);
  EXPECT_EQ(m_ref->m_propInfos[2].kind, 21);
  EXPECT_EQ(m_ref->m_propInfos[3].kind, 0);
  EXPECT_EQ(m_ref->m_propValues[1].GetType(), KVSVariant::kKvsInt);
  EXPECT_EQ(Text(m_ref->m_propValues[3]), "7");

  KvPropertyInfo info;
  ASSERT_EQ(m_ref->getPropertyInfo(KvsStringW(u"Panes"), 0, info), S_OK);
  EXPECT_EQ(info.kind, 20);
  EXPECT_EQ(info.flags, 1u);
}

// Attribute values by exact tag, typed by the markers of the upper-cased tag; the name forms of the
// block; a tag in another case falls through to the dynamic names.
TEST_F(BlockRefTest, TypedAttributeValues) {
  const AcDbObjectId id = MakeReference(MakeBlock(u"Tag"), {{u"P#VALUE", u"2.5"},
                                                          {u"Q#VALUE", u"abc"},
                                                          {u"B1#BOOL", u"1"},
                                                          {u"B0#BOOL", u"0"},
                                                          {u"BY#BOOL", u"yes"},
                                                          {u"N#INT", u"42"},
                                                          {u"NX#INT", u"4x"},
                                                          {u"price#value", u"3.25"},
                                                          {u"M", u"native", true}});
  ASSERT_EQ(ReadBack(id), S_OK);
  m_ref->m_propNames.Add(KvsStringW(u"PRICE#VALUE"));
  m_ref->m_propValues.Add(KVSVariant(std::int32_t{9}));
  kvs::testing::kvxctl::styleManagerAnswers().nativeTexts[u"platform"] = u"native";
  struct Row {
    const char16_t* name;
    HRESULT answer;
    std::int32_t type;
    const char* text;
  };
  const Row rows[] = {
      {u"P#VALUE", S_OK, KVSVariant::kKvsReal, "2.5"},
      {u"Q#VALUE", S_OK, KVSVariant::kKvsString, "abc"},
      {u"B1#BOOL", S_OK, KVSVariant::kKvsBool, "1"},
      {u"B0#BOOL", S_OK, KVSVariant::kKvsBool, "0"},
      {u"BY#BOOL", S_OK, KVSVariant::kKvsString, "yes"},
      {u"N#INT", S_OK, KVSVariant::kKvsInt, "42"},
      {u"NX#INT", S_OK, KVSVariant::kKvsString, "4x"},
      {u"price#value", S_OK, KVSVariant::kKvsReal, "3.25"},
      {u"PRICE#VALUE", S_OK, KVSVariant::kKvsInt, "9"},  // not the attribute: the dynamic name
      {u"p#value", E_INVALIDARG, KVSVariant::kKvsEmpty, ""},
      {u"M", S_OK, KVSVariant::kKvsString, "platform"},
      {u"Name", S_OK, KVSVariant::kKvsString, "Tag"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::testing::text(row.name));
    KVSVariant value;
    EXPECT_EQ(m_ref->getProperty(KvsStringW(row.name), 0, value), row.answer);
    EXPECT_EQ(value.GetType(), row.type);
    EXPECT_EQ(Text(value), row.text);
  }
  const auto& calls = kvs::testing::kvxctl::styleManagerAnswers().nativeCalls;
  ASSERT_FALSE(calls.empty());
  EXPECT_FALSE(calls.back().toNative);
  EXPECT_EQ(calls.back().platformId, 4096u);
}

// Names: attribute tags first (appended to what the array held), then the dynamic names. Information: the
// block names read-only with their strings; a definition's kind from its tag and its constant flag; a
// dynamic name's stored record.
TEST_F(BlockRefTest, PropertyNamesAndInformation) {
  // The module's string table, under a module handle of the test's own.
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7B10C});
  const HINSTANCE previous = TheModuleState().instance;
  TheModuleState().instance = module;
  kvs::gate::RegisterGateResources(module);
  const AcDbObjectId block = MakeBlock(u"Info", {{u"W#VALUE", false}, {u"K#INT", true}, {u"PLAIN", false}});
  ASSERT_EQ(ReadBack(MakeReference(block, {{u"W#VALUE", u"1"}, {u"K#INT", u"2"}})), S_OK);
  m_ref->m_propNames.Add(KvsStringW(u"Dyn"));
  KvPropertyInfo stored;
  stored.kind = 22;
  stored.description = KvsStringW(u"stored");
  m_ref->m_propInfos.Add(stored);

  KvsArray<KvsStringW> names;
  names.Add(KvsStringW(u"kept"));
  EXPECT_EQ(m_ref->getProperties(names, 0), S_OK);
  std::vector<std::string> listed;
  for (int i = 0; i < names.GetSize(); ++i) listed.push_back(Utf8(names[i]));
  EXPECT_THAT(listed, ElementsAre("kept", "W#VALUE", "K#INT", "Dyn"));

  struct Row {
    const char16_t* name;
    HRESULT answer;
    std::int32_t kind;
    DWORD flags;
    const char* display;
  };
  const Row rows[] = {
      {u"BlockName", S_OK, 0, 1, "Block Name"},
      {u"DynBlockName", S_OK, 0, 1, "Dynamic Block Name"},
      {u"W#VALUE", S_OK, 2, 0, "W#VALUE"},
      {u"K#INT", S_OK, 1, 1, "K#INT"},
      {u"PLAIN", S_OK, 5, 0, "PLAIN"},  // no marker: the kind as it was
      {u"Dyn", S_OK, 22, 0, ""},
      {u"w#value", E_INVALIDARG, 5, 1, "before"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::testing::text(row.name));
    KvPropertyInfo info;
    info.kind = 5;
    info.displayName = KvsStringW(u"before");
    EXPECT_EQ(m_ref->getPropertyInfo(KvsStringW(row.name), 0, info), row.answer);
    EXPECT_EQ(info.kind, row.kind);
    EXPECT_EQ(info.flags, row.flags);
    EXPECT_EQ(Utf8(info.displayName), row.display);
  }
  kvs::gate::UnregisterGateResources(module);
  TheModuleState().instance = previous;
}

// Attributes by exact tag (multiline through the style manager's conversion); dynamic properties by
// type, each same-named one set; a value no property accepts fails.
TEST_F(BlockRefTest, SetProperty) {
  const AcDbObjectId id = MakeReference(MakeBlock(u"U3"), {{u"T", u"old"}, {u"M", u"old", true}});
  MakeDynamic(id, u"Gate",
              {{u"Len", Int32(1), false, u"", {Int32(1), Int32(2), Int32(3)}},
               {u"Twin", Real(1.0), false, u"", {Real(1.0), Real(2.0)}},
               {u"Twin", Real(1.0), false, u"", {Real(1.0), Real(5.0)}}});
  ASSERT_EQ(ReadBack(id), S_OK);
  kvs::testing::kvxctl::styleManagerAnswers().nativeTexts[u"new"] = u"NATIVE";

  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"T"), 0, KVSVariant(KvsStringW(u"set"))), S_OK);
  EXPECT_EQ(AttributeText(m_attributeIds[0]), "set");
  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"M"), 0, KVSVariant(KvsStringW(u"new"))), S_OK);
  EXPECT_EQ(AttributeText(m_attributeIds[1]), "m:NATIVE");
  const auto& call = kvs::testing::kvxctl::styleManagerAnswers().nativeCalls.back();
  EXPECT_TRUE(call.toNative);
  EXPECT_DOUBLE_EQ(call.factor, 0.75);
  EXPECT_EQ(call.flags, 0u);
  EXPECT_EQ(Utf8(m_ref->m_attributes[0].value), "old") << "the copy stays as read";

  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"Len"), 0, KVSVariant(std::int32_t{3})), S_OK);
  EXPECT_EQ(Text(m_ref->m_propValues[0]), "3");
  double real = 0;
  EXPECT_EQ(DynValue(id, 0).getValue(real), Acad::eOk);
  EXPECT_EQ(real, 3.0);

  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"Len"), 0, KVSVariant(true)), E_FAIL);
  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"Len"), 0, KVSVariant(std::int32_t{9})), E_FAIL) << "outside the allowed";
  EXPECT_EQ(Text(m_ref->m_propValues[0]), "3");

  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"Twin"), 0, KVSVariant(5.0)), S_OK) << "the second accepts";
  DynValue(id, 2).getValue(real);
  EXPECT_EQ(real, 5.0);
  DynValue(id, 1).getValue(real);
  EXPECT_EQ(real, 1.0);
  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"Twin"), 0, KVSVariant(7.0)), E_FAIL);
  EXPECT_EQ(m_ref->setProperty(KvsStringW(u"len"), 0, KVSVariant(std::int32_t{2})), E_FAIL);

  MObjPtr<CKvBlockRef> lone = new CKvBlockRef;
  lone->m_isDynamic = true;
  lone->m_propNames.Add(KvsStringW(u"Len"));
  EXPECT_EQ(lone->setProperty(KvsStringW(u"Len"), 0, KVSVariant(std::int32_t{2})), E_FAIL);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
}

// Placement in order, attribute texts by exact tag except those holding fields, dynamic values by type
// (a two-real list as a 2D point, three reals nothing); another entity refused.
TEST_F(BlockRefTest, WriteToBlockRef) {
  const AcDbObjectId id = MakeReference(MakeBlock(u"U9"), {{u"A", u"a"}, {u"F", u"f"}, {u"M", u"m", true}});
  MakeDynamic(id, u"Pane",
              {{u"At", AcDbEvalVariant(AcGePoint2d(0, 0)), false, u"", {}},
               {u"Far", AcDbEvalVariant(AcGePoint2d(0, 0)), false, u"", {}},
               {u"Size", Int32(1), false, u"", {}}});
  {
    AcDbObject* attribute = nullptr;
    ASSERT_EQ(acdbOpenObject(attribute, m_attributeIds[1], AcDb::kForWrite), Acad::eOk);
    AcDbObjectId fieldId;
    auto* field = new AcDbField;
    EXPECT_EQ(attribute->setField(u"TEXT", field, fieldId), Acad::eOk);
    field->close();  // setField leaves the new field open for the caller
    attribute->close();
  }
  ASSERT_EQ(ReadBack(id), S_OK);
  for (int i = 0; i < 3; ++i) m_ref->m_attributes[i].value = KvsStringW(u"new");
  m_ref->m_insertPoint = KvGePoint3d(9, 8, 7);
  m_ref->m_rotation = 1.25;
  m_ref->m_scale[0] = 6;
  m_ref->m_propNames.RemoveAll();
  m_ref->m_propValues.RemoveAll();
  for (const char16_t* name : {u"At", u"Far", u"Size"}) m_ref->m_propNames.Add(KvsStringW(name));
  KVSVariant two, three;
  two.DoubleArray().Add(1.5);
  two.DoubleArray().Add(2.5);
  for (double value : {1.0, 2.0, 3.0}) three.DoubleArray().Add(value);
  m_ref->m_propValues.Add(two);
  m_ref->m_propValues.Add(three);
  m_ref->m_propValues.Add(KVSVariant(std::int32_t{4}));

  kvs::testing::journal("host.dynblock").clear();
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(m_ref->writeToBlockRef(entity), S_OK);
  const auto* reference = AcDbBlockReference::cast(entity);
  EXPECT_EQ(reference->position().x, 9);
  EXPECT_EQ(reference->rotation(), 1.25);
  EXPECT_EQ(reference->scaleFactors().sx, 6);
  entity->close();
  EXPECT_EQ(AttributeText(m_attributeIds[0]), "new");
  EXPECT_EQ(AttributeText(m_attributeIds[1]), "f") << "a field keeps its text";
  EXPECT_EQ(AttributeText(m_attributeIds[2]), "m:new");
  AcGePoint2d point;
  ASSERT_EQ(DynValue(id, 0).getValue(point), Acad::eOk);
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, 2.5);
  ASSERT_EQ(DynValue(id, 1).getValue(point), Acad::eOk);
  EXPECT_EQ(point.x, 0.0) << "three reals give nothing";
  Adesk::Int32 size = 0;
  EXPECT_EQ(DynValue(id, 2).getValue(size), Acad::eOk);
  EXPECT_EQ(size, 4);
  // From the last property to the first.
  const auto& entries = kvs::testing::journal("host.dynblock").entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].text.find("Size"), std::string::npos);

  AcDbLine line;
  EXPECT_EQ(m_ref->writeToBlockRef(&line), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: pBR == NULL "));
}

// A dynamic value the host refuses (outside the allowed ones) is reported and fails the write once the
// others are written; a read-only property is left alone and fails nothing.
TEST_F(BlockRefTest, WriteToBlockRefWithARefusedDynamicValue) {
  const AcDbObjectId id = MakeReference(MakeBlock(u"U10"));
  MakeDynamic(id, u"Door",
              {{u"Len", Int32(1), false, u"", {Int32(1), Int32(2)}},
               {u"Fixed", Int32(5), true, u"", {}},
               {u"Size", Int32(1), false, u"", {}}});
  struct Row {
    const char* name;
    int len, fixed;
    HRESULT answer;
    int lenAfter;
  };
  const Row rows[] = {
      {"a new value for the read-only property", 2, 6, S_OK, 2},  // first: the log only grows
      {"a length outside the allowed", 9, 5, E_FAIL, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(ReadBack(id), S_OK);
    m_ref->m_propNames.RemoveAll();
    m_ref->m_propValues.RemoveAll();
    for (const char16_t* name : {u"Len", u"Fixed", u"Size"}) m_ref->m_propNames.Add(KvsStringW(name));
    for (const int value : {row.len, row.fixed, 4}) m_ref->m_propValues.Add(KVSVariant(std::int32_t{value}));
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(m_ref->writeToBlockRef(entity), row.answer);
    entity->close();
    EXPECT_EQ(Logged("LOGERRIF_OPER marco, expr:given && properties[i].setValue(value) != Acad::eOk "),
              FAILED(row.answer));
    Adesk::Int32 value = 0;
    EXPECT_EQ(DynValue(id, 0).getValue(value), Acad::eOk);
    EXPECT_EQ(value, row.lenAfter);
    EXPECT_EQ(DynValue(id, 1).getValue(value), Acad::eOk);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(DynValue(id, 2).getValue(value), Acad::eOk);
    EXPECT_EQ(value, 4) << "written all the same";
  }
}

// The block's entities: the linked work ids reused, the others made; exploded: new entities in the
// owning space with new linked ids; an unreachable reference gives nothing.
TEST_F(BlockRefTest, GetEntities) {
  const AcDbObjectId block = MakeBlock(u"Three");
  const AcDbObjectId id = MakeReference(block);
  ASSERT_EQ(ReadBack(id), S_OK);
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForRead), Acad::eOk);
  const std::vector<AcDbObjectId> lines = record->kvsEntityIds();
  record->close();
  const kvsWorkID known = gIdsManager.getKvsIdByAcadId(lines[0], true);

  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(m_ref->getEntities(ids, false), S_OK);
  ASSERT_EQ(ids.GetSize(), 3);
  EXPECT_EQ(ids[0], known);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gIdsManager.getIdByKvsId(ids[i]), lines[static_cast<std::size_t>(i)]);

  AcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const std::size_t before = model->kvsEntityIds().size();
  model->close();
  KvsArray<kvsWorkID> parts;
  EXPECT_EQ(m_ref->getEntities(parts, true), S_OK);
  ASSERT_EQ(parts.GetSize(), 3);
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const std::vector<AcDbObjectId> after = model->kvsEntityIds();
  model->close();
  ASSERT_EQ(after.size(), before + 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gIdsManager.getIdByKvsId(parts[i]), after[before + static_cast<std::size_t>(i)]);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(after[before + static_cast<std::size_t>(i)]));
  }

  Erase(id);
  KvsArray<kvsWorkID> none;
  EXPECT_EQ(m_ref->getEntities(none, true), S_OK);
  EXPECT_EQ(none.GetSize(), 0);
}

// A new reference in model space with an attribute per variable definition, bound to this object, under
// the gate's appending flag; a missing block and a refused append leave nothing behind.
TEST_F(BlockRefTest, AddToDocument) {
  struct Recorder : AcDbDatabaseReactor {
    std::vector<bool> flags;
    void objectAppended(const AcDbDatabase*, const AcDbObject* object) override {
      if (AcDbBlockReference::cast(object) || AcDbAttribute::cast(object)) flags.push_back(gGateAppending);
    }
  } recorder;
  MakeBlock(u"Tab", {{u"V", false}, {u"C", true}});
  const AcDbObjectId layer = m_db->clayer();
  m_entity->m_ID = kvs::testing::gate::NewWorkId();
  m_ref->m_blockName = KvsStringW(u"Tab");
  m_ref->m_insertPoint = KvGePoint3d(3, 4, 0);
  m_ref->m_rotation = 0.25;
  KvBlockAttribute text;
  text.tag = KvsStringW(u"V");
  text.value = KvsStringW(u"given");
  m_ref->m_attributes.Add(text);
  m_db->addReactor(&recorder);
  ASSERT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), layer), S_OK);
  m_db->removeReactor(&recorder);
  ASSERT_FALSE(recorder.flags.empty());
  EXPECT_THAT(recorder.flags, ::testing::Each(true));
  EXPECT_FALSE(gGateAppending);

  const AcDbObjectId id = m_entity->m_acadId;
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_entity->m_ID), id);
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_entity->m_ownerId), m_db->modelSpaceId());
  EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
  const std::vector<std::string> attributes = Read<AcDbBlockReference>(id, [](AcDbBlockReference* reference) {
    std::vector<std::string> texts;
    AcDbObjectIterator* it = reference->attributeIterator();
    for (it->start(); !it->done(); it->step()) {
      AcDbAttribute* attribute = nullptr;
      acdbOpenObject(attribute, it->objectId(), AcDb::kForRead);
      texts.push_back(kvs::testing::text(attribute->tagConst()) + "=" + kvs::testing::text(attribute->textStringConst()));
      attribute->close();
    }
    delete it;
    EXPECT_EQ(reference->position().x, 3);
    EXPECT_EQ(reference->rotation(), 0.25);
    return texts;
  });
  EXPECT_THAT(attributes, ElementsAre("V=given"));

  // A block the drawing lacks, and a refused append: E_FAIL, nothing appended, nothing left open.
  AcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const std::size_t count = model->kvsEntityIds().size();
  model->close();
  m_ref->m_blockName = KvsStringW(u"Missing");
  EXPECT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), layer), E_FAIL);
  m_ref->m_blockName = KvsStringW(u"Tab");
  const std::size_t heap = kvs::testing::host::liveHeapBlocks().size();
  kvs::testing::faults().failNth("host.append", 1);
  EXPECT_EQ(m_ref->addToDocument(m_db->modelSpaceId(), layer), E_FAIL);
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heap);
  EXPECT_FALSE(gGateAppending);
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(model->kvsEntityIds().size(), count);
  model->close();
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_db->modelSpaceId()));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_db->blockTableId()));
}

// A copy stream carries the copy; older minors read their defaults; another major and a bad attribute
// count are refused with nothing changed; every truncation and byte flip is safe.
TEST_F(BlockRefTest, Stream) {
  auto stream = [] {
    IKvsStream* made = nullptr;
    EXPECT_EQ(kvsCreateStream(&made, KVS_STREAM_COPY), S_OK);
    MObjPtr<IKvsStream> held;
    held.Attach(made);
    return held;
  };
  const AcDbObjectId id = MakeReference(MakeBlock(u"Round"), {{u"A", u"1"}, {u"B", u"2"}});
  ASSERT_EQ(ReadBack(id), S_OK);
  m_ref->m_isDynamic = true;
  m_ref->m_dynBlockName = KvsStringW(u"*U1");
  m_ref->m_propNames.Add(KvsStringW(u"P"));
  m_ref->m_propValues.Add(KVSVariant(2.5));
  MObjPtr<IKvsStream> copy = stream();
  ASSERT_EQ(m_ref->write(copy), S_OK);
  const DWORD size = copy->getStreamDataSize();
  const std::vector<BYTE> bytes(copy->getStreamData(), copy->getStreamData() + size);

  MObjPtr<CKvBlockRef> back = new CKvBlockRef;
  copy->resetRead();
  ASSERT_EQ(back->read(copy), S_OK);
  EXPECT_EQ(Utf8(back->m_blockName), "Round");
  EXPECT_EQ(Utf8(back->m_dynBlockName), "*U1");
  EXPECT_TRUE(back->m_isDynamic);
  EXPECT_EQ(back->m_propNames.GetSize(), 1);
  EXPECT_EQ(back->m_rotation, 0.5);
  EXPECT_EQ(back->m_scale[2], 4);
  EXPECT_EQ(back->m_insertPoint.y, 6);
  ASSERT_EQ(back->m_attributes.GetSize(), 2);
  EXPECT_EQ(Utf8(back->m_attributes[1].value), "2");

  // Minors 0, 1, 2 written by hand: rotation 0, scale 1 and no attributes before 2 and 3.
  for (std::int32_t minor : {0, 1, 2}) {
    SCOPED_TRACE(minor);
    MObjPtr<IKvsStream> old = stream();
    old->putVersion(1, minor, 0);
    old->writeString(u"Old");
    old->writePoint(KvGePoint3d(1, 1, 1));
    old->writeGeometryList(kvsGeomEntArray());
    if (minor >= 1) {
      old->writeBool(true);
      old->writeString(u"*U2");
      old->writeStringArray(KvsArray<KvsStringW>());
      old->writeVariantArray(KvsArray<KVSVariant>());
    }
    if (minor >= 2) {
      old->writeDouble(0.75);
      for (int i = 0; i < 3; ++i) old->writeDouble(2.0);
    }
    old->writeVersionBlockEnd();
    old->resetRead();
    MObjPtr<CKvBlockRef> reader = new CKvBlockRef;
    reader->m_attributes.Add(KvBlockAttribute());
    ASSERT_EQ(reader->read(old), S_OK);
    EXPECT_EQ(Utf8(reader->m_blockName), "Old");
    EXPECT_EQ(reader->m_isDynamic, minor >= 1);
    EXPECT_EQ(reader->m_rotation, minor >= 2 ? 0.75 : 0.0);
    EXPECT_EQ(reader->m_scale[0], minor >= 2 ? 2.0 : 1.0);
    EXPECT_EQ(reader->m_attributes.GetSize(), 0);
  }

  // Another major, a negative count, a count beyond the stream: refused, nothing read or changed.
  MObjPtr<IKvsStream> major = stream();
  major->putVersion(2, 3, 0);
  major->writeString(u"Later");
  major->writeVersionBlockEnd();
  major->resetRead();
  EXPECT_EQ(back->read(major), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(Utf8(back->m_blockName), "Round");
  for (std::int32_t count : {-1, 1000000}) {
    SCOPED_TRACE(count);
    MObjPtr<IKvsStream> bad = stream();
    bad->putVersion(1, 3, 0);
    bad->writeString(u"Bad");
    bad->writePoint(KvGePoint3d());
    bad->writeGeometryList(kvsGeomEntArray());
    bad->writeBool(false);
    bad->writeString(u"");
    bad->writeStringArray(KvsArray<KvsStringW>());
    bad->writeVariantArray(KvsArray<KVSVariant>());
    for (int i = 0; i < 4; ++i) bad->writeDouble(1.0);
    bad->writeInt(count);
    bad->writeVersionBlockEnd();
    bad->resetRead();
    EXPECT_EQ(back->read(bad), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(Utf8(back->m_blockName), "Round");
    EXPECT_EQ(back->m_attributes.GetSize(), 2);
  }

  // A count that fits the bytes left (a byte each) but not as many attributes (two string items
  // each): refused before anything is made for them, so the read takes far less than the 64 MiB a
  // list of that many would.
  {
    MObjPtr<IKvsStream> filled = stream();
    filled->putVersion(1, 3, 0);
    filled->writeString(u"Big");
    filled->writePoint(KvGePoint3d());
    filled->writeGeometryList(kvsGeomEntArray());
    filled->writeBool(false);
    filled->writeString(u"");
    filled->writeStringArray(KvsArray<KvsStringW>());
    filled->writeVariantArray(KvsArray<KVSVariant>());
    for (int i = 0; i < 4; ++i) filled->writeDouble(1.0);
    KvsArray<double> filler;
    filler.SetSize(512 * 1024);
    filled->writeInt(4 * 1024 * 1024);
    filled->writeDoubleArray(filler);
    filled->writeVersionBlockEnd();
    filled->resetRead();
    MObjPtr<CKvBlockRef> reader = new CKvBlockRef;
    EXPECT_LT(kvs::testing::PeakGrowthMiB([&] { EXPECT_EQ(reader->read(filled), KVS_E_STREAM_FORMAT); }), 16);
    EXPECT_TRUE(reader->m_blockName.IsEmpty());
  }

  // Damage: every truncation refused with nothing changed; every flip whole or refused.
  kvs::testing::gate::ExpectStreamDamageRefusedOrWhole(
      bytes, [] { return MObjPtr<CKvBlockRef>(new CKvBlockRef); }, stream, [](const MObjPtr<CKvBlockRef>& object) {
        EXPECT_TRUE(object->m_blockName.IsEmpty());
        EXPECT_EQ(object->m_attributes.GetSize(), 0);
      });
}

// The query: each id to its part, with one reference taken per success and none otherwise.
TEST_F(BlockRefTest, QueryInterface) {
  IKvObject* object = static_cast<IKvBlockRef2*>(m_ref.p);
  kvs::testing::gate::ExpectQueryAnswers(object, {
      {"own class", IID_IKvBlockRef2, static_cast<IKvBlockRef2*>(m_ref.p)},
      {"block ref", IID_IKvBlockRef, static_cast<IKvBlockRef*>(m_ref.p)},
      {"cd entity", IID_IKvCdEntity, static_cast<IKvCdEntity*>(m_ref.p)},
      {"entity", IID_IKvEntity, static_cast<IKvEntity*>(m_ref.p)},
      {"3d", IID_IKv3dConstraintCompatible, static_cast<IKv3dConstraintCompatible*>(m_ref.p)},
      {"unknown", IID_IKvImageRef, nullptr},
  });
  void* unknown = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_NE(unknown, nullptr);
  object->Release();
  EXPECT_EQ(*m_ref->getTypeID(), IID_IKvBlockRef);
  EXPECT_EQ(*m_ref->getDbClassID(), IID_IKvDbEntity);
  EXPECT_EQ(m_ref->entityFlags(), 4u);
  EXPECT_EQ(m_ref->m_cdReal, -100000.0);
  EXPECT_FALSE(m_ref->has3d(true));
  EXPECT_TRUE(m_ref->getHost3dBooleanFeature().isNull());
  EXPECT_FALSE(m_ref->isFixed());
  EXPECT_FALSE(m_ref->canBeConstrainted());
}

// The factory makes a block reference; a failed allocation hands out nothing; the reread after a
// transform brings the copy to the moved reference.
TEST_F(BlockRefTest, FactoryAndRereadAfterTransform) {
  IKvObject* made = nullptr;
  ASSERT_EQ(CreateKvBlockRef(&made), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(made);
  held->AddRef();
  EXPECT_NE(dynamic_cast<CKvBlockRef*>(made), nullptr);
  IKvObject* none = made;
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(CreateKvBlockRef(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CreateKvBlockRef(nullptr), E_INVALIDARG);

  // The platform base leaves the move to the host entity, which the part then rereads.
  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_NOTIMPL;
  const AcDbObjectId id = MakeReference(MakeBlock(u"Moved"));
  ASSERT_EQ(ReadBack(id), S_OK);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(10, 0, 0))), S_OK);
  EXPECT_DOUBLE_EQ(m_ref->m_insertPoint.x, 15);
  EXPECT_EQ(ReadFromBlockRef(nullptr, nullptr), S_FALSE);
}

}  // namespace KVS_UNITY_ID
}  // namespace
