// The double-click monitor tests' fixture: a gate host with one drawing open, test platform objects
// (a probe, one with texts edited in place, the block service) and the mouse messages that reach the
// monitor's hook.
#pragma once

#include "SuperMonitor/CSuperMonitor.h"

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/PseudoPrimitives.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "SuperMonitor/CdlgViewport.h"
#include "SuperMonitor/ShowViewportToolbar.h"
#include "SuperMonitor/SmoothZoomCommand.h"
#include "SuperMonitor/SuperMonitorDecision.h"
#include "WiringRowScope.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <IKvBlockService.h>
#include <IKvInPlaceText.h>
#include <CKvDbEntity.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypIndexedTexts.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <MFC/AfxWin.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/UserSystem.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbField.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/AcEdPickFirst.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/GiTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/ViewTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::gate::monitor {

using kvs::testing::gate::RowScope;
using kvs::testing::host::Mouse;
using ::testing::ElementsAre;

// Opens one drawing, sends mouse messages to the double-click monitor and reads the outcome back
// from journals. A test adds host entities, ties platform objects to them with Link, starts
// gSuperMonitor itself and then calls Click; the commands that followed are read with RunCommands.
// The object manager, the id links, the parameters and the journal are shared by the whole
// process. SetUp therefore clears the context's journal, and TearDown stops the monitor and drops
// the drawing's links before the drawing closes.
inline std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// The commands the platform context ran (RunCommand lines).
inline std::vector<std::string> RunCommands() {
  std::vector<std::string> runs;
  // UnknownCommand lines are kept too, so a test that compares the whole list also fails on one of
  // those. rfind from position 0 matches only at the start of a line.
  for (const std::string& line : Lines("kvtyp.context"))
    if (line.rfind("RunCommand", 0) == 0 || line.rfind("UnknownCommand", 0) == 0) runs.push_back(line);
  return runs;
}

// Compares addresses: it asks whether this very monitor is attached to the document, so another
// monitor of the same class does not count.
inline bool Monitors(AcApDocument* document, const AcEdInputPointMonitor* monitor) {
  const auto& monitors = document->inputPointManager()->monitors();
  return std::find(monitors.begin(), monitors.end(), monitor) != monitors.end();
}

// Counts entries rather than testing for one, so a hook installed twice shows as 2.
inline int MouseHooks() {
  const std::vector<int> types = kvs::testing::installedHookTypes();
  return static_cast<int>(std::count(types.begin(), types.end(), WH_MOUSE));
}

// A platform object of the test: its class and the kinds it reports.
class Probe : public virtual IKvObject {
 public:
  // The id is generated here, so a new probe can be registered and linked at once. By default the
  // probe has a null class and no kinds of its own.
  explicit Probe(CLSID type = GUID_NULL, std::vector<IID> kinds = {}) : m_type(type), m_kinds(std::move(kinds)) {
    m_id.Generate();
  }
  const kvsWorkID& getWorkID() override { return m_id; }
  const IID* getTypeID() override { return &m_type; }
  // The listed kinds add to those of the base class and do not replace them. They affect this
  // answer only: a probe given IID_IKvDimension reports that kind but gains no such interface.
  bool isKindOf(REFIID id) override {
    return std::find(m_kinds.begin(), m_kinds.end(), id) != m_kinds.end() || IKvObject::isKindOf(id);
  }

 private:
  kvsWorkID m_id;
  CLSID m_type;
  std::vector<IID> m_kinds;
};

// An object with texts edited in place: GetTextAt answers S_OK, editable, within 1 of the text point.
class InPlaceProbe : public Probe, public IKvInPlaceText {
 public:
  // The cast picks the IKvInPlaceText part of the object, whose address can differ from that of
  // the Probe part.
  InPlaceProbe() { AddInterface(IID_IKvInPlaceText, static_cast<IKvInPlaceText*>(this)); }
  // A miss answers S_FALSE, which is also a success code, and still fills index and editable, so a
  // caller must compare with S_OK. With the text at (5,5,0), a click at (9,9,0) is about 5.66 away
  // and misses; a distance of exactly 1 still hits.
  HRESULT GetTextAt(const KvGePoint3d& point, std::int32_t& index, bool& editable) override {
    asked.push_back(point);
    index = 0;
    editable = true;
    return point.distanceTo(textPoint) <= 1.0 ? S_OK : S_FALSE;
  }
  KvGePoint3d textPoint;
  std::vector<KvGePoint3d> asked;
};

// The block service the object manager makes for rule 4: each query answers the object when set.
class BlockService : public IKvBlockService {
 public:
  BlockService() { AddInterface(IID_IKvBlockService, static_cast<IKvBlockService*>(this)); }
  IKvObject* GetBlockDefinition(IKvObject* object) override { return Answer(definition, object); }
  IKvObject* GetBlockEntry(IKvObject* object) override { return Answer(entry, object); }
  // Static because the object manager makes the service, so a test has no instance to configure.
  // The fixture does not reset the two flags, so a test sets both before it relies on them.
  static inline bool definition = true;
  static inline bool entry = true;

 private:
  // The same object comes back with one more reference, which belongs to the caller. A null object
  // gives null even when the flag is set.
  static IKvObject* Answer(bool answers, IKvObject* object) {
    if (!answers || !object) return nullptr;
    object->AddRef();
    return object;
  }
};

inline HRESULT NewBlockService(IKvObject** object) {
  *object = new BlockService;  // the manager takes the first reference
  return S_OK;
}

class SuperMonitorTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"First.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    Context().setMainWnd(adsw_acadMainWnd());
    for (const char16_t* name : {u"DEdit", u"REdit", u"InEdit", u"Zoom", u"_.hatchedit", u"_.pedit"})
      Context().registerCommand(name);
    // Drops whatever the set-up wrote, so that RunCommands starts from an empty list.
    kvs::testing::journal("kvtyp.context").clear();
    RECT window{};
    GetWindowRect(DocumentWindow(), &window);
    // The middle of the window in screen coordinates: edges at 100 and 500 give 300. It is
    // computed once, so a test that moves the window must pass its own point to Click.
    m_inside = POINT{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
  }
  // The order matters: the monitor stops while its documents are still open, and the links are
  // purged while m_document can still give its database.
  void TearDown() override {
    gSuperMonitor.Stop();
    for (AcApDocument* document : m_extra) kvs::testing::host::closeDocument(document);
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
    UnregisterPseudoClasses();
  }

  static kvs::testing::kvtyp::RecordingContext& Context() { return kvs::testing::kvtyp::context(); }
  // Off is written as an explicit 0, which also overrides a 1 left by an earlier case.
  static void Param(std::int32_t id, bool on) { kvs::testing::kvtyp::defParams().setParam(id, on ? 1 : 0); }
  HWND DocumentWindow() const { return kvs::testing::host::documentWindow(m_document); }
  AcDbDatabase* Db() const { return m_document->database(); }

  AcDbObjectId AddToDrawing(AcDbEntity* entity) { return Append(entity, Db()->modelSpaceId()); }
  AcDbObjectId AddLine(double x0, double y0, double x1, double y1) {
    return AddToDrawing(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  AcDbObjectId AddPolyline(double x0, double y0, double x1, double y1) {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(x0, y0));
    polyline->addVertexAt(1, AcGePoint2d(x1, y1));
    return AddToDrawing(polyline);
  }
  // Links the host entity with a new registered platform object (the probe given, or a plain one).
  Probe* Link(const AcDbObjectId& hostId, Probe* probe = nullptr) {
    if (!probe) probe = new Probe;
    // The object is registered before the link is made, so the link does not name an id the
    // manager has yet to learn.
    EXPECT_EQ(gpKvObjManager->RegisterObject(probe), S_OK);
    EXPECT_TRUE(gIdsManager.Link(probe->getWorkID(), hostId));
    return probe;
  }

  // A mouse message at the point (inside the document window by default), the cursor resting on the
  // entities given.
  bool Click(UINT message, unsigned modifiers = 0, std::vector<AcDbObjectId> under = {},
             std::optional<POINT> at = std::nullopt, AcGePoint3d raw = AcGePoint3d(5, 5, 0)) {
    // The window point and the drawing point are independent: at chooses the pixel and raw the
    // drawing coordinates, and neither is derived from the other. A test that moves one must set
    // the other if it matters.
    Mouse mouse(message, at ? *at : m_inside, modifiers);
    mouse.hover.raw = raw;
    for (const AcDbObjectId& id : under) mouse.hover.picked.push_back({{id}, 0});
    return kvs::testing::host::mouse(mouse);
  }

  // Gives a default id when the linetype table cannot be opened.
  AcDbObjectId ContinuousId() const {
    AcDbLinetypeTable* table = nullptr;
    AcDbObjectId id;
    if (Db()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return id;
    table->getAt(u"Continuous", id);
    table->close();
    return id;
  }
  // The number is narrowed to 16 bits, so it must lie between -32768 and 32767. A failed assertion
  // here leaves only this function, and the calling test runs on.
  static void SetShort(const ACHAR* name, int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(number);
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
  }
  // The drawing shows its layout with the paper-space viewport (number 1) current.
  void ShowLayout() {
    {
      // The lock lives only in this block and is released before CVPORT is set. Tile mode goes off
      // first, because CVPORT 1 means the paper-space viewport only while a layout is shown.
      AcAxDocLock lock(Db());
      ASSERT_EQ(Db()->setTilemode(false), Acad::eOk);
    }
    SetShort(u"CVPORT", 1);
    // Centred on the origin, it covers -500 to 500 both ways.
    AddPaperViewport(1, AcGePoint3d(0, 0, 0), 1000, 1000);
  }
  // A paper-space viewport of the number, size and centre.
  AcDbObjectId AddPaperViewport(int number, const AcGePoint3d& centre, double width, double height) {
    auto* viewport = new AcDbViewport;
    viewport->setWidth(width);
    viewport->setHeight(height);
    viewport->setCenterPoint(centre);
    // The number is set by hand before the viewport joins paper space; ShowLayout uses 1, so
    // further viewports need other numbers.
    viewport->kvsSetNumber(number);
    return Append(viewport, Db()->paperSpaceId());
  }

  AcApDocument* m_document = nullptr;
  // Further documents opened by a test, closed by TearDown. m_document must not be added, since it
  // is closed separately.
  std::vector<AcApDocument*> m_extra;
  POINT m_inside{0, 0};
};

}  // namespace kvs::testing::gate::monitor
