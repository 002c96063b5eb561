// The progress indicator the gate hands out: a meter in the host's status bar, put up only once an
// operation has run for more than half a second.
#pragma once

#include <IKvObjects.h>

#include <cstdint>

class CKvsProgress : public IKvsProgress {
 public:
  CKvsProgress();
  ~CKvsProgress() override;

  // Moves to the position; the meter goes up on the first change of percentage more than 500 ms after
  // the first one. Always true.
  bool SetPos(double position) override;
  // Moves by the step from the current position. Always true.
  bool Step(double step) override;
  // The range of positions; the current position moves to its start.
  void SetRange(double low, double high) override;
  // A new caption; a meter that is up is put up again under it.
  HRESULT SetCaption(const WCHAR* caption) override;
  // Takes the meter down.
  void Stop() override;

  // Whether the indicator writes to the host's status bar.
  bool Shows() const { return m_bShows; }
  void SetShows(bool shows) { m_bShows = shows; }

  // The number of live progress objects of the module.
  static std::int32_t LiveCount();

 private:
  bool m_bShows = true;
  std::int32_t m_nLastPercent = 0;
  double m_rLow = 0.0;
  double m_rHigh = 100.0;
  double m_rCurrent = 0.0;
  KvsStringW m_sCaption;
  DWORD m_dwFirstTick = 0;  // tick count of the first change of percentage; 0 while none
  bool m_bMeterShown = false;
};

// A new progress object (one reference) that writes to the status bar only when no other progress
// object is alive, so nested operations do not fight over the one meter; null when memory runs out.
IKvsProgress* KvCreateProgress();
