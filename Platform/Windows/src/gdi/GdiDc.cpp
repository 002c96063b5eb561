// GDI device contexts: window, compatible and metafile DCs, selections, colours, modes, saved states.
// A metafile DC also records each change of its state.
#include <Windows/Gdi.h>
#include <Windows/User.h>

#include "gdi/GdiTable.h"

using kvs::standin::DcState;
using kvs::standin::DeviceContext;
using kvs::standin::GdiKind;
using kvs::standin::GdiObject;
using kvs::standin::GdiTable;
using kvs::standin::StateOf;

namespace {

namespace emf = kvs::standin::emf;

// The DC's slot for an object of the kind; null for a kind no DC selects.
HGDIOBJ* Slot(DcState& state, GdiKind kind) {
  switch (kind) {
    case GdiKind::Pen:
      return &state.pen;
    case GdiKind::Brush:
      return &state.brush;
    case GdiKind::Font:
      return &state.font;
    case GdiKind::Bitmap:
      return &state.bitmap;
    case GdiKind::Region:
    case GdiKind::Metafile:
      break;
  }
  return nullptr;
}

void RecordState(HDC dc, const DcState& state, emf::Op op, std::int64_t value) {
  emf::Record record;
  record.op = op;
  record.value = value;
  kvs::standin::RecordCall(dc, state, std::move(record));
}

// Replaces one colour or mode of a DC and answers the previous value (`failed` without a live DC).
template <typename Value>
Value Exchange(HDC dc, const char* call, Value DcState::*field, Value value, Value failed, emf::Op op) {
  DcState* state = StateOf(dc, call);
  if (!state) return failed;
  const Value previous = state->*field;
  state->*field = value;
  RecordState(dc, *state, op, static_cast<std::int64_t>(value));
  return previous;
}

template <typename Value>
Value Read(HDC dc, const char* call, Value DcState::*field, Value failed) {
  DcState* state = StateOf(dc, call);
  return state ? state->*field : failed;
}

}  // namespace

HDC GetDC(HWND window) {
  if (window && !IsWindow(window)) return nullptr;
  return GdiTable::instance().addDc(true);
}

int ReleaseDC(HWND, HDC dc) { return GdiTable::instance().removeDc(dc, true, "ReleaseDC", false) ? 1 : 0; }

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !GdiTable::instance().dc(dc, "CreateCompatibleDC")) return nullptr;
  return GdiTable::instance().addDc(false);
}

BOOL DeleteDC(HDC dc) { return GdiTable::instance().removeDc(dc, false, "DeleteDC", false); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcState* state = StateOf(dc, "SelectObject");
  if (!state || !object) return nullptr;
  GdiTable& table = GdiTable::instance();
  const GdiObject* found = table.object(object, "SelectObject");
  if (!found) return nullptr;
  HGDIOBJ* slot = Slot(*state, found->kind);
  if (!slot) return nullptr;
  if (found->kind == GdiKind::Bitmap) {
    const DeviceContext* context = table.dc(dc, "SelectObject");
    if (context->fromWindow || context->recording) return nullptr;
  }
  const HGDIOBJ previous = *slot;
  *slot = object;
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  DcState* state = StateOf(dc, "GetCurrentObject");
  if (!state) return nullptr;
  switch (kind) {
    case OBJ_PEN:
      return state->pen;
    case OBJ_BRUSH:
      return state->brush;
    case OBJ_FONT:
      return state->font;
    case OBJ_BITMAP:
      return state->bitmap;
    default:
      return nullptr;
  }
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return Exchange(dc, "SetTextColor", &DcState::textColour, colour, CLR_INVALID, emf::Op::SetTextColor);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return Exchange(dc, "SetBkColor", &DcState::bkColour, colour, CLR_INVALID, emf::Op::SetBkColor);
}

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, "SetBkMode", &DcState::bkMode, mode, 0, emf::Op::SetBkMode);
}

int SetMapMode(HDC dc, int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  return Exchange(dc, "SetMapMode", &DcState::mapMode, mode, 0, emf::Op::SetMapMode);
}

int SetGraphicsMode(HDC dc, int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  return Exchange(dc, "SetGraphicsMode", &DcState::graphicsMode, mode, 0, emf::Op::SetGraphicsMode);
}

UINT SetTextAlign(HDC dc, UINT align) {
  return Exchange(dc, "SetTextAlign", &DcState::textAlign, align, GDI_ERROR, emf::Op::SetTextAlign);
}

int GetMapMode(HDC dc) { return Read(dc, "GetMapMode", &DcState::mapMode, 0); }
int GetGraphicsMode(HDC dc) { return Read(dc, "GetGraphicsMode", &DcState::graphicsMode, 0); }
UINT GetTextAlign(HDC dc) { return Read(dc, "GetTextAlign", &DcState::textAlign, GDI_ERROR); }

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  DcState* state = StateOf(dc, "GetCurrentPositionEx");
  if (!state || !position) return FALSE;
  *position = state->position;
  return TRUE;
}

COLORREF GetTextColor(HDC dc) { return Read(dc, "GetTextColor", &DcState::textColour, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, "GetBkColor", &DcState::bkColour, CLR_INVALID); }
int GetBkMode(HDC dc) { return Read(dc, "GetBkMode", &DcState::bkMode, 0); }

int SaveDC(HDC dc) {
  if (!dc) return 0;
  DeviceContext* found = GdiTable::instance().dc(dc, "SaveDC");
  if (!found) return 0;
  found->saved.push_back(found->state);
  RecordState(dc, found->state, emf::Op::SaveDC, 0);
  return static_cast<int>(found->saved.size());
}

BOOL RestoreDC(HDC dc, int savedLevel) {
  if (!dc) return FALSE;
  DeviceContext* found = GdiTable::instance().dc(dc, "RestoreDC");
  if (!found || savedLevel == 0) return FALSE;
  const auto levels = static_cast<long long>(found->saved.size());
  const long long level = savedLevel > 0 ? savedLevel : levels + 1 + static_cast<long long>(savedLevel);
  if (level < 1 || level > levels) return FALSE;
  found->state = found->saved[static_cast<std::size_t>(level - 1)];
  found->saved.resize(static_cast<std::size_t>(level - 1));
  RecordState(dc, found->state, emf::Op::RestoreDC, savedLevel);
  return TRUE;
}

namespace kvs::standin {

BOOL DeleteDCQuietly(HDC dc) { return GdiTable::instance().removeDc(dc, false, "DeleteDC", true); }

}  // namespace kvs::standin
