// The platform's view of the host's current viewport: world <-> device transforms, the camera, zooming
// and making objects visible, the render mode, and the graphics item that shows what the platform's
// painters draw. Every slot works on the working drawing and its current viewport.
#pragma once

#include <ikavrix.h>

#include <cstdint>

class CKvsNativeView final : public IKvsNativeView {
 public:
  CKvsNativeView() = default;
  // Removes the view's graphics item, when it has one.
  ~CKvsNativeView() override;

  // ---- Transforms (CKvsNativeView.cpp) ----
  // Each device coordinate is floor(value + 0.5), saturated to 32 bits (NaN gives 0).
  HRESULT tfmW2DC(const KvGePoint3d& world, POINT& device) override;
  HRESULT tfmDC2W(const POINT& device, KvGePoint3d& world) override;
  HRESULT getWorldToDC(KvGeMatrix3d& matrix) override;
  HRESULT getDCToWorld(KvGeMatrix3d& matrix) override;

  // ---- Camera (CKvsNativeViewCamera.cpp) ----
  HRESULT getCamera(KvGePoint3d& position, KvGePoint3d& target, KvGeVector3d& up, bool& perspective,
                    double& unitWidth) override;
  // Parallel views only: a perspective request answers E_NOTIMPL and touches no view.
  HRESULT setCamera(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& up,
                    bool perspective, double unitWidth) override;

  // ---- Sizes, window, colour (CKvsNativeView.cpp) ----
  // The pick aperture's world size at the point; 1.0 without a working database.
  double getApertureSize(const KvGePoint3d& point) override;
  // The active document's window; null without one.
  HWND getViewHWND() override;
  // The complement (24 bits) of the current background colour; 0 when the colours cannot be read.
  COLORREF getBlackWhiteColor() override;

  // ---- Zoom and visibility (CKvsNativeViewZoom.cpp) ----
  HRESULT makeObjectVisible(const kvsWorkID& id, double factor) override;
  HRESULT makeObjectsVisible(const KvsArray<kvsWorkID>& ids, double factor) override;
  HRESULT makeBoundVisible(const kvsBoundBlock& bound, double factor) override;
  HRESULT zoom(double scale) override;

  // ---- Graphics item (CKvsNativeViewUpdate.cpp) ----
  HRESULT update() override;

  // ---- Render mode (CKvsNativeViewRender.cpp) ----
  std::int32_t getViewRenderMode() override;
  // Not supported: E_NOTIMPL (logged).
  HRESULT setViewRenderMode(std::int32_t mode) override;

  // The id of the view's item in the module's graphics container manager; 0 without one.
  std::uint32_t ItemId() const { return m_itemId; }

 private:
  std::uint32_t m_itemId = 0;
};

// The device coordinate of a device-space value: floor(value + 0.5) saturated to the 32-bit range; NaN
// gives 0.
std::int32_t KvRoundToDevice(double value);
