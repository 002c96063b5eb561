// The style interfaces through which the platform reads and writes a drawing's layers, text styles and
// dimension styles: IKvLayer, IKvTextStyle and IKvDimStyle.
//
// Implementation notes: each interface derives virtually from IKvObject and keeps IKvObject's
// QueryInterface and interface-id slot, and registers no interface entry; so at the interface level an
// object answers only IKvObject and IUnknown, and the implementing class answers its style id itself
// (IID_IKvLayer, IID_IKvTextStyle, IID_IKvDimStyle in KvsIds.h). Objects are allocated with KvsNew and
// freed through KvsDelete by the deleting destructor. Virtual methods are declared in the order of the
// platform's tables, one slot each, overloads included.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsDefaults.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstddef>

// ---- IKvLayer --------------------------------------------------------------------------------------
// One layer of a drawing: read in slots 0-8, set in slots 9-17 (in memory), written back by update.
// Colours are platform colour words, lineweights platform lineweights.
class IKvLayer : public virtual IKvObject {
 public:
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  ~IKvLayer() override = default;

  virtual KvsStringW GetName() = 0;  // 0
  virtual DWORD GetColor() = 0;
  virtual int GetLineWeight() = 0;
  virtual bool IsFrozen() = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsOff() = 0;
  virtual bool IsPlottable() = 0;
  virtual KvsStringW GetDescription() = 0;
  virtual KvsStringW GetLinetypeName() = 0;  // 8
  // Text setters take a wide text; a null text stands for an empty one.
  virtual void SetName(const WCHAR* name) = 0;  // 9
  virtual void SetColor(DWORD colour) = 0;
  virtual void SetLineWeight(int lineweight) = 0;
  virtual void SetFrozen(bool frozen) = 0;
  virtual void SetLocked(bool locked) = 0;
  virtual void SetOff(bool off) = 0;
  virtual void SetPlottable(bool plottable) = 0;
  virtual void SetDescription(const WCHAR* description) = 0;
  virtual void SetLinetypeName(const WCHAR* name) = 0;  // 17
  // 18: writes the layer back to the drawing. Default: not implemented (logged).
  virtual HRESULT update() { return KVS_LOGGED_NOTIMPL("IKvLayer", "update"); }
};

// ---- IKvTextStyle ----------------------------------------------------------------------------------
// One text style of a drawing. Angles are in radians.
class IKvTextStyle : public virtual IKvObject {
 public:
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  ~IKvTextStyle() override = default;

  virtual KvsStringW GetName() = 0;      // 0
  virtual KvsStringW GetFontFile() = 0;  // the TrueType typeface, or the font file of a shape font
  virtual bool IsTrueType() = 0;
  virtual bool IsItalic() = 0;
  virtual bool IsBold() = 0;
  virtual double GetHeight() = 0;          // 5: 0 when the style has no fixed height
  virtual double GetObliquingAngle() = 0;  // as set
  virtual double GetWidthFactor() = 0;     // as set
  virtual int GetCharset() = 0;
  virtual int GetPitchAndFamily() = 0;  // low 4 bits the pitch, the rest the family
  virtual bool IsBackward() = 0;        // 10
  virtual bool IsUpsideDown() = 0;
  virtual bool IsVertical() = 0;
  virtual void SetHeight(double height) = 0;  // 13
  virtual void SetObliquingAngle(double angle) = 0;
  virtual void SetWidthFactor(double factor) = 0;
  // 16: a null text leaves the name or the font file as it is.
  virtual void SetFont(const WCHAR* name, const WCHAR* fontFile) = 0;
  // 17: as SetFont for the two texts, then the font facts; the style becomes a TrueType style.
  virtual void SetTrueTypeFont(const WCHAR* name, const WCHAR* typeface, bool italic, bool bold, int charset,
                               int pitchAndFamily) = 0;
  virtual KvGePoint2d GetBaseOffset() = 0;             // 18
  virtual double GetTextWidth(const WCHAR* text) = 0;  // 19: a null or empty text measures 0.0
  // 20, 21: the angle and the factor in effect. Defaults: those as set (slots 6 and 7).
  virtual double GetEffectiveObliquingAngle() { return GetObliquingAngle(); }
  virtual double GetEffectiveWidthFactor() { return GetWidthFactor(); }
  virtual HRESULT update() = 0;  // 22: writes the style back to the drawing
};

// ---- IKvDimStyle -----------------------------------------------------------------------------------
// One dimension style of a drawing, as a getter and a setter for each of its variables (named by the
// host variable it stands for). A setter is named after its getter's stem, so SetFixedExtLineLength has
// two slots: 155 (bool) and 157 (double).
class IKvDimStyle : public virtual IKvObject {
 public:
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  ~IKvDimStyle() override = default;

  virtual KvsStringW GetName() = 0;  // 0
  // 1: reads the style's child for a kind of dimension (1 linear, 2 angular, 3 radial, 4 diameter,
  // 5 ordinate), or the style itself when there is no such child.
  virtual HRESULT LoadForKind(int kind) = 0;
  virtual int GetKind() = 0;  // 2
  // 3, 4: DIMADEC.
  virtual int GetAngularDecimals() = 0;
  virtual HRESULT SetAngularDecimals(int value) = 0;
  // 5, 6: DIMDEC.
  virtual int GetDecimals() = 0;
  virtual HRESULT SetDecimals(int value) = 0;
  // 7, 8: DIMALTD.
  virtual int GetAltDecimals() = 0;
  virtual HRESULT SetAltDecimals(int value) = 0;
  // 9, 10: DIMTDEC.
  virtual int GetToleranceDecimals() = 0;
  virtual HRESULT SetToleranceDecimals(int value) = 0;
  // 11, 12: DIMALTTD.
  virtual int GetAltToleranceDecimals() = 0;
  virtual HRESULT SetAltToleranceDecimals(int value) = 0;
  // 13, 14: DIMADEC for an angular style (kind 2), else DIMALTD with alternate units on, else DIMDEC.
  virtual int GetEffectiveDecimals() = 0;
  virtual HRESULT SetEffectiveDecimals(int value) = 0;
  // 15, 16: index 0: DIMBLK1, any other index: DIMBLK2 (platform arrow kind).
  virtual int GetArrow(int index) = 0;
  virtual HRESULT SetArrow(int index, int kind) = 0;
  // 17, 18: DIMBLK (platform arrow kind).
  virtual int GetArrowBlock() = 0;
  virtual HRESULT SetArrowBlock(int kind) = 0;
  // 19, 20: DIMSAH.
  virtual bool IsSeparateArrows() = 0;
  virtual HRESULT SetSeparateArrows(bool value) = 0;
  // 21, 22: DIMLDRBLK (platform arrow kind).
  virtual int GetLeaderArrow() = 0;
  virtual HRESULT SetLeaderArrow(int kind) = 0;
  // 23, 24: DIMASZ.
  virtual double GetArrowSize() = 0;
  virtual HRESULT SetArrowSize(double value) = 0;
  // 25, 26: DIMTXT.
  virtual double GetTextHeight() = 0;
  virtual HRESULT SetTextHeight(double value) = 0;
  // 27, 28: DIMTFAC.
  virtual double GetToleranceTextFactor() = 0;
  virtual HRESULT SetToleranceTextFactor(double value) = 0;
  // 29, 30: DIMDSEP.
  virtual WCHAR GetDecimalSeparator() = 0;
  virtual HRESULT SetDecimalSeparator(WCHAR separator) = 0;
  // 31, 32: index 0: not DIMSE1, any other index: not DIMSE2.
  virtual bool IsExtLineVisible(int index) = 0;
  virtual HRESULT SetExtLineVisible(int index, bool value) = 0;
  // 33, 34: index 0: not DIMSD1, any other index: not DIMSD2.
  virtual bool IsDimLineVisible(int index) = 0;
  virtual HRESULT SetDimLineVisible(int index, bool value) = 0;
  // 35, 36: DIMDLI.
  virtual double GetDimLineIncrement() = 0;
  virtual HRESULT SetDimLineIncrement(double value) = 0;
  // 37, 38: DIMZIN bit 4 clear.
  virtual bool IsLeadingZeroShown() = 0;
  virtual HRESULT SetLeadingZeroShown(bool value) = 0;
  // 39, 40: DIMZIN bit 8 clear.
  virtual bool IsTrailingZeroShown() = 0;
  virtual HRESULT SetTrailingZeroShown(bool value) = 0;
  // 41, 42: DIMAZIN bit 1 clear.
  virtual bool IsAngularLeadingZeroShown() = 0;
  virtual HRESULT SetAngularLeadingZeroShown(bool value) = 0;
  // 43, 44: DIMAZIN bit 2 clear.
  virtual bool IsAngularTrailingZeroShown() = 0;
  virtual HRESULT SetAngularTrailingZeroShown(bool value) = 0;
  // 45, 46: DIMALTZ bit 4 clear.
  virtual bool IsAltLeadingZeroShown() = 0;
  virtual HRESULT SetAltLeadingZeroShown(bool value) = 0;
  // 47, 48: DIMALTZ bit 8 clear.
  virtual bool IsAltTrailingZeroShown() = 0;
  virtual HRESULT SetAltTrailingZeroShown(bool value) = 0;
  // 49, 50: DIMTZIN bit 4 clear.
  virtual bool IsToleranceLeadingZeroShown() = 0;
  virtual HRESULT SetToleranceLeadingZeroShown(bool value) = 0;
  // 51, 52: DIMTZIN bit 8 clear.
  virtual bool IsToleranceTrailingZeroShown() = 0;
  virtual HRESULT SetToleranceTrailingZeroShown(bool value) = 0;
  // 53, 54: DIMALTTZ bit 4 clear.
  virtual bool IsAltToleranceLeadingZeroShown() = 0;
  virtual HRESULT SetAltToleranceLeadingZeroShown(bool value) = 0;
  // 55, 56: DIMALTTZ bit 8 clear.
  virtual bool IsAltToleranceTrailingZeroShown() = 0;
  virtual HRESULT SetAltToleranceTrailingZeroShown(bool value) = 0;
  // 57, 58: DIMZIN low bits 0 or 3.
  virtual bool IsZeroFeetSuppressed() = 0;
  virtual HRESULT SetZeroFeetSuppressed(bool value) = 0;
  // 59, 60: DIMZIN low bits 0 or 2.
  virtual bool IsZeroInchesSuppressed() = 0;
  virtual HRESULT SetZeroInchesSuppressed(bool value) = 0;
  // 61, 62: DIMTZIN low bits 0 or 3.
  virtual bool IsToleranceZeroFeetSuppressed() = 0;
  virtual HRESULT SetToleranceZeroFeetSuppressed(bool value) = 0;
  // 63, 64: DIMTZIN low bits 0 or 2.
  virtual bool IsToleranceZeroInchesSuppressed() = 0;
  virtual HRESULT SetToleranceZeroInchesSuppressed(bool value) = 0;
  // 65, 66: DIMALTZ low bits 0 or 3.
  virtual bool IsAltZeroFeetSuppressed() = 0;
  virtual HRESULT SetAltZeroFeetSuppressed(bool value) = 0;
  // 67, 68: DIMALTZ low bits 0 or 2.
  virtual bool IsAltZeroInchesSuppressed() = 0;
  virtual HRESULT SetAltZeroInchesSuppressed(bool value) = 0;
  // 69, 70: DIMALTTZ low bits 0 or 3.
  virtual bool IsAltToleranceZeroFeetSuppressed() = 0;
  virtual HRESULT SetAltToleranceZeroFeetSuppressed(bool value) = 0;
  // 71, 72: DIMALTTZ low bits 0 or 2.
  virtual bool IsAltToleranceZeroInchesSuppressed() = 0;
  virtual HRESULT SetAltToleranceZeroInchesSuppressed(bool value) = 0;
  // 73, 74: DIMTXSTY, the text style record's name.
  virtual KvsStringW GetTextStyleName() = 0;
  virtual HRESULT SetTextStyleName(const WCHAR* text) = 0;
  // 75, 76: DIMTOLJ.
  virtual int GetToleranceJustification() = 0;
  virtual HRESULT SetToleranceJustification(int value) = 0;
  // 77, 78: DIMTAD.
  virtual int GetTextVerticalPosition() = 0;
  virtual HRESULT SetTextVerticalPosition(int value) = 0;
  // 79-84: DIMSCALE, DIMLFAC, DIMALTF. Defaults: the getters answer 1.0, SetScale does nothing, the
  // other two setters are not implemented (silent).
  // 79, 80: DIMSCALE.
  virtual double GetScale() { return 1.0; }
  virtual void SetScale(double) {}
  // 81, 82: DIMLFAC.
  virtual double GetLinearFactor() { return 1.0; }
  virtual HRESULT SetLinearFactor(double) { return E_NOTIMPL; }
  // 83, 84: DIMALTF.
  virtual double GetAltFactor() { return 1.0; }
  virtual HRESULT SetAltFactor(double) { return E_NOTIMPL; }
  // 85, 86: DIMGAP.
  virtual double GetGap() = 0;
  virtual HRESULT SetGap(double value) = 0;
  // 87: the value as text with "%g" (0.5 gives "0.5", 1234567 gives "1.23457e+06").
  virtual KvsStringW FormatValue(double value) {
    KvsStringW text;
    text.Format(u"%g", value);
    return text;
  }
  // 88, 89: DIMUPT.
  virtual bool IsUserPositionedText() = 0;
  virtual HRESULT SetUserPositionedText(bool value) = 0;
  // 90, 91: DIMALT.
  virtual bool IsAltUnits() = 0;
  virtual HRESULT SetAltUnits(bool value) = 0;
  // 92, 93: DIMAPOST.
  virtual KvsStringW GetAltPrefixSuffix() = 0;
  virtual HRESULT SetAltPrefixSuffix(const WCHAR* text) = 0;
  // 94, 95: DIMPOST.
  virtual KvsStringW GetPrefixSuffix() = 0;
  virtual HRESULT SetPrefixSuffix(const WCHAR* text) = 0;
  // 96, 97: DIMATFIT.
  virtual int GetFit() = 0;
  virtual HRESULT SetFit(int value) = 0;
  // 98, 99: DIMCEN.
  virtual double GetCenterMark() = 0;
  virtual HRESULT SetCenterMark(double value) = 0;
  // 100, 101: DIMCLRT (platform colour word).
  virtual DWORD GetTextColor() = 0;
  virtual HRESULT SetTextColor(DWORD colour) = 0;
  // 102, 103: DIMCLRD (platform colour word).
  virtual DWORD GetDimLineColor() = 0;
  virtual HRESULT SetDimLineColor(DWORD colour) = 0;
  // 104, 105: DIMCLRE (platform colour word).
  virtual DWORD GetExtLineColor() = 0;
  virtual HRESULT SetExtLineColor(DWORD colour) = 0;
  // 106, 107: DIMDLE.
  virtual double GetDimLineExtension() = 0;
  virtual HRESULT SetDimLineExtension(double value) = 0;
  // 108, 109: DIMEXE.
  virtual double GetExtLineExtension() = 0;
  virtual HRESULT SetExtLineExtension(double value) = 0;
  // 110, 111: DIMEXO.
  virtual double GetExtLineOffset() = 0;
  virtual HRESULT SetExtLineOffset(double value) = 0;
  // 112, 113: DIMJUST.
  virtual int GetTextJustification() = 0;
  virtual HRESULT SetTextJustification(int value) = 0;
  // 114, 115: DIMLIM.
  virtual bool IsLimits() = 0;
  virtual HRESULT SetLimits(bool value) = 0;
  // 116, 117: DIMALTU.
  virtual int GetAltUnitFormat() = 0;
  virtual HRESULT SetAltUnitFormat(int value) = 0;
  // 118, 119: DIMAUNIT.
  virtual int GetAngularUnitFormat() = 0;
  virtual HRESULT SetAngularUnitFormat(int value) = 0;
  // 120, 121: DIMFRAC.
  virtual int GetFractionFormat() = 0;
  virtual HRESULT SetFractionFormat(int value) = 0;
  // 122, 123: DIMLUNIT.
  virtual int GetLinearUnitFormat() = 0;
  virtual HRESULT SetLinearUnitFormat(int value) = 0;
  // 124, 125: DIMLWD (platform lineweight).
  virtual int GetDimLineWeight() = 0;
  virtual HRESULT SetDimLineWeight(int lineweight) = 0;
  // 126, 127: DIMLWE (platform lineweight).
  virtual int GetExtLineWeight() = 0;
  virtual HRESULT SetExtLineWeight(int lineweight) = 0;
  // 128, 129: DIMRND.
  virtual double GetRounding() = 0;
  virtual HRESULT SetRounding(double value) = 0;
  // 130, 131: DIMALTRND.
  virtual double GetAltRounding() = 0;
  virtual HRESULT SetAltRounding(double value) = 0;
  // 132, 133: DIMSOXD.
  virtual bool IsSuppressOutsideDimLine() = 0;
  virtual HRESULT SetSuppressOutsideDimLine(bool value) = 0;
  // 134, 135: DIMTIH.
  virtual bool IsTextInsideHorizontal() = 0;
  virtual HRESULT SetTextInsideHorizontal(bool value) = 0;
  // 136, 137: DIMTIX.
  virtual bool IsTextInside() = 0;
  virtual HRESULT SetTextInside(bool value) = 0;
  // 138, 139: DIMTM.
  virtual double GetMinusTolerance() = 0;
  virtual HRESULT SetMinusTolerance(double value) = 0;
  // 140, 141: DIMTP.
  virtual double GetPlusTolerance() = 0;
  virtual HRESULT SetPlusTolerance(double value) = 0;
  // 142, 143: DIMTMOVE.
  virtual int GetTextMovement() = 0;
  virtual HRESULT SetTextMovement(int value) = 0;
  // 144, 145: DIMTOFL.
  virtual bool IsDimLineForced() = 0;
  virtual HRESULT SetDimLineForced(bool value) = 0;
  // 146, 147: DIMTOH.
  virtual bool IsTextOutsideHorizontal() = 0;
  virtual HRESULT SetTextOutsideHorizontal(bool value) = 0;
  // 148, 149: DIMTOL.
  virtual bool IsTolerance() = 0;
  virtual HRESULT SetTolerance(bool value) = 0;
  // 150, 151: DIMTSZ.
  virtual double GetTickSize() = 0;
  virtual HRESULT SetTickSize(double value) = 0;
  // 152, 153: DIMTVP.
  virtual double GetTextVerticalOffset() = 0;
  virtual HRESULT SetTextVerticalOffset(double value) = 0;
  // 154, 155: DIMFXLENON.
  virtual bool IsFixedExtLineLength() = 0;
  virtual HRESULT SetFixedExtLineLength(bool value) = 0;
  // 156, 157: DIMFXLEN.
  virtual double GetFixedExtLineLength() = 0;
  virtual HRESULT SetFixedExtLineLength(double value) = 0;
  // 158, 159: DIMJOGANG.
  virtual double GetJogAngle() = 0;
  virtual HRESULT SetJogAngle(double value) = 0;
  // 160, 161: DIMTFILL.
  virtual int GetTextFill() = 0;
  virtual HRESULT SetTextFill(int value) = 0;
  // 162, 163: DIMTFILLCLR (platform colour word).
  virtual DWORD GetTextFillColor() = 0;
  virtual HRESULT SetTextFillColor(DWORD colour) = 0;
  // 164, 165: DIMARCSYM.
  virtual int GetArcSymbol() = 0;
  virtual HRESULT SetArcSymbol(int value) = 0;
  // 166, 167: DIMLTYPE (platform linetype code).
  virtual int GetDimLinetype() = 0;
  virtual HRESULT SetDimLinetype(int linetype) = 0;
  // 168, 169: DIMLTEX1 (platform linetype code).
  virtual int GetExtLine1Linetype() = 0;
  virtual HRESULT SetExtLine1Linetype(int linetype) = 0;
  // 170, 171: DIMLTEX2 (platform linetype code).
  virtual int GetExtLine2Linetype() = 0;
  virtual HRESULT SetExtLine2Linetype(int linetype) = 0;
  // 172, 173: DIMTXTDIRECTION.
  virtual bool IsTextDirectionReversed() = 0;
  virtual HRESULT SetTextDirectionReversed(bool value) = 0;
  // 174, 175: DIMMZF.
  virtual double GetSubUnitFactor() = 0;
  virtual HRESULT SetSubUnitFactor(double value) = 0;
  // 176, 177: DIMMZS.
  virtual KvsStringW GetSubUnitSuffix() = 0;
  virtual HRESULT SetSubUnitSuffix(const WCHAR* text) = 0;
  // 178, 179: DIMALTMZF.
  virtual double GetAltSubUnitFactor() = 0;
  virtual HRESULT SetAltSubUnitFactor(double value) = 0;
  // 180, 181: DIMALTMZS.
  virtual KvsStringW GetAltSubUnitSuffix() = 0;
  virtual HRESULT SetAltSubUnitSuffix(const WCHAR* text) = 0;
};
