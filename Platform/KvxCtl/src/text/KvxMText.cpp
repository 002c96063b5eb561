// Multiline-text helpers: the split of a text into simply decorated chunks.
#include <KvxCtl/KvxMText.h>

#include <KvTyp/KvTypFormattedText.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The chunk built so far goes to the list unless it is empty.
void Flush(KvSimpleChunk& chunk, KvsArray<KvSimpleChunk>& chunks) {
  if (chunk.text.IsEmpty()) return;
  chunks.Add(chunk);
  chunk.text.Empty();
}

// The decoration a toggle letter switches, null for any other letter.
bool* Toggle(KvSimpleChunk& chunk, WCHAR letter) {
  switch (letter) {
    case u'L':
    case u'l':
      return &chunk.underline;
    case u'O':
    case u'o':
      return &chunk.overline;
    case u'K':
    case u'k':
      return &chunk.strikeThrough;
    default:
      return nullptr;
  }
}

}  // namespace

HRESULT ConvertRawMTextToSimpleChunks(const WCHAR* text, KvsArray<KvSimpleChunk>& chunks) {
  chunks.RemoveAll();
  if (!text) return E_POINTER;
  KvSimpleChunk chunk;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p != u'\\' || !p[1]) {
      chunk.text += *p;
      continue;
    }
    bool* decoration = Toggle(chunk, p[1]);
    if (!decoration) {
      // An escaped backslash or another code: kept, and its second character is not read as a toggle.
      chunk.text += p[0];
      chunk.text += p[1];
      ++p;
      continue;
    }
    Flush(chunk, chunks);
    *decoration = p[1] >= u'A' && p[1] <= u'Z';
    ++p;
  }
  Flush(chunk, chunks);
  return S_OK;
}

namespace {

// The value of a code from p up to its ";" (or the text's end); p moves past the ";".
KvsStringW CodeValue(const WCHAR*& p) {
  KvsStringW value;
  while (*p && *p != u';') value += *p++;
  if (*p == u';') ++p;
  return value;
}

// A number written in the value; false when it does not read or is not finite.
bool ReadNumber(const KvsStringW& value, double& number, bool& factor) {
  std::string narrow;
  for (const WCHAR* c = value.GetString(); c && *c; ++c) {
    if (*c > 0x7F) return false;
    narrow += static_cast<char>(*c);
  }
  factor = !narrow.empty() && (narrow.back() == 'x' || narrow.back() == 'X');
  if (factor) narrow.pop_back();
  if (narrow.empty()) return false;
  char* end = nullptr;
  number = std::strtod(narrow.c_str(), &end);
  return end && *end == '\0' && std::isfinite(number);
}

}  // namespace

HRESULT ConvertRawMTextToSimpleChunks(const WCHAR* text, KvsArray<KvSimpleChunk>& chunks, IKvFormattedText* format) {
  chunks.RemoveAll();
  if (!text || !format) return E_POINTER;
  KvSimpleChunk chunk;
  chunk.height = format->GetDefaultTextHeight();
  chunk.color = format->GetDefaultColor();
  chunk.font = format->GetDefaultTextStyle();
  // A look code ends the chunk so far: the chunks before it keep their values.
  const auto look = [&](auto&& change) {
    Flush(chunk, chunks);
    change();
  };
  for (const WCHAR* p = text; *p;) {
    if (*p == u'{' || *p == u'}') {
      ++p;
      continue;
    }
    if (*p != u'\\' || !p[1]) {
      chunk.text += *p++;
      continue;
    }
    const WCHAR code = p[1];
    if (bool* decoration = Toggle(chunk, code)) {
      Flush(chunk, chunks);
      *decoration = code >= u'A' && code <= u'Z';
      p += 2;
      continue;
    }
    if (code == u'H' || code == u'W' || code == u'Q' || code == u'C') {
      p += 2;
      const KvsStringW value = CodeValue(p);
      double number = 0.0;
      bool factor = false;
      if (!ReadNumber(value, number, factor)) continue;
      look([&] {
        if (code == u'H')
          chunk.height = factor ? chunk.height * number : number;
        else if (code == u'W')
          chunk.widthFactor = number;
        else if (code == u'Q')
          chunk.oblique = number;
        else if (number >= 0 && number <= 256 && number == std::floor(number))
          chunk.colorIndex = static_cast<std::int32_t>(number);
      });
      continue;
    }
    if (code == u'F' || code == u'f') {
      p += 2;
      KvsStringW value = CodeValue(p);
      const int bar = value.Find(u'|');
      if (bar >= 0) value = value.Left(bar);
      look([&] { chunk.font = value; });
      continue;
    }
    // An escaped character or another code: kept as written.
    chunk.text += p[0];
    chunk.text += p[1];
    p += 2;
  }
  Flush(chunk, chunks);
  return S_OK;
}
