// The progress indicator in the host's status bar.
#include "IGate/CKvsProgress.h"

#include "GateUtils/RealToInt.h"

#include <Host/AcEd.h>
#include <Windows/Kernel.h>

#include <algorithm>

namespace {

// Short operations show no meter: it goes up only after this long since the first change.
constexpr DWORD kMeterDelayMs = 500;

std::int32_t gnLiveProgress = 0;

}  // namespace

CKvsProgress::CKvsProgress() { ++gnLiveProgress; }

CKvsProgress::~CKvsProgress() {
  --gnLiveProgress;
  m_dwFirstTick = 0;
  Stop();
}

std::int32_t CKvsProgress::LiveCount() { return gnLiveProgress; }

bool CKvsProgress::SetPos(double position) {
  m_rCurrent = position;
  // In double and saturated: an empty range or a far position must not overflow the conversion.
  const std::int32_t percent = KvRealToInt32((position - m_rLow) * 100.0 / (m_rHigh - m_rLow));
  if (percent == m_nLastPercent) return true;
  m_nLastPercent = percent;
  if (m_dwFirstTick == 0) m_dwFirstTick = GetTickCount();
  if (GetTickCount() - m_dwFirstTick <= kMeterDelayMs) return true;
  if (!m_bMeterShown) {
    m_bMeterShown = true;
    if (m_bShows) acedSetStatusBarProgressMeter(m_sCaption, 0, 100);
  }
  if (m_bShows) acedSetStatusBarProgressMeterPos(std::clamp(percent, 0, 100));
  return true;
}

bool CKvsProgress::Step(double step) {
  m_rCurrent += step;
  return SetPos(m_rCurrent);
}

void CKvsProgress::SetRange(double low, double high) {
  m_rLow = m_rCurrent = low;
  m_rHigh = high;
}

HRESULT CKvsProgress::SetCaption(const WCHAR* caption) {
  if (m_sCaption == caption) return S_OK;
  m_sCaption = caption;
  if (!m_bMeterShown) return S_OK;
  Stop();
  m_bMeterShown = true;
  if (m_bShows) {
    acedSetStatusBarProgressMeter(m_sCaption, 0, 100);
    // The last percentage may lie outside the meter's range.
    acedSetStatusBarProgressMeterPos(std::clamp(m_nLastPercent, 0, 100));
  }
  return S_OK;
}

void CKvsProgress::Stop() {
  m_bMeterShown = false;
  if (m_bShows) acedRestoreStatusBar();
}

IKvsProgress* KvCreateProgress() {
  auto* progress = new CKvsProgress;
  if (!progress) return nullptr;
  progress->SetShows(CKvsProgress::LiveCount() == 1);
  return progress;
}
