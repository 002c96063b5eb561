// One text style of a drawing: read through the text-style cache, written back to its host record.
#include "Styles/CKvTextStyle.h"

#include "Styles/CKvTextStyleCache.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>

#include <string>

namespace {

using LPCTSTR = const WCHAR*;

constexpr int kPathLength = 1024;

}  // namespace

CKvTextStyle* CKvTextStyle::Make(const WCHAR* name, AcDbDatabase* database, bool create) {
  auto* style = new CKvTextStyle;
  style->m_stName = name ? name : u"";
  style->m_pDb = database;
  if (!gpKvTextStyleCache) return style;
  const AcGiTextStyle& host = gpKvTextStyleCache->LoadTextStyle(style->m_stName, database, create);
  style->m_dHeight = gpKvTextStyleCache->height();
  style->m_dObliquing = style->m_dStyleObliquing = gpKvTextStyleCache->obliquing();
  style->m_dWidth = style->m_dStyleWidth = gpKvTextStyleCache->width();
  style->m_bBackward = host.isBackward();
  style->m_bUpsideDown = host.isUpsideDown();
  style->m_bVertical = host.isVertical();
  return style;
}

HRESULT CKvTextStyle::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvTextStyle) {
    *ppv = static_cast<IKvTextStyle*>(this);
    AddRef();
    return S_OK;
  }
  return IKvTextStyle::QueryInterface(riid, ppv);
}

void CKvTextStyle::ReadFontFacts() {
  if (m_iCharset != -1) return;
  const ACHAR* typeface = nullptr;
  bool bold = false, italic = false;
  int charset = 1, pitchAndFamily = 0;
  if (gpKvTextStyleCache)
    gpKvTextStyleCache->LoadTextStyle(m_stName, m_pDb, false).font(typeface, bold, italic, charset, pitchAndFamily);
  if (!typeface || !*typeface) {
    m_bTrueType = false;
    m_iCharset = 1;
    return;
  }
  StoreTrueTypeFont(nullptr, typeface, italic, bold, charset, pitchAndFamily);
}

KvsStringW CKvTextStyle::GetFontFile() {
  ReadFontFacts();
  if (m_bTrueType || !m_stFont.IsEmpty() || !gpKvTextStyleCache) return m_stFont;
  const ACHAR* file = gpKvTextStyleCache->LoadTextStyle(m_stName, m_pDb, false).fileName();
  m_stFont = file ? file : u"";
  if (m_stFont.IsEmpty()) return m_stFont;
  ACHAR path[kPathLength] = {};
  if (acdbHostApplicationServices()->findFile(path, kPathLength, m_stFont, m_pDb,
                                              AcDbHostApplicationServices::kCompiledShapeFile) == Acad::eOk)
    m_stFont = path;
  return m_stFont;
}

bool CKvTextStyle::IsTrueType() {
  ReadFontFacts();
  return m_bTrueType;
}

bool CKvTextStyle::IsItalic() {
  ReadFontFacts();
  return m_bItalic;
}

bool CKvTextStyle::IsBold() {
  ReadFontFacts();
  return m_bBold;
}

int CKvTextStyle::GetCharset() {
  ReadFontFacts();
  return m_iCharset;
}

int CKvTextStyle::GetPitchAndFamily() {
  ReadFontFacts();
  return m_iPitchAndFamily;
}

void CKvTextStyle::SetHeight(double height) {
  if (height >= 0.0) m_dHeight = height;
}

void CKvTextStyle::SetWidthFactor(double factor) {
  if (factor >= 0.0) m_dWidth = factor;
}

void CKvTextStyle::SetFont(const WCHAR* name, const WCHAR* fontFile) {
  if (name) m_stName = name;
  if (fontFile) m_stFont = fontFile;
}

void CKvTextStyle::SetTrueTypeFont(const WCHAR* name, const WCHAR* typeface, bool italic, bool bold, int charset,
                                   int pitchAndFamily) {
  StoreTrueTypeFont(name, typeface, italic, bold, charset, pitchAndFamily);
  m_bFontFactsSet = true;
}

void CKvTextStyle::StoreTrueTypeFont(const WCHAR* name, const WCHAR* typeface, bool italic, bool bold, int charset,
                                     int pitchAndFamily) {
  SetFont(name, typeface);
  m_bItalic = italic;
  m_bBold = bold;
  m_iCharset = charset;
  m_iPitchAndFamily = pitchAndFamily;
  m_bTrueType = true;
}

double CKvTextStyle::GetTextWidth(const WCHAR* text) {
  if (!text || !*text || !gpKvTextStyleCache) return 0.0;
  const AcGiTextStyle& host = gpKvTextStyleCache->GetStyledTextStyle(m_stName, m_pDb, m_dHeight, 0.0, m_dWidth);
  return host.extents(text, true, -1, false, nullptr).x;
}

double CKvTextStyle::GetEffectiveObliquingAngle() {
  return m_dObliquing == CKvTextStyleCache::kNotSetAngle ? m_dStyleObliquing : m_dObliquing;
}

double CKvTextStyle::GetEffectiveWidthFactor() { return m_dWidth <= 0.0 ? m_dStyleWidth : m_dWidth; }

Acad::ErrorStatus CKvTextStyle::Write(AcDbTextStyleTableRecord* record) const {
  if (const Acad::ErrorStatus es = record->setName(m_stName); es != Acad::eOk) return es;
  if (const Acad::ErrorStatus es = record->setTextSize(m_dHeight); es != Acad::eOk) return es;
  if (m_bTrueType) {
    bool bold = m_bBold, italic = m_bItalic;
    int charset = m_iCharset, pitchAndFamily = m_iPitchAndFamily;
    // Facts the platform did not set are the record's own: the snapshot reads them through the cache,
    // which gives every TrueType style character set 1.
    const ACHAR* typeface = nullptr;
    bool recordBold = false, recordItalic = false;
    int recordCharset = 0, recordPitch = 0;
    if (!m_bFontFactsSet &&
        record->font(typeface, recordBold, recordItalic, recordCharset, recordPitch) == Acad::eOk && typeface &&
        *typeface) {
      bold = recordBold;
      italic = recordItalic;
      charset = recordCharset;
      pitchAndFamily = recordPitch;
    }
    const int pitch = pitchAndFamily & 0x0F;
    const int family = pitchAndFamily & ~0x0F;
    return record->setFont(m_stFont, bold, italic, charset, pitch | family, false);
  }
  // A style whose font file was never asked for keeps the record's (the font facts leave it empty).
  if (!m_stFont.IsEmpty()) {
    if (const Acad::ErrorStatus es = record->setFileName(m_stFont); es != Acad::eOk) return es;
  }
  // A value still at its not-set marker leaves the record's own: the markers are no real width or angle.
  if (m_dWidth > 0.0) {
    if (const Acad::ErrorStatus es = record->setXScale(m_dWidth); es != Acad::eOk) return es;
  }
  if (m_dObliquing == CKvTextStyleCache::kNotSetAngle) return Acad::eOk;
  return record->setObliquingAngle(m_dObliquing);
}

HRESULT CKvTextStyle::update() {
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF(!pDb || m_stName.IsEmpty(), E_FAIL);
  // The record's font facts first, before the record is open for write: they tell a TrueType style
  // from a shape-font one. A font set before they were read stays.
  const KvsStringW setFont = m_stFont;
  ReadFontFacts();
  if (!setFont.IsEmpty()) m_stFont = setFont;
  AcDbTextStyleTable* pTST = nullptr;
  RETERRIF(Acad::eOk != pDb->getTextStyleTable(pTST, AcDb::kForRead), E_FAIL);
  AcDbObjectId id;
  LOGERRIF(Acad::eOk != pTST->getAt((LPCTSTR)m_stName, id), E_FAIL);
  pTST->close();
  AcDbObject* pTSTR = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pTSTR, id, AcDb::kForWrite), E_FAIL);
  auto* record = AcDbTextStyleTableRecord::cast(pTSTR);
  if (!record) {
    pTSTR->close();
    RETERR(E_FAIL);
  }
  // The values are tried on a scratch record first, so a value the host refuses leaves the drawing's
  // record as it was.
  AcDbTextStyleTableRecord scratch;
  const Acad::ErrorStatus tried = Write(&scratch);
  const Acad::ErrorStatus written = tried == Acad::eOk ? Write(record) : tried;
  pTSTR->close();
  RETERRIF(written != Acad::eOk, E_FAIL);
  return S_OK;
}
