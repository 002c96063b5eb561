// KT's stream-ids watcher base: the thread's current watcher, which platform streams tell about every
// work id they write or read.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

class IKvObject;
struct kvsWorkID;

// Start pushes the watcher on the thread's stack of watchers and makes it current; Stop pops it, so
// the watcher started before it is current again. While a watcher is current, platform streams call:
// - OnReadBegin when a read starts at the beginning of the stream's data, OnReadEnd when a read leaves
//   the read position at the end of the data (the answers are not looked at);
// - OnId for each work id they write, OnIdRead for each work id they read (by default OnId), with the
//   id's reference flags (0xFFFFFFFF: none). The watcher may change or clear the id; the stream writes
//   or hands out the id as the watcher left it. A failure answer fails the stream's operation.
//
// Slots, in declaration order: 0 the destructor, 1 OnReadBegin, 2 OnReadEnd, 3-4 KT's own
// (placeholders), 5 OnId, 6 OnIdRead.
class KT_API KtStreamIdsWatcher {
 public:
  KtStreamIdsWatcher() = default;
  KtStreamIdsWatcher(const KtStreamIdsWatcher&) = delete;
  KtStreamIdsWatcher& operator=(const KtStreamIdsWatcher&) = delete;
  // A watcher destroyed while started is taken off the stack (misuse, logged without throwing).
  virtual ~KtStreamIdsWatcher();

  virtual HRESULT OnReadBegin(IKvObject* stream);        // S_OK
  virtual HRESULT OnReadEnd(IKvObject* stream);          // S_OK
  virtual HRESULT _ktSlot3();                            // E_NOTIMPL
  virtual HRESULT _ktSlot4();                            // E_NOTIMPL
  virtual HRESULT OnId(kvsWorkID& id, DWORD flags);      // S_OK
  virtual HRESULT OnIdRead(kvsWorkID& id, DWORD flags);  // OnId(id, flags)

  // Starting a watcher that is already started, or stopping one that is not the current watcher, is
  // misuse.
  void Start();
  void Stop();
  bool IsStarted() const { return m_started; }

  // The thread's current watcher; null when none is started.
  static KtStreamIdsWatcher* Current();

 private:
  bool m_started = false;
};

// While one lives, no watcher is current: streams tell nobody about the ids they meet. A reader checks
// a whole read under it first and repeats the read with the watcher only when the check passed, so a
// read that fails tells the watcher nothing. Quiet scopes nest; a watcher started inside one is current
// until it stops.
class KT_API KtStreamIdsQuiet {
 public:
  KtStreamIdsQuiet();
  ~KtStreamIdsQuiet();
  KtStreamIdsQuiet(const KtStreamIdsQuiet&) = delete;
  KtStreamIdsQuiet& operator=(const KtStreamIdsQuiet&) = delete;
};
