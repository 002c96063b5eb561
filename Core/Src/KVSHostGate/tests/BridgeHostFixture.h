// Event bridge test fixture: the documents fixture with the bridge's per-command state cleared, the
// dispatcher's journal as lines, and the bridge registered as editor reactor for a scope.
#pragma once

#include "DocumentTestFixture.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/EventBridgeRows.h"

#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

class BridgeTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    gEventsCaller.m_nCommandDepth = 0;
    Clear();
  }
  void TearDown() override {
    gEventsCaller.m_nCommandDepth = 0;
    DocumentTest::TearDown();
  }

  static void Clear() {
    for (const char* channel : {"kvxctl.dispatcher", "kvtyp.objmgr", "host.reactors", "host.events"})
      kvs::testing::journal(channel).clear();
  }
  // The calls the dispatcher journaled, "<method> <arguments>".
  static std::vector<std::string> Dispatched() { return kvs::testing::journal("kvxctl.dispatcher").lines(); }
  // The lines of a channel whose kind is the given one.
  static std::vector<std::string> Calls(const char* channel, const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal(channel).lines())
      if (line == kind || line.rfind(kind + " ", 0) == 0) lines.push_back(line);
    return lines;
  }
  // A document's work id as the dispatcher journals it.
  static std::string IdText(IKvDocument* document) {
    WCHAR buffer[40] = {};
    StringFromGUID2(document->getWorkID().guid, buffer, 40);
    return kvs::standin::ToUtf8(buffer);
  }
};

// The bridge as editor reactor for the life of the scope.
struct EditorReactorScope {
  EditorReactorScope() { AddEditorReactor(); }
  ~EditorReactorScope() { RemoveEditorReactor(); }
  EditorReactorScope(const EditorReactorScope&) = delete;
  EditorReactorScope& operator=(const EditorReactorScope&) = delete;
};

}  // namespace kvs::testing::gate
