// GDI: a recording device-context layer. Pens, solid brushes, fonts, regions and bitmaps in a counted
// handle table, window, compatible and metafile DCs with their selections, colours, modes and saved
// states, system colours, and drawing calls journaled to "win.gdi" as the tests' oracle. Nothing is
// rendered; a metafile DC keeps a neutral list of its calls, written as EMF bytes at close.
//
// Implementation notes:
// - Handles are opaque values from a counter that only grows, so a deleted handle never names a later
//   object. Stock objects and system brushes are made once per process and never freed; deleting one
//   answers TRUE and does nothing. (HBRUSH)(COLOR_x + 1) is accepted wherever a brush is drawn with.
// - Misuse (kvs::testing::misuse, so thrown under the test main; in programs the call just fails):
//   a deleted or unknown handle passed to any call, deleting an object that a DC holds (selected, or
//   in a state kept by SaveDC), ReleaseDC of a DC GetDC did not give, DeleteDC of one it did. Texts:
//     "GDI: <Call> with a deleted <pen|brush|font|DC> handle"
//     "GDI: <Call> with an unknown handle"
//     "GDI: DeleteObject of a <pen|brush|font> still selected into a DC"
//     "GDI: ReleaseDC of a DC that GetDC did not give" / "GDI: DeleteDC of a DC that GetDC gave"
//   The reset forgets every object and DC made in the test (stock objects stay). A metafile DC ended
//   by CloseEnhMetaFile counts as deleted.
// - A new DC holds BLACK_PEN, WHITE_BRUSH and SYSTEM_FONT, text colour black, background white,
//   OPAQUE, current position 0,0. SaveDC keeps all of these; RestoreDC(n > 0) goes back to the state
//   saved at level n, RestoreDC(-k) to the k-th most recent one; both drop the later saves.
// - Journal lines ("win.gdi", kind = the call's name), with the DC's state at the time appended:
//     FillRect <l,t,r,b> <brush> | <state>
//     Rectangle <l,t,r,b> | <state>
//     MoveToEx <x,y> | <state>             LineTo <x0,y0> <x1,y1> | <state>
//     Polyline <x,y> <x,y> ... | <state>
//     TextOutW <x,y> "<text>" | <state>
//     ExtTextOutW <x,y> 0x<options> <l,t,r,b | -> "<text>" | <state>
//     DrawTextW <l,t,r,b> 0x<flags> "<text>" at <x,y> | <state>
//     AngleArc <x,y> <radius> <start> <sweep> | <state>       (degrees as %g)
//     Polygon <x,y> <x,y> ... | <state>
//     FillRgn <region> <brush> | <state>    region: "poly(<x,y> ...)" or "xor(<region>, <region>)"
//     StretchBlt <x,y,w,h> bitmap(<w>x<h>) <sx,sy,sw,sh> | <state>
//   <state> is "<pen> <brush> <font> text=#RRGGBB bk=#RRGGBB <opaque|transparent>"; a pen is
//   "pen(<solid|dash|dot|dashdot|dashdotdot|null|insideframe> <width> #RRGGBB)", a brush
//   "brush(#RRGGBB)", "brush(<COLOR_name> #RRGGBB)" for a system brush or "brush(null)", a font
//   "font("<face>" <height>[ bold][ italic])" (bold: weight 600 or more). Texts are UTF-8.
// - Text extents come from the shared text metric (Windows/TextMetric.h) in plain mode at the
//   selected font's height (|lfHeight|; 0 is 16) and width factor 1. Pixels: the metric's width and
//   height saturated to 32 bits and rounded to the nearest, halves away from zero.
// - DrawTextW: without DT_NOPREFIX "&x" shows as "x" and "&&" as "&"; the journal carries the text as
//   shown and its resolved origin: x by DT_CENTER/DT_RIGHT (else left), y by DT_VCENTER/DT_BOTTOM
//   when DT_SINGLELINE is given (else top). DT_CALCRECT sets the rectangle's right and bottom to the
//   text's extent and draws nothing. The answer is the text's height. Other flags are journaled as given.
#pragma once

#include <Windows/Types.h>

using FLOAT = float;
using RECTL = RECT;
using SIZEL = SIZE;

// ---- Colours -------------------------------------------------------------------------------
inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
inline constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>(colour >> 8 & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>(colour >> 16 & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- System colours: the fixed table ---------------------------------------------------------
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

namespace kvs::standin {
struct SystemColour {
  int index;
  const char* name;
  COLORREF colour;
};
// Every system colour the stand-in knows (index 25 has none, as on Windows).
inline constexpr SystemColour kSystemColours[] = {
    {COLOR_SCROLLBAR, "COLOR_SCROLLBAR", RGB(200, 200, 200)},
    {COLOR_BACKGROUND, "COLOR_BACKGROUND", RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, "COLOR_ACTIVECAPTION", RGB(153, 180, 209)},
    {COLOR_INACTIVECAPTION, "COLOR_INACTIVECAPTION", RGB(191, 205, 219)},
    {COLOR_MENU, "COLOR_MENU", RGB(240, 240, 240)},
    {COLOR_WINDOW, "COLOR_WINDOW", RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, "COLOR_WINDOWFRAME", RGB(100, 100, 100)},
    {COLOR_MENUTEXT, "COLOR_MENUTEXT", RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, "COLOR_WINDOWTEXT", RGB(0, 0, 0)},
    {COLOR_CAPTIONTEXT, "COLOR_CAPTIONTEXT", RGB(0, 0, 0)},
    {COLOR_ACTIVEBORDER, "COLOR_ACTIVEBORDER", RGB(180, 180, 180)},
    {COLOR_INACTIVEBORDER, "COLOR_INACTIVEBORDER", RGB(244, 247, 252)},
    {COLOR_APPWORKSPACE, "COLOR_APPWORKSPACE", RGB(171, 171, 171)},
    {COLOR_HIGHLIGHT, "COLOR_HIGHLIGHT", RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT, "COLOR_HIGHLIGHTTEXT", RGB(255, 255, 255)},
    {COLOR_BTNFACE, "COLOR_BTNFACE", RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, "COLOR_BTNSHADOW", RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, "COLOR_GRAYTEXT", RGB(109, 109, 109)},
    {COLOR_BTNTEXT, "COLOR_BTNTEXT", RGB(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT, "COLOR_INACTIVECAPTIONTEXT", RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, "COLOR_BTNHIGHLIGHT", RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, "COLOR_3DDKSHADOW", RGB(105, 105, 105)},
    {COLOR_3DLIGHT, "COLOR_3DLIGHT", RGB(227, 227, 227)},
    {COLOR_INFOTEXT, "COLOR_INFOTEXT", RGB(0, 0, 0)},
    {COLOR_INFOBK, "COLOR_INFOBK", RGB(255, 255, 225)},
    {COLOR_HOTLIGHT, "COLOR_HOTLIGHT", RGB(0, 102, 204)},
    {COLOR_GRADIENTACTIVECAPTION, "COLOR_GRADIENTACTIVECAPTION", RGB(185, 209, 234)},
    {COLOR_GRADIENTINACTIVECAPTION, "COLOR_GRADIENTINACTIVECAPTION", RGB(215, 228, 242)},
    {COLOR_MENUHILIGHT, "COLOR_MENUHILIGHT", RGB(0, 120, 215)},
    {COLOR_MENUBAR, "COLOR_MENUBAR", RGB(240, 240, 240)},
};
// The table's entry for an index; null for an index it lacks.
KVS_WINDOWS_API const SystemColour* FindSystemColour(int index);
}  // namespace kvs::standin

// The table's colour; 0 for an index it lacks.
KVS_WINDOWS_API DWORD GetSysColor(int index);
// One brush per system colour, never freed; null for an index the table lacks.
KVS_WINDOWS_API HBRUSH GetSysColorBrush(int index);

// ---- Objects ---------------------------------------------------------------------------------
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;  // RGB(192, 192, 192)
inline constexpr int GRAY_BRUSH = 2;    // RGB(128, 128, 128)
inline constexpr int DKGRAY_BRUSH = 3;  // RGB(64, 64, 64)
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int ANSI_VAR_FONT = 12;     // "MS Sans Serif" -11
inline constexpr int SYSTEM_FONT = 13;       // "System" 16
inline constexpr int DEFAULT_GUI_FONT = 17;  // "MS Shell Dlg" -11

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

// A stock object by its number; null for a number the stand-in lacks (palettes, DC pen and brush).
KVS_WINDOWS_API HGDIOBJ GetStockObject(int object);
// A pen; an unknown style is kept and journaled by its number. A negative width counts as 0.
KVS_WINDOWS_API HPEN CreatePen(int style, int width, COLORREF colour);
KVS_WINDOWS_API HBRUSH CreateSolidBrush(COLORREF colour);
// A logical font; the face name is read up to its terminator or LF_FACESIZE - 1 units. Null for a
// null argument.
KVS_WINDOWS_API HFONT CreateFontIndirectW(const LOGFONTW* font);
KVS_WINDOWS_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                                  LPCWSTR face);
// Frees a pen, brush, font, region or bitmap. FALSE for a null handle; misuse for a deleted, unknown
// or selected one.
KVS_WINDOWS_API BOOL DeleteObject(HGDIOBJ object);

// ---- Regions -----------------------------------------------------------------------------------
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// A polygon region (WINDING or ALTERNATE); null for fewer than 3 points or another mode.
KVS_WINDOWS_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// destination = source1 XOR source2 (destination may be either source); COMPLEXREGION. Any other mode,
// or a handle that is no region, answers ERROR.
KVS_WINDOWS_API int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);

// ---- Bitmaps -----------------------------------------------------------------------------------
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// A bitmap of 1 plane and 32 bits a pixel: rows from the top, each pixel blue, green, red, unused.
// Null for another format, a size below 1 or above 65535, or null bits.
KVS_WINDOWS_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies up to size bytes of the bitmap's pixels (as CreateBitmap takes them); answers the bytes copied.
KVS_WINDOWS_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
// A bitmap's BITMAP (bmBits null); 0 for another object or a short buffer.
KVS_WINDOWS_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// ---- Device contexts -------------------------------------------------------------------------
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// A DC for a window (null: the screen); null when the handle is not a window. Give it back with
// ReleaseDC.
KVS_WINDOWS_API HDC GetDC(HWND window);
// 1 when released, 0 for a null DC.
KVS_WINDOWS_API int ReleaseDC(HWND window, HDC dc);
// A memory DC with the default state; the model DC (null allowed) must be live. Free it with DeleteDC.
KVS_WINDOWS_API HDC CreateCompatibleDC(HDC dc);
KVS_WINDOWS_API BOOL DeleteDC(HDC dc);

// Selects a pen, brush, font, or (into a compatible DC) a bitmap; answers the previously selected
// object of that kind (a compatible DC starts without a bitmap: null), null on failure.
KVS_WINDOWS_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The selected object of a kind (OBJ_PEN, OBJ_BRUSH, OBJ_FONT); null for another kind.
KVS_WINDOWS_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
// Each answers the previous value (CLR_INVALID, or 0 for the mode, on failure). A mode other than
// TRANSPARENT and OPAQUE fails.
KVS_WINDOWS_API COLORREF SetTextColor(HDC dc, COLORREF colour);
KVS_WINDOWS_API COLORREF SetBkColor(HDC dc, COLORREF colour);
KVS_WINDOWS_API int SetBkMode(HDC dc, int mode);
KVS_WINDOWS_API COLORREF GetTextColor(HDC dc);
KVS_WINDOWS_API COLORREF GetBkColor(HDC dc);
KVS_WINDOWS_API int GetBkMode(HDC dc);
// Each answers the previous value, 0 on failure: a map mode outside MM_TEXT..MM_ANISOTROPIC, a
// graphics mode other than GM_COMPATIBLE and GM_ADVANCED. Alignment: GDI_ERROR on failure.
KVS_WINDOWS_API int SetMapMode(HDC dc, int mode);
KVS_WINDOWS_API int GetMapMode(HDC dc);
KVS_WINDOWS_API int SetGraphicsMode(HDC dc, int mode);
KVS_WINDOWS_API int GetGraphicsMode(HDC dc);
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;
KVS_WINDOWS_API UINT SetTextAlign(HDC dc, UINT align);
KVS_WINDOWS_API UINT GetTextAlign(HDC dc);
// The current position.
KVS_WINDOWS_API BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Saves the state (objects, colours, modes, alignment, position); answers the new save level (1 for
// the first), 0 on failure.
KVS_WINDOWS_API int SaveDC(HDC dc);
// Restores a saved state (see the notes above); FALSE for a level that was not saved.
KVS_WINDOWS_API BOOL RestoreDC(HDC dc, int savedLevel);

// ---- Drawing (journaled) -------------------------------------------------------------------------
inline constexpr UINT DT_TOP = 0x0;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_EXPANDTABS = 0x40;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
inline constexpr UINT ETO_OPAQUE = 0x2;
inline constexpr UINT ETO_CLIPPED = 0x4;

// Fills with the given brush (not the selected one); 0 on failure.
KVS_WINDOWS_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
KVS_WINDOWS_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Moves the current position; the previous one goes to *previous when given.
KVS_WINDOWS_API BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
KVS_WINDOWS_API BOOL LineTo(HDC dc, int x, int y);
// FALSE for fewer than 2 points.
KVS_WINDOWS_API BOOL Polyline(HDC dc, const POINT* points, int count);
// count is in UTF-16 units; a negative count or a null text with a count fails.
KVS_WINDOWS_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
KVS_WINDOWS_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                 const INT* dx);
// A line from the current position to the arc's start, then the arc: angles in degrees,
// counter-clockwise as GDI measures them (a point at angle a is x + r cos a, y - r sin a); a negative
// sweep turns clockwise. The current position ends at the arc's end, rounded.
KVS_WINDOWS_API BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle);
// A closed polygon outlined with the pen and filled with the brush; FALSE for fewer than 2 points.
KVS_WINDOWS_API BOOL Polygon(HDC dc, const POINT* points, int count);
// Fills a region with the given brush.
KVS_WINDOWS_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies a rectangle of the bitmap selected into source (a compatible DC) into the destination
// rectangle, stretched; a negative width or height mirrors. Only SRCCOPY; FALSE without a bitmap or
// for a source rectangle outside it.
KVS_WINDOWS_API BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                                int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
// count -1: up to the terminator. Answers the text's height, 0 on failure.
KVS_WINDOWS_API int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
// The extent of count units of text with the selected font (see the notes above).
KVS_WINDOWS_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);

// ---- Enhanced metafiles ------------------------------------------------------------------------
struct ENHMETAHEADER {
  DWORD iType;
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
};

// A metafile DC recording every call made on it. frame: the picture's rectangle in 0.01 mm (required);
// reference and file may be null (null file: kept in memory only; otherwise the bytes are also written
// there at close). Null under the fault point "win.createEnhMetaFile".
KVS_WINDOWS_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description);
// Ends the DC (using it afterwards is misuse) and answers the metafile: its recorded list, frame,
// description and EMF bytes. Null for a DC that is no metafile DC. Free it with DeleteEnhMetaFile.
KVS_WINDOWS_API HENHMETAFILE CloseEnhMetaFile(HDC dc);
KVS_WINDOWS_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// Copies the EMF bytes when buffer is given and size holds them all; answers their count (with a null
// buffer: the count needed); 0 on failure or when the metafile has no bytes (the writer failed).
KVS_WINDOWS_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
// The header of the EMF bytes (type, size, bounds, frame, signature, version, byte and record counts,
// handles, description); answers its size, or with a null header the size needed; 0 on failure.
KVS_WINDOWS_API UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);

namespace kvs::standin {
// DeleteObject for destructors (CGdiObject's): misuse is logged, never thrown.
KVS_WINDOWS_API BOOL DeleteObjectQuietly(HGDIOBJ object);
// DeleteDC for destructors, in the same way.
KVS_WINDOWS_API BOOL DeleteDCQuietly(HDC dc);
}  // namespace kvs::standin
