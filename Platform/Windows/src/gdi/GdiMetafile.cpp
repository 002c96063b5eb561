// GDI metafiles: metafile DCs recording a neutral list, closing into EMF bytes, the header and the bits,
// and the test helpers that dump the list and write the bytes.
#include <Windows/FileReplace.h>
#include <Windows/Gdi.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "gdi/GdiTable.h"

#include <cstdio>
#include <cstring>
#include <fstream>

using kvs::standin::GdiKind;
using kvs::standin::GdiObject;
using kvs::standin::GdiTable;
namespace emf = kvs::standin::emf;

namespace {

// Records drawing on a metafile DC as a list of neutral records and turns that list into EMF
// bytes. CreateEnhMetaFileW attaches an empty recording to a new DC, RecordCall appends to it, and
// CloseEnhMetaFile moves it out, ends the DC and runs the EMF writer. The metafile object then
// holds both forms: the bits call, the header call and writeMetafile read the bytes, while
// dumpMetafile formats the list through RecordLine.
constexpr std::size_t kHeaderSize = 88;  // the ENHMETAHEADER fields the stand-in answers

// Red sits in the lowest byte of a COLORREF, so 0x0000FF prints as #FF0000. The masks keep each
// part to two digits, which makes the text exactly fill the buffer with its terminator.
std::string Colour(std::uint32_t colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  return buffer;
}

std::string PointText(const emf::Point& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

std::string PointsText(const std::vector<emf::Point>& points) {
  std::string text;
  for (const emf::Point& point : points) text += (text.empty() ? "" : " ") + PointText(point);
  return text;
}

// Six significant digits without trailing zeros: 45.0 prints as 45 and 22.5 as 22.5, which keeps
// dumped lines short and stable.
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string PenText(const emf::Pen& pen) {
  static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe"};
  // A style outside the named range prints as its number, so 7 gives "7" and the array is never
  // read past its end.
  const std::string style =
      pen.style >= 0 && pen.style < static_cast<int>(std::size(names)) ? names[pen.style] : std::to_string(pen.style);
  return "pen(" + style + " " + std::to_string(pen.width) + " " + Colour(pen.colour) + ")";
}

std::string BrushText(const emf::Brush& brush) {
  return brush.hollow ? std::string("brush(null)") : "brush(" + Colour(brush.colour) + ")";
}

std::string FontText(const emf::Font& font) {
  return "font(\"" + kvs::testing::text(font.face) + "\" h=" + std::to_string(font.height) +
         " w=" + std::to_string(font.width) + " esc=" + std::to_string(font.escapement) +
         " orient=" + std::to_string(font.orientation) + " weight=" + std::to_string(font.weight) +
         " italic=" + std::to_string(font.italic) + " underline=" + std::to_string(font.underline) +
         " strikeout=" + std::to_string(font.strikeOut) + " charset=" + std::to_string(font.charSet) +
         " out=" + std::to_string(font.outPrecision) + " clip=" + std::to_string(font.clipPrecision) +
         " quality=" + std::to_string(font.quality) + " pitch=" + std::to_string(font.pitchAndFamily) + ")";
}

std::string BoxText(const emf::Rect& box) {
  return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) + "," +
         std::to_string(box.bottom);
}

std::string Drawn(const emf::Record& record) {
  return " | " + PenText(record.pen) + " " + BrushText(record.brush) + " " + FontText(record.font);
}

std::string RecordLine(const emf::Record& record) {
  using emf::Op;
  switch (record.op) {
    case Op::SetMapMode: return "SetMapMode " + std::to_string(record.value);
    case Op::SetGraphicsMode: return "SetGraphicsMode " + std::to_string(record.value);
    case Op::SetTextAlign: return "SetTextAlign " + std::to_string(record.value);
    case Op::SetTextColor: return "SetTextColor " + Colour(static_cast<std::uint32_t>(record.value));
    case Op::SetBkColor: return "SetBkColor " + Colour(static_cast<std::uint32_t>(record.value));
    case Op::SetBkMode: return std::string("SetBkMode ") + (record.value == TRANSPARENT ? "transparent" : "opaque");
    case Op::SaveDC: return "SaveDC";
    case Op::RestoreDC: return "RestoreDC " + std::to_string(record.value);
    // A move draws nothing, so no pen, brush or font follows. The record must carry at least one
    // point here, as it must for the other cases that read points[0].
    case Op::MoveTo: return "MoveToEx " + PointText(record.points[0]);
    case Op::LineTo: return "LineTo " + PointText(record.points[0]) + Drawn(record);
    case Op::Polyline: return "Polyline " + PointsText(record.points) + Drawn(record);
    case Op::Polygon: return "Polygon " + PointsText(record.points) + Drawn(record);
    case Op::AngleArc:
      return "AngleArc " + PointText(record.points[0]) + " " + std::to_string(record.radius) + " " +
             Number(record.startDegrees) + " " + Number(record.sweepDegrees) + Drawn(record);
    case Op::TextOut:
      return "TextOutW " + PointText(record.points[0]) + " \"" + kvs::testing::text(record.text) + "\"" + Drawn(record);
    case Op::ExtTextOut:
      return "ExtTextOutW " + PointText(record.points[0]) + " " + std::to_string(record.value) + " " +
             (record.boxed ? BoxText(record.destination) : std::string("-")) + " \"" +
             kvs::testing::text(record.text) + "\"" + Drawn(record);
    case Op::Rectangle: return "Rectangle " + PointsText(record.points) + Drawn(record);
    // Fills print the brush alone, the one RecordCall leaves as the caller set it.
    case Op::FillRect: return "FillRect " + PointsText(record.points) + " " + BrushText(record.brush);
    case Op::FillRegion: {
      std::string loops;
      // Each loop gets its own parentheses, so two triangles print as (0,0 4,0 4,4) (1,1 2,1 2,2).
      for (const auto& loop : record.polygons) loops += (loops.empty() ? "(" : " (") + PointsText(loop) + ")";
      return "FillRgn " + loops + " " + BrushText(record.brush);
    }
    case Op::StretchBlt:
      return "StretchBlt " + BoxText(record.destination) + " bitmap(" + std::to_string(record.bitmap.width) + "x" +
             std::to_string(record.bitmap.height) + ") " + BoxText(record.source) + Drawn(record);
  }
  return {};
}

// EMF stores numbers with the low byte first: the bytes 01 02 00 00 give 0x0201, or 513. Building
// the value by shifts makes it independent of the host's byte order and alignment. The caller must
// make sure that four bytes exist from the given offset.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// ObjectOf reports an unknown or deleted handle as misuse under the given call name. The returned
// pointer is borrowed from the table's object, so it must not be kept past the deletion of the
// metafile.
kvs::standin::MetafileData* MetafileOf(HENHMETAFILE metafile, const char* call) {
  GdiObject* found = kvs::standin::ObjectOf(metafile, GdiKind::Metafile, call);
  return found ? found->metafile.get() : nullptr;
}

}  // namespace

namespace kvs::standin {

// Uses peek, so a bad handle is not reported here. An unknown handle or one of another kind gives
// a default pen, while a deleted pen still gives its old values.
emf::Pen PenOf(HGDIOBJ handle) {
  const GdiObject* found = GdiTable::instance().peek(handle);
  if (!found || found->kind != GdiKind::Pen) return {};
  return emf::Pen{found->penStyle, found->penWidth, found->colour};
}

emf::Brush BrushOf(HGDIOBJ handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  // Win32 lets a brush handle be a system colour index plus one, so the value 6 means index 5.
  // This must be tried before the table lookup, because such a value is not a table handle.
  if (value >= 1 && value <= 32)
    if (const SystemColour* entry = FindSystemColour(static_cast<int>(value) - 1)) return emf::Brush{entry->colour, false};
  const GdiObject* found = GdiTable::instance().peek(handle);
  if (!found || found->kind != GdiKind::Brush) return {};
  return emf::Brush{found->colour, found->nullBrush};
}

emf::Font FontOf(HGDIOBJ handle) {
  const GdiObject* found = GdiTable::instance().peek(handle);
  if (!found || found->kind != GdiKind::Font) return {};
  const LOGFONTW& logFont = found->logFont;
  emf::Font font;
  // A stock font sets its face and height on the object itself and leaves logFont at its defaults.
  // Those fields are therefore read from the object, and only the rest from logFont.
  font.height = found->height;
  font.width = logFont.lfWidth;
  font.escapement = logFont.lfEscapement;
  font.orientation = logFont.lfOrientation;
  font.weight = found->weight;
  font.italic = found->italic ? 1 : 0;
  font.underline = logFont.lfUnderline;
  font.strikeOut = logFont.lfStrikeOut;
  font.charSet = logFont.lfCharSet;
  font.outPrecision = logFont.lfOutPrecision;
  font.clipPrecision = logFont.lfClipPrecision;
  font.quality = logFont.lfQuality;
  font.pitchAndFamily = logFont.lfPitchAndFamily;
  font.face = found->face;
  return font;
}

void RecordCall(HDC dc, const DcState& state, emf::Record record) {
  // The quiet lookup logs a bad handle instead of throwing. A DC without a recording is ignored,
  // so this does nothing for an ordinary DC.
  DeviceContext* context = GdiTable::instance().dc(dc, "record", true);
  if (!context || !context->recording) return;
  // Handles are turned into values at the time of the call. The DC may select other tools, and
  // these ones may be deleted, before the metafile is closed.
  record.pen = PenOf(state.pen);
  // The two fill operations bring their own brush in the record; overwriting it with the DC's
  // selected brush would lose the colour they fill with.
  if (record.op != emf::Op::FillRegion && record.op != emf::Op::FillRect) record.brush = BrushOf(state.brush);
  record.font = FontOf(state.font);
  context->recording->records.push_back(std::move(record));
}

}  // namespace kvs::standin

// Every check that can refuse the call runs before the DC is added, so a failed call leaves
// nothing in the table for the end check to find.
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  if (!frame) return nullptr;
  // A null reference DC is accepted, but one that is given must be live.
  if (reference && !GdiTable::instance().dc(reference, "CreateEnhMetaFileW")) return nullptr;
  if (file && !kvs::standin::ToPosixPath(file)) return nullptr;
  if (kvs::testing::faults().check("win.createEnhMetaFile")) return nullptr;
  auto recording = std::make_shared<emf::Metafile>();
  recording->frame = emf::Rect{frame->left, frame->top, frame->right, frame->bottom};
  if (description) recording->description = description;
  GdiTable& table = GdiTable::instance();
  const HDC dc = table.addDc(false);
  kvs::standin::DeviceContext* context = table.dc(dc, "CreateEnhMetaFileW");
  // The recording is what makes this a metafile DC: RecordCall and CloseEnhMetaFile test for it,
  // and removeDc refuses a DC that has one.
  context->recording = std::move(recording);
  if (file) context->file = *kvs::standin::ToPosixPath(file);
  return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  if (!dc) return nullptr;
  GdiTable& table = GdiTable::instance();
  kvs::standin::DeviceContext* context = table.dc(dc, "CloseEnhMetaFile");
  if (!context || !context->recording) return nullptr;
  auto data = std::make_shared<kvs::standin::MetafileData>();
  // The recording and the file path must be taken before endDc, which erases the context or drops
  // its recording. The context pointer must not be used after that call.
  data->recorded = std::move(*context->recording);
  const std::filesystem::path file = context->file;
  table.endDc(dc);
  // The fault check comes first, so an injected fault skips the writer altogether.
  const bool written = !kvs::testing::faults().check("win.emfWriter") && emf::WriteEmf(data->recorded, data->bytes);
  if (!written) {
    // Empty bytes are the sign of a failed writer, so anything partly written is dropped. The
    // close still returns a handle: its bits and header calls answer 0, but its record list can be
    // dumped. The file is not written either, since the step below needs bytes.
    data->bytes.clear();
    if (kvs::testing::active()) kvs::testing::record("win.gdi", "CloseEnhMetaFile", "the EMF writer failed: no bytes");
  }
  // A file that cannot be written fails the close, as the system's call does: no metafile is made.
  if (!file.empty() && !data->bytes.empty() &&
      !kvs::standin::ReplaceFileBytes(
          file, std::string_view(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size()))) {
    std::string why = "cannot write " + file.string();
    // The reason is an errno value for strerror; zero means there is none to add, and the message
    // stays without it.
    if (const int reason = kvs::standin::TakeReplaceError()) why += std::string(": ") + std::strerror(reason);
    if (kvs::testing::active()) kvs::testing::record("win.gdi", "CloseEnhMetaFile", why);
    // The DC has already ended at this point, so the caller cannot close it a second time.
    return nullptr;
  }
  GdiObject made;
  made.kind = GdiKind::Metafile;
  made.metafile = std::move(data);
  return static_cast<HENHMETAFILE>(table.add(made));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (!metafile || !MetafileOf(metafile, "DeleteEnhMetaFile")) return FALSE;
  // The last argument says that a metafile is expected; without it the table would refuse this
  // kind. The middle one keeps misuse loud.
  return GdiTable::instance().deleteObject(metafile, false, true);
}

// Meant to be called twice: a null buffer returns the byte count, then a buffer of at least that
// size receives the bytes. A short buffer gets nothing, so a size of 100 for 108 bytes returns 0
// and leaves the buffer untouched.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
  const kvs::standin::MetafileData* data = MetafileOf(metafile, "GetEnhMetaFileBits");
  if (!data || data->bytes.empty()) return 0;
  const auto count = static_cast<UINT>(data->bytes.size());
  if (!buffer) return count;
  if (size < count) return 0;
  std::memcpy(buffer, data->bytes.data(), count);
  return count;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  const kvs::standin::MetafileData* data = MetafileOf(metafile, "GetEnhMetaFileHeader");
  // The last field below is read at offset 84 and ends at byte 87, so this check keeps all the
  // reads in bounds. It also turns away a metafile whose writer failed.
  if (!data || data->bytes.size() < kHeaderSize) return 0;
  // A null header asks for the size to allocate, in the same way as the bits call.
  if (!header) return sizeof(ENHMETAHEADER);
  if (size < sizeof(ENHMETAHEADER)) return 0;
  const std::vector<std::uint8_t>& bytes = data->bytes;
  auto signedAt = [&bytes](std::size_t at) { return static_cast<LONG>(ReadU32(bytes, at)); };
  *header = ENHMETAHEADER{};
  // The offsets follow the EMF header layout, not the layout of the struct in memory. Fields that
  // are not read here keep the zero from the reset above.
  header->iType = ReadU32(bytes, 0);
  header->nSize = ReadU32(bytes, 4);
  header->rclBounds = RECTL{signedAt(8), signedAt(12), signedAt(16), signedAt(20)};
  header->rclFrame = RECTL{signedAt(24), signedAt(28), signedAt(32), signedAt(36)};
  header->dSignature = ReadU32(bytes, 40);
  header->nVersion = ReadU32(bytes, 44);
  header->nBytes = ReadU32(bytes, 48);
  header->nRecords = ReadU32(bytes, 52);
  // This field is 16 bits wide and is followed by two reserved bytes, which is why the next read
  // starts at 60 and not at 58.
  header->nHandles = static_cast<WORD>(bytes[56] | bytes[57] << 8);
  header->nDescription = ReadU32(bytes, 60);
  header->offDescription = ReadU32(bytes, 64);
  header->nPalEntries = ReadU32(bytes, 68);
  header->szlDevice = SIZEL{signedAt(72), signedAt(76)};
  header->szlMillimeters = SIZEL{signedAt(80), signedAt(84)};
  return sizeof(ENHMETAHEADER);
}

namespace kvs::testing::gdi {

std::vector<std::string> dumpMetafile(HENHMETAFILE metafile) {
  const GdiObject* found = GdiTable::instance().peek(metafile);
  // A metafile deleted during a test keeps its entry but loses its data, so the last condition
  // gives an empty list for it.
  if (!found || found->kind != GdiKind::Metafile || !found->metafile) return {};
  std::vector<std::string> lines;
  for (const emf::Record& record : found->metafile->recorded.records) lines.push_back(RecordLine(record));
  return lines;
}

bool writeMetafile(HENHMETAFILE metafile, const std::filesystem::path& file) {
  const GdiObject* found = GdiTable::instance().peek(metafile);
  if (!found || found->kind != GdiKind::Metafile || !found->metafile || found->metafile->bytes.empty()) return false;
  const std::vector<std::uint8_t>& bytes = found->metafile->bytes;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The flush pushes buffered bytes out before the state is read. A failed open or write leaves
  // the stream in a failed state, so this one result covers them too.
  return static_cast<bool>(out.flush());
}

}  // namespace kvs::testing::gdi
