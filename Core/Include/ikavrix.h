// The platform's view, transaction and event-sink interfaces: IKvsTransactionManager (the
// platform's transactions on the working drawing), IKvEventsSink (the platform's own events) and
// IKvsNativeView (a document's view of the host's current viewport).
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTyp.h>
#include <KvsArray.h>
#include <KvsDefaults.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

// Types named by reference only.
class IKvDocument;
class kvsBoundBlock;

// The parameter record the platform passes to its sinks, its fields in this order: the parameter
// number, the answer code of a value request and the value.
struct KvsEventParam {
  std::int32_t m_nParam = 0;
  HRESULT m_hr = S_OK;
  KVSVariant m_value;
};

// ---- IKvsTransactionManager -----------------------------------------------------------------------
// The platform's transaction manager (gpKvTransManager): nested transactions on the working drawing
// and the display refresh that waits for them. A plain table without id or reference counting; the
// implementation is a module global and is never deleted through the interface. Every default
// answers without a monitor line.
struct IKvsTransactionManager {
  // Starts (or nests) a transaction on the working drawing.
  virtual HRESULT StartTransaction() { return E_NOTIMPL; }
  // Not supported by the platform's transaction managers.
  virtual HRESULT _slot1() { return E_NOTIMPL; }
  // Ends one level of the working drawing's transaction.
  virtual HRESULT EndTransaction() { return E_NOTIMPL; }
  // Refreshes the host display now, or when the working drawing's transaction ends.
  virtual HRESULT UpdateDisplay() { return E_NOTIMPL; }
  // The nesting depth of the working drawing's transaction; 0 by default.
  virtual std::int32_t GetTransactionCount() { return 0; }
  virtual HRESULT _slot5() { return E_NOTIMPL; }

 protected:
  IKvsTransactionManager() = default;
  ~IKvsTransactionManager() = default;
};

// ---- IKvEventsSink --------------------------------------------------------------------------------
// A receiver of the platform's own events, advised to the platform context. A plain table of 30
// operations without id or reference counting, and one byte that construction sets to 1. Slot 0
// answers true by default; every other default answers E_NOTIMPL without a monitor line. Slots the
// system never implements keep numbered names.
struct IKvEventsSink {
  IKvEventsSink() = default;

  virtual bool _slot0() { return true; }
  virtual HRESULT _slot1() { return E_NOTIMPL; }
  virtual HRESULT _slot2() { return E_NOTIMPL; }
  virtual HRESULT _slot3() { return E_NOTIMPL; }
  virtual HRESULT _slot4() { return E_NOTIMPL; }
  virtual HRESULT _slot5() { return E_NOTIMPL; }
  virtual HRESULT _slot6() { return E_NOTIMPL; }
  virtual HRESULT _slot7() { return E_NOTIMPL; }
  virtual HRESULT _slot8() { return E_NOTIMPL; }
  virtual HRESULT _slot9() { return E_NOTIMPL; }
  virtual HRESULT _slot10() { return E_NOTIMPL; }
  virtual HRESULT _slot11() { return E_NOTIMPL; }
  virtual HRESULT _slot12() { return E_NOTIMPL; }
  virtual HRESULT _slot13() { return E_NOTIMPL; }
  virtual HRESULT _slot14() { return E_NOTIMPL; }
  virtual HRESULT _slot15() { return E_NOTIMPL; }
  virtual HRESULT _slot16() { return E_NOTIMPL; }
  virtual HRESULT _slot17() { return E_NOTIMPL; }
  // A platform system event: its code, the parameter record it concerns (may be null) and an extra
  // argument whose meaning depends on the code.
  virtual HRESULT OnSystemEvent(std::int32_t /*code*/, KvsEventParam* /*param*/, void* /*extra*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT _slot19() { return E_NOTIMPL; }
  // The platform asks for the pending object updates to be applied now.
  virtual HRESULT ApplyPendingUpdates() { return E_NOTIMPL; }
  virtual HRESULT _slot21() { return E_NOTIMPL; }
  virtual HRESULT _slot22() { return E_NOTIMPL; }
  // Validates a new value of a parameter of a document; *result receives the verdict, parent is the
  // window a message would be shown over.
  virtual HRESULT ValidateParam(IKvDocument* /*document*/, KvsEventParam* /*param*/, HWND /*parent*/,
                                HRESULT* /*result*/, const KVSVariant& /*value*/) {
    return E_NOTIMPL;
  }
  // A parameter of a document took a new value.
  virtual HRESULT OnParamChanged(IKvDocument* /*document*/, KvsEventParam* /*param*/,
                                 const KVSVariant& /*value*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT _slot25() { return E_NOTIMPL; }
  virtual HRESULT _slot26() { return E_NOTIMPL; }
  virtual HRESULT _slot27() { return E_NOTIMPL; }
  virtual HRESULT _slot28() { return E_NOTIMPL; }
  virtual HRESULT _slot29() { return E_NOTIMPL; }

  // The sink's one byte; 1 from construction.
  BYTE m_bSinkFlag = 1;

 protected:
  ~IKvEventsSink() = default;
};

// ---- IKvsNativeView ------------------------------------------------------------------------------
// A platform document's view of the host's current viewport: transforms between world and device
// coordinates, the camera, zooming and making objects visible, and the view's render mode.
//
// Every default but the pixel size sends "Method IKvsNativeView::<name> is not implemented" to the
// debug monitor; out values are written before the line is sent. getPixelSize's body belongs to the
// platform library (KvTyp), so the class's table and type data live there too; the class is exported
// so that callers built with hidden visibility bind to them. The view answers a query for its own id,
// then passes it to IKvObject; it registers no interface entry.
class KVS_KVTYP_API IKvsNativeView : public virtual IKvObject {
 public:
  IKvsNativeView() = default;

  // ---- Own slots 0-18 ----
  // World point to device point; the default sets both device coordinates to 0.
  virtual HRESULT tfmW2DC(const KvGePoint3d& /*world*/, POINT& device) {
    device.x = 0;
    device.y = 0;
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "tfmW2DC");
  }
  // Device point to world point (z = 0 on the view plane); the default sets the point to the origin.
  virtual HRESULT tfmDC2W(const POINT& /*device*/, KvGePoint3d& world) {
    world = KvGePoint3d();
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "tfmDC2W");
  }
  // The world-to-device matrix; the default gives the identity.
  virtual HRESULT getWorldToDC(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "getWorldToDC");
  }
  // The device-to-world matrix; the default gives the identity.
  virtual HRESULT getDCToWorld(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "getDCToWorld");
  }
  // The camera: position, target, up vector, perspective flag and the world width of one device
  // unit (0.0 in perspective). The default leaves the outputs as they are.
  virtual HRESULT getCamera(KvGePoint3d& /*position*/, KvGePoint3d& /*target*/, KvGeVector3d& /*up*/,
                            bool& /*perspective*/, double& /*unitWidth*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "getCamera");
  }
  virtual HRESULT setCamera(const KvGePoint3d& /*position*/, const KvGePoint3d& /*target*/,
                            const KvGeVector3d& /*up*/, bool /*perspective*/, double /*unitWidth*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "setCamera");
  }
  // The world size of one device pixel at a point (KvTyp's body: from getWorldToDC; 1.0 when the
  // view gives no usable matrix).
  virtual double getPixelSize(const KvGePoint3d& point);
  // The pixel size in its second form (the host gate answers its pick aperture); the default
  // forwards to getPixelSize.
  virtual double getApertureSize(const KvGePoint3d& point) { return getPixelSize(point); }
  // Shows an object (a bound block scaled by factor).
  virtual HRESULT makeObjectVisible(const kvsWorkID& /*id*/, double /*factor*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "makeObjectVisible");
  }
  virtual HRESULT makeObjectsVisible(const KvsArray<kvsWorkID>& /*ids*/, double /*factor*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "makeObjectsVisible");
  }
  virtual HRESULT makeBoundVisible(const kvsBoundBlock& /*bound*/, double /*factor*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "makeBoundVisible");
  }
  virtual HRESULT zoom(double /*scale*/) { return KVS_LOGGED_NOTIMPL("IKvsNativeView", "zoom"); }
  virtual bool isPerspective() {
    KVS_LOGGED_NOTIMPL("IKvsNativeView", "isPerspective");
    return false;
  }
  // Redraws what the platform's painters give for the view.
  virtual HRESULT update() { return KVS_LOGGED_NOTIMPL("IKvsNativeView", "update"); }
  virtual HWND getViewHWND() {
    KVS_LOGGED_NOTIMPL("IKvsNativeView", "getViewHWND");
    return nullptr;
  }
  // The colour that contrasts with the view's background (24 bits).
  virtual COLORREF getBlackWhiteColor() {
    KVS_LOGGED_NOTIMPL("IKvsNativeView", "getBlackWhiteColor");
    return 0;
  }
  // The work id of the view's document; the default gives the null id.
  virtual kvsWorkID getDocID() {
    KVS_LOGGED_NOTIMPL("IKvsNativeView", "getDocID");
    return kvsWorkID();
  }
  // The render mode (1 2D wireframe, 2 3D wireframe, 3-7 shaded and hidden forms); 2 by default.
  virtual std::int32_t getViewRenderMode() {
    KVS_LOGGED_NOTIMPL("IKvsNativeView", "getViewRenderMode");
    return 2;
  }
  virtual HRESULT setViewRenderMode(std::int32_t /*mode*/) {
    return KVS_LOGGED_NOTIMPL("IKvsNativeView", "setViewRenderMode");
  }

  // ---- The IKvObject part: slots 0 (query), 3 (type id) and 16 (destructor), declared after the own
  // slots so that these keep their order in the view's own table ----
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvsNativeView) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvsNativeView; }
  ~IKvsNativeView() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
