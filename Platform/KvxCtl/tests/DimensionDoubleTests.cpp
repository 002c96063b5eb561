// The platform dimension double: its record, its configurable interfaces, its holder, and the warning
// about an edited dimension text.
#include <KvxCtl/KvxCtlText.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvsDimensionKind;
using kvs::testing::makeTestDimension;
using kvs::testing::TestDimension;
using kvs::testing::TestDimensionHolder;

kvsWorkID Id(std::uint32_t n) { return kvsWorkID(KvsPlatformGuid(n, 0x0042)); }

// Holds a holder with its dimension for one test.
struct Double {
  Double() {
    EXPECT_EQ(makeTestDimension(Id(5), &holder), S_OK);
    dimension = holder->dimension();
  }
  ~Double() { holder->Release(); }
  // The part answered for an id (released at once; the double keeps the object alive), or null.
  template <class Part>
  Part* Ask(REFIID id) {
    void* part = nullptr;
    if (dimension->QueryInterface(id, &part) != S_OK) return nullptr;
    auto* answer = static_cast<Part*>(part);
    answer->Release();
    return answer;
  }
  TestDimensionHolder* holder = nullptr;
  TestDimension* dimension = nullptr;
};

// Which interfaces answer, per configuration: the kind decides among the kind interfaces, the switches
// decide the record and the scale; the platform id is the holder's.
TEST(DimensionDouble, InterfacesAnswerAsConfigured) {
  Double d;
  ASSERT_NE(d.dimension, nullptr);
  EXPECT_EQ(d.dimension->getWorkID(), Id(5));
  EXPECT_EQ(d.holder->m_pSink.p, static_cast<IKvEntity*>(d.dimension));

  struct Case {
    const char* name;
    IID kind;
    bool data, scale;
    bool linear, side, offset;
  } cases[] = {
      {"rotated", KvsDimensionKind(1), true, true, true, false, false},
      {"angular", KvsDimensionKind(5), true, false, false, true, false},
      {"offset", KvsDimensionKind(10), false, true, false, false, true},
      {"ordinate", KvsDimensionKind(7), true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.dimension->kind = c.kind;
    d.dimension->answersData = c.data;
    d.dimension->answersScale = c.scale;
    EXPECT_NE(d.Ask<IKvDimension>(IID_IKvDimension), nullptr);
    EXPECT_EQ(d.Ask<IKvDimensionData>(IID_IKvDimensionData) != nullptr, c.data);
    // Without a scale of its own the dimension hands the query to its owner's entity-prototype part.
    IKvDimensionScale* ownScale = d.dimension;
    IKvDimensionScale* ownerScale = d.holder;
    EXPECT_EQ(d.Ask<IKvDimensionScale>(IID_IKvDimensionScale), c.scale ? ownScale : ownerScale);
    EXPECT_EQ(d.Ask<IKvLinearDimension>(IID_IKvLinearDimension) != nullptr, c.linear);
    EXPECT_EQ(d.Ask<IKvDimensionSide>(IID_IKvDimensionSide) != nullptr, c.side);
    EXPECT_EQ(d.Ask<IKvOffsetDimension>(IID_IKvOffsetDimension) != nullptr, c.offset);
    EXPECT_EQ(d.dimension->isKindOf(IID_IKvOffsetDimension), c.offset);
    EXPECT_TRUE(d.dimension->isKindOf(c.kind));
    EXPECT_FALSE(d.dimension->isKindOf(KvsDimensionKind(3)));
    EXPECT_TRUE(d.dimension->isKindOf(IID_IKvDimension));
  }
}

// The record's measurement follows the settable platform measurement; both operations are journaled.
// The side, mode, factor and arrow answers are the configured ones.
TEST(DimensionDouble, RecordAndDimensionAnswers) {
  Double d;
  d.dimension->record.platformMeasurement = 12.5;
  KvDimensionData* record = d.Ask<IKvDimensionData>(IID_IKvDimensionData)->data();
  ASSERT_EQ(record, &d.dimension->record);
  record->updateMeasurement();
  record->exchangeSides();
  EXPECT_EQ(record->measuredValue, 12.5);
  EXPECT_EQ(record->techSize.Value(), 12.5);
  EXPECT_EQ(d.dimension->record.calls, (std::vector<std::string>{"updateMeasurement", "exchangeSides"}));

  d.dimension->linearModeAnswer = 4;
  EXPECT_EQ(d.Ask<IKvLinearDimension>(IID_IKvLinearDimension)->linearMode(), 4);
  d.dimension->kind = IID_IKvDimensionSide;
  d.dimension->sidesExchangedAnswer = true;
  EXPECT_TRUE(d.Ask<IKvDimensionSide>(IID_IKvDimensionSide)->sidesExchanged());

  d.dimension->answersScale = true;
  d.dimension->factorAnswer = E_FAIL;
  EXPECT_EQ(d.Ask<IKvDimensionScale>(IID_IKvDimensionScale)->setMeasurementFactor(2.5), E_FAIL);
  EXPECT_EQ(d.dimension->factors, std::vector<double>{2.5});

  IKvDimension* dimension = d.Ask<IKvDimension>(IID_IKvDimension);
  d.dimension->arrows[1].kind = 14;
  kvsArrow arrow;
  ASSERT_EQ(dimension->getArrow(1, arrow), S_OK);
  EXPECT_EQ(arrow, d.dimension->arrows[1]);
  EXPECT_EQ(dimension->getArrow(2, arrow), E_INVALIDARG);
  d.dimension->arrowAnswer = E_FAIL;
  kvsArrow untouched;
  EXPECT_EQ(dimension->getArrow(1, untouched), E_FAIL);
  EXPECT_EQ(untouched, kvsArrow());

  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{
                "TestDimensionRecord.updateMeasurement 12.5", "TestDimensionRecord.exchangeSides",
                "TestDimension.linearMode", "TestDimension.sidesExchanged", "TestDimension.setMeasurementFactor 2.5",
                "TestDimension.getArrow 1", "TestDimension.getArrow 2", "TestDimension.getArrow 1"}));
}

// The offset dimension's operations journal their values; getters answer what the test or a setter
// left, and a failing answer leaves the caller's values and the double's data alone.
TEST(DimensionDouble, OffsetDimensionDataRoundTrip) {
  Double d;
  d.dimension->kind = IID_IKvOffsetDimension;
  IKvOffsetDimension* offset = d.Ask<IKvOffsetDimension>(IID_IKvOffsetDimension);
  ASSERT_NE(offset, nullptr);
  KvOffsetDimensionGeometry geometry;
  geometry.pieces.Add(KvsEntityGeometry(KvGePoint3d(1, 2, 3)));
  geometry.stepParameter = 0.5;
  EXPECT_EQ(offset->setFlags(0x14), S_OK);
  EXPECT_EQ(offset->setGeometry(geometry), S_OK);
  EXPECT_EQ(offset->setOffsetDistance(-2.0), S_OK);
  EXPECT_EQ(offset->setTangents(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0)), S_OK);
  EXPECT_EQ(offset->setExtensionOrigins(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0)), S_OK);
  EXPECT_EQ(offset->setDirections(KvGeVector3d(-1, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(1, 0, 0)), S_OK);
  EXPECT_EQ(offset->setDimensionLine(KvGePoint3d(0, 2, 0), KvGePoint3d(2, 2, 0), KvGePoint3d(4, 2, 0)), S_OK);
  EXPECT_EQ(offset->setMeasuredLength(4.0), S_OK);

  DWORD flags = 0;
  KvOffsetDimensionGeometry back;
  double distance = 0.0, length = 0.0;
  KvGePoint3d first, text, second;
  EXPECT_EQ(offset->getFlags(flags), S_OK);
  EXPECT_EQ(offset->getGeometry(back), S_OK);
  EXPECT_EQ(offset->getOffsetDistance(distance), S_OK);
  EXPECT_EQ(offset->getDimensionLine(first, text, second), S_OK);
  EXPECT_EQ(flags, 0x14u);
  ASSERT_EQ(back.pieces.GetSize(), 1);
  EXPECT_EQ(back.stepParameter, 0.5);
  EXPECT_EQ(distance, -2.0);
  EXPECT_TRUE(second.isEqualTo(KvGePoint3d(4, 2, 0)));

  d.dimension->offsetAnswer = E_FAIL;
  EXPECT_EQ(offset->setMeasuredLength(9.0), E_FAIL);
  EXPECT_EQ(offset->getMeasuredLength(length), E_FAIL);
  EXPECT_EQ(length, 0.0);
  d.dimension->offsetAnswer = S_OK;
  EXPECT_EQ(offset->getMeasuredLength(length), S_OK);
  EXPECT_EQ(length, 4.0);

  const std::vector<std::string> expected = {
      "setFlags 0x14",
      "setGeometry 1 0 0.5 0",
      "setOffsetDistance -2",
      "setTangents 1,0,0 0,1,0",
      "setExtensionOrigins 0,0,0 4,0,0",
      "setDirections -1,0,0 1,0,0 1,0,0",
      "setDimensionLine 0,2,0 2,2,0 4,2,0",
      "setMeasuredLength 4",
      "getFlags",
      "getGeometry",
      "getOffsetDistance",
      "getDimensionLine",
      "setMeasuredLength 9",
      "getMeasuredLength",
      "getMeasuredLength",
  };
  EXPECT_EQ(d.dimension->offsetCalls, expected);
}

// A measurement factor goes to the owner unless the dimension keeps its own; the entity slots 15 and 17
// note and journal their calls with the flags and every parameter.
TEST(DimensionDouble, FactorReachesOwnerAndEntitySlotsJournal) {
  Double d;
  ASSERT_EQ(d.Ask<IKvDimensionScale>(IID_IKvDimensionScale)->setMeasurementFactor(2.5), S_OK);
  EXPECT_EQ(d.holder->m_measurementFactor, 2.5);
  EXPECT_TRUE(d.dimension->factors.empty());

  KvsParamList params;
  KvsParam scale;
  scale.m_name = u"OldScale";
  scale.m_real = 1.5;
  KvsParam where;
  where.m_name = u"At";
  where.m_type = KvsParam::kPoint;
  where.m_point = KvGePoint3d(1, 2, 3);
  params.m_params.Add(scale);
  params.m_params.Add(where);
  IKvEntity* entity = d.dimension;
  EXPECT_EQ(entity->updateData(), S_OK);
  d.dimension->entityAnswer = E_FAIL;
  EXPECT_EQ(entity->setParameters(params, 2), E_FAIL);
  const std::vector<std::string> calls = {"updateData", "setParameters 0x2 OldScale=1.5 At=(1,2,3)"};
  EXPECT_EQ(d.dimension->entityCalls, calls);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestDimension.updateData",
                                      "TestDimension.setParameters 0x2 OldScale=1.5 At=(1,2,3)"}));
}

// The holder journals the linked-object calls with the id and the link switch, and keeps its scale.
TEST(DimensionDouble, HolderJournalsLinkedObjectsAndKeepsItsScale) {
  Double d;
  EXPECT_EQ(d.holder->AddDependentId(Id(9), false), S_OK);
  d.holder->dependentAnswer = E_ACCESSDENIED;
  EXPECT_EQ(d.holder->RemoveDependentId(Id(9), true), E_ACCESSDENIED);
  EXPECT_EQ(d.holder->dependentCalls,
            (std::vector<std::string>{"AddDependentId {00000009-0042-AAAA-AAAA-050B00000000} 0",
                                      "RemoveDependentId {00000009-0042-AAAA-AAAA-050B00000000} 1"}));
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").size(), 2u);
  EXPECT_EQ(d.holder->getDimScale(), 1.0);
  d.holder->m_dimScale = 40.0;
  void* part = nullptr;
  ASSERT_EQ(d.holder->QueryInterface(IID_IKvDbEntity, &part), S_OK);
  EXPECT_EQ(static_cast<IKvDbEntity*>(part)->getDimScale(), 40.0);
  static_cast<IKvDbEntity*>(part)->Release();
}

TEST(DimensionIntegrityWarning, JournalsIdAndBothTexts) {
  KvDimensionIntegrityCheckWarning(Id(3), KvsStringW(u"R20"), KvsStringW(u"R 20"));
  EXPECT_EQ(kvs::testing::journal("kvxctl.dimensions").lines(),
            std::vector<std::string>{
                "KvDimensionIntegrityCheckWarning {00000003-0042-AAAA-AAAA-050B00000000} \"R20\" \"R 20\""});
}

}  // namespace KVS_UNITY_ID
}  // namespace
