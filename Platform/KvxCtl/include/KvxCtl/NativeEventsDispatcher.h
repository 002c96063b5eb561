// The platform's fan-out of the host events the event bridge forwards: the dispatcher that
// GetNativeEventsDispatcher answers, and the sinks advised to it.
//
// Positions in the table (the same in the sink and the dispatcher):
//   0  OnCommand(name, start)          a command or modeless operation starts (1) or ends (0)
//   1  OnDocumentBound(document, isNew)
//   2  OnDocumentToBeDestroyed(document)
//   3  OnDocumentActivated(document)
//   4  _slot4
//   5  OnBeginSave(document, fileName)
//   6  OnSaveComplete(document, fileName)
//   7  OnSelectionChanged(ids)
//   8-11 _slot8 to _slot11
//   12 OnUndo()                        13 OnRedo()
//   14 ResolveMissingFile(path)        the path in and out; S_OK when a path was supplied
//   15 OnDocumentDestroyed(fileName)
//   16 OnLayoutToBeRemoved(document)
//   17 OnEvent(code, database, document)
//   18 OnQuit(code)                    0 quit begins, 1 quit aborted, 2 quit will start
//   19 OnGroupEdit(ids, point)         several objects to edit together; S_OK when the platform did
#pragma once

#include <KvxCtl/KvxCtl.h>

#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsStrings.h>

#include <cstdint>
#include <vector>

class IKvDocument;

// A receiver of the forwarded host events; every member does nothing and answers S_OK unless
// overridden. Not reference counted: whoever advises a sink keeps it alive until it is unadvised.
class KVS_KVXCTL_API NativeEventsSink {
 public:
  virtual HRESULT OnCommand(const WCHAR* /*name*/, std::int32_t /*start*/) { return S_OK; }
  virtual HRESULT OnDocumentBound(IKvDocument* /*document*/, std::int32_t /*isNew*/) { return S_OK; }
  virtual HRESULT OnDocumentToBeDestroyed(IKvDocument* /*document*/) { return S_OK; }
  virtual HRESULT OnDocumentActivated(IKvDocument* /*document*/) { return S_OK; }
  virtual HRESULT _slot4() { return S_OK; }
  virtual HRESULT OnBeginSave(IKvDocument* /*document*/, const WCHAR* /*fileName*/) { return S_OK; }
  virtual HRESULT OnSaveComplete(IKvDocument* /*document*/, const WCHAR* /*fileName*/) { return S_OK; }
  virtual HRESULT OnSelectionChanged(const KvsArray<kvsWorkID>& /*ids*/) { return S_OK; }
  virtual HRESULT _slot8() { return S_OK; }
  virtual HRESULT _slot9() { return S_OK; }
  virtual HRESULT _slot10() { return S_OK; }
  virtual HRESULT _slot11() { return S_OK; }
  virtual HRESULT OnUndo() { return S_OK; }
  virtual HRESULT OnRedo() { return S_OK; }
  virtual HRESULT ResolveMissingFile(KvsStringW& /*path*/) { return S_FALSE; }
  virtual HRESULT OnDocumentDestroyed(const WCHAR* /*fileName*/) { return S_OK; }
  virtual HRESULT OnLayoutToBeRemoved(IKvDocument* /*document*/) { return S_OK; }
  // code 0: (host database, platform document) of a drawing just opened; 9, 10, 11, 30: (null, null).
  virtual HRESULT OnEvent(std::int32_t /*code*/, void* /*database*/, IKvDocument* /*document*/) { return S_OK; }
  virtual HRESULT OnQuit(std::int32_t /*code*/) { return S_OK; }
  virtual HRESULT OnGroupEdit(const KvsArray<kvsWorkID>& /*ids*/, const KvGePoint3d& /*point*/) { return E_NOTIMPL; }

 protected:
  ~NativeEventsSink() = default;
};

// The recording dispatcher, one for the process. Each call is journaled to "kvxctl.dispatcher" as
// "<method> <arguments>" (a document as its work id or "null", a selection as its count and ids, names
// quoted, the database as "db" or "null"), then handed to the sinks advised when the call starts that
// are still advised at their turn, in advise order; their answers are not used. Method 14 answers from
// the script (a KvxAnswer: its answer as the HRESULT, its text as the path when that is S_OK) when the
// next script event is one, otherwise S_FALSE with the path unchanged; the sinks get the path as it
// came in. The KvxCtl reset unadvises every sink.
class KVS_KVXCTL_API NativeEventsDispatcher final : public NativeEventsSink {
 public:
  HRESULT OnCommand(const WCHAR* name, std::int32_t start) override;
  HRESULT OnDocumentBound(IKvDocument* document, std::int32_t isNew) override;
  HRESULT OnDocumentToBeDestroyed(IKvDocument* document) override;
  HRESULT OnDocumentActivated(IKvDocument* document) override;
  HRESULT _slot4() override;
  HRESULT OnBeginSave(IKvDocument* document, const WCHAR* fileName) override;
  HRESULT OnSaveComplete(IKvDocument* document, const WCHAR* fileName) override;
  HRESULT OnSelectionChanged(const KvsArray<kvsWorkID>& ids) override;
  HRESULT _slot8() override;
  HRESULT _slot9() override;
  HRESULT _slot10() override;
  HRESULT _slot11() override;
  HRESULT OnUndo() override;
  HRESULT OnRedo() override;
  HRESULT ResolveMissingFile(KvsStringW& path) override;
  HRESULT OnDocumentDestroyed(const WCHAR* fileName) override;
  HRESULT OnLayoutToBeRemoved(IKvDocument* document) override;
  HRESULT OnEvent(std::int32_t code, void* database, IKvDocument* document) override;
  HRESULT OnQuit(std::int32_t code) override;
  // Journaled "OnGroupEdit <count> <ids> <x,y,z>" and fanned out; answers the script's KvxAnswer code
  // when the next script event is one, otherwise E_NOTIMPL (no group editor).
  HRESULT OnGroupEdit(const KvsArray<kvsWorkID>& ids, const KvGePoint3d& point) override;

  // Adding a sink twice keeps one entry (S_FALSE); E_POINTER for null. Removing one that is not
  // advised answers S_FALSE.
  HRESULT Advise(NativeEventsSink* sink);
  HRESULT Unadvise(NativeEventsSink* sink);
  const std::vector<NativeEventsSink*>& Sinks() const { return m_sinks; }
  void UnadviseAll() { m_sinks.clear(); }

 private:
  template <class Call>
  void FanOut(Call&& call);
  std::vector<NativeEventsSink*> m_sinks;
};

extern "C" {
// The process's dispatcher; null while a test makes it missing (KvxCtl/Testing/KvxCtlTesting.h).
KVS_KVXCTL_API NativeEventsDispatcher* GetNativeEventsDispatcher();
// Stamps the document's version: journaled "KvWriteDocumentVersion <document>"; writes nothing, S_OK.
KVS_KVXCTL_API HRESULT KvWriteDocumentVersion(IKvDocument* document);
}
