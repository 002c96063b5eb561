// One layer of a drawing as the platform sees it: a snapshot of the host record, written back by update.
#pragma once

#include <Host/AcBase.h>
#include <IKvStyles.h>

#include <cstdint>

class AcDbLayerTableRecord;
class AcDbObjectId;

class CKvLayer final : public IKvLayer {
 public:
  // The colour word that means "no colour": update then writes none.
  static constexpr DWORD kNoColor = 0xFA000000;

  // Reads the named layer of the working database; false without a name or working database, or when
  // the layer table or record cannot be read.
  bool Load(const WCHAR* name);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvLayer; }

  KvsStringW GetName() override { return m_stName; }
  DWORD GetColor() override { return m_color; }
  int GetLineWeight() override { return m_lineWeight; }
  bool IsFrozen() override { return m_bFrozen; }
  bool IsLocked() override { return m_bLocked; }
  bool IsOff() override { return m_bOff; }
  bool IsPlottable() override { return m_bPlottable; }
  KvsStringW GetDescription() override { return m_stDescription; }
  KvsStringW GetLinetypeName() override { return m_stLinetype; }
  void SetName(const WCHAR* name) override { m_stName = name ? name : u""; }
  // The by-block, by-layer and the two other special words are ignored: a layer cannot have them.
  void SetColor(DWORD colour) override;
  void SetLineWeight(int lineweight) override { m_lineWeight = lineweight; }
  void SetFrozen(bool frozen) override { m_bFrozen = frozen; }
  void SetLocked(bool locked) override { m_bLocked = locked; }
  void SetOff(bool off) override { m_bOff = off; }
  void SetPlottable(bool plottable) override { m_bPlottable = plottable; }
  void SetDescription(const WCHAR* description) override { m_stDescription = description ? description : u""; }
  void SetLinetypeName(const WCHAR* name) override { m_stLinetype = name ? name : u""; }
  // Writes the layer to the working database under the document lock, making it when missing.
  HRESULT update() override;

 private:
  // Every value into the record (the linetype unless null); the first refusal ends the writes and is
  // answered, eOk when all are taken.
  Acad::ErrorStatus Write(AcDbLayerTableRecord* record, const AcDbObjectId& linetype) const;

  KvsStringW m_stName;
  KvsStringW m_stDescription;
  KvsStringW m_stLinetype;
  DWORD m_color = 0x00FFFFFF;
  std::int32_t m_lineWeight = 0;
  bool m_bFrozen = false;
  bool m_bLocked = false;
  bool m_bOff = false;
  bool m_bPlottable = false;
};
