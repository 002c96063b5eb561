// Tests of the one-walk class tests: each answer is the object's own isKindOf, for host classes, a class
// registered at run time and a hierarchy deeper than the walk keeps. Also the casts kept per dynamic type:
// each answer is dynamic_cast's.
#include "KVSHostGate/CastByType.h"
#include "KVSHostGate/ClassChain.h"

#include "EntCvtTestSupport.h"
#include "GateHostFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NamedEntity;


// The names of a chain of classes registered under AcDbLine, the deepest last.
std::vector<std::u16string> RegisterChain(int length) {
  std::vector<std::u16string> names;
  std::u16string parent = u"AcDbLine";
  for (int i = 0; i < length; ++i) {
    names.push_back(u"ChainLevel" + std::u16string(1, char16_t(u'A' + i)));
    newAcRxClass(names.back().c_str(), parent.c_str());
    parent = names.back();
  }
  acrxBuildClassHierarchy();
  return names;
}

using ClassChainTest = GateHostTest;

TEST_F(ClassChainTest, AnswersAsIsKindOfAtAnyDepth) {
  const std::vector<std::u16string> chain = RegisterChain(20);
  std::vector<std::unique_ptr<AcDbObject>> objects;
  objects.emplace_back(new AcDbLine);
  objects.emplace_back(new AcDbBlockReference);
  objects.emplace_back(new AcDbLayerTableRecord);
  objects.emplace_back(new AcDbSequenceEnd);
  objects.emplace_back(new NamedEntity(chain[2]));
  objects.emplace_back(new NamedEntity(chain.back()));
  objects.emplace_back(new NamedEntity(u"NoSuchClass"));  // no class at all
  std::vector<const AcRxClass*> classes = {AcDbLine::desc(),
                                           AcDbCurve::desc(),
                                           AcDbEntity::desc(),
                                           AcDbObject::desc(),
                                           AcRxObject::desc(),
                                           AcDbBlockReference::desc(),
                                           AcDbSequenceEnd::desc(),
                                           AcDbLayerTableRecord::desc(),
                                           nullptr};
  for (const std::u16string& name : chain) classes.push_back(acrxFindAcRxClass(name.c_str()));

  for (std::size_t o = 0; o < objects.size(); ++o) {
    const ClassChain chainOf(objects[o].get());
    for (std::size_t c = 0; c < classes.size(); ++c) {
      SCOPED_TRACE("object " + std::to_string(o) + ", class " + std::to_string(c));
      EXPECT_EQ(chainOf.IsKindOf(classes[c]), objects[o]->isKindOf(classes[c]));
    }
    // (The named entities claim classes below the line's without being lines: no cast to a line.)
    EXPECT_EQ(chainOf.Cast<AcDbEntity>(), AcDbEntity::cast(objects[o].get()));
  }
  // The deepest object is of its own class and of the line's, through the walk and past it.
  const ClassChain deepest(objects[5].get());
  EXPECT_TRUE(deepest.IsKindOf(acrxFindAcRxClass(chain.back().c_str())));
  EXPECT_TRUE(deepest.IsKindOf(AcDbLine::desc()));
  EXPECT_FALSE(ClassChain(nullptr).IsKindOf(AcDbObject::desc()));
}

// A hierarchy with virtual bases and a type holding two parts of one base, for the kept casts.
struct CastRoot {
  virtual ~CastRoot() = default;
  int root = 0;
};
struct CastLeft : virtual CastRoot {
  int left = 1;
};
struct CastRight : virtual CastRoot {
  int right = 2;
};
struct CastBoth : CastLeft, CastRight {
  int both = 3;
};
struct CastLeftOnly : CastLeft {
  int only = 4;
};
struct CastPart {
  virtual ~CastPart() = default;
  int part = 5;
};
struct CastFirst : CastPart {};
struct CastSecond : CastPart {
  int second = 6;
};
struct CastPair : CastFirst, CastSecond {};

TEST(CastByType, AnswersAsDynamicCastWhateverTheOrderOfTypesAndParts) {
  CastBoth both, otherBoth;
  CastLeftOnly leftOnly;
  CastLeft left;
  CastPair pair;
  // Sources in an order that changes the type, repeats it and changes only the source part's place.
  std::vector<CastRoot*> roots = {&both, &otherBoth, &leftOnly, &both, &left, &leftOnly, &otherBoth};
  std::vector<CastLeft*> lefts = {&both, &leftOnly, &otherBoth, &otherBoth, &left, &both};
  std::vector<CastPart*> parts = {static_cast<CastFirst*>(&pair), static_cast<CastSecond*>(&pair),
                                  static_cast<CastSecond*>(&pair), static_cast<CastFirst*>(&pair)};
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < roots.size(); ++i) {
      SCOPED_TRACE("root " + std::to_string(i));
      EXPECT_EQ(CastByType<CastRight>(roots[i]), dynamic_cast<CastRight*>(roots[i]));
      EXPECT_EQ(CastByType<CastLeft>(roots[i]), dynamic_cast<CastLeft*>(roots[i]));
      EXPECT_EQ(CastByType<CastBoth>(roots[i]), dynamic_cast<CastBoth*>(roots[i]));
    }
    for (std::size_t i = 0; i < lefts.size(); ++i) {
      SCOPED_TRACE("left " + std::to_string(i));
      EXPECT_EQ(CastByType<CastRight>(lefts[i]), dynamic_cast<CastRight*>(lefts[i])) << "across the hierarchy";
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE("part " + std::to_string(i));
      EXPECT_EQ(CastByType<CastSecond>(parts[i]), dynamic_cast<CastSecond*>(parts[i]));
      EXPECT_EQ(CastByType<CastPair>(parts[i]), &pair);
    }
  }
  EXPECT_EQ(CastByType<CastRight>(static_cast<CastRoot*>(nullptr)), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
