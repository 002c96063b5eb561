// The error and warning sinks and the trace functions, each with its own monitor channel.
#include <KvsDebug.h>
#include <KvsMonitorChannels.h>

#include <optional>
#include <utility>

namespace {

// The sinks' monitor channels, each made on its first line and forgotten by ForgetDebugMonitorChannels.
enum Sink { kTraceA, kTraceW, kLog, kLogA, kSinkCount };

std::optional<DebugMonitorChannel> gChannels[kSinkCount];

DebugMonitorChannel& ChannelOf(Sink sink) {
  if (!gChannels[sink]) gChannels[sink].emplace();
  return *gChannels[sink];
}

// Formats the sink's line: "<PREFIX> '<text>'" without a code, "<PREFIX>(<hex>) '<text>'" with one.
template <class Char>
KvsStringT<Char> SinkLine(HRESULT hr, const Char* text, const Char* plainFormat, const Char* codeFormat) {
  const KvsStringT<Char> textString(text);
  KvsStringT<Char> line;
  if (hr == KVS_NO_CODE)
    line.Format(plainFormat, textString.GetString());
  else
    line.Format(codeFormat, hr, textString.GetString());
  return line;
}

}  // namespace

void ForgetDebugMonitorChannels() {
  for (std::optional<DebugMonitorChannel>& channel : gChannels) channel.reset();
}

void ReportError(HRESULT hr, const WCHAR* text, const char* file, int line) {
  ++g_KtErrorCount;
  SendLogRecord(SinkLine<WCHAR>(hr, text, u"ERROR '%s'", u"ERROR(%X) '%s'"), KVS_CATEGORY_SINK,
                KVS_COLOUR_ERROR, file, line);
}

void ReportWarning(HRESULT hr, const WCHAR* text, const char* file, int line) {
  ++g_KtWarningCount;
  SendLogRecord(SinkLine<WCHAR>(hr, text, u"WARNING '%s'", u"WARNING(%X) '%s'"), KVS_CATEGORY_SINK,
                KVS_COLOUR_WARNING, file, line);
}

void ReportErrorA(HRESULT hr, const char* text, const char* file, int line) {
  ++g_KtErrorCount;
  SendLogRecordA(SinkLine<char>(hr, text, "ERROR '%s'", "ERROR(%X) '%s'"), KVS_CATEGORY_SINK,
                 KVS_COLOUR_ERROR, file, line);
}

bool TraceToDebugMonitor(const char* text, DWORD category, COLORREF colour, const char* file, int line) {
  DebugMonitorChannel& channel = ChannelOf(kTraceA);
  if (!channel.Window()) return false;
  return channel.SendA(text, file, line, category, colour);
}

bool TraceToDebugMonitorW(const WCHAR* text, DWORD category, COLORREF colour, const char* file, int line) {
  DebugMonitorChannel& channel = ChannelOf(kTraceW);
  if (!channel.Window()) return false;
  return channel.Send(text, file, line, category, colour);
}

bool SendLogRecord(KvsStringW text, DWORD category, COLORREF colour, const char* file, int line) {
  DebugMonitorChannel& channel = ChannelOf(kLog);
  bool sent = false;
  if (channel.Window()) sent = channel.Send(text.GetString(), file, line, category, colour);
  text.Empty();
  return sent;
}

bool SendLogRecordA(KvsStringA text, DWORD category, COLORREF colour, const char* file, int line) {
  DebugMonitorChannel& channel = ChannelOf(kLogA);
  bool sent = false;
  if (channel.Window()) sent = channel.SendA(text.GetString(), file, line, category, colour);
  text.Empty();
  return sent;
}
