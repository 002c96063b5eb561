// Multiline-text helpers: the split of a text into simply decorated chunks.
#include <KvxCtl/KvxMText.h>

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
