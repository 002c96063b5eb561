// The dimension style snapshot: its object part, reading a kind's child style and formatting values.
#include "Dimensions/CKvDimStyle.h"

#include <algorithm>

namespace {

// The child style suffix of a dimension kind; none for a kind without children.
const WCHAR* KindSuffix(int kind) {
  switch (kind) {
    case 1:
      return u"$0";  // linear
    case 2:
      return u"$2";  // angular
    case 3:
      return u"$4";  // radial
    case 4:
      return u"$3";  // diameter
    case 5:
      return u"$6";  // ordinate
    default:
      return u"";
  }
}

constexpr int kAngularKind = 2;
// Precision bounds of the formatted value: the decimals come from a drawing.
constexpr int kMaxDecimals = 16;

}  // namespace

HRESULT CKvDimStyle::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvDimStyle) {
    *ppv = static_cast<IKvDimStyle*>(this);
    AddRef();
    return S_OK;
  }
  return IKvDimStyle::QueryInterface(riid, ppv);
}

HRESULT CKvDimStyle::LoadForKind(int kind) {
  const KvsStringW base = m_stName;
  KvsStringW child = base;
  child += KindSuffix(kind);
  if (FAILED(ReadDimStyle(child)) && FAILED(ReadDimStyle(base))) return E_FAIL;
  m_kind = kind;
  return S_OK;
}

int CKvDimStyle::GetEffectiveDecimals() {
  if (m_kind == kAngularKind) return m_values.m_DIMADEC;
  return m_values.m_DIMALT ? m_values.m_DIMALTD : m_values.m_DIMDEC;
}

KvsStringW CKvDimStyle::FormatValue(double value) {
  KvsStringW text;
  text.Format(u"%.*f", std::clamp(GetEffectiveDecimals(), 0, kMaxDecimals), value);

  bool leadingShown = m_values.m_IsLeadingZeroShown;
  bool trailingShown = m_values.m_IsTrailingZeroShown;
  if (m_kind == kAngularKind) {
    leadingShown = m_values.m_IsAngularLeadingZeroShown;
    trailingShown = m_values.m_IsAngularTrailingZeroShown;
  } else if (m_values.m_DIMALT) {
    leadingShown = m_values.m_IsAltLeadingZeroShown;
    trailingShown = m_values.m_IsAltTrailingZeroShown;
  }

  int point = text.Find(u'.');
  if (point >= 0 && !trailingShown) {
    int length = text.GetLength();
    while (length > 0 && text.GetAt(length - 1) == u'0') --length;
    if (length > 0 && text.GetAt(length - 1) == u'.') --length;
    text = text.Left(length);
  }
  const int before = text.GetLength();
  text.TrimLeft();
  if (point >= 0) point -= before - text.GetLength();
  if (point < 0) return text;
  // The leading zero goes only while a fraction follows it, so that zero itself stays "0".
  const bool hasPoint = point < text.GetLength() && text.GetAt(point) == u'.';
  if (hasPoint && point > 0 && !leadingShown && text.GetAt(0) == u'0') {
    text = text.Mid(1);
    --point;
  }
  if (hasPoint) text.SetAt(point, m_values.m_DIMDSEP);
  return text;
}
