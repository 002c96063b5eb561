// One text style of a drawing as the platform sees it: a snapshot of the host record, written back by update.
#pragma once

#include <IKvStyles.h>

#include <Host/AcDb.h>

class AcDbTextStyleTableRecord;

class CKvTextStyle final : public IKvTextStyle {
 public:
  // A snapshot of the named style of the database (made first when create is set) through the module's
  // text-style cache; the font facts are read on first need. Starts with no reference.
  static CKvTextStyle* Make(const WCHAR* name, AcDbDatabase* database, bool create);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvTextStyle; }

  KvsStringW GetName() override { return m_stName; }
  KvsStringW GetFontFile() override;
  bool IsTrueType() override;
  bool IsItalic() override;
  bool IsBold() override;
  double GetHeight() override { return m_dHeight; }
  double GetObliquingAngle() override { return m_dObliquing; }
  double GetWidthFactor() override { return m_dWidth; }
  int GetCharset() override;
  int GetPitchAndFamily() override;
  bool IsBackward() override { return m_bBackward; }
  bool IsUpsideDown() override { return m_bUpsideDown; }
  bool IsVertical() override { return m_bVertical; }
  void SetHeight(double height) override;
  void SetObliquingAngle(double angle) override { m_dObliquing = angle; }
  void SetWidthFactor(double factor) override;
  void SetFont(const WCHAR* name, const WCHAR* fontFile) override;
  void SetTrueTypeFont(const WCHAR* name, const WCHAR* typeface, bool italic, bool bold, int charset,
                       int pitchAndFamily) override;
  KvGePoint2d GetBaseOffset() override { return KvGePoint2d(0.0, 0.0); }
  double GetTextWidth(const WCHAR* text) override;
  double GetEffectiveObliquingAngle() override;
  double GetEffectiveWidthFactor() override;
  HRESULT update() override;

 private:
  // Reads typeface, TrueType flag, italic, bold, charset, pitch and family once (while charset is -1).
  void ReadFontFacts();
  // Stores a TrueType font's facts, read or set.
  void StoreTrueTypeFont(const WCHAR* name, const WCHAR* typeface, bool italic, bool bold, int charset,
                         int pitchAndFamily);
  // Name and height; the font of a TrueType style, else the font file, width and obliquing as set.
  // Answers the first value's refusal (the values after it are not written); eOk when all are taken.
  Acad::ErrorStatus Write(AcDbTextStyleTableRecord* record) const;

  KvsStringW m_stName;
  KvsStringW m_stFont;
  bool m_bTrueType = false;
  bool m_bItalic = false;
  bool m_bBold = false;
  bool m_bBackward = false;
  bool m_bUpsideDown = false;
  bool m_bVertical = false;
  double m_dHeight = 0.0;
  double m_dObliquing = -10.0;
  double m_dStyleObliquing = 0.0;
  double m_dWidth = 0.0;
  double m_dStyleWidth = 0.0;
  int m_iCharset = -1;
  int m_iPitchAndFamily = 0;
  // The platform set the TrueType font's facts; without it, update keeps the record's own.
  bool m_bFontFactsSet = false;
  AcDbDatabase* m_pDb = nullptr;
};
