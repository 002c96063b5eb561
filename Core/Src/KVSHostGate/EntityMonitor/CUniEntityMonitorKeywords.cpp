// The entity monitor's keyword tables: the keyword setup text, the prompt and keyword list built from
// them, the keyword-only prompt and the look-ups of a keyword's texts.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/ActiveMonitors.h>
#include <EntityMonitor/KvInputHooksScope.h>
#include <KVSHostGate/ModuleEntry.h>
#include <Resources/GateStrings.h>

#include <KT/KT.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsStrings.h>

#include <Host/AcEdInput.h>
#include <Windows/CharCase.h>
#include <Windows/Strings.h>

#include <iterator>
#include <vector>

namespace {

constexpr std::int32_t kParamKeepLocalKeywords = 1054;  // format-2 local texts are shown as written
constexpr int kKeywordBufferSize = 256;

KvsStringW WithoutSpaces(KvsStringW text) {
  text.Replace(u" ", u"");
  return text;
}

// The index of the first keyword with the identifier, -1 when none.
int IndexOfId(const KvsArray<std::int32_t>& ids, std::int32_t id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return i;
  return -1;
}

bool EndsWith(const KvsStringW& text, const KvsStringW& tail) {
  return !tail.IsEmpty() && text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

// Removes every trailing ch, but never the prompt's first character (its leading line feed).
void TrimTrailing(KvsStringW& text, WCHAR ch) {
  int length = text.GetLength();
  while (length > 1 && text.GetAt(length - 1) == ch) --length;
  if (length < text.GetLength()) text = text.Left(length);
}

// A prompt without keywords that ends with a default in angle brackets gets the separator word before
// it ("Specify point <10>" becomes "Specify point or <10>"), unless the word is there already or the
// bracket opens too close to the start.
void InsertOrBeforeDefault(KvsStringW& prompt, const KvsStringW& orWord) {
  if (!EndsWith(prompt, u">")) return;
  const int open = prompt.ReverseFind(u'<');
  if (open <= orWord.GetLength()) return;
  const int at = open - 1;
  if (at >= orWord.GetLength() && prompt.Mid(at - orWord.GetLength(), orWord.GetLength()) == orWord) return;
  prompt = prompt.Left(at) + orWord + prompt.Mid(at);
}

bool DefaultParamSet(std::int32_t id) {
  return gpKvDefParamManager && gpKvDefParamManager->GetDefParam(id, 0x8000, 0);
}

// Keeps a monitor on top of the active monitors for one scope.
class ActiveMonitorEntry {
 public:
  explicit ActiveMonitorEntry(IEntityMonitor* monitor) : m_monitor(monitor) {
    gActiveMonitors.push_back(KvActiveMonitor{monitor, false, nullptr});
  }
  ~ActiveMonitorEntry() {
    for (auto entry = gActiveMonitors.rbegin(); entry != gActiveMonitors.rend(); ++entry) {
      if (entry->monitor != m_monitor) continue;
      gActiveMonitors.erase(std::next(entry).base());
      return;
    }
  }
  ActiveMonitorEntry(const ActiveMonitorEntry&) = delete;
  ActiveMonitorEntry& operator=(const ActiveMonitorEntry&) = delete;

 private:
  IEntityMonitor* m_monitor;
};

// One host keyword call with the monitor on top of the active monitors and the input hooks in place;
// the hooks installed here are removed again afterwards. An exception out of the host is logged and
// counts as a failed input, so the platform never sees it.
int AskHost(IEntityMonitor* monitor, DWORD flags, const KvsStringW& keywordList, const KvsStringW& prompt,
            KvsStringW& answer) {
  acedInitGet(static_cast<int>(flags), keywordList);
  KvInputHooksScope hooks(true);
  gCapturedMenuText.Empty();
  gCapturedDynamicInputText.Empty();
  ActiveMonitorEntry active(monitor);
  WCHAR buffer[kKeywordBufferSize] = {};
  int status = RTERROR;
  try {
    status = acedGetKword(prompt, buffer, kKeywordBufferSize);
  } catch (...) {
    TraceToDebugMonitor("CUniEntityMonitor::GetKeywordInput::acedGetKword() failed", KVS_CATEGORY_TRACE,
                        KVS_COLOUR_ERROR, __FILE__, __LINE__);
    status = RTERROR;
  }
  answer = buffer;
  return status;
}

// The pieces of text between the separators, empty ones included ("a//b" is three pieces).
std::vector<KvsStringW> SplitKeepingEmpty(const KvsStringW& text, WCHAR separator) {
  std::vector<KvsStringW> pieces;
  int start = 0;
  for (int i = 0; i <= text.GetLength(); ++i) {
    if (i < text.GetLength() && text.GetAt(i) != separator) continue;
    pieces.push_back(text.Mid(start, i - start));
    start = i + 1;
  }
  return pieces;
}

}  // namespace

KvsStringW CUniEntityMonitor::DeriveGlobalKeyword(const WCHAR* text) {
  if (!text) return KvsStringW();
  while (*text && !IsCharUpperW(*text)) ++text;
  const WCHAR* end = text;
  while (*end && IsCharUpperW(*end)) ++end;
  return KvsStringW(text, static_cast<int>(end - text));
}

void CUniEntityMonitor::ClearKeywordSetup() {
  m_inputFlags = 0;
  m_keywordIds.RemoveAll();
  m_localKeywords.RemoveAll();
  m_globalKeywords.RemoveAll();
  m_defaultKeywordId = -1;
  m_markedKeywordId = -1;
}

// The splits at ";" and at line feeds drop empty pieces, so "0\nHide\nHide\n" is the three pieces of one
// keyword; the format-2 items keep theirs.
HRESULT CUniEntityMonitor::SetCommands(DWORD inputFlags, const WCHAR* keywordSetup) {
  if (KtGetProfileInt(u"vost3d", u"testem", 0) != 0)
    KvsLogRecord(__FILE__, __LINE__)
        .Append(u"CUniEntityMonitor::SetCommands")
        .Append(u", stCommands = ")
        .Append(keywordSetup ? keywordSetup : u"");
  ClearKeywordSetup();
  m_inputFlags = inputFlags;
  if (!keywordSetup || !*keywordSetup) return S_OK;

  const std::vector<KvsStringW> parts = KvsStringW(keywordSetup).Split(u";");
  if (parts.empty()) return E_INVALIDARG;
  const bool format1 = parts[0] == u"1";
  if (!format1 && parts[0] != u"2") return E_FAIL;
  if (parts.size() < (format1 ? 3u : 4u)) return E_INVALIDARG;
  m_defaultKeywordId = parts[1].ToInt();
  if (!format1) m_markedKeywordId = parts[2].ToInt();
  auto add = [this](const KvsStringW& id, const KvsStringW& local, const KvsStringW& global) {
    m_keywordIds.Add(id.ToInt());
    m_localKeywords.Add(local);
    m_globalKeywords.Add(global);
  };
  const bool keepLocalTexts = !format1 && DefaultParamSet(kParamKeepLocalKeywords);
  for (std::size_t i = format1 ? 2 : 3; i < parts.size(); ++i) {
    if (format1) {
      // id \n local \n global
      const std::vector<KvsStringW> pieces = parts[i].Split(u"\n");
      if (pieces.size() == 3) add(pieces[0], pieces[1], pieces[2]);
      continue;
    }
    // id / local [/ global]; empty pieces count, so an item with an empty local text is skipped.
    const std::vector<KvsStringW> pieces = SplitKeepingEmpty(parts[i], u'/');
    if (pieces.size() < 2 || pieces[1].IsEmpty()) continue;
    KvsStringW local = pieces[1];
    KvsStringW global = pieces.size() > 2 ? pieces[2] : KvsStringW();
    if (global.IsEmpty()) {
      global = DeriveGlobalKeyword(local);
    } else if (!keepLocalTexts) {
      local.MakeLower();
      const KvsStringW shortcut = DeriveGlobalKeyword(global);
      if (!shortcut.IsEmpty()) {
        local += u" ";
        local += shortcut;
      }
    }
    if (global.IsEmpty()) {
      global = local;
      global.MakeUpper();
    }
    add(pieces[0], local, global);
  }

  if (IndexOfId(m_keywordIds, -1) >= 0) {
    const DWORD flags = m_inputFlags;
    ClearKeywordSetup();
    m_inputFlags = flags;
    return E_INVALIDARG;
  }
  if (IndexOfId(m_keywordIds, m_defaultKeywordId) < 0) m_defaultKeywordId = -1;
  if (IndexOfId(m_keywordIds, m_markedKeywordId) < 0) m_markedKeywordId = -1;
  return S_OK;
}

void CUniEntityMonitor::BuildPrompt(KvsStringW& prompt, KvsStringW& keywordList, const WCHAR* rawPrompt,
                                    bool withDirections) const {
  const KvsStringW orWord(LoadModuleString(kvs::gate::IDS_KEYWORD_OR).GetString());
  keywordList.Empty();
  const KvsStringW raw(rawPrompt);
  int lead = 0;
  while (lead < raw.GetLength() && raw.GetAt(lead) == u'\n') ++lead;
  prompt = u"\n";
  prompt += raw.Mid(lead);
  TrimTrailing(prompt, u'\n');
  TrimTrailing(prompt, u':');
  TrimTrailing(prompt, u' ');
  if (EndsWith(prompt, orWord)) prompt = prompt.Left(prompt.GetLength() - orWord.GetLength());

  if (m_keywordIds.GetSize() == 0) {
    InsertOrBeforeDefault(prompt, orWord);
    prompt += u":";
    return;
  }
  bool bracket = false;
  for (int i = 0; i < m_keywordIds.GetSize(); ++i) {
    if (!keywordList.IsEmpty()) keywordList += u" ";
    keywordList += WithoutSpaces(m_localKeywords[i]);
    if (m_keywordIds[i] <= 0 || m_keywordIds[i] == m_markedKeywordId) continue;
    if (bracket) {
      prompt += u"/";
    } else {
      prompt += orWord;
      prompt += u" [";
      bracket = true;
    }
    prompt += m_localKeywords[i];
  }
  // CANCEL always follows the caller's keywords, so a host status right after them is a cancel.
  const bool directions = withDirections && !m_directionKeywordList.IsEmpty();
  keywordList += keywordList.IsEmpty() ? u"CANCEL" : u" CANCEL";
  if (directions) {
    keywordList += u" ";
    keywordList += m_directionKeywordList;
  }
  keywordList += u" _";
  for (int i = 0; i < m_globalKeywords.GetSize(); ++i) {
    keywordList += u" ";
    keywordList += WithoutSpaces(m_globalKeywords[i]);
  }
  keywordList += u" CANCEL";
  if (directions) {
    keywordList += u" ";
    keywordList += m_directionKeywordList;
  }
  if (bracket) prompt += u"]";

  auto appendShown = [&](std::int32_t id, const WCHAR* open, const WCHAR* close) {
    const int index = IndexOfId(m_keywordIds, id);
    if (index < 0) return;
    if (!bracket) {
      prompt += orWord;
      prompt += u" ";
    }
    prompt += open;
    prompt += m_localKeywords[index];
    prompt += close;
  };
  appendShown(m_markedKeywordId, u"(", u")");
  appendShown(m_defaultKeywordId, u"<", u">");
  prompt += u":";
}

HRESULT CUniEntityMonitor::GetKeywordInput(const WCHAR* prompt) {
  BuildPrompt(m_prompt, m_keywordList, prompt ? prompt : u"", false);
  m_keywordText.Empty();
  m_lastKeywordId = -1;
  const bool strict = !(m_inputFlags & kAcceptAnyWord);
  m_state = 1;
  KvsStringW answer;
  int status = RTERROR;
  for (;;) {
    status = AskHost(this, m_inputFlags | kAcceptAnyWord, m_keywordList, m_prompt, answer);
    if (status == RTNONE) {
      // Enter takes the default keyword.
      const int index = IndexOfId(m_keywordIds, m_defaultKeywordId);
      if (index >= 0) {
        answer = m_globalKeywords[index];
        status = RTNORM;
      }
      break;
    }
    if (status != RTNORM) break;
    // A click on the dynamic-input window, or else a pick from the context menu, names the keyword by
    // the text it shows, whatever the host answered.
    int index = -1;
    if (!gCapturedDynamicInputText.IsEmpty() &&
        FindStringNoCase(m_localKeywords, gCapturedDynamicInputText, index))
      answer = m_globalKeywords[index];
    if (!HasStringNoCase(m_globalKeywords, answer) && !gCapturedMenuText.IsEmpty() &&
        FindStringNoCase(m_localKeywords, gCapturedMenuText, index))
      answer = m_globalKeywords[index];
    if (!strict || HasStringNoCase(m_globalKeywords, answer) || HasStringNoCase(m_localKeywords, answer))
      break;
    acutPrintf(u"%s", LoadModuleString(kvs::gate::IDS_INVALID_KEYWORD).GetString());
  }
  m_state = 0;
  // The keyword of the answer, whatever its letter case, is reported by its identifier and global text.
  int index = -1;
  if (FindStringNoCase(m_globalKeywords, answer, index) || FindStringNoCase(m_localKeywords, answer, index)) {
    m_lastKeywordId = m_keywordIds[index];
    m_keywordText = m_globalKeywords[index];
  } else {
    m_lastKeywordId = -1;
    m_keywordText = answer;
  }
  if (!(m_inputFlags & kKeepKeywordSetup)) ClearKeywordSetup();
  if (status == RTNORM) return S_OK;
  return status == RTNONE ? S_FALSE : E_FAIL;
}

HRESULT CUniEntityMonitor::GetKeyword(std::int32_t& id, KvsStringW* text) {
  id = m_lastKeywordId;
  if (m_keywordText.IsEmpty()) return S_FALSE;
  if (text) *text = m_keywordText;
  return S_OK;
}

KvsStringW CUniEntityMonitor::GetKeywordText(std::int32_t id, bool local) {
  const int index = IndexOfId(m_keywordIds, id);
  if (index < 0) return KvsStringW();
  return local ? m_localKeywords[index] : m_globalKeywords[index];
}
