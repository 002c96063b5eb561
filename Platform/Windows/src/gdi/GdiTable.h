// The process-wide table of GDI objects and device contexts behind the Gdi functions.
//
// Implementation notes: objects and DCs share one handle counter that only grows. Under the test main a
// deleted object or DC stays in the table, marked, so a later use is told apart from an unknown handle;
// in programs it is erased. The reset forgets everything but the stock objects and system brushes.
#pragma once

#include <Windows/Gdi.h>
#include <Windows/Testing/GdiTesting.h>

#include "gdi/EmfRecords.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvs::standin {

enum class GdiKind { Pen, Brush, Font, Region, Bitmap, Metafile };

// A region as made: a polygon, or the XOR of two regions.
struct RegionTree {
  std::vector<POINT> points;  // a polygon; empty for a combination
  int fillMode = WINDING;
  std::vector<RegionTree> parts;  // a combination's two regions
};

// A closed metafile: its recorded list with frame and description, and the EMF bytes (empty when the
// writer failed).
struct MetafileData {
  emf::Metafile recorded;
  std::vector<std::uint8_t> bytes;
};

struct GdiObject {
  GdiKind kind = GdiKind::Pen;
  bool permanent = false;  // a stock object or system brush: never freed
  bool deleted = false;
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF colour = 0;     // pen and solid brush
  int systemIndex = -1;    // a system brush's colour index
  bool nullBrush = false;  // NULL_BRUSH
  std::u16string face;
  LONG height = 0;
  LONG weight = FW_NORMAL;
  bool italic = false;
  LOGFONTW logFont{};  // every argument the font was made with (the face cut as above)
  RegionTree region;
  emf::Bitmap bitmap;
  std::shared_ptr<MetafileData> metafile;
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position{0, 0};
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  UINT textAlign = TA_TOP | TA_LEFT;
  HGDIOBJ bitmap = nullptr;  // a compatible DC's bitmap

  bool operator==(const DcState& other) const;
  bool holds(HGDIOBJ object) const {
    return pen == object || brush == object || font == object || (bitmap && bitmap == object);
  }
};

struct DeviceContext {
  bool fromWindow = false;  // GetDC gave it
  bool deleted = false;
  DcState state;
  std::vector<DcState> saved;  // oldest first; level n is saved[n - 1]
  std::shared_ptr<emf::Metafile> recording;  // a metafile DC's list, until CloseEnhMetaFile
  std::filesystem::path file;                 // where a metafile DC's bytes go at close; empty: memory only
};

class GdiTable {
 public:
  // The one table, made on first use; it registers its test reset then.
  static GdiTable& instance();

  HGDIOBJ add(const GdiObject& object);
  // A stock object by number, made on first use; null for a number the stand-in lacks.
  HGDIOBJ stock(int number);
  // The brush of a system colour, made on first use; null for an index the table lacks.
  HBRUSH systemBrush(int index);

  // The live object; for a deleted or unknown one, misuse (quiet: logged only) and null.
  GdiObject* object(HGDIOBJ handle, const char* call, bool quiet = false);
  // The live DC; for a deleted or unknown one, misuse and null.
  DeviceContext* dc(HDC handle, const char* call, bool quiet = false);
  // The object behind a handle, deleted or not, without reporting anything; null when unknown.
  const GdiObject* peek(HGDIOBJ handle) const;

  HDC addDc(bool fromWindow);
  // Ends a DC without the checks of DeleteDC (CloseEnhMetaFile).
  void endDc(HDC handle);
  // Frees an object (see DeleteObject); quiet misuse is only logged. Metafiles are freed only by
  // DeleteEnhMetaFile (metafile true), other objects only by DeleteObject.
  BOOL deleteObject(HGDIOBJ handle, bool quiet, bool metafile = false);
  // Frees a DC; fromWindow says which of ReleaseDC (true) and DeleteDC is asking.
  BOOL removeDc(HDC handle, bool fromWindow, const char* call, bool quiet);

  // Journal forms (Windows/Gdi.h): one object, a brush drawn with, a DC's state.
  std::string describe(HGDIOBJ handle) const;
  std::string describeState(const DcState& state) const;

  kvs::testing::gdi::Counts counts() const;
  void requestEndCheck();

 private:
  GdiTable() = default;
  HGDIOBJ nextHandle();
  bool isHeld(HGDIOBJ handle) const;
  std::vector<std::string> endCheck() const;
  void clear();

  std::map<HGDIOBJ, GdiObject> m_objects;
  std::map<HDC, DeviceContext> m_dcs;
  std::map<int, HGDIOBJ> m_stock;
  std::map<int, HGDIOBJ> m_systemBrushes;
  std::uintptr_t m_lastHandle = 0x20000;
  bool m_checkRequested = false;
  bool m_checkRegistered = false;
};

// The state of a live DC; null for a null DC, and after misuse for a deleted or unknown one.
DcState* StateOf(HDC dc, const char* call);

// The live object of a kind; null (after misuse for a deleted or unknown handle) otherwise.
GdiObject* ObjectOf(HGDIOBJ handle, GdiKind kind, const char* call);

// Appends a record to a metafile DC's list, with the DC's pen, brush and font resolved; nothing for
// another DC.
void RecordCall(HDC dc, const DcState& state, emf::Record record);

// The neutral forms of the objects a record carries; defaults for a handle that is no such object.
emf::Pen PenOf(HGDIOBJ handle);
emf::Brush BrushOf(HGDIOBJ handle);
emf::Font FontOf(HGDIOBJ handle);

// The brush a drawing call fills with: a brush handle or (HBRUSH)(COLOR_x + 1). Answers its journal
// form, empty (after misuse) when it is no brush.
std::string ResolveBrush(HBRUSH brush, const char* call);

}  // namespace kvs::standin
