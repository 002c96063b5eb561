// The stream-ids watcher base: the thread's stack of started watchers.
#include <KT/KtWatcher.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "object/KtObjectMisuse.h"

namespace {

// The started watchers of this thread, the current one last; a null entry is a quiet scope.
std::vector<KtStreamIdsWatcher*>& Stack() {
  thread_local std::vector<KtStreamIdsWatcher*> stack;
  return stack;
}

// Under the test main, a test starts with no watcher (one left started by an earlier test is dropped).
void EnsureReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::KT, "kt.watchers", [] { Stack().clear(); });
}

}  // namespace

KtStreamIdsWatcher::~KtStreamIdsWatcher() {
  if (!m_started) return;
  auto& stack = Stack();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
  kvs::standin::kt::ReportObjectMisuse("KtStreamIdsWatcher: destroyed while started");
}

HRESULT KtStreamIdsWatcher::OnReadBegin(IKvObject*) {
  return S_OK;
}
HRESULT KtStreamIdsWatcher::OnReadEnd(IKvObject*) {
  return S_OK;
}
HRESULT KtStreamIdsWatcher::_ktSlot3() {
  return E_NOTIMPL;
}
HRESULT KtStreamIdsWatcher::_ktSlot4() {
  return E_NOTIMPL;
}
HRESULT KtStreamIdsWatcher::OnId(kvsWorkID&, DWORD) {
  return S_OK;
}
HRESULT KtStreamIdsWatcher::OnIdRead(kvsWorkID& id, DWORD flags) {
  return OnId(id, flags);
}

void KtStreamIdsWatcher::Start() {
  EnsureReset();
  if (m_started) kvs::testing::misuse("KtStreamIdsWatcher: Start of a started watcher");
  Stack().push_back(this);
  m_started = true;
}

void KtStreamIdsWatcher::Stop() {
  auto& stack = Stack();
  if (!m_started || stack.empty() || stack.back() != this)
    kvs::testing::misuse("KtStreamIdsWatcher: Stop of a watcher that is not the current one");
  stack.pop_back();
  m_started = false;
}

KtStreamIdsWatcher* KtStreamIdsWatcher::Current() {
  const auto& stack = Stack();
  return stack.empty() ? nullptr : stack.back();
}

KtStreamIdsQuiet::KtStreamIdsQuiet() {
  EnsureReset();
  Stack().push_back(nullptr);
}

KtStreamIdsQuiet::~KtStreamIdsQuiet() {
  auto& stack = Stack();
  const auto quiet = std::find(stack.rbegin(), stack.rend(), nullptr);
  if (quiet == stack.rend()) return;  // dropped by a test reset
  stack.erase(std::next(quiet).base());
}
