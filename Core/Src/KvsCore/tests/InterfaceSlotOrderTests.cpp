// The slot order of the platform interfaces: each named slot sits at its place in the class's table, so
// that moving a declaration (which moves every later slot) fails here.
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <IKvModeler.h>
#include <IKvNativeGate.h>
#include <IKvObjects.h>
#include <IKvStyles.h>
#include <IKvTabManager.h>
#include <KT/KtObject.h>
#include <KT/KtWatcher.h>
#include <KvTyp/KvTyp.h>
#include <ikavrix.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// The entry of a virtual member function in its class's table. Under the C++ ABI of this build a pointer
// to a virtual member holds 1 + the entry's byte offset in its first word; a non-virtual one gives -1.
// Called as (VtableSlot)(&C::f), without argument-dependent lookup, which would complete every class in
// the member's parameters.
template <class Member>
std::ptrdiff_t VtableSlot(Member member) {
  // Rejects a pointer to a data member, whose word is a plain field offset and would be misread: a
  // field at offset 9 would look like virtual entry (9 - 1) / 8 = 1. A static member function
  // stops here too, since its address is an ordinary function pointer.
  static_assert(std::is_member_function_pointer_v<Member>);
  // Signed, so that -1 can stand for a method that is not virtual and so that the distances taken
  // later may be negative.
  std::ptrdiff_t word = 0;
  // A member function pointer cannot be cast to an integer, so its bytes are copied. It is wider
  // than one word under this ABI; sizeof word limits the copy to the first part, and the rest, the
  // adjustment of the this pointer, has no say in the entry's place.
  std::memcpy(&word, &member, sizeof word);
  // The low bit is the mark of a virtual method. A non-virtual one stores its code address, which
  // is even under this encoding, and a null member pointer stores 0, so both end here.
  if ((word & 1) == 0) return -1;
  // Takes off the mark, then turns bytes into entries. With 8-byte pointers a word of 41 gives (41
  // - 1) / 8 = 5, and a word of 1 gives entry 0. The cast keeps the division signed, as sizeof
  // yields an unsigned type. For a method that a class merely inherits, &C::f has the type of the
  // class that declares it, so the entry is counted in that class's table.
  return (word - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One method to check: a label, the place read from the build and the place expected. The tests
// build these rows as braced lists in the order name, entry, slot, so the fields must keep that
// order.
struct SlotRow {
  // Used only in failure texts, so it may hold something that is not a C++ name, such as
  // doesDependOn(id) for one overload. A wrong label fails no check but sends the reader to the
  // wrong method.
  const char* name;
  // Computed while the row is built, at run time, so a displaced method shows up as a failed test
  // and not as a build error.
  std::ptrdiff_t entry;  // where the build put it
  // An expectation written by hand. Changing it to fit a failing build would silence the very
  // shift the row is there to report.
  int slot;              // the interface's slot number
};

// The slots follow one another from the first row's entry. (An interface's own slots start after what
// its primary base puts first, so only distances are compared; a destructor inside the rows would
// take two entries, and none of the tables has one there.) Overloaded names have no row.
void CheckSlots(const std::vector<SlotRow>& rows) {
  // front() on an empty vector is undefined, so an empty table has to stop here. ASSERT leaves
  // only this function: a test that calls CheckSlots several times still goes on to its next
  // table.
  ASSERT_FALSE(rows.empty());
  // The reference point for the other rows. Its slot need not be 0, as some tables start at 1 or
  // 4. If this method itself moves, its own row still compares 0 with 0 and passes, while the
  // methods that stayed in place are the ones reported.
  const SlotRow& first = rows.front();
  // A base of -1 could make wrong tables look right: a second method at entry 0 would then lie 1
  // away, just as slots 0 and 1 do. Later rows need no such check. The tables put their lowest
  // slot first, so a non-virtual later row gives a negative distance where a positive one is
  // expected.
  ASSERT_GE(first.entry, 0) << first.name << " is not virtual";
  // EXPECT lets the loop go on, so one run lists each displaced row. The first label in the list
  // is usually next to the change: with one entry added before slot 5, rows 0 to 4 pass and the
  // rows from 5 on are each off by one. The order of the rows does not matter, because each is
  // compared with the first and not with its neighbour.
  for (const SlotRow& row : rows)
    EXPECT_EQ(row.entry - first.entry, row.slot - first.slot) << row.name << " (slot " << row.slot << ")";
}

// QueryInterface, AddRef and Release stand first, in the order COM fixes for IUnknown, so a caller
// that knows an object only as IUnknown reaches the right three methods. The remaining rows follow
// from slot 3.
TEST(InterfaceSlotOrder, IKvObject) {
  // Sixteen rows cover slots 0 to 15 without a gap, so an entry added anywhere between the first
  // and the last breaks at least one distance. One added right after getTypeID puts
  // _onResetGrpPtrs 5 entries from the start instead of 4 and moves each later row by one as well.
  CheckSlots({
      {"QueryInterface", (VtableSlot)(&IKvObject::QueryInterface), 0},
      {"AddRef", (VtableSlot)(&IKvObject::AddRef), 1},
      {"Release", (VtableSlot)(&IKvObject::Release), 2},
      {"getTypeID", (VtableSlot)(&IKvObject::getTypeID), 3},
      {"_onResetGrpPtrs", (VtableSlot)(&IKvObject::_onResetGrpPtrs), 4},
      {"_onAppendGrpObjPtrs", (VtableSlot)(&IKvObject::_onAppendGrpObjPtrs), 5},
      {"_ktSlot6", (VtableSlot)(&IKvObject::_ktSlot6), 6},
      {"_ktSlot7", (VtableSlot)(&IKvObject::_ktSlot7), 7},
      {"_ktSlot8", (VtableSlot)(&IKvObject::_ktSlot8), 8},
      {"_ktSlot9", (VtableSlot)(&IKvObject::_ktSlot9), 9},
      {"_ktSlot10", (VtableSlot)(&IKvObject::_ktSlot10), 10},
      {"_ktSlot11", (VtableSlot)(&IKvObject::_ktSlot11), 11},
      {"getWorkID", (VtableSlot)(&IKvObject::getWorkID), 12},
      {"isKindOf", (VtableSlot)(&IKvObject::isKindOf), 13},
      {"_ktSlot14", (VtableSlot)(&IKvObject::_ktSlot14), 14},
      {"invalidate", (VtableSlot)(&IKvObject::invalidate), 15},
  });
}

// The rows begin at slot 1 and slot 0 has none. The numbers still follow the COM order, in which
// AddRef is the second method and Release the third.
TEST(InterfaceSlotOrder, IMObject) {
  // AddRef is the base and is compared with itself, so the one real distance is from AddRef to
  // Release, 2 - 1 = 1. An entry between them would make it 2, and the reverse order would make it
  // -1.
  CheckSlots({
      {"AddRef", (VtableSlot)(&IMObject::AddRef), 1},
      {"Release", (VtableSlot)(&IMObject::Release), 2},
  });
}

// Five methods in consecutive slots, ending with Stop at 4. A further method fits after Stop as
// slot 5; placed earlier, it would change the entry of each method behind it.
TEST(InterfaceSlotOrder, IKvsProgress) {
  // SetPos serves as the base. Were it moved behind Stop, its own row would still pass and the
  // other four would fail, Step with -4 against 1 and Stop with -1 against 4. When all rows but
  // the first are reported, look at the first method.
  CheckSlots({
      {"SetPos", (VtableSlot)(&IKvsProgress::SetPos), 0},
      {"Step", (VtableSlot)(&IKvsProgress::Step), 1},
      {"SetRange", (VtableSlot)(&IKvsProgress::SetRange), 2},
      {"SetCaption", (VtableSlot)(&IKvsProgress::SetCaption), 3},
      {"Stop", (VtableSlot)(&IKvsProgress::Stop), 4},
  });
}

// The rows follow the table and not the order in which a caller would plot: EndPlot is at 12,
// ahead of the paper queries at 13 to 15 and of CreateSheet at 17. Sorting the declarations by use
// would therefore break the slots.
TEST(InterfaceSlotOrder, IKvDocPlotter) {
  // Eighteen rows without a gap. Exchanging two neighbours disturbs just those two: with SetMedia
  // and GetStyleSheetList swapped, the distances read 7 against 6 and 6 against 7, and the other
  // rows still pass. A pair of failures like that points to a swap, a run of failures to an added
  // or removed entry.
  CheckSlots({
      {"GetDeviceList", (VtableSlot)(&IKvDocPlotter::GetDeviceList), 0},
      {"SetDevice", (VtableSlot)(&IKvDocPlotter::SetDevice), 1},
      {"MustPlotToFile", (VtableSlot)(&IKvDocPlotter::MustPlotToFile), 2},
      {"GetFileExtension", (VtableSlot)(&IKvDocPlotter::GetFileExtension), 3},
      {"SetOutputFile", (VtableSlot)(&IKvDocPlotter::SetOutputFile), 4},
      {"GetMediaList", (VtableSlot)(&IKvDocPlotter::GetMediaList), 5},
      {"SetMedia", (VtableSlot)(&IKvDocPlotter::SetMedia), 6},
      {"GetStyleSheetList", (VtableSlot)(&IKvDocPlotter::GetStyleSheetList), 7},
      {"SetStyleSheet", (VtableSlot)(&IKvDocPlotter::SetStyleSheet), 8},
      {"SplitIntoSheets", (VtableSlot)(&IKvDocPlotter::SplitIntoSheets), 9},
      {"SetPreview", (VtableSlot)(&IKvDocPlotter::SetPreview), 10},
      {"PlotSheet", (VtableSlot)(&IKvDocPlotter::PlotSheet), 11},
      {"EndPlot", (VtableSlot)(&IKvDocPlotter::EndPlot), 12},
      {"GetPaperMargins", (VtableSlot)(&IKvDocPlotter::GetPaperMargins), 13},
      {"GetPaperSize", (VtableSlot)(&IKvDocPlotter::GetPaperSize), 14},
      {"GetMediaSizes", (VtableSlot)(&IKvDocPlotter::GetMediaSizes), 15},
      {"SetupSheetLayout", (VtableSlot)(&IKvDocPlotter::SetupSheetLayout), 16},
      {"CreateSheet", (VtableSlot)(&IKvDocPlotter::CreateSheet), 17},
  });
}

// The same four names, in the same order, also stand at slots 27 to 30 of the IKvEntity rows, so a
// change to their order has to be weighed in both places.
TEST(InterfaceSlotOrder, IKvPropertySource) {
  // The member pointer decides which entry is read, the label does not. If the pointers of the
  // first two rows were exchanged, the base would be one too high and the other three rows would
  // fail: -1 against 1, 1 against 2 and 2 against 3.
  CheckSlots({
      {"getProperties", (VtableSlot)(&IKvPropertySource::getProperties), 0},
      {"getProperty", (VtableSlot)(&IKvPropertySource::getProperty), 1},
      {"setProperty", (VtableSlot)(&IKvPropertySource::setProperty), 2},
      {"getPropertyInfo", (VtableSlot)(&IKvPropertySource::getPropertyInfo), 3},
  });
}

// With a single row there is no second method to measure against.
TEST(InterfaceSlotOrder, IKvAutoFree) {
  // The comparison is 0 with 0, so what this call really demands is that _afSlot0 exists under
  // that name, which the build checks, and that it is virtual, which the ASSERT on the base
  // checks. A second slot would need its own row before any order is compared.
  CheckSlots({
      {"_afSlot0", (VtableSlot)(&IKvAutoFree::_afSlot0), 0},
  });
}

// The numbering starts at 4, not 0. The four lower slots have no rows, and only the order of the
// methods from bind onwards is compared.
TEST(InterfaceSlotOrder, IKvPropertyCarrier) {
  // bind is the base with slot 4, so AddProperty must lie 5 - 4 = 1 entry after it, clear 2 and
  // isEmpty 3. Subtracting the first slot is what lets the rows keep the interface's own numbers
  // instead of being renumbered from 0.
  CheckSlots({
      {"bind", (VtableSlot)(&IKvPropertyCarrier::bind), 4},
      {"AddProperty", (VtableSlot)(&IKvPropertyCarrier::AddProperty), 5},
      {"clear", (VtableSlot)(&IKvPropertyCarrier::clear), 6},
      {"isEmpty", (VtableSlot)(&IKvPropertyCarrier::isEmpty), 7},
  });
}

// The table holds two parallel groups: the general getter and its int, bool, real and string forms
// at 0 to 4, then the setters in the same order at 5 to 9. Each setter is thus five slots after
// its getter, for example GetRealParam at 3 and SetRealParam at 8.
TEST(InterfaceSlotOrder, IKvParameterRedefinition) {
  // Thirteen rows, 0 to 12. Support for one more value type cannot simply be declared beside its
  // relatives: a new getter after GetStringParam would push SetParam from 5 to 6 and shift the
  // seven rows behind it too. Added after MatchProperties, it leaves the existing numbers alone.
  CheckSlots({
      {"GetParamValue", (VtableSlot)(&IKvParameterRedefinition::GetParamValue), 0},
      {"GetIntParam", (VtableSlot)(&IKvParameterRedefinition::GetIntParam), 1},
      {"GetBoolParam", (VtableSlot)(&IKvParameterRedefinition::GetBoolParam), 2},
      {"GetRealParam", (VtableSlot)(&IKvParameterRedefinition::GetRealParam), 3},
      {"GetStringParam", (VtableSlot)(&IKvParameterRedefinition::GetStringParam), 4},
      {"SetParam", (VtableSlot)(&IKvParameterRedefinition::SetParam), 5},
      {"SetIntParam", (VtableSlot)(&IKvParameterRedefinition::SetIntParam), 6},
      {"SetBoolParam", (VtableSlot)(&IKvParameterRedefinition::SetBoolParam), 7},
      {"SetRealParam", (VtableSlot)(&IKvParameterRedefinition::SetRealParam), 8},
      {"SetStringParam", (VtableSlot)(&IKvParameterRedefinition::SetStringParam), 9},
      {"RemoveRedefinition", (VtableSlot)(&IKvParameterRedefinition::RemoveRedefinition), 10},
      {"GetRedefined", (VtableSlot)(&IKvParameterRedefinition::GetRedefined), 11},
      {"MatchProperties", (VtableSlot)(&IKvParameterRedefinition::MatchProperties), 12},
  });
}

// Several names here, among them writeEnabled, write, read and PR, also occur in the IKvEntity
// rows under other slot numbers: read is 4 here and 5 there. The class named in the member pointer
// decides which method is meant, so rows must not be copied between the two tests unchanged.
TEST(InterfaceSlotOrder, IKvDbObject) {
  // Forty-six rows cover 0 to 45 without a gap. Ten of the methods have only a numbered name, such
  // as _dbSlot3, and the number in the name equals the slot. If one of them gets a real name, its
  // label and pointer change but its slot number stays. Removing one because nothing seems to call
  // it would pull the later methods forward: without _dbSlot36, updateProjectData would sit at 36
  // instead of 37.
  CheckSlots({
      {"writeEnabled", (VtableSlot)(&IKvDbObject::writeEnabled), 0},
      {"erase", (VtableSlot)(&IKvDbObject::erase), 1},
      {"write", (VtableSlot)(&IKvDbObject::write), 2},
      {"_dbSlot3", (VtableSlot)(&IKvDbObject::_dbSlot3), 3},
      {"read", (VtableSlot)(&IKvDbObject::read), 4},
      {"_dbSlot5", (VtableSlot)(&IKvDbObject::_dbSlot5), 5},
      {"update", (VtableSlot)(&IKvDbObject::update), 6},
      {"getCopy", (VtableSlot)(&IKvDbObject::getCopy), 7},
      {"getDocument", (VtableSlot)(&IKvDbObject::getDocument), 8},
      {"getOwnerId", (VtableSlot)(&IKvDbObject::getOwnerId), 9},
      {"getObjChangesFlags", (VtableSlot)(&IKvDbObject::getObjChangesFlags), 10},
      {"setObjChangesFlags", (VtableSlot)(&IKvDbObject::setObjChangesFlags), 11},
      {"AddDependentId", (VtableSlot)(&IKvDbObject::AddDependentId), 12},
      {"RemoveDependentId", (VtableSlot)(&IKvDbObject::RemoveDependentId), 13},
      {"GetDependentIds", (VtableSlot)(&IKvDbObject::GetDependentIds), 14},
      {"PR", (VtableSlot)(&IKvDbObject::PR), 15},
      {"_dbSlot16", (VtableSlot)(&IKvDbObject::_dbSlot16), 16},
      {"removeFromDocument", (VtableSlot)(&IKvDbObject::removeFromDocument), 17},
      {"_dbSlot18", (VtableSlot)(&IKvDbObject::_dbSlot18), 18},
      {"onHostObjectAppended", (VtableSlot)(&IKvDbObject::onHostObjectAppended), 19},
      {"syncEntity", (VtableSlot)(&IKvDbObject::syncEntity), 20},
      {"_dbSlot21", (VtableSlot)(&IKvDbObject::_dbSlot21), 21},
      {"_dbSlot22", (VtableSlot)(&IKvDbObject::_dbSlot22), 22},
      {"onSystemEvent", (VtableSlot)(&IKvDbObject::onSystemEvent), 23},
      {"insertField", (VtableSlot)(&IKvDbObject::insertField), 24},
      {"editField", (VtableSlot)(&IKvDbObject::editField), 25},
      {"removeField", (VtableSlot)(&IKvDbObject::removeField), 26},
      {"_dbSlot27", (VtableSlot)(&IKvDbObject::_dbSlot27), 27},
      {"setGUID", (VtableSlot)(&IKvDbObject::setGUID), 28},
      {"getObjectGuid", (VtableSlot)(&IKvDbObject::getObjectGuid), 29},
      {"getGUID", (VtableSlot)(&IKvDbObject::getGUID), 30},
      {"getAlbums", (VtableSlot)(&IKvDbObject::getAlbums), 31},
      {"getAlbumsNode", (VtableSlot)(&IKvDbObject::getAlbumsNode), 32},
      {"setAlbumsNode", (VtableSlot)(&IKvDbObject::setAlbumsNode), 33},
      {"getPrjNode", (VtableSlot)(&IKvDbObject::getPrjNode), 34},
      {"setPrjNode", (VtableSlot)(&IKvDbObject::setPrjNode), 35},
      {"_dbSlot36", (VtableSlot)(&IKvDbObject::_dbSlot36), 36},
      {"updateProjectData", (VtableSlot)(&IKvDbObject::updateProjectData), 37},
      {"getHandle", (VtableSlot)(&IKvDbObject::getHandle), 38},
      {"setParentID", (VtableSlot)(&IKvDbObject::setParentID), 39},
      {"setParent", (VtableSlot)(&IKvDbObject::setParent), 40},
      {"_dbSlot41", (VtableSlot)(&IKvDbObject::_dbSlot41), 41},
      {"_dbSlot42", (VtableSlot)(&IKvDbObject::_dbSlot42), 42},
      {"getChildrenIDsEx", (VtableSlot)(&IKvDbObject::getChildrenIDsEx), 43},
      {"getParent", (VtableSlot)(&IKvDbObject::getParent), 44},
      {"canBeErased", (VtableSlot)(&IKvDbObject::canBeErased), 45},
  });
}

// These methods are known here only by number. The rows still matter, since the numbered names
// reserve the places, and their order in the class is what gives each name its entry.
TEST(InterfaceSlotOrder, IKvDb3dConstraint) {
  // Fourteen rows, 0 to 13, with the digits of each name equal to its slot, so a mistyped row can
  // be found by eye. A row whose pointer named the wrong method, say _cnsSlot7 in the row for 6,
  // would fail with 7 against 6.
  CheckSlots({
      {"_cnsSlot0", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot0), 0},
      {"_cnsSlot1", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot1), 1},
      {"_cnsSlot2", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot2), 2},
      {"_cnsSlot3", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot3), 3},
      {"_cnsSlot4", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot4), 4},
      {"_cnsSlot5", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot5), 5},
      {"_cnsSlot6", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot6), 6},
      {"_cnsSlot7", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot7), 7},
      {"_cnsSlot8", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot8), 8},
      {"_cnsSlot9", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot9), 9},
      {"_cnsSlot10", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot10), 10},
      {"_cnsSlot11", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot11), 11},
      {"_cnsSlot12", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot12), 12},
      {"_cnsSlot13", (VtableSlot)(&IKvDb3dConstraint::_cnsSlot13), 13},
  });
}

// Up to slot 11 the properties come as pairs with the setter first, on the even slot: setLayer 0
// and getLayer 1, through setLineWeight 10 and getLineWeight 11. The hyperlink pair turns this
// round, with the getter at 12 and the setter at 13, so the order of a pair cannot be assumed.
TEST(InterfaceSlotOrder, IKvDbEntity) {
  // Forty-one rows, 0 to 40, with no gap. After matchProperties at 14 the pairs start on odd
  // slots, such as setScale 15 and getScale 16. Were the hyperlink methods reordered to match the
  // other pairs, just their two rows would fail, with 13 against 12 and 12 against 13.
  CheckSlots({
      {"setLayer", (VtableSlot)(&IKvDbEntity::setLayer), 0},
      {"getLayer", (VtableSlot)(&IKvDbEntity::getLayer), 1},
      {"setColor", (VtableSlot)(&IKvDbEntity::setColor), 2},
      {"getColor", (VtableSlot)(&IKvDbEntity::getColor), 3},
      {"setLinetype", (VtableSlot)(&IKvDbEntity::setLinetype), 4},
      {"getLinetype", (VtableSlot)(&IKvDbEntity::getLinetype), 5},
      {"setLinetypeName", (VtableSlot)(&IKvDbEntity::setLinetypeName), 6},
      {"getLinetypeName", (VtableSlot)(&IKvDbEntity::getLinetypeName), 7},
      {"setLinetypeScale", (VtableSlot)(&IKvDbEntity::setLinetypeScale), 8},
      {"getLinetypeScale", (VtableSlot)(&IKvDbEntity::getLinetypeScale), 9},
      {"setLineWeight", (VtableSlot)(&IKvDbEntity::setLineWeight), 10},
      {"getLineWeight", (VtableSlot)(&IKvDbEntity::getLineWeight), 11},
      {"getHyperlinks", (VtableSlot)(&IKvDbEntity::getHyperlinks), 12},
      {"setHyperlinks", (VtableSlot)(&IKvDbEntity::setHyperlinks), 13},
      {"matchProperties", (VtableSlot)(&IKvDbEntity::matchProperties), 14},
      {"setScale", (VtableSlot)(&IKvDbEntity::setScale), 15},
      {"getScale", (VtableSlot)(&IKvDbEntity::getScale), 16},
      {"setDimScale", (VtableSlot)(&IKvDbEntity::setDimScale), 17},
      {"getDimScale", (VtableSlot)(&IKvDbEntity::getDimScale), 18},
      {"getMatrix", (VtableSlot)(&IKvDbEntity::getMatrix), 19},
      {"transform", (VtableSlot)(&IKvDbEntity::transform), 20},
      {"getBoundingBox", (VtableSlot)(&IKvDbEntity::getBoundingBox), 21},
      {"getOsnapPoints", (VtableSlot)(&IKvDbEntity::getOsnapPoints), 22},
      {"getGripPoints", (VtableSlot)(&IKvDbEntity::getGripPoints), 23},
      {"getContextMenu", (VtableSlot)(&IKvDbEntity::getContextMenu), 24},
      {"explode", (VtableSlot)(&IKvDbEntity::explode), 25},
      {"setVisibility", (VtableSlot)(&IKvDbEntity::setVisibility), 26},
      {"getVisibility", (VtableSlot)(&IKvDbEntity::getVisibility), 27},
      {"highlight", (VtableSlot)(&IKvDbEntity::highlight), 28},
      {"getParamAtPoint", (VtableSlot)(&IKvDbEntity::getParamAtPoint), 29},
      {"getPointAtParam", (VtableSlot)(&IKvDbEntity::getPointAtParam), 30},
      {"getNearestPoint", (VtableSlot)(&IKvDbEntity::getNearestPoint), 31},
      {"checkRefObject", (VtableSlot)(&IKvDbEntity::checkRefObject), 32},
      {"FormatProperty", (VtableSlot)(&IKvDbEntity::FormatProperty), 33},
      {"get3dIDInfo", (VtableSlot)(&IKvDbEntity::get3dIDInfo), 34},
      {"onGetGripPoints", (VtableSlot)(&IKvDbEntity::onGetGripPoints), 35},
      {"onMoveGripPointsAt", (VtableSlot)(&IKvDbEntity::onMoveGripPointsAt), 36},
      {"getBlockTransform", (VtableSlot)(&IKvDbEntity::getBlockTransform), 37},
      {"GetReferenceItems", (VtableSlot)(&IKvDbEntity::GetReferenceItems), 38},
      {"_entSlot39", (VtableSlot)(&IKvDbEntity::_entSlot39), 39},
      {"isInvisible", (VtableSlot)(&IKvDbEntity::isInvisible), 40},
  });
}

// The rows are neither complete nor in slot order: getViewportGeometry, slot 3, follows
// transformBy, slot 8. Both are allowed, since each row is measured from getDbClassID alone. What
// must hold is that the first row keeps the lowest slot.
TEST(InterfaceSlotOrder, IKvEntity) {
  // Thirty-six rows spread over slots 0 to 106. Slots without a row still count in the distances,
  // so an entry added among them is noticed at the next row: one added between 63 and 103 first
  // shows at getBasePoint, as 105 against 104, and again at setBox. The two doesDependOn rows need
  // their casts, because the bare name of an overloaded method does not tell the template which
  // one is meant. The casts also tie the rows to the parameter types, so changing a signature
  // stops the build.
  CheckSlots({
      {"getDbClassID", (VtableSlot)(&IKvEntity::getDbClassID), 0},
      {"writeEnabled", (VtableSlot)(&IKvEntity::writeEnabled), 1},
      {"write", (VtableSlot)(&IKvEntity::write), 4},
      {"read", (VtableSlot)(&IKvEntity::read), 5},
      {"transformBy", (VtableSlot)(&IKvEntity::transformBy), 8},
      {"getViewportGeometry", (VtableSlot)(&IKvEntity::getViewportGeometry), 3},
      {"matchProperties", (VtableSlot)(&IKvEntity::matchProperties), 9},
      {"onEdit", (VtableSlot)(&IKvEntity::onEdit), 10},
      {"getEntityGripPoints", (VtableSlot)(&IKvEntity::getEntityGripPoints), 6},
      {"moveEntityGripPoints", (VtableSlot)(&IKvEntity::moveEntityGripPoints), 7},
      {"getMatrix", (VtableSlot)(&IKvEntity::getMatrix), 11},
      {"getBoundingBox", (VtableSlot)(&IKvEntity::getBoundingBox), 12},
      {"explodeToObjects", (VtableSlot)(&IKvEntity::explodeToObjects), 13},
      {"getProperties", (VtableSlot)(&IKvEntity::getProperties), 27},
      {"getProperty", (VtableSlot)(&IKvEntity::getProperty), 28},
      {"setProperty", (VtableSlot)(&IKvEntity::setProperty), 29},
      {"getPropertyInfo", (VtableSlot)(&IKvEntity::getPropertyInfo), 30},
      {"PR", (VtableSlot)(&IKvEntity::PR), 31},
      {"styleNumber", (VtableSlot)(&IKvEntity::styleNumber), 33},
      {"setScale", (VtableSlot)(&IKvEntity::setScale), 37},
      {"getScale", (VtableSlot)(&IKvEntity::getScale), 38},
      {"setDimScale", (VtableSlot)(&IKvEntity::setDimScale), 39},
      {"getDimScale", (VtableSlot)(&IKvEntity::getDimScale), 40},
      {"_entSlot43", (VtableSlot)(&IKvEntity::_entSlot43), 43},
      {"getSecondGeometry", (VtableSlot)(&IKvEntity::getSecondGeometry), 44},
      {"is3d", (VtableSlot)(&IKvEntity::is3d), 47},
      {"getDependsOn", (VtableSlot)(&IKvEntity::getDependsOn), 51},
      {"doesDependOn(id)",
       (VtableSlot)(static_cast<bool (IKvEntity::*)(const kvsWorkID&)>(&IKvEntity::doesDependOn)), 53},
      {"doesDependOn(entity)",
       (VtableSlot)(static_cast<bool (IKvEntity::*)(IKvEntity*)>(&IKvEntity::doesDependOn)), 54},
      {"getCriticalAllDependsOn", (VtableSlot)(&IKvEntity::getCriticalAllDependsOn), 58},
      {"takeExtraGeometry", (VtableSlot)(&IKvEntity::takeExtraGeometry), 59},
      {"_entSlot60", (VtableSlot)(&IKvEntity::_entSlot60), 60},
      {"getCurveItem", (VtableSlot)(&IKvEntity::getCurveItem), 61},
      {"setCurveItem", (VtableSlot)(&IKvEntity::setCurveItem), 62},
      {"getBasePoint", (VtableSlot)(&IKvEntity::getBasePoint), 104},
      {"setBox", (VtableSlot)(&IKvEntity::setBox), 106},
  });
}

// Slot 4 has no row, which leaves a step of two at the end of the table.
TEST(InterfaceSlotOrder, IKvCdEntity) {
  // _cdSlot5 must lie 5 entries after updateCovering, and so 2 after removeCoveringItems. If the
  // entry between them were dropped, the distance would read 4 against 5 and the last row would
  // fail, although the first four rows would still pass.
  CheckSlots({
      {"updateCovering", (VtableSlot)(&IKvCdEntity::updateCovering), 0},
      {"updateOriginalCache", (VtableSlot)(&IKvCdEntity::updateOriginalCache), 1},
      {"getCoveringItems", (VtableSlot)(&IKvCdEntity::getCoveringItems), 2},
      {"removeCoveringItems", (VtableSlot)(&IKvCdEntity::removeCoveringItems), 3},
      {"_cdSlot5", (VtableSlot)(&IKvCdEntity::_cdSlot5), 5},
  });
}

// Two unrelated interfaces share this test, each with a table of its own. They need separate
// calls, because entries of different classes are counted from different starting points and a
// distance between them means nothing.
TEST(InterfaceSlotOrder, IKvAlienEntityAndIKv3dConstraintCompatible) {
  // getInsertPoint is also the first row of the IKvBlockRef test, but as a member of another
  // class. Here it is the base, and getCoveringGeometry must follow it directly.
  CheckSlots({
      {"getInsertPoint", (VtableSlot)(&IKvAlienEntity::getInsertPoint), 0},
      {"getCoveringGeometry", (VtableSlot)(&IKvAlienEntity::getCoveringGeometry), 1},
  });
  // Runs even if the table above failed, as a failed check there leaves only that call of
  // CheckSlots. A failure text names the method but not the interface, so the method name tells
  // the two tables apart.
  CheckSlots({
      {"canBeConstrainted", (VtableSlot)(&IKv3dConstraintCompatible::canBeConstrainted), 0},
      {"getAttached3dConstraints", (VtableSlot)(&IKv3dConstraintCompatible::getAttached3dConstraints), 1},
  });
}

// The get and set order varies within this table: the insert point has its getter first, at 0 and
// 1, while block name, scale and rotation have the setter first, at 3 to 8. The declarations have
// to keep this mixed order.
TEST(InterfaceSlotOrder, IKvBlockRef) {
  // Eighteen rows, 0 to 17, without a gap. getHost3dBooleanFeature at 14 and isFixed at 16 have
  // the numbered _blockRefSlot15 between them. Dropping that entry would bring isFixed to 15 and
  // setIsFixed to 16, one short of their expected slots.
  CheckSlots({
      {"getInsertPoint", (VtableSlot)(&IKvBlockRef::getInsertPoint), 0},
      {"setInsertPoint", (VtableSlot)(&IKvBlockRef::setInsertPoint), 1},
      {"getEntities", (VtableSlot)(&IKvBlockRef::getEntities), 2},
      {"setBlockName", (VtableSlot)(&IKvBlockRef::setBlockName), 3},
      {"getBlockName", (VtableSlot)(&IKvBlockRef::getBlockName), 4},
      {"setScale", (VtableSlot)(&IKvBlockRef::setScale), 5},
      {"getScale", (VtableSlot)(&IKvBlockRef::getScale), 6},
      {"setRotation", (VtableSlot)(&IKvBlockRef::setRotation), 7},
      {"getRotation", (VtableSlot)(&IKvBlockRef::getRotation), 8},
      {"isXref", (VtableSlot)(&IKvBlockRef::isXref), 9},
      {"isDynamic", (VtableSlot)(&IKvBlockRef::isDynamic), 10},
      {"getTransform", (VtableSlot)(&IKvBlockRef::getTransform), 11},
      {"getBlockDocument", (VtableSlot)(&IKvBlockRef::getBlockDocument), 12},
      {"has3d", (VtableSlot)(&IKvBlockRef::has3d), 13},
      {"getHost3dBooleanFeature", (VtableSlot)(&IKvBlockRef::getHost3dBooleanFeature), 14},
      {"_blockRefSlot15", (VtableSlot)(&IKvBlockRef::_blockRefSlot15), 15},
      {"isFixed", (VtableSlot)(&IKvBlockRef::isFixed), 16},
      {"setIsFixed", (VtableSlot)(&IKvBlockRef::setIsFixed), 17},
  });
}

// Only three methods carry a descriptive name: GetSubentGeometry at 14, getBodyPartIds at 17 and
// CreateBodyForObject at 26. The numbered ones around them keep those three at their places.
TEST(InterfaceSlotOrder, m3dServer) {
  // Fifty-seven rows, 0 to 56, without a gap. With 8-byte pointers CreateBodyForObject must be 26
  // * 8 = 208 bytes behind _srvOp0. A single numbered method lost before it would put it at 200
  // bytes, where a caller built for slot 26 would reach _srvOp27 instead. Giving a numbered method
  // a real name is harmless as long as its declaration stays where it is and its row keeps the
  // number.
  CheckSlots({
      {"_srvOp0", (VtableSlot)(&m3dServer::_srvOp0), 0},
      {"_srvOp1", (VtableSlot)(&m3dServer::_srvOp1), 1},
      {"_srvOp2", (VtableSlot)(&m3dServer::_srvOp2), 2},
      {"_srvOp3", (VtableSlot)(&m3dServer::_srvOp3), 3},
      {"_srvOp4", (VtableSlot)(&m3dServer::_srvOp4), 4},
      {"_srvOp5", (VtableSlot)(&m3dServer::_srvOp5), 5},
      {"_srvOp6", (VtableSlot)(&m3dServer::_srvOp6), 6},
      {"_srvOp7", (VtableSlot)(&m3dServer::_srvOp7), 7},
      {"_srvOp8", (VtableSlot)(&m3dServer::_srvOp8), 8},
      {"_srvOp9", (VtableSlot)(&m3dServer::_srvOp9), 9},
      {"_srvOp10", (VtableSlot)(&m3dServer::_srvOp10), 10},
      {"_srvOp11", (VtableSlot)(&m3dServer::_srvOp11), 11},
      {"_srvOp12", (VtableSlot)(&m3dServer::_srvOp12), 12},
      {"_srvOp13", (VtableSlot)(&m3dServer::_srvOp13), 13},
      {"GetSubentGeometry", (VtableSlot)(&m3dServer::GetSubentGeometry), 14},
      {"_srvOp15", (VtableSlot)(&m3dServer::_srvOp15), 15},
      {"_srvOp16", (VtableSlot)(&m3dServer::_srvOp16), 16},
      {"getBodyPartIds", (VtableSlot)(&m3dServer::getBodyPartIds), 17},
      {"_srvOp18", (VtableSlot)(&m3dServer::_srvOp18), 18},
      {"_srvOp19", (VtableSlot)(&m3dServer::_srvOp19), 19},
      {"_srvOp20", (VtableSlot)(&m3dServer::_srvOp20), 20},
      {"_srvOp21", (VtableSlot)(&m3dServer::_srvOp21), 21},
      {"_srvOp22", (VtableSlot)(&m3dServer::_srvOp22), 22},
      {"_srvOp23", (VtableSlot)(&m3dServer::_srvOp23), 23},
      {"_srvOp24", (VtableSlot)(&m3dServer::_srvOp24), 24},
      {"_srvOp25", (VtableSlot)(&m3dServer::_srvOp25), 25},
      {"CreateBodyForObject", (VtableSlot)(&m3dServer::CreateBodyForObject), 26},
      {"_srvOp27", (VtableSlot)(&m3dServer::_srvOp27), 27},
      {"_srvOp28", (VtableSlot)(&m3dServer::_srvOp28), 28},
      {"_srvOp29", (VtableSlot)(&m3dServer::_srvOp29), 29},
      {"_srvOp30", (VtableSlot)(&m3dServer::_srvOp30), 30},
      {"_srvOp31", (VtableSlot)(&m3dServer::_srvOp31), 31},
      {"_srvOp32", (VtableSlot)(&m3dServer::_srvOp32), 32},
      {"_srvOp33", (VtableSlot)(&m3dServer::_srvOp33), 33},
      {"_srvOp34", (VtableSlot)(&m3dServer::_srvOp34), 34},
      {"_srvOp35", (VtableSlot)(&m3dServer::_srvOp35), 35},
      {"_srvOp36", (VtableSlot)(&m3dServer::_srvOp36), 36},
      {"_srvOp37", (VtableSlot)(&m3dServer::_srvOp37), 37},
      {"_srvOp38", (VtableSlot)(&m3dServer::_srvOp38), 38},
      {"_srvOp39", (VtableSlot)(&m3dServer::_srvOp39), 39},
      {"_srvOp40", (VtableSlot)(&m3dServer::_srvOp40), 40},
      {"_srvOp41", (VtableSlot)(&m3dServer::_srvOp41), 41},
      {"_srvOp42", (VtableSlot)(&m3dServer::_srvOp42), 42},
      {"_srvOp43", (VtableSlot)(&m3dServer::_srvOp43), 43},
      {"_srvOp44", (VtableSlot)(&m3dServer::_srvOp44), 44},
      {"_srvOp45", (VtableSlot)(&m3dServer::_srvOp45), 45},
      {"_srvOp46", (VtableSlot)(&m3dServer::_srvOp46), 46},
      {"_srvOp47", (VtableSlot)(&m3dServer::_srvOp47), 47},
      {"_srvOp48", (VtableSlot)(&m3dServer::_srvOp48), 48},
      {"_srvOp49", (VtableSlot)(&m3dServer::_srvOp49), 49},
      {"_srvOp50", (VtableSlot)(&m3dServer::_srvOp50), 50},
      {"_srvOp51", (VtableSlot)(&m3dServer::_srvOp51), 51},
      {"_srvOp52", (VtableSlot)(&m3dServer::_srvOp52), 52},
      {"_srvOp53", (VtableSlot)(&m3dServer::_srvOp53), 53},
      {"_srvOp54", (VtableSlot)(&m3dServer::_srvOp54), 54},
      {"_srvOp55", (VtableSlot)(&m3dServer::_srvOp55), 55},
      {"_srvOp56", (VtableSlot)(&m3dServer::_srvOp56), 56},
  });
}

// Six methods have descriptive names: Reset at 0, the three Add methods at 6 to 8, IsEmpty at 30
// and SeparateLumps at 65. The long numbered runs between them are what hold the later ones in
// place.
TEST(InterfaceSlotOrder, IKv3dBodyConstructor) {
  // Sixty-nine rows, 0 to 68, without a gap. The full run helps to locate a change: if an entry
  // went missing at 40, IsEmpty would still pass, _bcOp41 would be the first row reported, with 40
  // against 41, and SeparateLumps would read 64 against 65. With rows for the named methods alone,
  // the search would cover the whole stretch from 31 to 65.
  CheckSlots({
      {"Reset", (VtableSlot)(&IKv3dBodyConstructor::Reset), 0},
      {"_bcOp1", (VtableSlot)(&IKv3dBodyConstructor::_bcOp1), 1},
      {"_bcOp2", (VtableSlot)(&IKv3dBodyConstructor::_bcOp2), 2},
      {"_bcOp3", (VtableSlot)(&IKv3dBodyConstructor::_bcOp3), 3},
      {"_bcOp4", (VtableSlot)(&IKv3dBodyConstructor::_bcOp4), 4},
      {"_bcOp5", (VtableSlot)(&IKv3dBodyConstructor::_bcOp5), 5},
      {"AddExtrude", (VtableSlot)(&IKv3dBodyConstructor::AddExtrude), 6},
      {"AddRevolve", (VtableSlot)(&IKv3dBodyConstructor::AddRevolve), 7},
      {"AddExtrudeAlongPath", (VtableSlot)(&IKv3dBodyConstructor::AddExtrudeAlongPath), 8},
      {"_bcOp9", (VtableSlot)(&IKv3dBodyConstructor::_bcOp9), 9},
      {"_bcOp10", (VtableSlot)(&IKv3dBodyConstructor::_bcOp10), 10},
      {"_bcOp11", (VtableSlot)(&IKv3dBodyConstructor::_bcOp11), 11},
      {"_bcOp12", (VtableSlot)(&IKv3dBodyConstructor::_bcOp12), 12},
      {"_bcOp13", (VtableSlot)(&IKv3dBodyConstructor::_bcOp13), 13},
      {"_bcOp14", (VtableSlot)(&IKv3dBodyConstructor::_bcOp14), 14},
      {"_bcOp15", (VtableSlot)(&IKv3dBodyConstructor::_bcOp15), 15},
      {"_bcOp16", (VtableSlot)(&IKv3dBodyConstructor::_bcOp16), 16},
      {"_bcOp17", (VtableSlot)(&IKv3dBodyConstructor::_bcOp17), 17},
      {"_bcOp18", (VtableSlot)(&IKv3dBodyConstructor::_bcOp18), 18},
      {"_bcOp19", (VtableSlot)(&IKv3dBodyConstructor::_bcOp19), 19},
      {"_bcOp20", (VtableSlot)(&IKv3dBodyConstructor::_bcOp20), 20},
      {"_bcOp21", (VtableSlot)(&IKv3dBodyConstructor::_bcOp21), 21},
      {"_bcOp22", (VtableSlot)(&IKv3dBodyConstructor::_bcOp22), 22},
      {"_bcOp23", (VtableSlot)(&IKv3dBodyConstructor::_bcOp23), 23},
      {"_bcOp24", (VtableSlot)(&IKv3dBodyConstructor::_bcOp24), 24},
      {"_bcOp25", (VtableSlot)(&IKv3dBodyConstructor::_bcOp25), 25},
      {"_bcOp26", (VtableSlot)(&IKv3dBodyConstructor::_bcOp26), 26},
      {"_bcOp27", (VtableSlot)(&IKv3dBodyConstructor::_bcOp27), 27},
      {"_bcOp28", (VtableSlot)(&IKv3dBodyConstructor::_bcOp28), 28},
      {"_bcOp29", (VtableSlot)(&IKv3dBodyConstructor::_bcOp29), 29},
      {"IsEmpty", (VtableSlot)(&IKv3dBodyConstructor::IsEmpty), 30},
      {"_bcOp31", (VtableSlot)(&IKv3dBodyConstructor::_bcOp31), 31},
      {"_bcOp32", (VtableSlot)(&IKv3dBodyConstructor::_bcOp32), 32},
      {"_bcOp33", (VtableSlot)(&IKv3dBodyConstructor::_bcOp33), 33},
      {"_bcOp34", (VtableSlot)(&IKv3dBodyConstructor::_bcOp34), 34},
      {"_bcOp35", (VtableSlot)(&IKv3dBodyConstructor::_bcOp35), 35},
      {"_bcOp36", (VtableSlot)(&IKv3dBodyConstructor::_bcOp36), 36},
      {"_bcOp37", (VtableSlot)(&IKv3dBodyConstructor::_bcOp37), 37},
      {"_bcOp38", (VtableSlot)(&IKv3dBodyConstructor::_bcOp38), 38},
      {"_bcOp39", (VtableSlot)(&IKv3dBodyConstructor::_bcOp39), 39},
      {"_bcOp40", (VtableSlot)(&IKv3dBodyConstructor::_bcOp40), 40},
      {"_bcOp41", (VtableSlot)(&IKv3dBodyConstructor::_bcOp41), 41},
      {"_bcOp42", (VtableSlot)(&IKv3dBodyConstructor::_bcOp42), 42},
      {"_bcOp43", (VtableSlot)(&IKv3dBodyConstructor::_bcOp43), 43},
      {"_bcOp44", (VtableSlot)(&IKv3dBodyConstructor::_bcOp44), 44},
      {"_bcOp45", (VtableSlot)(&IKv3dBodyConstructor::_bcOp45), 45},
      {"_bcOp46", (VtableSlot)(&IKv3dBodyConstructor::_bcOp46), 46},
      {"_bcOp47", (VtableSlot)(&IKv3dBodyConstructor::_bcOp47), 47},
      {"_bcOp48", (VtableSlot)(&IKv3dBodyConstructor::_bcOp48), 48},
      {"_bcOp49", (VtableSlot)(&IKv3dBodyConstructor::_bcOp49), 49},
      {"_bcOp50", (VtableSlot)(&IKv3dBodyConstructor::_bcOp50), 50},
      {"_bcOp51", (VtableSlot)(&IKv3dBodyConstructor::_bcOp51), 51},
      {"_bcOp52", (VtableSlot)(&IKv3dBodyConstructor::_bcOp52), 52},
      {"_bcOp53", (VtableSlot)(&IKv3dBodyConstructor::_bcOp53), 53},
      {"_bcOp54", (VtableSlot)(&IKv3dBodyConstructor::_bcOp54), 54},
      {"_bcOp55", (VtableSlot)(&IKv3dBodyConstructor::_bcOp55), 55},
      {"_bcOp56", (VtableSlot)(&IKv3dBodyConstructor::_bcOp56), 56},
      {"_bcOp57", (VtableSlot)(&IKv3dBodyConstructor::_bcOp57), 57},
      {"_bcOp58", (VtableSlot)(&IKv3dBodyConstructor::_bcOp58), 58},
      {"_bcOp59", (VtableSlot)(&IKv3dBodyConstructor::_bcOp59), 59},
      {"_bcOp60", (VtableSlot)(&IKv3dBodyConstructor::_bcOp60), 60},
      {"_bcOp61", (VtableSlot)(&IKv3dBodyConstructor::_bcOp61), 61},
      {"_bcOp62", (VtableSlot)(&IKv3dBodyConstructor::_bcOp62), 62},
      {"_bcOp63", (VtableSlot)(&IKv3dBodyConstructor::_bcOp63), 63},
      {"_bcOp64", (VtableSlot)(&IKv3dBodyConstructor::_bcOp64), 64},
      {"SeparateLumps", (VtableSlot)(&IKv3dBodyConstructor::SeparateLumps), 65},
      {"_bcOp66", (VtableSlot)(&IKv3dBodyConstructor::_bcOp66), 66},
      {"_bcOp67", (VtableSlot)(&IKv3dBodyConstructor::_bcOp67), 67},
      {"_bcOp68", (VtableSlot)(&IKv3dBodyConstructor::_bcOp68), 68},
  });
}

// The two aliases exist to tell the overloads of _bodyDataAfter apart. Each spells out the full
// signature, so a changed parameter or return type fails to compile here instead of quietly
// selecting another method.
TEST(InterfaceSlotOrder, IKv3dBody) {
  using StreamForm = HRESULT (IKv3dBody::*)(IKvsStream*);
  using VersionForm = HRESULT (IKv3dBody::*)(IKvsStream*, DWORD);
  // Fourteen rows, 0 to 13, with both overloads present, so their order is checked as well: the
  // form taking only a stream is slot 8 and the one that also takes a DWORD is slot 9. Exchanging
  // their declarations would give 9 against 8 and 8 against 9. The text in brackets in their
  // labels is what tells the two apart in a failure.
  CheckSlots({
      {"setID", (VtableSlot)(&IKv3dBody::setID), 0},
      {"writeEnabled", (VtableSlot)(&IKv3dBody::writeEnabled), 1},
      {"transformBody", (VtableSlot)(&IKv3dBody::transformBody), 2},
      {"combineBody", (VtableSlot)(&IKv3dBody::combineBody), 3},
      {"_bodyOp4", (VtableSlot)(&IKv3dBody::_bodyOp4), 4},
      {"drawToImage", (VtableSlot)(&IKv3dBody::drawToImage), 5},
      {"_bodyOp6", (VtableSlot)(&IKv3dBody::_bodyOp6), 6},
      {"_bodyOp7", (VtableSlot)(&IKv3dBody::_bodyOp7), 7},
      {"_bodyDataAfter(stream)", (VtableSlot)(static_cast<StreamForm>(&IKv3dBody::_bodyDataAfter)), 8},
      {"_bodyDataAfter(stream, version)", (VtableSlot)(static_cast<VersionForm>(&IKv3dBody::_bodyDataAfter)), 9},
      {"_invalidateStateAfter", (VtableSlot)(&IKv3dBody::_invalidateStateAfter), 10},
      {"_bodyOp11", (VtableSlot)(&IKv3dBody::_bodyOp11), 11},
      {"getBounds", (VtableSlot)(&IKv3dBody::getBounds), 12},
      {"cloneTo", (VtableSlot)(&IKv3dBody::cloneTo), 13},
  });
}

// save and load lead the table at 0 and 1, and a run of numbered methods at 3 to 9 separates
// getFeatureInfoByRefKey from cvtDwIDs2ObjectIDs. That run is seven entries long and must stay so
// for the methods behind it.
TEST(InterfaceSlotOrder, IKv3dFEVIDInfo) {
  // Fifteen rows, 0 to 14. From getFeatureInfoByRefKey at 2 to cvtDwIDs2ObjectIDs at 10 the
  // distance is 8, one more than the seven entries between them. A method inserted in that run
  // would be reported from its own place on, and getDependsOnObjectsIDs would read 12 against 11.
  CheckSlots({
      {"save", (VtableSlot)(&IKv3dFEVIDInfo::save), 0},
      {"load", (VtableSlot)(&IKv3dFEVIDInfo::load), 1},
      {"getFeatureInfoByRefKey", (VtableSlot)(&IKv3dFEVIDInfo::getFeatureInfoByRefKey), 2},
      {"_fevOp3", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp3), 3},
      {"_fevOp4", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp4), 4},
      {"_fevOp5", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp5), 5},
      {"_fevOp6", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp6), 6},
      {"_fevOp7", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp7), 7},
      {"_fevOp8", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp8), 8},
      {"_fevOp9", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp9), 9},
      {"cvtDwIDs2ObjectIDs", (VtableSlot)(&IKv3dFEVIDInfo::cvtDwIDs2ObjectIDs), 10},
      {"getDependsOnObjectsIDs", (VtableSlot)(&IKv3dFEVIDInfo::getDependsOnObjectsIDs), 11},
      {"_fevOp12", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp12), 12},
      {"_fevOp13", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp13), 13},
      {"_fevOp14", (VtableSlot)(&IKv3dFEVIDInfo::_fevOp14), 14},
  });
}

// This table also begins with save, but its slot 1 is a numbered method and not load, as it is in
// the IKv3dFEVIDInfo rows. The two interfaces are separate and their rows cannot be exchanged.
TEST(InterfaceSlotOrder, IKv3dFEVGeomCache) {
  // Twelve rows, 0 to 11, measured from save. Since save is the only descriptive name, the
  // numbered rows carry the check: moving save to the end of the class would leave _geomOp1 at -11
  // against 1 and fail the eleven rows after the first.
  CheckSlots({
      {"save", (VtableSlot)(&IKv3dFEVGeomCache::save), 0},
      {"_geomOp1", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp1), 1},
      {"_geomOp2", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp2), 2},
      {"_geomOp3", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp3), 3},
      {"_geomOp4", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp4), 4},
      {"_geomOp5", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp5), 5},
      {"_geomOp6", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp6), 6},
      {"_geomOp7", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp7), 7},
      {"_geomOp8", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp8), 8},
      {"_geomOp9", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp9), 9},
      {"_geomOp10", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp10), 10},
      {"_geomOp11", (VtableSlot)(&IKv3dFEVGeomCache::_geomOp11), 11},
  });
}

// Custom data and plain data alternate in this table: writeData 31, writeCustomData 32, readData
// 33 and readCustomData 34. Grouping the declarations by kind instead would move methods to each
// other's slots.
TEST(InterfaceSlotOrder, IKvDocument) {
  // Fifty-eight rows, 0 to 57, without a gap. Eight of them are numbered methods: _slot9, _slot38,
  // _slot48 and the five from _slot53 to _slot57 that end the table. The five at the end push
  // nothing else back, yet they have rows, so a new method declared among them instead of after
  // them is reported. Placed before _slot53, it would turn that row into 54 against 53.
  CheckSlots({
      {"getName", (VtableSlot)(&IKvDocument::getName), 0},
      {"getFilePath", (VtableSlot)(&IKvDocument::getFilePath), 1},
      {"setXrefPath", (VtableSlot)(&IKvDocument::setXrefPath), 2},
      {"GetParentDocument", (VtableSlot)(&IKvDocument::GetParentDocument), 3},
      {"getKey", (VtableSlot)(&IKvDocument::getKey), 4},
      {"isSub", (VtableSlot)(&IKvDocument::isSub), 5},
      {"hasNoFullPath", (VtableSlot)(&IKvDocument::hasNoFullPath), 6},
      {"IsLayoutSpace", (VtableSlot)(&IKvDocument::IsLayoutSpace), 7},
      {"ownsDatabase", (VtableSlot)(&IKvDocument::ownsDatabase), 8},
      {"_slot9", (VtableSlot)(&IKvDocument::_slot9), 9},
      {"isModel", (VtableSlot)(&IKvDocument::isModel), 10},
      {"GetKindFlags", (VtableSlot)(&IKvDocument::GetKindFlags), 11},
      {"getObjByFilter", (VtableSlot)(&IKvDocument::getObjByFilter), 12},
      {"Activate", (VtableSlot)(&IKvDocument::Activate), 13},
      {"Save", (VtableSlot)(&IKvDocument::Save), 14},
      {"Close", (VtableSlot)(&IKvDocument::Close), 15},
      {"CloseWithoutSaving", (VtableSlot)(&IKvDocument::CloseWithoutSaving), 16},
      {"getCurrentSpace", (VtableSlot)(&IKvDocument::getCurrentSpace), 17},
      {"CreateSheetDocument", (VtableSlot)(&IKvDocument::CreateSheetDocument), 18},
      {"deleteSheet", (VtableSlot)(&IKvDocument::deleteSheet), 19},
      {"createSubDocument", (VtableSlot)(&IKvDocument::createSubDocument), 20},
      {"createBlock", (VtableSlot)(&IKvDocument::createBlock), 21},
      {"getSubDocumentIds", (VtableSlot)(&IKvDocument::getSubDocumentIds), 22},
      {"getSubDocuments", (VtableSlot)(&IKvDocument::getSubDocuments), 23},
      {"getBlockId", (VtableSlot)(&IKvDocument::getBlockId), 24},
      {"eraseSubDocument", (VtableSlot)(&IKvDocument::eraseSubDocument), 25},
      {"getXrefDocuments", (VtableSlot)(&IKvDocument::getXrefDocuments), 26},
      {"repathXrefs", (VtableSlot)(&IKvDocument::repathXrefs), 27},
      {"attachXref", (VtableSlot)(&IKvDocument::attachXref), 28},
      {"reloadXref", (VtableSlot)(&IKvDocument::reloadXref), 29},
      {"bindXref", (VtableSlot)(&IKvDocument::bindXref), 30},
      {"writeData", (VtableSlot)(&IKvDocument::writeData), 31},
      {"writeCustomData", (VtableSlot)(&IKvDocument::writeCustomData), 32},
      {"readData", (VtableSlot)(&IKvDocument::readData), 33},
      {"readCustomData", (VtableSlot)(&IKvDocument::readCustomData), 34},
      {"getCustomDataNames", (VtableSlot)(&IKvDocument::getCustomDataNames), 35},
      {"CheckLayerWritable", (VtableSlot)(&IKvDocument::CheckLayerWritable), 36},
      {"CreateView", (VtableSlot)(&IKvDocument::CreateView), 37},
      {"_slot38", (VtableSlot)(&IKvDocument::_slot38), 38},
      {"getBlockOrigin", (VtableSlot)(&IKvDocument::getBlockOrigin), 39},
      {"getBounds", (VtableSlot)(&IKvDocument::getBounds), 40},
      {"AddObjectToDocument", (VtableSlot)(&IKvDocument::AddObjectToDocument), 41},
      {"getAlbums", (VtableSlot)(&IKvDocument::getAlbums), 42},
      {"setAlbum", (VtableSlot)(&IKvDocument::setAlbum), 43},
      {"DisableUndoRecording", (VtableSlot)(&IKvDocument::DisableUndoRecording), 44},
      {"get3dHistory", (VtableSlot)(&IKvDocument::get3dHistory), 45},
      {"GetUCS", (VtableSlot)(&IKvDocument::GetUCS), 46},
      {"SetUCS", (VtableSlot)(&IKvDocument::SetUCS), 47},
      {"_slot48", (VtableSlot)(&IKvDocument::_slot48), 48},
      {"CopyDocumentTo", (VtableSlot)(&IKvDocument::CopyDocumentTo), 49},
      {"CopyObjectsTo", (VtableSlot)(&IKvDocument::CopyObjectsTo), 50},
      {"GetPreviewBlocksOfDocument", (VtableSlot)(&IKvDocument::GetPreviewBlocksOfDocument), 51},
      {"params", (VtableSlot)(&IKvDocument::params), 52},
      {"_slot53", (VtableSlot)(&IKvDocument::_slot53), 53},
      {"_slot54", (VtableSlot)(&IKvDocument::_slot54), 54},
      {"_slot55", (VtableSlot)(&IKvDocument::_slot55), 55},
      {"_slot56", (VtableSlot)(&IKvDocument::_slot56), 56},
      {"_slot57", (VtableSlot)(&IKvDocument::_slot57), 57},
  });
}

// The current document has its setter first, SetCurrentDocument at 2 and GetCurrentDocument at 3,
// in the midst of queries. GetCurrentSpaceDocument at 1 is a different method from either, so the
// similar names need care when a row is edited.
TEST(InterfaceSlotOrder, IKvDocumentsManager) {
  // Eleven rows, 0 to 10. OpenDocument at 8, NewDocument at 9 and NewHostDrawing at 10 close the
  // table, so a further method can take slot 11 without touching a number here. An entry added in
  // front of GetDocuments would shift that row and the four behind it.
  CheckSlots({
      {"GetWorkingDocument", (VtableSlot)(&IKvDocumentsManager::GetWorkingDocument), 0},
      {"GetCurrentSpaceDocument", (VtableSlot)(&IKvDocumentsManager::GetCurrentSpaceDocument), 1},
      {"SetCurrentDocument", (VtableSlot)(&IKvDocumentsManager::SetCurrentDocument), 2},
      {"GetCurrentDocument", (VtableSlot)(&IKvDocumentsManager::GetCurrentDocument), 3},
      {"GetDocumentByFileName", (VtableSlot)(&IKvDocumentsManager::GetDocumentByFileName), 4},
      {"GetDocumentById", (VtableSlot)(&IKvDocumentsManager::GetDocumentById), 5},
      {"GetDocuments", (VtableSlot)(&IKvDocumentsManager::GetDocuments), 6},
      {"DrawingFileDialog", (VtableSlot)(&IKvDocumentsManager::DrawingFileDialog), 7},
      {"OpenDocument", (VtableSlot)(&IKvDocumentsManager::OpenDocument), 8},
      {"NewDocument", (VtableSlot)(&IKvDocumentsManager::NewDocument), 9},
      {"NewHostDrawing", (VtableSlot)(&IKvDocumentsManager::NewHostDrawing), 10},
  });
}

// Nine readers come first, at 0 to 8, then the nine setters in the same order at 9 to 17, so a
// setter's slot is its reader's plus 9: IsLocked is 4 and SetLocked is 13. update comes last, at
// 18.
TEST(InterfaceSlotOrder, IKvLayer) {
  // Nineteen rows without a gap. A new property would need a reader and a setter, and declaring
  // each beside its group would upset the table twice. With a reader added after GetLinetypeName,
  // SetName would read 10 against 9; with a setter added as well after SetLinetypeName, update
  // would read 20 against 18. Both fit only behind update.
  CheckSlots({
      {"GetName", (VtableSlot)(&IKvLayer::GetName), 0},
      {"GetColor", (VtableSlot)(&IKvLayer::GetColor), 1},
      {"GetLineWeight", (VtableSlot)(&IKvLayer::GetLineWeight), 2},
      {"IsFrozen", (VtableSlot)(&IKvLayer::IsFrozen), 3},
      {"IsLocked", (VtableSlot)(&IKvLayer::IsLocked), 4},
      {"IsOff", (VtableSlot)(&IKvLayer::IsOff), 5},
      {"IsPlottable", (VtableSlot)(&IKvLayer::IsPlottable), 6},
      {"GetDescription", (VtableSlot)(&IKvLayer::GetDescription), 7},
      {"GetLinetypeName", (VtableSlot)(&IKvLayer::GetLinetypeName), 8},
      {"SetName", (VtableSlot)(&IKvLayer::SetName), 9},
      {"SetColor", (VtableSlot)(&IKvLayer::SetColor), 10},
      {"SetLineWeight", (VtableSlot)(&IKvLayer::SetLineWeight), 11},
      {"SetFrozen", (VtableSlot)(&IKvLayer::SetFrozen), 12},
      {"SetLocked", (VtableSlot)(&IKvLayer::SetLocked), 13},
      {"SetOff", (VtableSlot)(&IKvLayer::SetOff), 14},
      {"SetPlottable", (VtableSlot)(&IKvLayer::SetPlottable), 15},
      {"SetDescription", (VtableSlot)(&IKvLayer::SetDescription), 16},
      {"SetLinetypeName", (VtableSlot)(&IKvLayer::SetLinetypeName), 17},
      {"update", (VtableSlot)(&IKvLayer::update), 18},
  });
}

// Only part of the readers have a setter of the same name. Height, obliquing angle and width
// factor are read at 5, 6 and 7 and set at 13, 14 and 15, eight slots later; the font is set by
// two methods of its own at 16 and 17.
TEST(InterfaceSlotOrder, IKvTextStyle) {
  // Twenty-three rows, 0 to 22. GetObliquingAngle at 6 and GetEffectiveObliquingAngle at 20 are
  // separate methods, as are GetWidthFactor at 7 and GetEffectiveWidthFactor at 21. A row that
  // mixed up the plain and the effective form would be 14 entries off, which makes such a slip
  // easy to recognise in the failure text.
  CheckSlots({
      {"GetName", (VtableSlot)(&IKvTextStyle::GetName), 0},
      {"GetFontFile", (VtableSlot)(&IKvTextStyle::GetFontFile), 1},
      {"IsTrueType", (VtableSlot)(&IKvTextStyle::IsTrueType), 2},
      {"IsItalic", (VtableSlot)(&IKvTextStyle::IsItalic), 3},
      {"IsBold", (VtableSlot)(&IKvTextStyle::IsBold), 4},
      {"GetHeight", (VtableSlot)(&IKvTextStyle::GetHeight), 5},
      {"GetObliquingAngle", (VtableSlot)(&IKvTextStyle::GetObliquingAngle), 6},
      {"GetWidthFactor", (VtableSlot)(&IKvTextStyle::GetWidthFactor), 7},
      {"GetCharset", (VtableSlot)(&IKvTextStyle::GetCharset), 8},
      {"GetPitchAndFamily", (VtableSlot)(&IKvTextStyle::GetPitchAndFamily), 9},
      {"IsBackward", (VtableSlot)(&IKvTextStyle::IsBackward), 10},
      {"IsUpsideDown", (VtableSlot)(&IKvTextStyle::IsUpsideDown), 11},
      {"IsVertical", (VtableSlot)(&IKvTextStyle::IsVertical), 12},
      {"SetHeight", (VtableSlot)(&IKvTextStyle::SetHeight), 13},
      {"SetObliquingAngle", (VtableSlot)(&IKvTextStyle::SetObliquingAngle), 14},
      {"SetWidthFactor", (VtableSlot)(&IKvTextStyle::SetWidthFactor), 15},
      {"SetFont", (VtableSlot)(&IKvTextStyle::SetFont), 16},
      {"SetTrueTypeFont", (VtableSlot)(&IKvTextStyle::SetTrueTypeFont), 17},
      {"GetBaseOffset", (VtableSlot)(&IKvTextStyle::GetBaseOffset), 18},
      {"GetTextWidth", (VtableSlot)(&IKvTextStyle::GetTextWidth), 19},
      {"GetEffectiveObliquingAngle", (VtableSlot)(&IKvTextStyle::GetEffectiveObliquingAngle), 20},
      {"GetEffectiveWidthFactor", (VtableSlot)(&IKvTextStyle::GetEffectiveWidthFactor), 21},
      {"update", (VtableSlot)(&IKvTextStyle::update), 22},
  });
}

// From slot 3 to 86 the table is made of pairs with the reader on the odd slot and the setter on
// the even one, such as GetGap 85 and SetGap 86. FormatValue at 87 stands alone and turns this
// round: from 88 on the reader is on the even slot, as with GetFit 96 and SetFit 97.
TEST(InterfaceSlotOrder, IKvDimStyle) {
  // One hundred and eighty rows over slots 0 to 181; only 155 and 157 have none. They still count:
  // IsFixedExtLineLength is 154, GetFixedExtLineLength 156 and GetJogAngle 158, so each step there
  // is two. If the entry at 155 were dropped, GetFixedExtLineLength would read 155 against 156 and
  // the rows behind it would be one short as well. The even and odd pattern helps when adding or
  // checking a row: a Set method on an even slot above 87 is a sign of a wrong number.
  CheckSlots({
      {"GetName", (VtableSlot)(&IKvDimStyle::GetName), 0},
      {"LoadForKind", (VtableSlot)(&IKvDimStyle::LoadForKind), 1},
      {"GetKind", (VtableSlot)(&IKvDimStyle::GetKind), 2},
      {"GetAngularDecimals", (VtableSlot)(&IKvDimStyle::GetAngularDecimals), 3},
      {"SetAngularDecimals", (VtableSlot)(&IKvDimStyle::SetAngularDecimals), 4},
      {"GetDecimals", (VtableSlot)(&IKvDimStyle::GetDecimals), 5},
      {"SetDecimals", (VtableSlot)(&IKvDimStyle::SetDecimals), 6},
      {"GetAltDecimals", (VtableSlot)(&IKvDimStyle::GetAltDecimals), 7},
      {"SetAltDecimals", (VtableSlot)(&IKvDimStyle::SetAltDecimals), 8},
      {"GetToleranceDecimals", (VtableSlot)(&IKvDimStyle::GetToleranceDecimals), 9},
      {"SetToleranceDecimals", (VtableSlot)(&IKvDimStyle::SetToleranceDecimals), 10},
      {"GetAltToleranceDecimals", (VtableSlot)(&IKvDimStyle::GetAltToleranceDecimals), 11},
      {"SetAltToleranceDecimals", (VtableSlot)(&IKvDimStyle::SetAltToleranceDecimals), 12},
      {"GetEffectiveDecimals", (VtableSlot)(&IKvDimStyle::GetEffectiveDecimals), 13},
      {"SetEffectiveDecimals", (VtableSlot)(&IKvDimStyle::SetEffectiveDecimals), 14},
      {"GetArrow", (VtableSlot)(&IKvDimStyle::GetArrow), 15},
      {"SetArrow", (VtableSlot)(&IKvDimStyle::SetArrow), 16},
      {"GetArrowBlock", (VtableSlot)(&IKvDimStyle::GetArrowBlock), 17},
      {"SetArrowBlock", (VtableSlot)(&IKvDimStyle::SetArrowBlock), 18},
      {"IsSeparateArrows", (VtableSlot)(&IKvDimStyle::IsSeparateArrows), 19},
      {"SetSeparateArrows", (VtableSlot)(&IKvDimStyle::SetSeparateArrows), 20},
      {"GetLeaderArrow", (VtableSlot)(&IKvDimStyle::GetLeaderArrow), 21},
      {"SetLeaderArrow", (VtableSlot)(&IKvDimStyle::SetLeaderArrow), 22},
      {"GetArrowSize", (VtableSlot)(&IKvDimStyle::GetArrowSize), 23},
      {"SetArrowSize", (VtableSlot)(&IKvDimStyle::SetArrowSize), 24},
      {"GetTextHeight", (VtableSlot)(&IKvDimStyle::GetTextHeight), 25},
      {"SetTextHeight", (VtableSlot)(&IKvDimStyle::SetTextHeight), 26},
      {"GetToleranceTextFactor", (VtableSlot)(&IKvDimStyle::GetToleranceTextFactor), 27},
      {"SetToleranceTextFactor", (VtableSlot)(&IKvDimStyle::SetToleranceTextFactor), 28},
      {"GetDecimalSeparator", (VtableSlot)(&IKvDimStyle::GetDecimalSeparator), 29},
      {"SetDecimalSeparator", (VtableSlot)(&IKvDimStyle::SetDecimalSeparator), 30},
      {"IsExtLineVisible", (VtableSlot)(&IKvDimStyle::IsExtLineVisible), 31},
      {"SetExtLineVisible", (VtableSlot)(&IKvDimStyle::SetExtLineVisible), 32},
      {"IsDimLineVisible", (VtableSlot)(&IKvDimStyle::IsDimLineVisible), 33},
      {"SetDimLineVisible", (VtableSlot)(&IKvDimStyle::SetDimLineVisible), 34},
      {"GetDimLineIncrement", (VtableSlot)(&IKvDimStyle::GetDimLineIncrement), 35},
      {"SetDimLineIncrement", (VtableSlot)(&IKvDimStyle::SetDimLineIncrement), 36},
      {"IsLeadingZeroShown", (VtableSlot)(&IKvDimStyle::IsLeadingZeroShown), 37},
      {"SetLeadingZeroShown", (VtableSlot)(&IKvDimStyle::SetLeadingZeroShown), 38},
      {"IsTrailingZeroShown", (VtableSlot)(&IKvDimStyle::IsTrailingZeroShown), 39},
      {"SetTrailingZeroShown", (VtableSlot)(&IKvDimStyle::SetTrailingZeroShown), 40},
      {"IsAngularLeadingZeroShown", (VtableSlot)(&IKvDimStyle::IsAngularLeadingZeroShown), 41},
      {"SetAngularLeadingZeroShown", (VtableSlot)(&IKvDimStyle::SetAngularLeadingZeroShown), 42},
      {"IsAngularTrailingZeroShown", (VtableSlot)(&IKvDimStyle::IsAngularTrailingZeroShown), 43},
      {"SetAngularTrailingZeroShown", (VtableSlot)(&IKvDimStyle::SetAngularTrailingZeroShown), 44},
      {"IsAltLeadingZeroShown", (VtableSlot)(&IKvDimStyle::IsAltLeadingZeroShown), 45},
      {"SetAltLeadingZeroShown", (VtableSlot)(&IKvDimStyle::SetAltLeadingZeroShown), 46},
      {"IsAltTrailingZeroShown", (VtableSlot)(&IKvDimStyle::IsAltTrailingZeroShown), 47},
      {"SetAltTrailingZeroShown", (VtableSlot)(&IKvDimStyle::SetAltTrailingZeroShown), 48},
      {"IsToleranceLeadingZeroShown", (VtableSlot)(&IKvDimStyle::IsToleranceLeadingZeroShown), 49},
      {"SetToleranceLeadingZeroShown", (VtableSlot)(&IKvDimStyle::SetToleranceLeadingZeroShown), 50},
      {"IsToleranceTrailingZeroShown", (VtableSlot)(&IKvDimStyle::IsToleranceTrailingZeroShown), 51},
      {"SetToleranceTrailingZeroShown", (VtableSlot)(&IKvDimStyle::SetToleranceTrailingZeroShown), 52},
      {"IsAltToleranceLeadingZeroShown", (VtableSlot)(&IKvDimStyle::IsAltToleranceLeadingZeroShown), 53},
      {"SetAltToleranceLeadingZeroShown", (VtableSlot)(&IKvDimStyle::SetAltToleranceLeadingZeroShown), 54},
      {"IsAltToleranceTrailingZeroShown", (VtableSlot)(&IKvDimStyle::IsAltToleranceTrailingZeroShown), 55},
      {"SetAltToleranceTrailingZeroShown", (VtableSlot)(&IKvDimStyle::SetAltToleranceTrailingZeroShown), 56},
      {"IsZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::IsZeroFeetSuppressed), 57},
      {"SetZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::SetZeroFeetSuppressed), 58},
      {"IsZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::IsZeroInchesSuppressed), 59},
      {"SetZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::SetZeroInchesSuppressed), 60},
      {"IsToleranceZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::IsToleranceZeroFeetSuppressed), 61},
      {"SetToleranceZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::SetToleranceZeroFeetSuppressed), 62},
      {"IsToleranceZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::IsToleranceZeroInchesSuppressed), 63},
      {"SetToleranceZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::SetToleranceZeroInchesSuppressed), 64},
      {"IsAltZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::IsAltZeroFeetSuppressed), 65},
      {"SetAltZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::SetAltZeroFeetSuppressed), 66},
      {"IsAltZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::IsAltZeroInchesSuppressed), 67},
      {"SetAltZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::SetAltZeroInchesSuppressed), 68},
      {"IsAltToleranceZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::IsAltToleranceZeroFeetSuppressed), 69},
      {"SetAltToleranceZeroFeetSuppressed", (VtableSlot)(&IKvDimStyle::SetAltToleranceZeroFeetSuppressed), 70},
      {"IsAltToleranceZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::IsAltToleranceZeroInchesSuppressed), 71},
      {"SetAltToleranceZeroInchesSuppressed", (VtableSlot)(&IKvDimStyle::SetAltToleranceZeroInchesSuppressed), 72},
      {"GetTextStyleName", (VtableSlot)(&IKvDimStyle::GetTextStyleName), 73},
      {"SetTextStyleName", (VtableSlot)(&IKvDimStyle::SetTextStyleName), 74},
      {"GetToleranceJustification", (VtableSlot)(&IKvDimStyle::GetToleranceJustification), 75},
      {"SetToleranceJustification", (VtableSlot)(&IKvDimStyle::SetToleranceJustification), 76},
      {"GetTextVerticalPosition", (VtableSlot)(&IKvDimStyle::GetTextVerticalPosition), 77},
      {"SetTextVerticalPosition", (VtableSlot)(&IKvDimStyle::SetTextVerticalPosition), 78},
      {"GetScale", (VtableSlot)(&IKvDimStyle::GetScale), 79},
      {"SetScale", (VtableSlot)(&IKvDimStyle::SetScale), 80},
      {"GetLinearFactor", (VtableSlot)(&IKvDimStyle::GetLinearFactor), 81},
      {"SetLinearFactor", (VtableSlot)(&IKvDimStyle::SetLinearFactor), 82},
      {"GetAltFactor", (VtableSlot)(&IKvDimStyle::GetAltFactor), 83},
      {"SetAltFactor", (VtableSlot)(&IKvDimStyle::SetAltFactor), 84},
      {"GetGap", (VtableSlot)(&IKvDimStyle::GetGap), 85},
      {"SetGap", (VtableSlot)(&IKvDimStyle::SetGap), 86},
      {"FormatValue", (VtableSlot)(&IKvDimStyle::FormatValue), 87},
      {"IsUserPositionedText", (VtableSlot)(&IKvDimStyle::IsUserPositionedText), 88},
      {"SetUserPositionedText", (VtableSlot)(&IKvDimStyle::SetUserPositionedText), 89},
      {"IsAltUnits", (VtableSlot)(&IKvDimStyle::IsAltUnits), 90},
      {"SetAltUnits", (VtableSlot)(&IKvDimStyle::SetAltUnits), 91},
      {"GetAltPrefixSuffix", (VtableSlot)(&IKvDimStyle::GetAltPrefixSuffix), 92},
      {"SetAltPrefixSuffix", (VtableSlot)(&IKvDimStyle::SetAltPrefixSuffix), 93},
      {"GetPrefixSuffix", (VtableSlot)(&IKvDimStyle::GetPrefixSuffix), 94},
      {"SetPrefixSuffix", (VtableSlot)(&IKvDimStyle::SetPrefixSuffix), 95},
      {"GetFit", (VtableSlot)(&IKvDimStyle::GetFit), 96},
      {"SetFit", (VtableSlot)(&IKvDimStyle::SetFit), 97},
      {"GetCenterMark", (VtableSlot)(&IKvDimStyle::GetCenterMark), 98},
      {"SetCenterMark", (VtableSlot)(&IKvDimStyle::SetCenterMark), 99},
      {"GetTextColor", (VtableSlot)(&IKvDimStyle::GetTextColor), 100},
      {"SetTextColor", (VtableSlot)(&IKvDimStyle::SetTextColor), 101},
      {"GetDimLineColor", (VtableSlot)(&IKvDimStyle::GetDimLineColor), 102},
      {"SetDimLineColor", (VtableSlot)(&IKvDimStyle::SetDimLineColor), 103},
      {"GetExtLineColor", (VtableSlot)(&IKvDimStyle::GetExtLineColor), 104},
      {"SetExtLineColor", (VtableSlot)(&IKvDimStyle::SetExtLineColor), 105},
      {"GetDimLineExtension", (VtableSlot)(&IKvDimStyle::GetDimLineExtension), 106},
      {"SetDimLineExtension", (VtableSlot)(&IKvDimStyle::SetDimLineExtension), 107},
      {"GetExtLineExtension", (VtableSlot)(&IKvDimStyle::GetExtLineExtension), 108},
      {"SetExtLineExtension", (VtableSlot)(&IKvDimStyle::SetExtLineExtension), 109},
      {"GetExtLineOffset", (VtableSlot)(&IKvDimStyle::GetExtLineOffset), 110},
      {"SetExtLineOffset", (VtableSlot)(&IKvDimStyle::SetExtLineOffset), 111},
      {"GetTextJustification", (VtableSlot)(&IKvDimStyle::GetTextJustification), 112},
      {"SetTextJustification", (VtableSlot)(&IKvDimStyle::SetTextJustification), 113},
      {"IsLimits", (VtableSlot)(&IKvDimStyle::IsLimits), 114},
      {"SetLimits", (VtableSlot)(&IKvDimStyle::SetLimits), 115},
      {"GetAltUnitFormat", (VtableSlot)(&IKvDimStyle::GetAltUnitFormat), 116},
      {"SetAltUnitFormat", (VtableSlot)(&IKvDimStyle::SetAltUnitFormat), 117},
      {"GetAngularUnitFormat", (VtableSlot)(&IKvDimStyle::GetAngularUnitFormat), 118},
      {"SetAngularUnitFormat", (VtableSlot)(&IKvDimStyle::SetAngularUnitFormat), 119},
      {"GetFractionFormat", (VtableSlot)(&IKvDimStyle::GetFractionFormat), 120},
      {"SetFractionFormat", (VtableSlot)(&IKvDimStyle::SetFractionFormat), 121},
      {"GetLinearUnitFormat", (VtableSlot)(&IKvDimStyle::GetLinearUnitFormat), 122},
      {"SetLinearUnitFormat", (VtableSlot)(&IKvDimStyle::SetLinearUnitFormat), 123},
      {"GetDimLineWeight", (VtableSlot)(&IKvDimStyle::GetDimLineWeight), 124},
      {"SetDimLineWeight", (VtableSlot)(&IKvDimStyle::SetDimLineWeight), 125},
      {"GetExtLineWeight", (VtableSlot)(&IKvDimStyle::GetExtLineWeight), 126},
      {"SetExtLineWeight", (VtableSlot)(&IKvDimStyle::SetExtLineWeight), 127},
      {"GetRounding", (VtableSlot)(&IKvDimStyle::GetRounding), 128},
      {"SetRounding", (VtableSlot)(&IKvDimStyle::SetRounding), 129},
      {"GetAltRounding", (VtableSlot)(&IKvDimStyle::GetAltRounding), 130},
      {"SetAltRounding", (VtableSlot)(&IKvDimStyle::SetAltRounding), 131},
      {"IsSuppressOutsideDimLine", (VtableSlot)(&IKvDimStyle::IsSuppressOutsideDimLine), 132},
      {"SetSuppressOutsideDimLine", (VtableSlot)(&IKvDimStyle::SetSuppressOutsideDimLine), 133},
      {"IsTextInsideHorizontal", (VtableSlot)(&IKvDimStyle::IsTextInsideHorizontal), 134},
      {"SetTextInsideHorizontal", (VtableSlot)(&IKvDimStyle::SetTextInsideHorizontal), 135},
      {"IsTextInside", (VtableSlot)(&IKvDimStyle::IsTextInside), 136},
      {"SetTextInside", (VtableSlot)(&IKvDimStyle::SetTextInside), 137},
      {"GetMinusTolerance", (VtableSlot)(&IKvDimStyle::GetMinusTolerance), 138},
      {"SetMinusTolerance", (VtableSlot)(&IKvDimStyle::SetMinusTolerance), 139},
      {"GetPlusTolerance", (VtableSlot)(&IKvDimStyle::GetPlusTolerance), 140},
      {"SetPlusTolerance", (VtableSlot)(&IKvDimStyle::SetPlusTolerance), 141},
      {"GetTextMovement", (VtableSlot)(&IKvDimStyle::GetTextMovement), 142},
      {"SetTextMovement", (VtableSlot)(&IKvDimStyle::SetTextMovement), 143},
      {"IsDimLineForced", (VtableSlot)(&IKvDimStyle::IsDimLineForced), 144},
      {"SetDimLineForced", (VtableSlot)(&IKvDimStyle::SetDimLineForced), 145},
      {"IsTextOutsideHorizontal", (VtableSlot)(&IKvDimStyle::IsTextOutsideHorizontal), 146},
      {"SetTextOutsideHorizontal", (VtableSlot)(&IKvDimStyle::SetTextOutsideHorizontal), 147},
      {"IsTolerance", (VtableSlot)(&IKvDimStyle::IsTolerance), 148},
      {"SetTolerance", (VtableSlot)(&IKvDimStyle::SetTolerance), 149},
      {"GetTickSize", (VtableSlot)(&IKvDimStyle::GetTickSize), 150},
      {"SetTickSize", (VtableSlot)(&IKvDimStyle::SetTickSize), 151},
      {"GetTextVerticalOffset", (VtableSlot)(&IKvDimStyle::GetTextVerticalOffset), 152},
      {"SetTextVerticalOffset", (VtableSlot)(&IKvDimStyle::SetTextVerticalOffset), 153},
      {"IsFixedExtLineLength", (VtableSlot)(&IKvDimStyle::IsFixedExtLineLength), 154},
      {"GetFixedExtLineLength", (VtableSlot)(&IKvDimStyle::GetFixedExtLineLength), 156},
      {"GetJogAngle", (VtableSlot)(&IKvDimStyle::GetJogAngle), 158},
      {"SetJogAngle", (VtableSlot)(&IKvDimStyle::SetJogAngle), 159},
      {"GetTextFill", (VtableSlot)(&IKvDimStyle::GetTextFill), 160},
      {"SetTextFill", (VtableSlot)(&IKvDimStyle::SetTextFill), 161},
      {"GetTextFillColor", (VtableSlot)(&IKvDimStyle::GetTextFillColor), 162},
      {"SetTextFillColor", (VtableSlot)(&IKvDimStyle::SetTextFillColor), 163},
      {"GetArcSymbol", (VtableSlot)(&IKvDimStyle::GetArcSymbol), 164},
      {"SetArcSymbol", (VtableSlot)(&IKvDimStyle::SetArcSymbol), 165},
      {"GetDimLinetype", (VtableSlot)(&IKvDimStyle::GetDimLinetype), 166},
      {"SetDimLinetype", (VtableSlot)(&IKvDimStyle::SetDimLinetype), 167},
      {"GetExtLine1Linetype", (VtableSlot)(&IKvDimStyle::GetExtLine1Linetype), 168},
      {"SetExtLine1Linetype", (VtableSlot)(&IKvDimStyle::SetExtLine1Linetype), 169},
      {"GetExtLine2Linetype", (VtableSlot)(&IKvDimStyle::GetExtLine2Linetype), 170},
      {"SetExtLine2Linetype", (VtableSlot)(&IKvDimStyle::SetExtLine2Linetype), 171},
      {"IsTextDirectionReversed", (VtableSlot)(&IKvDimStyle::IsTextDirectionReversed), 172},
      {"SetTextDirectionReversed", (VtableSlot)(&IKvDimStyle::SetTextDirectionReversed), 173},
      {"GetSubUnitFactor", (VtableSlot)(&IKvDimStyle::GetSubUnitFactor), 174},
      {"SetSubUnitFactor", (VtableSlot)(&IKvDimStyle::SetSubUnitFactor), 175},
      {"GetSubUnitSuffix", (VtableSlot)(&IKvDimStyle::GetSubUnitSuffix), 176},
      {"SetSubUnitSuffix", (VtableSlot)(&IKvDimStyle::SetSubUnitSuffix), 177},
      {"GetAltSubUnitFactor", (VtableSlot)(&IKvDimStyle::GetAltSubUnitFactor), 178},
      {"SetAltSubUnitFactor", (VtableSlot)(&IKvDimStyle::SetAltSubUnitFactor), 179},
      {"GetAltSubUnitSuffix", (VtableSlot)(&IKvDimStyle::GetAltSubUnitSuffix), 180},
      {"SetAltSubUnitSuffix", (VtableSlot)(&IKvDimStyle::SetAltSubUnitSuffix), 181},
  });
}

// Four methods in consecutive slots, of which GetColor at 2 has the same name as methods of
// IKvLayer and IKvDbEntity, where it stands at 1 and 3.
TEST(InterfaceSlotOrder, IKvTheme) {
  // FillBackground is the base, so the other three must lie 1, 2 and 3 entries behind it. An entry
  // placed before FillBackground moves the four together and changes no distance; only changes
  // inside the group are reported.
  CheckSlots({
      {"FillBackground", (VtableSlot)(&IKvTheme::FillBackground), 0},
      {"DrawMenuButtonBackground", (VtableSlot)(&IKvTheme::DrawMenuButtonBackground), 1},
      {"GetColor", (VtableSlot)(&IKvTheme::GetColor), 2},
      {"IsDark", (VtableSlot)(&IKvTheme::IsDark), 3},
  });
}

// The rows start at slot 1 with AddRef. The form taking a bitmap comes before the form taking an
// icon, AddTabBitmap at 3 and AddTab at 4, although the default body of the first calls the
// second.
TEST(InterfaceSlotOrder, IKvTabManager) {
  // Seven rows, 1 to 7, measured from AddRef: Release must be 1 entry on, AddTabBitmap 2 and
  // ShowTab 6. The two AddTab methods have different names, so neither needs a cast to pick an
  // overload. If they were swapped, the rows would read 3 against 2 and 2 against 3.
  CheckSlots({
      {"AddRef", (VtableSlot)(&IKvTabManager::AddRef), 1},
      {"Release", (VtableSlot)(&IKvTabManager::Release), 2},
      {"AddTabBitmap", (VtableSlot)(&IKvTabManager::AddTabBitmap), 3},
      {"AddTab", (VtableSlot)(&IKvTabManager::AddTab), 4},
      {"RemoveTab", (VtableSlot)(&IKvTabManager::RemoveTab), 5},
      {"RollOutTab", (VtableSlot)(&IKvTabManager::RollOutTab), 6},
      {"ShowTab", (VtableSlot)(&IKvTabManager::ShowTab), 7},
  });
}

// AddRef is slot 0 here, while in the IKvTabManager and IMObject rows it is slot 1. Numbers from
// those tests therefore do not carry over to this one.
TEST(InterfaceSlotOrder, IKvWindow) {
  // Four rows, 0 to 3. Only distances are compared, so numbering AddRef as 1 and the others one
  // higher would pass just the same; the numbers are to be kept as the interface counts them. An
  // entry put between Release and GetHwnd would give 3 against 2 and 4 against 3.
  CheckSlots({
      {"AddRef", (VtableSlot)(&IKvWindow::AddRef), 0},
      {"Release", (VtableSlot)(&IKvWindow::Release), 1},
      {"GetHwnd", (VtableSlot)(&IKvWindow::GetHwnd), 2},
      {"Notify", (VtableSlot)(&IKvWindow::Notify), 3},
  });
}

// Nine slots have no row: 7, 8, 24 to 26, 30, 31, 87 and 89. The numbers around them jump
// accordingly, for instance from DirectEdit at 6 to SetVisibilityProcessState at 9, and must not
// be closed up.
TEST(InterfaceSlotOrder, IKvNativeGate) {
  // Eighty-nine rows over slots 0 to 97. A change inside a jump shows at the first row after it:
  // an entry lost between GetCurrentUCS at 23 and crossedObject at 27 makes crossedObject read 26
  // against 27, and the rows behind it are one short too. Get2dConstraintsManager at 79 and
  // Get2dConstraintsManager3 at 97 are different methods. Unusual spellings such as QuikKindOf are
  // those of the members, so correcting one in a row without changing the class stops the build.
  CheckSlots({
      {"GetUnitFactor", (VtableSlot)(&IKvNativeGate::GetUnitFactor), 0},
      {"KVSExportToFile", (VtableSlot)(&IKvNativeGate::KVSExportToFile), 1},
      {"InsertFile", (VtableSlot)(&IKvNativeGate::InsertFile), 2},
      {"GetJointPlacement", (VtableSlot)(&IKvNativeGate::GetJointPlacement), 3},
      {"SelectInPartPosition", (VtableSlot)(&IKvNativeGate::SelectInPartPosition), 4},
      {"UpdateData4Holes", (VtableSlot)(&IKvNativeGate::UpdateData4Holes), 5},
      {"DirectEdit", (VtableSlot)(&IKvNativeGate::DirectEdit), 6},
      {"SetVisibilityProcessState", (VtableSlot)(&IKvNativeGate::SetVisibilityProcessState), 9},
      {"GetMainWnd", (VtableSlot)(&IKvNativeGate::GetMainWnd), 10},
      {"GetEntityMonitor", (VtableSlot)(&IKvNativeGate::GetEntityMonitor), 11},
      {"Get3dConstraintsManager", (VtableSlot)(&IKvNativeGate::Get3dConstraintsManager), 12},
      {"GetProgress", (VtableSlot)(&IKvNativeGate::GetProgress), 13},
      {"GetGraphics", (VtableSlot)(&IKvNativeGate::GetGraphics), 14},
      {"GetTabManager", (VtableSlot)(&IKvNativeGate::GetTabManager), 15},
      {"Measure", (VtableSlot)(&IKvNativeGate::Measure), 16},
      {"RegisterCommand", (VtableSlot)(&IKvNativeGate::RegisterCommand), 17},
      {"ExecuteCommand", (VtableSlot)(&IKvNativeGate::ExecuteCommand), 18},
      {"CancelCurCommand", (VtableSlot)(&IKvNativeGate::CancelCurCommand), 19},
      {"SelectObjectsInSet", (VtableSlot)(&IKvNativeGate::SelectObjectsInSet), 20},
      {"SelectObjects", (VtableSlot)(&IKvNativeGate::SelectObjects), 21},
      {"QueryObject", (VtableSlot)(&IKvNativeGate::QueryObject), 22},
      {"GetCurrentUCS", (VtableSlot)(&IKvNativeGate::GetCurrentUCS), 23},
      {"crossedObject", (VtableSlot)(&IKvNativeGate::crossedObject), 27},
      {"create3dNode4Painter", (VtableSlot)(&IKvNativeGate::create3dNode4Painter), 28},
      {"bind3dNode4Painter", (VtableSlot)(&IKvNativeGate::bind3dNode4Painter), 29},
      {"DoDirectDelete", (VtableSlot)(&IKvNativeGate::DoDirectDelete), 32},
      {"_slot33", (VtableSlot)(&IKvNativeGate::_slot33), 33},
      {"CreateViewport", (VtableSlot)(&IKvNativeGate::CreateViewport), 34},
      {"CreateViewportContour", (VtableSlot)(&IKvNativeGate::CreateViewportContour), 35},
      {"RefreshViewport", (VtableSlot)(&IKvNativeGate::RefreshViewport), 36},
      {"DistanceToHatch", (VtableSlot)(&IKvNativeGate::DistanceToHatch), 37},
      {"RedrawObject", (VtableSlot)(&IKvNativeGate::RedrawObject), 38},
      {"GetWorkIdByHostId", (VtableSlot)(&IKvNativeGate::GetWorkIdByHostId), 39},
      {"GetHostIdByWorkId", (VtableSlot)(&IKvNativeGate::GetHostIdByWorkId), 40},
      {"IndexFromColor", (VtableSlot)(&IKvNativeGate::IndexFromColor), 41},
      {"GuidToWorkId", (VtableSlot)(&IKvNativeGate::GuidToWorkId), 42},
      {"WorkIdToGuid", (VtableSlot)(&IKvNativeGate::WorkIdToGuid), 43},
      {"_slot44", (VtableSlot)(&IKvNativeGate::_slot44), 44},
      {"_slot45", (VtableSlot)(&IKvNativeGate::_slot45), 45},
      {"_slot46", (VtableSlot)(&IKvNativeGate::_slot46), 46},
      {"GetNumberedTexts", (VtableSlot)(&IKvNativeGate::GetNumberedTexts), 47},
      {"ColorFromWord", (VtableSlot)(&IKvNativeGate::ColorFromWord), 48},
      {"FillCommandProperties", (VtableSlot)(&IKvNativeGate::FillCommandProperties), 49},
      {"UpdateCommandProperties", (VtableSlot)(&IKvNativeGate::UpdateCommandProperties), 50},
      {"_slot51", (VtableSlot)(&IKvNativeGate::_slot51), 51},
      {"SetToolbarVisible", (VtableSlot)(&IKvNativeGate::SetToolbarVisible), 52},
      {"SetDrawOrder", (VtableSlot)(&IKvNativeGate::SetDrawOrder), 53},
      {"SortByDrawOrder", (VtableSlot)(&IKvNativeGate::SortByDrawOrder), 54},
      {"WizardDataToProperties", (VtableSlot)(&IKvNativeGate::WizardDataToProperties), 55},
      {"_slot56", (VtableSlot)(&IKvNativeGate::_slot56), 56},
      {"AddToolbarButton", (VtableSlot)(&IKvNativeGate::AddToolbarButton), 57},
      {"GetSetting", (VtableSlot)(&IKvNativeGate::GetSetting), 58},
      {"SetSetting", (VtableSlot)(&IKvNativeGate::SetSetting), 59},
      {"GetText", (VtableSlot)(&IKvNativeGate::GetText), 60},
      {"SetText", (VtableSlot)(&IKvNativeGate::SetText), 61},
      {"ScanCurrentSpace", (VtableSlot)(&IKvNativeGate::ScanCurrentSpace), 62},
      {"GetHatchPatternNames", (VtableSlot)(&IKvNativeGate::GetHatchPatternNames), 63},
      {"WriteObjectsToStream", (VtableSlot)(&IKvNativeGate::WriteObjectsToStream), 64},
      {"ReadObjectsFromStream", (VtableSlot)(&IKvNativeGate::ReadObjectsFromStream), 65},
      {"SetMessageFilter", (VtableSlot)(&IKvNativeGate::SetMessageFilter), 66},
      {"RemoveMessageFilter", (VtableSlot)(&IKvNativeGate::RemoveMessageFilter), 67},
      {"IsProxy", (VtableSlot)(&IKvNativeGate::IsProxy), 68},
      {"_slot69", (VtableSlot)(&IKvNativeGate::_slot69), 69},
      {"_slot70", (VtableSlot)(&IKvNativeGate::_slot70), 70},
      {"_slot71", (VtableSlot)(&IKvNativeGate::_slot71), 71},
      {"registerDatabaseClass", (VtableSlot)(&IKvNativeGate::registerDatabaseClass), 72},
      {"RebuildClassHierarchy", (VtableSlot)(&IKvNativeGate::RebuildClassHierarchy), 73},
      {"_slot74", (VtableSlot)(&IKvNativeGate::_slot74), 74},
      {"_slot75", (VtableSlot)(&IKvNativeGate::_slot75), 75},
      {"CreateMText", (VtableSlot)(&IKvNativeGate::CreateMText), 76},
      {"Message", (VtableSlot)(&IKvNativeGate::Message), 77},
      {"QuikKindOf", (VtableSlot)(&IKvNativeGate::QuikKindOf), 78},
      {"Get2dConstraintsManager", (VtableSlot)(&IKvNativeGate::Get2dConstraintsManager), 79},
      {"getActiveEntityMonitor", (VtableSlot)(&IKvNativeGate::getActiveEntityMonitor), 80},
      {"GetMTextFragments", (VtableSlot)(&IKvNativeGate::GetMTextFragments), 81},
      {"GetMTextFragmentTextLength", (VtableSlot)(&IKvNativeGate::GetMTextFragmentTextLength), 82},
      {"_slot83", (VtableSlot)(&IKvNativeGate::_slot83), 83},
      {"_slot84", (VtableSlot)(&IKvNativeGate::_slot84), 84},
      {"GetTheme", (VtableSlot)(&IKvNativeGate::GetTheme), 85},
      {"_slot86", (VtableSlot)(&IKvNativeGate::_slot86), 86},
      {"Get3dPartList", (VtableSlot)(&IKvNativeGate::Get3dPartList), 88},
      {"SubHandOverTo", (VtableSlot)(&IKvNativeGate::SubHandOverTo), 90},
      {"isExternalEditorEctive", (VtableSlot)(&IKvNativeGate::isExternalEditorEctive), 91},
      {"isInWorkingSet", (VtableSlot)(&IKvNativeGate::isInWorkingSet), 92},
      {"SetVisiblilityByIsolation", (VtableSlot)(&IKvNativeGate::SetVisiblilityByIsolation), 93},
      {"GetVisiblilityByIsolation", (VtableSlot)(&IKvNativeGate::GetVisiblilityByIsolation), 94},
      {"GetReadDimIDs", (VtableSlot)(&IKvNativeGate::GetReadDimIDs), 95},
      {"ClearReadDimIDs", (VtableSlot)(&IKvNativeGate::ClearReadDimIDs), 96},
      {"Get2dConstraintsManager3", (VtableSlot)(&IKvNativeGate::Get2dConstraintsManager3), 97},
  });
}

// The slot numbers are the ones used in the test of this interface's default bodies, where the
// rows also run from 0 to 5. A renumbering has to be made in both tests.
TEST(InterfaceSlotOrder, IKvsTransactionManager) {
  // Six rows without a gap. _slot1 lies between StartTransaction and EndTransaction, so those two
  // are 2 entries apart; without it, EndTransaction would read 1 against 2. GetTransactionCount at
  // 4 is the one whose default answers with a count and not an HRESULT, so a shift there would
  // also change the kind of result a caller receives.
  CheckSlots({
      {"StartTransaction", (VtableSlot)(&IKvsTransactionManager::StartTransaction), 0},
      {"_slot1", (VtableSlot)(&IKvsTransactionManager::_slot1), 1},
      {"EndTransaction", (VtableSlot)(&IKvsTransactionManager::EndTransaction), 2},
      {"UpdateDisplay", (VtableSlot)(&IKvsTransactionManager::UpdateDisplay), 3},
      {"GetTransactionCount", (VtableSlot)(&IKvsTransactionManager::GetTransactionCount), 4},
      {"_slot5", (VtableSlot)(&IKvsTransactionManager::_slot5), 5},
  });
}

// Four of the thirty methods have descriptive names: OnSystemEvent at 18, ApplyPendingUpdates at
// 20, ValidateParam at 23 and OnParamChanged at 24. Eighteen numbered methods stand before the
// first of them.
TEST(InterfaceSlotOrder, IKvEventsSink) {
  // Thirty rows, 0 to 29, without a gap. ValidateParam and OnParamChanged are neighbours, so a
  // shift by one would send a call meant for one to the other: with an entry lost at 10, slot 23
  // would hold OnParamChanged. The rows would then report _slot11 first, with 10 against 11, which
  // leads back to the place of the change.
  CheckSlots({
      {"_slot0", (VtableSlot)(&IKvEventsSink::_slot0), 0},
      {"_slot1", (VtableSlot)(&IKvEventsSink::_slot1), 1},
      {"_slot2", (VtableSlot)(&IKvEventsSink::_slot2), 2},
      {"_slot3", (VtableSlot)(&IKvEventsSink::_slot3), 3},
      {"_slot4", (VtableSlot)(&IKvEventsSink::_slot4), 4},
      {"_slot5", (VtableSlot)(&IKvEventsSink::_slot5), 5},
      {"_slot6", (VtableSlot)(&IKvEventsSink::_slot6), 6},
      {"_slot7", (VtableSlot)(&IKvEventsSink::_slot7), 7},
      {"_slot8", (VtableSlot)(&IKvEventsSink::_slot8), 8},
      {"_slot9", (VtableSlot)(&IKvEventsSink::_slot9), 9},
      {"_slot10", (VtableSlot)(&IKvEventsSink::_slot10), 10},
      {"_slot11", (VtableSlot)(&IKvEventsSink::_slot11), 11},
      {"_slot12", (VtableSlot)(&IKvEventsSink::_slot12), 12},
      {"_slot13", (VtableSlot)(&IKvEventsSink::_slot13), 13},
      {"_slot14", (VtableSlot)(&IKvEventsSink::_slot14), 14},
      {"_slot15", (VtableSlot)(&IKvEventsSink::_slot15), 15},
      {"_slot16", (VtableSlot)(&IKvEventsSink::_slot16), 16},
      {"_slot17", (VtableSlot)(&IKvEventsSink::_slot17), 17},
      {"OnSystemEvent", (VtableSlot)(&IKvEventsSink::OnSystemEvent), 18},
      {"_slot19", (VtableSlot)(&IKvEventsSink::_slot19), 19},
      {"ApplyPendingUpdates", (VtableSlot)(&IKvEventsSink::ApplyPendingUpdates), 20},
      {"_slot21", (VtableSlot)(&IKvEventsSink::_slot21), 21},
      {"_slot22", (VtableSlot)(&IKvEventsSink::_slot22), 22},
      {"ValidateParam", (VtableSlot)(&IKvEventsSink::ValidateParam), 23},
      {"OnParamChanged", (VtableSlot)(&IKvEventsSink::OnParamChanged), 24},
      {"_slot25", (VtableSlot)(&IKvEventsSink::_slot25), 25},
      {"_slot26", (VtableSlot)(&IKvEventsSink::_slot26), 26},
      {"_slot27", (VtableSlot)(&IKvEventsSink::_slot27), 27},
      {"_slot28", (VtableSlot)(&IKvEventsSink::_slot28), 28},
      {"_slot29", (VtableSlot)(&IKvEventsSink::_slot29), 29},
  });
}

// The numbers agree with the rows of the test that calls each default body of this interface. Here
// the place in the table is checked, there the answer, so a moved declaration fails here even when
// its default still answers as expected.
TEST(InterfaceSlotOrder, IKvsNativeView) {
  // Nineteen rows, 0 to 18, without a gap. getPixelSize at 6 and getApertureSize at 7 take the
  // same kind of point and give the same answers in the other tests, so a swap of the two would go
  // unnoticed there; here it gives 7 against 6 and 6 against 7.
  CheckSlots({
      {"tfmW2DC", (VtableSlot)(&IKvsNativeView::tfmW2DC), 0},
      {"tfmDC2W", (VtableSlot)(&IKvsNativeView::tfmDC2W), 1},
      {"getWorldToDC", (VtableSlot)(&IKvsNativeView::getWorldToDC), 2},
      {"getDCToWorld", (VtableSlot)(&IKvsNativeView::getDCToWorld), 3},
      {"getCamera", (VtableSlot)(&IKvsNativeView::getCamera), 4},
      {"setCamera", (VtableSlot)(&IKvsNativeView::setCamera), 5},
      {"getPixelSize", (VtableSlot)(&IKvsNativeView::getPixelSize), 6},
      {"getApertureSize", (VtableSlot)(&IKvsNativeView::getApertureSize), 7},
      {"makeObjectVisible", (VtableSlot)(&IKvsNativeView::makeObjectVisible), 8},
      {"makeObjectsVisible", (VtableSlot)(&IKvsNativeView::makeObjectsVisible), 9},
      {"makeBoundVisible", (VtableSlot)(&IKvsNativeView::makeBoundVisible), 10},
      {"zoom", (VtableSlot)(&IKvsNativeView::zoom), 11},
      {"isPerspective", (VtableSlot)(&IKvsNativeView::isPerspective), 12},
      {"update", (VtableSlot)(&IKvsNativeView::update), 13},
      {"getViewHWND", (VtableSlot)(&IKvsNativeView::getViewHWND), 14},
      {"getBlackWhiteColor", (VtableSlot)(&IKvsNativeView::getBlackWhiteColor), 15},
      {"getDocID", (VtableSlot)(&IKvsNativeView::getDocID), 16},
      {"getViewRenderMode", (VtableSlot)(&IKvsNativeView::getViewRenderMode), 17},
      {"setViewRenderMode", (VtableSlot)(&IKvsNativeView::setViewRenderMode), 18},
  });
}

// The rows start at slot 1 with OnReadBegin, and slot 0 has none. Two numbered methods at 3 and 4
// separate the begin and end calls from OnId and OnIdRead.
TEST(InterfaceSlotOrder, KtStreamIdsWatcher) {
  // Six rows, 1 to 6, measured from OnReadBegin, so OnId must lie 5 - 1 = 4 entries on and
  // OnIdRead 5. An entry lost at 3 or 4 would bring OnId to a distance of 3 and OnIdRead to 4.
  CheckSlots({
      {"OnReadBegin", (VtableSlot)(&KtStreamIdsWatcher::OnReadBegin), 1},
      {"OnReadEnd", (VtableSlot)(&KtStreamIdsWatcher::OnReadEnd), 2},
      {"_ktSlot3", (VtableSlot)(&KtStreamIdsWatcher::_ktSlot3), 3},
      {"_ktSlot4", (VtableSlot)(&KtStreamIdsWatcher::_ktSlot4), 4},
      {"OnId", (VtableSlot)(&KtStreamIdsWatcher::OnId), 5},
      {"OnIdRead", (VtableSlot)(&KtStreamIdsWatcher::OnIdRead), 6},
  });
}

// The style manager's table starts at entry 0 (no base); the two text-height overloads (50, 51) have
// no rows, the destructor follows slot 55.
TEST(InterfaceSlotOrder, IKvStyleManager) {
  // Fixes the absolute place, which CheckSlots does not: it compares distances only, so a table
  // moved as a whole, for example by a new virtual base method in front, would pass there. With
  // this line the slot numbers below are also the entry numbers in the table.
  EXPECT_EQ((VtableSlot)(&IKvStyleManager::GetTextStyle), 0);
  // Fifty-four rows, 0 to 49 and 52 to 55. IsRtf must stay 3 entries after GetSnapModes, which
  // leaves room for exactly the two overloads without rows: a third one declared beside them would
  // give 53 against 52, and removing one would give 51. The A and W forms of the RTF methods have
  // different names, so they have rows of their own at 36 to 39 and need no casts.
  CheckSlots({
      {"GetTextStyle", (VtableSlot)(&IKvStyleManager::GetTextStyle), 0},
      {"CurrentTextStyle", (VtableSlot)(&IKvStyleManager::CurrentTextStyle), 1},
      {"GetTextStyleNames", (VtableSlot)(&IKvStyleManager::GetTextStyleNames), 2},
      {"CreateTextStyle", (VtableSlot)(&IKvStyleManager::CreateTextStyle), 3},
      {"GetDimStyle", (VtableSlot)(&IKvStyleManager::GetDimStyle), 4},
      {"CurrentDimStyle", (VtableSlot)(&IKvStyleManager::CurrentDimStyle), 5},
      {"GetDimStyleNames", (VtableSlot)(&IKvStyleManager::GetDimStyleNames), 6},
      {"GetLayer", (VtableSlot)(&IKvStyleManager::GetLayer), 7},
      {"CurrentLayer", (VtableSlot)(&IKvStyleManager::CurrentLayer), 8},
      {"SetCurrentLayer", (VtableSlot)(&IKvStyleManager::SetCurrentLayer), 9},
      {"GetLayerNames", (VtableSlot)(&IKvStyleManager::GetLayerNames), 10},
      {"CreateLayer", (VtableSlot)(&IKvStyleManager::CreateLayer), 11},
      {"GetDefUnplottedLayerName", (VtableSlot)(&IKvStyleManager::GetDefUnplottedLayerName), 12},
      {"GetDefInvisibleLayerName", (VtableSlot)(&IKvStyleManager::GetDefInvisibleLayerName), 13},
      {"GetCurrentScale", (VtableSlot)(&IKvStyleManager::GetCurrentScale), 14},
      {"SetCurrentScale", (VtableSlot)(&IKvStyleManager::SetCurrentScale), 15},
      {"GetLinetypeNames", (VtableSlot)(&IKvStyleManager::GetLinetypeNames), 16},
      {"CreateLinetypeCombo", (VtableSlot)(&IKvStyleManager::CreateLinetypeCombo), 17},
      {"GetStandardLinetypeName", (VtableSlot)(&IKvStyleManager::GetStandardLinetypeName), 18},
      {"GetStandardLinetypeIndex", (VtableSlot)(&IKvStyleManager::GetStandardLinetypeIndex), 19},
      {"DestroyLinetypeCombo", (VtableSlot)(&IKvStyleManager::DestroyLinetypeCombo), 20},
      {"FillLinetypeCombo", (VtableSlot)(&IKvStyleManager::FillLinetypeCombo), 21},
      {"GetLineTypeColor", (VtableSlot)(&IKvStyleManager::GetLineTypeColor), 22},
      {"GetLineTypeWeight", (VtableSlot)(&IKvStyleManager::GetLineTypeWeight), 23},
      {"SelectColor", (VtableSlot)(&IKvStyleManager::SelectColor), 24},
      {"IsDimAssociative", (VtableSlot)(&IKvStyleManager::IsDimAssociative), 25},
      {"GetStandardStyleName", (VtableSlot)(&IKvStyleManager::GetStandardStyleName), 26},
      {"GetScales", (VtableSlot)(&IKvStyleManager::GetScales), 27},
      {"GetNearestScale", (VtableSlot)(&IKvStyleManager::GetNearestScale), 28},
      {"GetScaleByName", (VtableSlot)(&IKvStyleManager::GetScaleByName), 29},
      {"GetScaleName", (VtableSlot)(&IKvStyleManager::GetScaleName), 30},
      {"GetDefaultScale", (VtableSlot)(&IKvStyleManager::GetDefaultScale), 31},
      {"GetModelUnits", (VtableSlot)(&IKvStyleManager::GetModelUnits), 32},
      {"SelectModelUnits", (VtableSlot)(&IKvStyleManager::SelectModelUnits), 33},
      {"useModelUnits", (VtableSlot)(&IKvStyleManager::useModelUnits), 34},
      {"GetCurentModelUnits", (VtableSlot)(&IKvStyleManager::GetCurentModelUnits), 35},
      {"GetRtfRawA", (VtableSlot)(&IKvStyleManager::GetRtfRawA), 36},
      {"GetRtfRawW", (VtableSlot)(&IKvStyleManager::GetRtfRawW), 37},
      {"GetRtfRawWithSymbolsA", (VtableSlot)(&IKvStyleManager::GetRtfRawWithSymbolsA), 38},
      {"GetRtfRawWithSymbolsW", (VtableSlot)(&IKvStyleManager::GetRtfRawWithSymbolsW), 39},
      {"ConvertToNative", (VtableSlot)(&IKvStyleManager::ConvertToNative), 40},
      {"ConvertFromNative", (VtableSlot)(&IKvStyleManager::ConvertFromNative), 41},
      {"SplitRtf", (VtableSlot)(&IKvStyleManager::SplitRtf), 42},
      {"MakeSingleLine", (VtableSlot)(&IKvStyleManager::MakeSingleLine), 43},
      {"getStandard", (VtableSlot)(&IKvStyleManager::getStandard), 44},
      {"getAvalibleStandards", (VtableSlot)(&IKvStyleManager::getAvalibleStandards), 45},
      {"getXMLSettings", (VtableSlot)(&IKvStyleManager::getXMLSettings), 46},
      {"GetUnitsPrecision", (VtableSlot)(&IKvStyleManager::GetUnitsPrecision), 47},
      {"GetLinetypeScale", (VtableSlot)(&IKvStyleManager::GetLinetypeScale), 48},
      {"GetSnapModes", (VtableSlot)(&IKvStyleManager::GetSnapModes), 49},
      {"IsRtf", (VtableSlot)(&IKvStyleManager::IsRtf), 52},
      {"GetLinetypeName", (VtableSlot)(&IKvStyleManager::GetLinetypeName), 53},
      {"Value2String", (VtableSlot)(&IKvStyleManager::Value2String), 54},
      {"SetExclusive", (VtableSlot)(&IKvStyleManager::SetExclusive), 55},
  });
}

// The geometry interfaces: each table starts after what its virtual bases put first, so the rows are
// distances from slot 0 of the interface's own operations.
TEST(InterfaceSlotOrder, GeometryViews) {
  // getDbEntity is slot 2 here and slot 1 in the curve table that follows, so the row depends on
  // which class the member pointer names.
  CheckSlots({
      {"getGeometry", (VtableSlot)(&IKvGeometry::getGeometry), 0},
      {"setGeometry", (VtableSlot)(&IKvGeometry::setGeometry), 1},
      {"getDbEntity", (VtableSlot)(&IKvGeometry::getDbEntity), 2},
  });
  // The same layout as above without a setter, which is why getDbEntity moves up to 1. With two
  // rows there is one distance to check: an entry added between them gives 2 against 1.
  CheckSlots({
      {"getCurve", (VtableSlot)(&IKvCurve::getCurve), 0},
      {"getDbEntity", (VtableSlot)(&IKvCurve::getDbEntity), 1},
  });
  // The four setters come first, at 0 to 3, and the four readers after them, at 4 to 7. The
  // whole-line forms are the outermost rows, setLine at 0 and getLine at 7, so a method added
  // anywhere between them shows at least in the last row, as 8 against 7.
  CheckSlots({
      {"setLine", (VtableSlot)(&IKvLine::setLine), 0},
      {"setPoints", (VtableSlot)(&IKvLine::setPoints), 1},
      {"setStartPoint", (VtableSlot)(&IKvLine::setStartPoint), 2},
      {"setEndPoint", (VtableSlot)(&IKvLine::setEndPoint), 3},
      {"getPoints", (VtableSlot)(&IKvLine::getPoints), 4},
      {"startPoint", (VtableSlot)(&IKvLine::startPoint), 5},
      {"endPoint", (VtableSlot)(&IKvLine::endPoint), 6},
      {"getLine", (VtableSlot)(&IKvLine::getLine), 7},
  });
  // Setters at 0 to 3, readers at 4 to 6. There is no reader row to match setCenterRadiusAngles,
  // so setters and readers do not pair off by a fixed distance: setRadius to radius is 2, as is
  // setCenter to center, but setArc to getArc is 6.
  CheckSlots({
      {"setArc", (VtableSlot)(&IKvArc::setArc), 0},
      {"setCenterRadiusAngles", (VtableSlot)(&IKvArc::setCenterRadiusAngles), 1},
      {"setRadius", (VtableSlot)(&IKvArc::setRadius), 2},
      {"setCenter", (VtableSlot)(&IKvArc::setCenter), 3},
      {"radius", (VtableSlot)(&IKvArc::radius), 4},
      {"center", (VtableSlot)(&IKvArc::center), 5},
      {"getArc", (VtableSlot)(&IKvArc::getArc), 6},
  });
  // The layout mirrors the arc table slot by slot, with radius at 4 and center at 5 in both. The
  // classes are separate all the same: a method added to one does not shift the other, so each
  // needs its own rows.
  CheckSlots({
      {"setCircle", (VtableSlot)(&IKvCircle::setCircle), 0},
      {"setCenterRadius", (VtableSlot)(&IKvCircle::setCenterRadius), 1},
      {"setRadius", (VtableSlot)(&IKvCircle::setRadius), 2},
      {"setCenter", (VtableSlot)(&IKvCircle::setCenter), 3},
      {"radius", (VtableSlot)(&IKvCircle::radius), 4},
      {"center", (VtableSlot)(&IKvCircle::center), 5},
      {"getCircle", (VtableSlot)(&IKvCircle::getCircle), 6},
  });
  // A setter and its reader, and so a single distance of 1. If the reader were declared first, the
  // distance would be -1 and the second row would fail; the first one is the base and passes
  // either way.
  CheckSlots({{"setPosition", (VtableSlot)(&IKvPoint::setPosition), 0},
              {"position", (VtableSlot)(&IKvPoint::position), 1}});
  // Again the setter is slot 0 and the reader slot 1. The setter must be virtual for the table to
  // be compared at all, since the check on the base would otherwise end this call before the loop.
  CheckSlots({{"setSpline", (VtableSlot)(&IKvSpline::setSpline), 0},
              {"getSpline", (VtableSlot)(&IKvSpline::getSpline), 1}});
  // If the reader lost its virtual, its entry would be -1 and the distance at most -1, against the
  // expected 1, so the loop reports that case without a check of its own.
  CheckSlots({{"setPolyline", (VtableSlot)(&IKvPolyline::setPolyline), 0},
              {"getPolyline", (VtableSlot)(&IKvPolyline::getPolyline), 1}});
  // The pair is held to the same order as the others here, and a third method would take slot 2
  // after getEllipticArc, leaving both numbers as they are.
  CheckSlots({{"setEllipticArc", (VtableSlot)(&IKvEllipticArc::setEllipticArc), 0},
              {"getEllipticArc", (VtableSlot)(&IKvEllipticArc::getEllipticArc), 1}});
  // Last of the ten tables in this test. Each was measured from its own first row, so a failure in
  // one says nothing about the others and does not keep them from running.
  CheckSlots({{"setText", (VtableSlot)(&IKvText::setText), 0}, {"getText", (VtableSlot)(&IKvText::getText), 1}});
}

}  // namespace KVS_UNITY_ID
}  // namespace
