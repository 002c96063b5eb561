// The multi-mode grip protocol extension of kvsDbObject: shows a platform grip's modes in the host's grip
// mode menu and switches them. The module registers the class at load and attaches its one instance to
// kvsDbObject's class; unloading removes both.
#pragma once

#include <Host/AcDbMultiModesGripPE.h>

struct KvGripMode;

class CKvMultiModesGripPE : public AcDbMultiModesGripPE {
 public:
  ACRX_DECLARE_MEMBERS(CKvMultiModesGripPE)

  // Registers "CKvMultiModesGripPE" under "AcDbMultiModesGripPE" with the custom classes' maintenance
  // release and CreateMultiModesGripPE, and remembers it. Nothing when the remembered class is still the
  // host's class of that name; the host's abort with "Class mismatch" when the host holds another one.
  static void rxInit();
  // Deletes the remembered class from the host when the host still holds it, and forgets it.
  static void rxUninit();
  // Forgets the remembered class without touching the host (the module's objects are rebuilt).
  static void ForgetClass();

  // Every operation but gripType and reset first checks that the entity is a kvsDbObject and the grip
  // data is not null (else E_INVALIDARG is reported and the neutral answer given); the platform grip is
  // the grip data's application data.
  // The platform's modes converted in order, true, when it has some; else false and modes untouched.
  // curMode is never written.
  bool getGripModes(AcDbEntity* pThis, AcDbGripData* pGripData, AcArray<GripMode>& modes,
                    unsigned int& curMode) const override;
  // The platform's current mode + 100.
  unsigned int mode(AcDbEntity* pThis, AcDbGripData* pGripData) const override;
  // The platform's record of its current mode, converted.
  GripMode modeEx(AcDbEntity* pThis, AcDbGripData* pGripData) const override;
  // The platform's answer to the mode newMode - 100.
  bool setMode(AcDbEntity* pThis, AcDbGripData* pGripData, unsigned int newMode) override;
  GripType gripType(AcDbEntity* pThis, AcDbGripData* pGripData) const override;
  void reset(AcDbEntity* pThis) override;
};

// The pseudo-constructor of the registered class.
AcRxObject* CreateMultiModesGripPE();

// The module's instance, attached to kvsDbObject's class at load (lives as long as the module).
CKvMultiModesGripPE& MultiModesGripObject();

// The host record of a platform mode: mode number + 100, the strings copied, an empty keyword list
// replaced by the module's string 28, the tooltip left empty.
AcDbMultiModesGripPE::GripMode ConvertGripMode(const KvGripMode& mode);

// The registration rows' bodies: the class of that name registered or deleted (other names: nothing).
void RegisterMultiModesGripClass(const ACHAR* className);
void DeleteMultiModesGripClass(const ACHAR* className);
