// The demo platform commands. They change the drawing only through the platform's interfaces: the
// current document's named blob and stream, the style manager's layers, and the native gate's message
// and command line. Each reports what it did, or why it failed, on the command line.
#include "DemoCommands.h"

#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KVSTypes.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>

#include <cstdio>
#include <string_view>

namespace kvs::standin::platform {

namespace {

constexpr const WCHAR* kBlobName = u"KvsDemoBlob";
constexpr const WCHAR* kStreamName = u"KvsDemoStream";
constexpr const WCHAR* kLayerName = u"KvsDemo";
constexpr std::string_view kBlobText = "platform data written by DEMOBLOB";
constexpr std::int32_t kStreamVersion = 1;
constexpr std::int32_t kStreamNumber = 28;
// A document's answer for a named blob or stream it does not hold.
constexpr HRESULT kDataNotFound = static_cast<HRESULT>(0x8004BA0C);
// The longest blob DEMOREAD prints whole.
constexpr std::int32_t kPrintedBytes = 256;

std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return Wide(text);
}

// One line on the host's command line through the native gate (slot 77).
void Say(const std::u16string& text) {
  if (gpKvNativeGate) gpKvNativeGate->Message(text.c_str());
}

// The current document (slot 3 of the document manager); empty, with a message, when there is none.
IKvDocumentPtr CurrentDocument(const char16_t* command) {
  IKvDocumentPtr document = gpKvDocManager ? gpKvDocManager->GetCurrentDocument() : IKvDocumentPtr();
  if (!document) Say(std::u16string(command) + u": no current drawing");
  return document;
}

void DemoBlob(void*) {
  IKvDocumentPtr document = CurrentDocument(u"DEMOBLOB");
  if (!document) return;
  const HRESULT hr = document->writeData(kBlobName, kBlobText.data(), static_cast<DWORD>(kBlobText.size()));
  if (FAILED(hr))
    Say(u"DEMOBLOB: writing blob " + std::u16string(kBlobName) + u" failed " + Hex(hr));
  else
    Say(u"DEMOBLOB: blob " + std::u16string(kBlobName) + u" written, " + Wide(std::to_string(kBlobText.size())) +
        u" bytes");
}

void DemoStream(void*) {
  IKvDocumentPtr document = CurrentDocument(u"DEMOSTREAM");
  if (!document) return;
  KvsStreamPtr stream;
  HRESULT hr = kvsCreateStream(stream);
  if (SUCCEEDED(hr)) hr = stream->putVersion(kStreamVersion);
  if (SUCCEEDED(hr)) hr = stream->writeString(u"platform stream");
  if (SUCCEEDED(hr)) hr = stream->writeInt(kStreamNumber);
  if (SUCCEEDED(hr)) hr = stream->writeVersionBlockEnd();
  if (SUCCEEDED(hr)) hr = document->writeCustomData(kStreamName, stream.p);
  if (FAILED(hr))
    Say(u"DEMOSTREAM: writing stream " + std::u16string(kStreamName) + u" failed " + Hex(hr));
  else
    Say(u"DEMOSTREAM: stream " + std::u16string(kStreamName) + u" written");
}

void DemoLayer(void*) {
  if (!gpKvStyleManager) {
    Say(u"DEMOLAYER: no style manager");
    return;
  }
  const HRESULT hr = gpKvStyleManager->CreateLayer(kLayerName, nullptr);
  if (FAILED(hr))
    Say(u"DEMOLAYER: making layer " + std::u16string(kLayerName) + u" failed " + Hex(hr));
  else
    Say(u"DEMOLAYER: layer " + std::u16string(kLayerName) + (hr == S_FALSE ? u" exists" : u" made"));
}

void DemoMessage(void*) { Say(u"DEMOMESSAGE: hello from the platform"); }

// Runs DEMOMESSAGE inside this command (slot 18 runs a one-word line of a running platform command at
// once) and queues DEMOLAYER (a queued line runs after this command ends).
void DemoRun(void*) {
  if (!gpKvNativeGate) return;
  Say(u"DEMORUN: running DEMOMESSAGE nested, queueing DEMOLAYER");
  gpKvNativeGate->ExecuteCommand(u"DEMOMESSAGE", true, nullptr, false);
  gpKvNativeGate->ExecuteCommand(u"DEMOLAYER", true, nullptr, true);
  Say(u"DEMORUN: done");
}

void DemoRead(void*) {
  IKvDocumentPtr document = CurrentDocument(u"DEMOREAD");
  if (!document) return;
  KvsArray<BYTE> data;
  const HRESULT hr = document->readData(kBlobName, data);
  if (hr == kDataNotFound)
    Say(u"DEMOREAD: no blob " + std::u16string(kBlobName));
  else if (FAILED(hr))
    Say(u"DEMOREAD: reading blob " + std::u16string(kBlobName) + u" failed " + Hex(hr));
  else
    Say(u"DEMOREAD: blob " + std::u16string(kBlobName) + u" = \"" +
        PrintableBytes(data.GetData(), data.GetSize(), kPrintedBytes) + u"\"");
}

struct DemoCommand {
  kvsCmdHandler handler;
  const WCHAR* name;
};

constexpr DemoCommand kCommands[] = {
    {&DemoBlob, u"DEMOBLOB"},       {&DemoStream, u"DEMOSTREAM"}, {&DemoLayer, u"DEMOLAYER"},
    {&DemoMessage, u"DEMOMESSAGE"}, {&DemoRun, u"DEMORUN"},       {&DemoRead, u"DEMOREAD"},
};

}  // namespace

HRESULT AddDemoCommands() {
  HRESULT first = S_OK;
  for (const DemoCommand& entry : kCommands) {
    // Modal commands under the platform's prefixes; the registry keeps its own copy of the record.
    kvsCmd command(entry.handler, entry.name, 0);
    const HRESULT hr = gpKvContext ? gpKvContext->AddCommand(&command) : E_FAIL;
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}

std::u16string PrintableBytes(const BYTE* data, std::int32_t size, std::int32_t maxBytes) {
  std::u16string text;
  const std::int32_t shown = size < maxBytes ? size : maxBytes;
  for (std::int32_t i = 0; i < shown; ++i) {
    const BYTE byte = data[i];
    if (byte == '\\') {
      text += u"\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char16_t>(byte);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += Wide(escape);
    }
  }
  if (shown < size) text += u"... (" + Wide(std::to_string(size)) + u" bytes)";
  return text;
}

}  // namespace kvs::standin::platform
