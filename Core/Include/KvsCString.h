// The platform string with the framework's CString: equality, and arrays of CString.
//
// Conversions need nothing here: a KvsStringW takes a CString's text through KT's assignment from a
// wide text (s = c, or KvsStringW s(c)), and a CString a KvsStringW's (c = s, or CString c(s)).
#pragma once

#include <KT/KT.h>
#include <KvsArray.h>
#include <MFC/Afx.h>
#include <Windows/Strings.h>

#include <type_traits>

// Equal: the same length and a case-sensitive comparison (lstrcmpW) of 0.
inline bool operator==(const KvsStringW& s, const CString& c) {
  return s.GetLength() == c.GetLength() && lstrcmpW(s.GetString(), c.GetString()) == 0;
}
inline bool operator==(const CString& c, const KvsStringW& s) {
  return s == c;
}
inline bool operator!=(const KvsStringW& s, const CString& c) {
  return !(s == c);
}
inline bool operator!=(const CString& c, const KvsStringW& s) {
  return !(s == c);
}

// A CString is one pointer to its text, so arrays may move it as raw bytes.
template <>
struct KvsIsRawMovable<CString> : std::true_type {};
