// The GDI handle table: objects, DCs, stock objects, misuse and the opt-in handle check.
#include "gdi/GdiTable.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdio>

namespace kvs::standin {

namespace {

// Owns the objects and device contexts behind GDI handles and checks how the handles are used.
// Both kinds take their values from one counter but live in separate maps. The object and dc
// lookups report misuse, while peek stays silent. During a test, deletion only marks an entry, so
// a later use can be told apart from an unknown handle; otherwise the entry is erased. The end
// check lists what is still alive, and the reset clears everything but the permanent objects.
constexpr std::uintptr_t kHandleStep = 0x10;

// Misuse under the test main: thrown, or only logged when the caller cannot take a throw.
void Report(const std::string& text, bool quiet) {
  // Outside a test nothing is reported, and the callers simply return their failure value.
  if (!kvs::testing::active()) return;
  if (quiet) return kvs::testing::logMisuse(text);
  kvs::testing::misuse(text);
}

const char* KindName(GdiKind kind) {
  switch (kind) {
    case GdiKind::Pen:
      return "pen";
    case GdiKind::Brush:
      return "brush";
    case GdiKind::Font:
      return "font";
    case GdiKind::Region:
      return "region";
    case GdiKind::Bitmap:
      return "bitmap";
    case GdiKind::Metafile:
      return "metafile";
  }
  return "object";
}

std::string Colour(COLORREF colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return buffer;
}

std::string PenStyle(int style) {
  static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe"};
  if (style >= 0 && style < static_cast<int>(std::size(names))) return names[style];
  return std::to_string(style);
}

std::string SystemBrushText(const SystemColour& entry) {
  return std::string("brush(") + entry.name + " " + Colour(entry.colour) + ")";
}

// A node with two parts is their XOR and its own points are ignored; any other node is a polygon.
// The recursion prints nested results such as xor(poly(0,0 4,0 4,4), poly(1,1 2,1 2,2)).
std::string RegionText(const RegionTree& region) {
  if (region.parts.size() == 2) return "xor(" + RegionText(region.parts[0]) + ", " + RegionText(region.parts[1]) + ")";
  std::string text = "poly(";
  for (std::size_t i = 0; i < region.points.size(); ++i) {
    if (i) text += ' ';
    text += std::to_string(region.points[i].x) + "," + std::to_string(region.points[i].y);
  }
  // Only the alternate fill mode is spelled out; no suffix means winding.
  return text + (region.fillMode == ALTERNATE ? " alternate)" : ")");
}

std::string ObjectText(const GdiObject& object) {
  switch (object.kind) {
    case GdiKind::Region:
      return RegionText(object.region);
    case GdiKind::Bitmap:
      return "bitmap(" + std::to_string(object.bitmap.width) + "x" + std::to_string(object.bitmap.height) + ")";
    case GdiKind::Metafile:
      return "metafile";
    case GdiKind::Pen:
      return "pen(" + PenStyle(object.penStyle) + " " + std::to_string(object.penWidth) + " " +
             Colour(object.colour) + ")";
    case GdiKind::Brush:
      if (object.nullBrush) return "brush(null)";
      // A brush made by systemBrush prints its colour's name too. An index that finds no entry
      // falls through to the bare colour.
      if (const SystemColour* entry = FindSystemColour(object.systemIndex)) return SystemBrushText(*entry);
      return "brush(" + Colour(object.colour) + ")";
    case GdiKind::Font:
      // Weights from 600 up count as bold, so 700 adds the word and 400 does not.
      return "font(\"" + kvs::testing::text(object.face) + "\" " + std::to_string(object.height) +
             (object.weight >= 600 ? " bold" : "") + (object.italic ? " italic" : "") + ")";
  }
  return {};
}

GdiObject StockBrush(COLORREF colour, bool isNull = false) {
  GdiObject brush;
  brush.kind = GdiKind::Brush;
  brush.colour = colour;
  brush.nullBrush = isNull;
  return brush;
}

// The kind and width are left at GdiObject's defaults, so the default kind has to stay Pen for
// PenOf to accept these objects.
GdiObject StockPen(int style, COLORREF colour) {
  GdiObject pen;
  pen.penStyle = style;
  pen.colour = colour;
  return pen;
}

GdiObject StockFont(const char16_t* face, LONG height) {
  GdiObject font;
  font.kind = GdiKind::Font;
  font.face = face;
  font.height = height;
  return font;
}

// The stock objects the stand-in has, by number; false for one it lacks.
bool MakeStock(int number, GdiObject& made) {
  switch (number) {
    case WHITE_BRUSH: made = StockBrush(RGB(255, 255, 255)); return true;
    case LTGRAY_BRUSH: made = StockBrush(RGB(192, 192, 192)); return true;
    case GRAY_BRUSH: made = StockBrush(RGB(128, 128, 128)); return true;
    case DKGRAY_BRUSH: made = StockBrush(RGB(64, 64, 64)); return true;
    case BLACK_BRUSH: made = StockBrush(RGB(0, 0, 0)); return true;
    case NULL_BRUSH: made = StockBrush(0, true); return true;
    case WHITE_PEN: made = StockPen(PS_SOLID, RGB(255, 255, 255)); return true;
    case BLACK_PEN: made = StockPen(PS_SOLID, RGB(0, 0, 0)); return true;
    case NULL_PEN: made = StockPen(PS_NULL, RGB(0, 0, 0)); return true;
    // In GDI a negative height gives the character height and a positive one the cell height, so
    // the signs here matter.
    case ANSI_VAR_FONT: made = StockFont(u"MS Sans Serif", -11); return true;
    case SYSTEM_FONT: made = StockFont(u"System", 16); return true;
    case DEFAULT_GUI_FONT: made = StockFont(u"MS Shell Dlg", -11); return true;
    default: return false;
  }
}

}  // namespace

// Compares member by member, with the position split into x and y because POINT has no comparison
// of its own. A field added to DcState must be added here, or states that differ in it will
// compare equal.
bool DcState::operator==(const DcState& other) const {
  return pen == other.pen && brush == other.brush && font == other.font && textColour == other.textColour &&
         bkColour == other.bkColour && bkMode == other.bkMode && position.x == other.position.x &&
         position.y == other.position.y && mapMode == other.mapMode && graphicsMode == other.graphicsMode &&
         textAlign == other.textAlign && bitmap == other.bitmap;
}

// The result points into kSystemColours, not to a copy; null means that the index has no entry.
const SystemColour* FindSystemColour(int index) {
  for (const SystemColour& entry : kSystemColours)
    if (entry.index == index) return &entry;
  return nullptr;
}

GdiTable& GdiTable::instance() {
  // Never destroyed, so a module's detach code may still free its objects at exit.
  static GdiTable* table = [] {
    auto* made = new GdiTable();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.gdi", [made] { made->clear(); });
    return made;
  }();
  return *table;
}

HGDIOBJ GdiTable::nextHandle() {
  // The counter only grows, and clear does not set it back. A handle kept from an earlier test
  // therefore cannot match a newer object.
  m_lastHandle += kHandleStep;
  return reinterpret_cast<HGDIOBJ>(m_lastHandle);
}

HGDIOBJ GdiTable::add(const GdiObject& object) {
  const HGDIOBJ handle = nextHandle();
  m_objects[handle] = object;
  return handle;
}

// Makes each stock object on first request and returns the same handle from then on. An unknown
// number gives null and is not cached.
HGDIOBJ GdiTable::stock(int number) {
  auto found = m_stock.find(number);
  if (found != m_stock.end()) return found->second;
  GdiObject made;
  if (!MakeStock(number, made)) return nullptr;
  // Being permanent keeps the object through deleteObject and clear, so the cached handle stays
  // valid.
  made.permanent = true;
  return m_stock[number] = add(made);
}

HBRUSH GdiTable::systemBrush(int index) {
  auto found = m_systemBrushes.find(index);
  if (found != m_systemBrushes.end()) return static_cast<HBRUSH>(found->second);
  const SystemColour* entry = FindSystemColour(index);
  if (!entry) return nullptr;
  GdiObject brush = StockBrush(entry->colour);
  // The index lets ObjectText find the colour's name again; the brush is otherwise a plain solid
  // one.
  brush.systemIndex = index;
  brush.permanent = true;
  return static_cast<HBRUSH>(m_systemBrushes[index] = add(brush));
}

GdiObject* GdiTable::object(HGDIOBJ handle, const char* call, bool quiet) {
  auto found = m_objects.find(handle);
  if (found == m_objects.end()) {
    Report(std::string("GDI: ") + call + " with an unknown handle", quiet);
    return nullptr;
  }
  // This mark is set only when the deletion happened during a test, which is what lets the message
  // name the kind of object.
  if (found->second.deleted) {
    Report(std::string("GDI: ") + call + " with a deleted " + KindName(found->second.kind) + " handle", quiet);
    return nullptr;
  }
  return &found->second;
}

// Ignores the deleted mark and reports nothing, so descriptions can still be made from an object
// that is already deleted. Callers that need a live object must use the object lookup.
const GdiObject* GdiTable::peek(HGDIOBJ handle) const {
  auto found = m_objects.find(handle);
  return found == m_objects.end() ? nullptr : &found->second;
}

DeviceContext* GdiTable::dc(HDC handle, const char* call, bool quiet) {
  auto found = m_dcs.find(handle);
  if (found == m_dcs.end()) {
    Report(std::string("GDI: ") + call + " with an unknown handle", quiet);
    return nullptr;
  }
  if (found->second.deleted) {
    Report(std::string("GDI: ") + call + " with a deleted DC handle", quiet);
    return nullptr;
  }
  return &found->second;
}

HDC GdiTable::addDc(bool fromWindow) {
  DeviceContext made;
  made.fromWindow = fromWindow;
  // A new DC starts with the tools GDI gives by default. They are permanent stock objects, so the
  // DC never has to free them.
  made.state.pen = stock(BLACK_PEN);
  made.state.brush = stock(WHITE_BRUSH);
  made.state.font = stock(SYSTEM_FONT);
  const HDC handle = static_cast<HDC>(nextHandle());
  m_dcs[handle] = std::move(made);
  return handle;
}

// Saved states count as well as the current one. An object selected before SaveDC comes back with
// RestoreDC, so deleting it in between would leave the saved state with a dead handle.
bool GdiTable::isHeld(HGDIOBJ handle) const {
  for (const auto& [dcHandle, context] : m_dcs) {
    if (context.deleted) continue;
    if (context.state.holds(handle)) return true;
    if (std::any_of(context.saved.begin(), context.saved.end(),
                    [handle](const DcState& state) { return state.holds(handle); }))
      return true;
  }
  return false;
}

BOOL GdiTable::deleteObject(HGDIOBJ handle, bool quiet, bool metafile) {
  if (!handle) return FALSE;
  GdiObject* found = object(handle, "DeleteObject", quiet);
  if (!found) return FALSE;
  // Deleting a stock object or system brush succeeds and does nothing. This comes before the check
  // for selection, since such objects are often still selected.
  if (found->permanent) return TRUE;
  // The flag tells which call was made, so each kind must be freed by its own call; a mismatch
  // leaves the object alive.
  if ((found->kind == GdiKind::Metafile) != metafile) {
    Report(metafile ? "GDI: DeleteEnhMetaFile of an object that is no metafile"
                    : "GDI: DeleteObject of a metafile (DeleteEnhMetaFile frees it)",
           quiet);
    return FALSE;
  }
  if (isHeld(handle)) {
    Report(std::string("GDI: DeleteObject of a ") + KindName(found->kind) + " still selected into a DC", quiet);
    return FALSE;
  }
  if (kvs::testing::active()) {
    // The entry stays so that a later use is recognised, but the metafile data and pixels are
    // released. The kind and the descriptive fields remain for messages.
    found->deleted = true;
    found->metafile.reset();
    found->bitmap.pixels.clear();
  } else {
    m_objects.erase(handle);
  }
  return TRUE;
}

// Ends a DC without any checks or reports, and accepts one that is recording. CloseEnhMetaFile
// does its own checks first and has already taken the recording's contents.
void GdiTable::endDc(HDC handle) {
  auto found = m_dcs.find(handle);
  if (found == m_dcs.end()) return;
  if (!kvs::testing::active()) {
    m_dcs.erase(found);
    return;
  }
  found->second.deleted = true;
  found->second.saved.clear();
  found->second.recording.reset();
}

BOOL GdiTable::removeDc(HDC handle, bool fromWindow, const char* call, bool quiet) {
  if (!handle) return FALSE;
  DeviceContext* found = dc(handle, call, quiet);
  if (!found) return FALSE;
  // Removing a recording DC here would throw its records away, so it is refused and stays open.
  if (found->recording) {
    Report(std::string("GDI: ") + call + " of a metafile DC (CloseEnhMetaFile ends it)", quiet);
    return FALSE;
  }
  // The stored origin must match the call: a DC from GetDC goes back through ReleaseDC, any other
  // through DeleteDC.
  if (found->fromWindow != fromWindow) {
    Report(fromWindow ? "GDI: ReleaseDC of a DC that GetDC did not give" : "GDI: DeleteDC of a DC that GetDC gave",
           quiet);
    return FALSE;
  }
  if (kvs::testing::active()) {
    found->deleted = true;
    found->saved.clear();
  } else {
    m_dcs.erase(handle);
  }
  return TRUE;
}

// A handle that is not in the table, null included, reads as "none", so a state can be described
// whatever it holds.
std::string GdiTable::describe(HGDIOBJ handle) const {
  const GdiObject* found = peek(handle);
  return found ? ObjectText(*found) : std::string("none");
}

std::string GdiTable::describeState(const DcState& state) const {
  return describe(state.pen) + " " + describe(state.brush) + " " + describe(state.font) +
         " text=" + Colour(state.textColour) + " bk=" + Colour(state.bkColour) +
         (state.bkMode == TRANSPARENT ? " transparent" : " opaque");
}

kvs::testing::gdi::Counts GdiTable::counts() const {
  kvs::testing::gdi::Counts counts;
  for (const auto& [handle, object] : m_objects) {
    // Permanent objects belong to the table and deleted ones are only marks, so neither counts as
    // live.
    if (object.permanent || object.deleted) continue;
    switch (object.kind) {
      case GdiKind::Pen: ++counts.pens; break;
      case GdiKind::Brush: ++counts.brushes; break;
      case GdiKind::Font: ++counts.fonts; break;
      case GdiKind::Region: ++counts.regions; break;
      case GdiKind::Bitmap: ++counts.bitmaps; break;
      case GdiKind::Metafile: ++counts.metafiles; break;
    }
  }
  for (const auto& [handle, context] : m_dcs)
    if (!context.deleted) ++counts.dcs;
  return counts;
}

void GdiTable::requestEndCheck() {
  m_checkRequested = true;
  // Registration happens once, while the request is cleared after each test. The callback may hold
  // this pointer because the table is never destroyed.
  if (m_checkRegistered) return;
  m_checkRegistered = true;
  kvs::testing::registerEndCheck("win.gdi", [this] { return endCheck(); });
}

std::vector<std::string> GdiTable::endCheck() const {
  if (!m_checkRequested) return {};
  std::vector<std::string> failures;
  for (const auto& [handle, object] : m_objects) {
    if (object.permanent || object.deleted) continue;
    // The added words show that a DC must let go of the object before it can be deleted.
    failures.push_back(ObjectText(object) + " not deleted" + (isHeld(handle) ? ", still selected" : ""));
  }
  for (const auto& [handle, context] : m_dcs)
    if (!context.deleted)
      failures.push_back(context.fromWindow  ? "window DC not released"
                         : context.recording ? "metafile DC not closed"
                                             : "compatible DC not deleted");
  return failures;
}

void GdiTable::clear() {
  // Permanent objects must survive because the stock and system brush caches still hold their
  // handles; erasing them would make those caches return dead handles.
  std::erase_if(m_objects, [](const auto& entry) { return !entry.second.permanent; });
  m_dcs.clear();
  // Only the request is cleared. The registration flag stays set, so the check is not registered a
  // second time.
  m_checkRequested = false;
}

// A null DC fails silently, while an unknown or deleted one is reported. The pointer leads to the
// DC's own state, so changes through it take effect on the DC.
DcState* StateOf(HDC dc, const char* call) {
  if (!dc) return nullptr;
  DeviceContext* found = GdiTable::instance().dc(dc, call);
  return found ? &found->state : nullptr;
}

GdiObject* ObjectOf(HGDIOBJ handle, GdiKind kind, const char* call) {
  if (!handle) return nullptr;
  GdiObject* found = GdiTable::instance().object(handle, call);
  // A live handle of the wrong kind gives null without a report; callers see it as a plain
  // failure.
  return found && found->kind == kind ? found : nullptr;
}

std::string ResolveBrush(HBRUSH brush, const char* call) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Small values are a system colour index plus one, so 6 finds index 5. They are handled first
  // because the lookup below would report them as unknown handles.
  if (value >= 1 && value <= 32)
    if (const SystemColour* entry = FindSystemColour(static_cast<int>(value) - 1)) return SystemBrushText(*entry);
  if (!brush) return {};
  GdiTable& table = GdiTable::instance();
  const GdiObject* found = table.object(brush, call);
  if (!found || found->kind != GdiKind::Brush) return {};
  return ObjectText(*found);
}

}  // namespace kvs::standin

namespace kvs::testing::gdi {

Counts liveObjects() { return kvs::standin::GdiTable::instance().counts(); }

void checkHandlesAtEnd() { kvs::standin::GdiTable::instance().requestEndCheck(); }

}  // namespace kvs::testing::gdi
