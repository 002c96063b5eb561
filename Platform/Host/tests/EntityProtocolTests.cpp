// Proxies made by tests, highlighting along sub-entity paths, the hyperlink protocol extension, block
// reference attributes, and the viewport's view, clip entity and model-to-paper matrix.
#include "EntityRecordDamage.h"
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbViewport.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::AppendOpen;
using kvs::testing::host::idName;
using Strings = std::vector<std::string>;

// Opens an object by id, checks the status and casts the result to T. The object comes back open,
// so the caller must close it: the tests below reopen the same ids in other modes.
template <class T>
T* Open(AcDbObjectId id, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, mode), Acad::eOk);
  return T::cast(object);
}

TEST(HostProxies, TestsMakeProxyObjectsAndEntitiesThatSaySo) {
  AcDbDatabase db(true, true);
  // One pass makes a proxy object, the other a proxy entity. The class checks tell them apart
  // through desc(), and the kept record must hold the lost class name in both passes.
  for (bool entity : {false, true}) {
    SCOPED_TRACE(entity ? "entity" : "object");
    AcDbObject* proxy = kvs::testing::host::makeProxy(entity, u"KvsLost");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->isA(), entity ? AcDbProxyEntity::desc() : AcDbProxyObject::desc());
    EXPECT_EQ(proxy->isKindOf(AcDbEntity::desc()), entity);
    EXPECT_EQ(std::u16string(kvsKeptRecord(proxy)->originalClassName()), u"KvsLost");
    // The proxy goes into the database and is reopened by id, so isAProxy() is asked of the object
    // as the database hands it out, not of the pointer makeProxy returned.
    const AcDbObjectId id = kvs::testing::host::AddClosed(&db, proxy);
    AcDbObject* opened = Open<AcDbObject>(id, AcDb::kForRead);
    EXPECT_TRUE(opened->isAProxy());
    opened->close();
  }
  // The counter-cases: an ordinary object is no proxy, and neither is an AcDbZombieEntity
  // constructed directly, whatever its class name suggests.
  kvs::testing::host::ValueObject plain;
  EXPECT_FALSE(plain.isAProxy());
  EXPECT_FALSE(AcDbZombieEntity().isAProxy());
}

TEST(HostHighlight, AlongTheEmptyOrAGivenSubEntityPathIntoTheGraphicsJournal) {
  AcDbDatabase db(true, true);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  const AcDbObjectId lineId = AppendOpen(db, line);
  const AcDbObjectId otherId = AppendClosed(db, new AcDbLine);
  // The path runs from the outermost object to the innermost, so the line, whose method is called,
  // comes last. The journal prints the ids in this order, joined by ">".
  AcDbObjectIdArray ids;
  ids.append(otherId);
  ids.append(lineId);
  EXPECT_EQ(line->highlight(), Acad::eOk);
  // The second argument is what adds "all" to the journal line. The sub-entity is printed as
  // type.index, here an edge with index 3, giving "#2.3".
  EXPECT_EQ(line->highlight(AcDbFullSubentPath(ids, AcDbSubentId(AcDb::kEdgeSubentType, 3)), true), Acad::eOk);
  EXPECT_EQ(line->unhighlight(kNullSubent, true), Acad::eOk);
  // A path made from a single id names the line itself, so the journal repeats the line's name:
  // first as the entity called, then as the path.
  EXPECT_EQ(line->unhighlight(AcDbFullSubentPath(lineId, AcDb::kVertexSubentType, 1)), Acad::eOk);
  line->close();
  const std::string l = idName(lineId), o = idName(otherId);
  // The whole journal is compared, so the four calls must appear once each and in call order. An
  // empty path, given or defaulted, prints as "-".
  EXPECT_EQ(kvs::testing::journal("host.gfx").lines(),
            (Strings{"highlight " + l + " -", "highlight " + l + " " + o + ">" + l + "#2.3 all",
                     "unhighlight " + l + " - all", "unhighlight " + l + " " + l + "#3.1"}));
}

// ---- Hyperlinks ----

AcDbEntityHyperlinkPE* HyperlinkPE(const AcDbObject& object) {
  // queryX looks for the extension on the object's class and then on its parent classes. Line and
  // arc therefore get the same extension object, while an object that is not an entity gets null.
  // Links and SetLinks use the result unchecked and so must be given entities.
  return static_cast<AcDbEntityHyperlinkPE*>(object.queryX(AcDbEntityHyperlinkPE::desc()));
}

// The entity's hyperlinks as "name|description|sub-location", through the extension.
Strings Links(AcDbEntity& entity, bool oneOnly = false) {
  // Starts as null so that a getter that hands back no collection gives an empty list: the loop
  // tests the pointer first, and deleting null does nothing.
  AcDbHyperlinkCollection* collection = nullptr;
  // Each successful call also writes a "get" line to the host.hyperlinks journal, so adding or
  // removing a call to this helper changes what the first hyperlink test must expect there.
  EXPECT_EQ(HyperlinkPE(entity)->getHyperlinkCollection(&entity, collection, oneOnly), Acad::eOk);
  Strings links;
  for (int i = 0; collection && i < collection->count(); ++i) {
    const AcDbHyperlink* link = collection->item(i);
    links.push_back(kvs::testing::text(link->name()) + "|" + kvs::testing::text(link->description()) + "|" +
                    kvs::testing::text(link->subLocation()));
  }
  // The collection handed out belongs to the caller. It can go now because the texts were copied
  // into strings above.
  delete collection;
  return links;
}

// Gives an entity one link per name, with the same description and sub-location for all, so that
// "kept" reads back as "kept|about|#top". The entity must be open for write.
void SetLinks(AcDbEntity& entity, std::initializer_list<const char16_t*> names) {
  // This collection dies on return, yet the tests read the links afterwards, so the extension has
  // to keep the contents for the entity and not a pointer to this object.
  AcDbHyperlinkCollection collection;
  for (const char16_t* name : names) collection.addTail(name, u"about", u"#top");
  EXPECT_EQ(HyperlinkPE(entity)->setHyperlinkCollection(&entity, &collection), Acad::eOk);
}

TEST(HostHyperlinks, EachEntityKeepsItsOwnCollectionThroughTheExtension) {
  AcDbDatabase db(true, true);
  auto* line = new AcDbLine;
  const AcDbObjectId lineId = AppendOpen(db, line);
  // The arc shares the extension object with the line but is given no links. Its empty list below
  // shows that links are kept per entity and not in the extension.
  auto* arc = new AcDbArc;
  AppendOpen(db, arc);
  ASSERT_NE(HyperlinkPE(*line), nullptr);  // attached to AcDbEntity, found from its subclasses
  EXPECT_EQ(HyperlinkPE(*line), HyperlinkPE(*arc));
  EXPECT_EQ(HyperlinkPE(kvs::testing::host::ValueObject()), nullptr);

  SetLinks(*line, {u"http://a", u"http://b"});
  EXPECT_EQ(Links(*line), (Strings{"http://a|about|#top", "http://b|about|#top"}));
  EXPECT_EQ(Links(*line, true), Strings{"http://a|about|#top"});
  EXPECT_EQ(Links(*arc), Strings{});
  // Starts at a wrong value, as the flag below starts false, so the checks pass only if the calls
  // write their results.
  unsigned count = 9;
  bool has = false;
  EXPECT_EQ(HyperlinkPE(*line)->getHyperlinkCount(line, count), Acad::eOk);
  EXPECT_EQ(HyperlinkPE(*line)->hasHyperlink(line, has), Acad::eOk);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(has);
  EXPECT_EQ(HyperlinkPE(*arc)->setHyperlinkCollection(arc, nullptr), Acad::eOk);  // null: none
  arc->close();
  line->close();

  // Writing needs a write open; objects that are not entities are refused.
  line = Open<AcDbLine>(lineId, AcDb::kForRead);
  // If this empty collection were accepted through a read open, the line would lose its links. The
  // count of 2 afterwards shows that the refusal left them alone.
  AcDbHyperlinkCollection empty;
  EXPECT_EQ(HyperlinkPE(*line)->setHyperlinkCollection(line, &empty), Acad::eNotOpenForWrite);
  EXPECT_EQ(Links(*line).size(), 2u);
  kvs::testing::host::ValueObject value;
  // A refused get must leave the pointer null, so there is nothing to delete here.
  AcDbHyperlinkCollection* collection = nullptr;
  EXPECT_EQ(HyperlinkPE(*line)->getHyperlinkCollection(&value, collection), Acad::eInvalidInput);
  EXPECT_EQ(collection, nullptr);
  EXPECT_EQ(HyperlinkPE(*line)->setHyperlinkCollection(&value, &empty), Acad::eInvalidInput);
  line->close();
  const std::string l = idName(lineId);
  // The exact sequence of calls that succeeded: set and two reads of the line, read and set of the
  // arc, and the last read of the line. The one-only read is logged with the 1 link it returned,
  // not the 2 stored. The refused calls, the count and the has-query leave no line.
  EXPECT_THAT(kvs::testing::journal("host.hyperlinks").lines(),
              testing::ElementsAre("set " + l + " 2", "get " + l + " 2", "get " + l + " 1", testing::StartsWith("get "),
                                   testing::StartsWith("set "), "get " + l + " 2"));
}

TEST(HostHyperlinks, AnAbortedTransactionPutsTheEntitysHyperlinksBack) {
  AcDbDatabase db(true, true);
  auto* line = new AcDbLine;
  const AcDbObjectId id = AppendOpen(db, line);
  SetLinks(*line, {u"kept"});
  // Closed first, because the transaction opens the same line for write by its id.
  line->close();
  db.transactionManager()->startTransaction();
  AcDbObject* held = nullptr;
  ASSERT_EQ(db.transactionManager()->getObject(held, id, AcDb::kForWrite), Acad::eOk);
  // Two links take the place of one, so a failed rollback would show in the number of links as
  // well as in their names. The object came from the transaction, so it is not closed here; the
  // abort ends that open.
  SetLinks(*AcDbEntity::cast(held), {u"lost", u"lost too"});
  EXPECT_EQ(db.transactionManager()->abortTransaction(), Acad::eOk);
  line = Open<AcDbLine>(id, AcDb::kForRead);
  EXPECT_EQ(Links(*line), Strings{"kept|about|#top"});
  line->close();
}

// The insertions run out of order on purpose: b, then a b, then a b d, then a b c d.
TEST(HostHyperlinks, CollectionInsertsAndRemovesInPlaceAndRefusesIndexesOutside) {
  AcDbHyperlinkCollection collection;
  collection.addTail(u"b", nullptr);
  collection.addHead(u"a", u"first");
  // Index 2 equals the count at this point, so this insertion appends. The next one uses the same
  // index with three links present and pushes d back.
  collection.addAt(2, u"d", nullptr);
  collection.addAt(2, u"c", nullptr, u"sub");
  auto names = [&] {
    std::string text;
    for (int i = 0; i < collection.count(); ++i) text += kvs::testing::text(collection.item(i)->name());
    return text;
  };
  EXPECT_EQ(names(), "abcd");
  EXPECT_EQ(kvs::testing::text(collection.item(0)->getDisplayString()), "first");
  EXPECT_EQ(kvs::testing::text(collection.item(1)->getDisplayString()), "b");  // no description: the name
  EXPECT_EQ(kvs::testing::text(collection.item(2)->subLocation()), "sub");
  // From a b c d the head goes, then the tail, leaving b c; removing index 0 leaves c alone.
  collection.removeHead();
  collection.removeTail();
  collection.removeAt(0);
  EXPECT_EQ(names(), "c");
  // With one link left, index 1 is the first one outside for reading. Inserting at 1 would still
  // append, so the refused insertion uses 3.
  EXPECT_THROW(collection.item(1), kvs::testing::StandInMisuse);
  EXPECT_THROW(collection.addAt(3, u"x", nullptr), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  EXPECT_EQ(names(), "c");
}

// A protocol class of the test's own, attached to a host class the way the gate's tests attach theirs.
class TestCurveExtension : public AcRxObject {
 public:
  // Looks the class up by name at each call instead of keeping a pointer. After a reset has
  // removed the class, this gives null and not a stale pointer. The name must match the one
  // registered in the test below.
  static AcRxClass* desc() { return acrxFindAcRxClass(u"KvsTestCurvePE"); }
  AcRxClass* isA() const override { return desc(); }
};

TEST(HostHyperlinks, TestAttachedExtensionsGoWithTheResetWhileTheHostsOwnStay) {
  // Registration and the rebuilt hierarchy come first, because desc() finds the class by name and
  // addX needs it.
  newAcRxClass(u"KvsTestCurvePE", u"AcRxObject");
  acrxBuildClassHierarchy();
  // The extension lives on the stack while its address is attached to AcDbCurve; the reset below
  // detaches it before it goes out of scope.
  TestCurveExtension extension;
  AcDbCurve::desc()->addX(TestCurveExtension::desc(), &extension);
  AcDbLine line;
  EXPECT_EQ(line.queryX(TestCurveExtension::desc()), &extension);  // from the parent class
  // PlainEntity is an entity but not a curve, so the attachment on AcDbCurve does not reach it.
  EXPECT_EQ(kvs::testing::host::PlainEntity().queryX(TestCurveExtension::desc()), nullptr);
  kvs::testing::resetAll();
  EXPECT_EQ(acrxFindAcRxClass(u"KvsTestCurvePE"), nullptr);
  EXPECT_NE(HyperlinkPE(line), nullptr);
}

// ---- Block reference attributes ----

class BlockAttributes : public testing::Test {
 protected:
  // Leaves the reference open for write, which AppendAttribute needs. Each test closes it and,
  // where it needs it again, reopens it through m_referenceId.
  void SetUp() override {
    m_reference = new AcDbBlockReference(AcGePoint3d(1, 2, 0), m_db.modelSpaceId());
    m_referenceId = AppendOpen(m_db, m_reference);
  }
  // Appends an attribute through the reference, which must be open for write. The new attribute
  // comes back open for write as well and is closed here, so that later steps can open it by id.
  AcDbObjectId AppendAttribute(const char16_t* text) {
    auto* attribute = new AcDbAttribute;
    attribute->setTextString(text);
    AcDbObjectId id;
    EXPECT_EQ(m_reference->appendAttribute(id, attribute), Acad::eOk);
    EXPECT_TRUE(attribute->isWriteEnabled());
    attribute->close();
    return id;
  }
  std::vector<AcDbObjectId> Iterated(const AcDbBlockReference& reference) {
    // The iterator is allocated for the caller, hence the unique_ptr. It skips erased attributes,
    // so the result lists the live ones in the order they were appended.
    std::unique_ptr<AcDbObjectIterator> it(reference.attributeIterator());
    std::vector<AcDbObjectId> ids;
    for (it->start(); !it->done(); it->step()) ids.push_back(it->objectId());
    return ids;
  }
  void Erase(AcDbObjectId id, bool erasing) {
    AcDbObject* object = nullptr;
    // The last argument lets an erased object be opened; without it the calls that pass false, to
    // bring an object back, could not reach theirs.
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(object->erase(erasing), Acad::eOk);
    object->close();
  }

  AcDbDatabase m_db{true, true};
  AcDbBlockReference* m_reference = nullptr;
  AcDbObjectId m_referenceId;
};

TEST_F(BlockAttributes, OwnedInOrderSkippedWhenErasedAndErasedWithTheReference) {
  const AcDbObjectId a = AppendAttribute(u"A"), b = AppendAttribute(u"B");
  EXPECT_EQ(Iterated(*m_reference), (std::vector<AcDbObjectId>{a, b}));
  m_reference->close();
  AcDbAttribute* attribute = Open<AcDbAttribute>(b, AcDb::kForRead);
  EXPECT_EQ(attribute->ownerId(), m_referenceId);
  attribute->close();

  Erase(a, true);
  m_reference = Open<AcDbBlockReference>(m_referenceId, AcDb::kForRead);
  EXPECT_EQ(Iterated(*m_reference), std::vector<AcDbObjectId>{b});
  m_reference->close();
  // Brings the first attribute back so that both are live before the reference is erased. Erasing
  // and restoring the reference must then carry both along.
  Erase(a, false);
  Erase(m_referenceId, true);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
  Erase(m_referenceId, false);
  EXPECT_FALSE(a.isErased());
  EXPECT_FALSE(b.isErased());

  // A saved drawing keeps the list.
  const std::u16string path = (kvs::testing::scratch() / "attributes.dwg").u16string();
  ASSERT_EQ(m_db.saveAs(path.c_str()), Acad::eOk);
  // Built without default contents, since readDwgFile fills it from the file.
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId referenceId;
  // Object ids belong to one database, but handles are saved in the drawing, so the copy's
  // reference is found by the handle of the original. The false asks not to create an id for an
  // unknown handle.
  ASSERT_EQ(copy.getAcDbObjectId(referenceId, false, m_referenceId.handle()), Acad::eOk);
  auto* reference = Open<AcDbBlockReference>(referenceId, AcDb::kForRead);
  const std::vector<AcDbObjectId> ids = Iterated(*reference);
  reference->close();
  ASSERT_EQ(ids.size(), 2u);
  // The second id must lead to the attribute with text B, which shows that the saved list keeps
  // its order as well as its length.
  attribute = Open<AcDbAttribute>(ids[1], AcDb::kForRead);
  EXPECT_EQ(kvs::testing::text(attribute->textStringConst()), "B");
  EXPECT_EQ(attribute->ownerId(), referenceId);
  attribute->close();
}

TEST_F(BlockAttributes, RefusalsChangeNothing) {
  AcDbObjectId id;
  EXPECT_EQ(m_reference->appendAttribute(id, nullptr), Acad::eInvalidInput);
  // Never added to a database, so it has nowhere to put an attribute.
  AcDbBlockReference loose;
  AcDbAttribute attribute;
  EXPECT_EQ(loose.appendAttribute(id, &attribute), Acad::eNoDatabase);
  m_reference->close();
  // Reopened for read, so the last append is refused for its open mode although the reference is
  // in a database.
  m_reference = Open<AcDbBlockReference>(m_referenceId, AcDb::kForRead);
  EXPECT_EQ(m_reference->appendAttribute(id, &attribute), Acad::eNotOpenForWrite);
  // After three refusals the id is still null and the attribute has no owner, which matters
  // because it lives on the stack and must not be taken over.
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(attribute.ownerId().isNull());
  EXPECT_TRUE(Iterated(*m_reference).empty());
  m_reference->close();
}

// ---- Viewports ----

TEST(HostViewport, ModelToPaperMatrixFollowsTheView) {
  AcDbViewport viewport;
  // Default: the view centre (6, 4.5) onto the centre point (origin), scale 9 / 9.
  EXPECT_EQ(viewport.kvsModelToPaper() * AcGePoint3d(6, 4.5, 0), AcGePoint3d(0, 0, 0));
  // At scale 1, one model unit to the right is one paper unit to the right.
  EXPECT_EQ(viewport.kvsModelToPaper() * AcGePoint3d(7, 4.5, 0), AcGePoint3d(1, 0, 0));

  ASSERT_EQ(viewport.setCenterPoint(AcGePoint3d(100, 50, 0)), Acad::eOk);
  ASSERT_EQ(viewport.setHeight(4.5), Acad::eOk);  // scale 0.5
  ASSERT_EQ(viewport.setViewCenter(AcGePoint2d(10, 20)), Acad::eOk);
  ASSERT_EQ(viewport.setTwistAngle(std::numbers::pi / 2), Acad::eOk);
  const AcGeMatrix3d toPaper = viewport.kvsModelToPaper();
  // The view's coordinates turn a quarter counter-clockwise: model (20, -10) is the view centre.
  EXPECT_TRUE((toPaper * AcGePoint3d(20, -10, 0)).isEqualTo(AcGePoint3d(100, 50, 0)));
  // Model (20, -8) turns into view (8, 20), which is 2 left of the view centre; at scale 0.5 that
  // is 1 paper unit left of x = 100.
  EXPECT_TRUE((toPaper * AcGePoint3d(20, -8, 0)).isEqualTo(AcGePoint3d(99, 50, 0)));
  // Model (22, -10) turns into view (10, 22), 2 above the view centre and so 1 paper unit above y
  // = 50.
  EXPECT_TRUE((toPaper * AcGePoint3d(22, -10, 0)).isEqualTo(AcGePoint3d(100, 51, 0)));

  // Looking from -y at the target (1, 2, 3): model x is the view's x, model z its y.
  ASSERT_EQ(viewport.setTwistAngle(0), Acad::eOk);
  ASSERT_EQ(viewport.setViewTarget(AcGePoint3d(1, 2, 3)), Acad::eOk);
  // The vector points from the target towards the viewer. Its length does not matter: it is stored
  // as a unit vector, so (0, -5, 0) reads back as (0, -1, 0).
  ASSERT_EQ(viewport.setViewDirection(AcGeVector3d(0, -5, 0)), Acad::eOk);
  EXPECT_EQ(viewport.viewDirection(), AcGeVector3d(0, -1, 0));
  const AcGeMatrix3d side = viewport.kvsModelToPaper();
  // The target is the origin of the view's coordinates, while the view centre is still (10, 20).
  // The target thus lies 10 left and 20 below it, and at scale 0.5 lands at (100 - 5, 50 - 10).
  EXPECT_TRUE((side * AcGePoint3d(1, 2, 3)).isEqualTo(AcGePoint3d(95, 40, 0)));
  EXPECT_TRUE((side * AcGePoint3d(1, 2, 5)).isEqualTo(AcGePoint3d(95, 41, 0)));
  // The matrix keeps the depth direction instead of flattening it, so it can be inverted to go
  // from paper back to model.
  EXPECT_FALSE(side.isSingular());

  // A zero vector has no direction, and a NaN component cannot be normalised. The check after the
  // loop shows that the last good direction survives.
  for (const AcGeVector3d& bad : {AcGeVector3d(0, 0, 0), AcGeVector3d(std::nan(""), 0, 1)})
    EXPECT_EQ(viewport.setViewDirection(bad), Acad::eInvalidInput);
  EXPECT_EQ(viewport.setTwistAngle(std::nan("")), Acad::eInvalidInput);
  EXPECT_EQ(viewport.viewDirection(), AcGeVector3d(0, -1, 0));
}

TEST(HostViewport, ClipEntityOfItsOwnDatabaseAndTheSheetTransform) {
  AcDbDatabase db(true, true), other(true, true);
  const AcDbObjectId circle = AppendClosed(db, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 3));
  const AcDbObjectId foreign = AppendClosed(other, new AcDbCircle);
  auto* viewport = new AcDbViewport;
  AppendOpen(db, viewport);
  EXPECT_TRUE(viewport->nonRectClipEntityId().isNull());
  EXPECT_FALSE(viewport->isNonRectClipOn());
  // Three ids that cannot clip: an entity of another database, the viewport itself, and an object
  // that is not an entity. The id stays null after all of them.
  EXPECT_EQ(viewport->setNonRectClipEntityId(foreign), Acad::eInvalidInput);
  EXPECT_EQ(viewport->setNonRectClipEntityId(viewport->objectId()), Acad::eInvalidInput);
  EXPECT_EQ(viewport->setNonRectClipEntityId(db.layerTableId()), Acad::eInvalidInput);
  EXPECT_TRUE(viewport->nonRectClipEntityId().isNull());
  EXPECT_EQ(viewport->setNonRectClipEntityId(circle), Acad::eOk);
  EXPECT_FALSE(viewport->isNonRectClipOn());  // setting the entity does not turn the clip on
  viewport->setNonRectClipOn();
  EXPECT_TRUE(viewport->isNonRectClipOn());

  // On the sheet: moved and scaled uniformly; a stretch is refused.
  AcGeMatrix3d stretch;
  // The matrix starts as the identity, so this doubles x and leaves y and z as they are.
  stretch(0, 0) = 2.0;
  EXPECT_EQ(viewport->transformBy(stretch), Acad::eCannotScaleNonUniformly);
  // Doubling about (1, 0, 0) moves the centre from x = 0 to 1 + 2 * (0 - 1) = -1, and the default
  // 12 by 9 frame becomes 24 by 18.
  EXPECT_EQ(viewport->transformBy(AcGeMatrix3d::scaling(2.0, AcGePoint3d(1, 0, 0))), Acad::eOk);
  EXPECT_EQ(viewport->centerPoint(), AcGePoint3d(-1, 0, 0));
  EXPECT_EQ(viewport->width(), 24);
  EXPECT_EQ(viewport->height(), 18);
  EXPECT_EQ(viewport->viewHeight(), 9);  // the view stays
  // Turning the clip off keeps the entity id, so on/off and the choice of entity are separate
  // states.
  viewport->setNonRectClipOff();
  EXPECT_FALSE(viewport->isNonRectClipOn());
  EXPECT_EQ(viewport->nonRectClipEntityId(), circle);
  viewport->close();
}

// The lens: off and 50 at first, a length above 0 only; filed with the rest of the view, and a damaged
// record is refused without change.
TEST(HostViewport, PerspectiveAndLensAreFiled) {
  AcDbDatabase db(true, true);
  AcDbViewport viewport;
  EXPECT_FALSE(viewport.isPerspectiveOn());
  EXPECT_EQ(viewport.lensLength(), 50.0);
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(viewport.setLensLength(bad), Acad::eInvalidInput);
  ASSERT_EQ(viewport.setLensLength(35.0), Acad::eOk);
  viewport.setPerspectiveOn();
  ASSERT_EQ(viewport.setTwistAngle(0.25), Acad::eOk);

  // The viewport is in no database, so the filer is given one.
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(viewport.dwgOutFields(&filer), Acad::eOk);
  // Reading must start at the first value written, not at the end where writing stopped.
  filer.rewind();
  // A fresh viewport has perspective off and a lens of 50, so the values checked below can only
  // have come from the record.
  AcDbViewport copy;
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_TRUE(copy.isPerspectiveOn());
  EXPECT_EQ(copy.lensLength(), 35.0);
  EXPECT_EQ(copy.twistAngle(), 0.25);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, viewport);
}

}  // namespace KVS_UNITY_ID
}  // namespace
