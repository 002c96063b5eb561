// A value of one kind: the kinds a table cell holds, and the values of fields (their evaluated value
// and their named data).
//
// The stand-in holds integers, reals, texts and object ids; a value of another kind is not held
// (kUnknown). Copies are plain copies.
#pragma once

#include <Host/AcDb.h>

#include <cstdint>
#include <string>

class KVS_HOST_API AcValue {
 public:
  enum DataType : int {
    kUnknown = 0, kLong = 1, kDouble = 2, kString = 4, kDate = 8, kPoint = 0x10, k3dPoint = 0x20,
    kObjectId = 0x40, kBuffer = 0x80, kResbuf = 0x100, kGeneral = 0x200,
  };
  enum UnitType : int { kUnitless = 0, kDistance = 1, kAngle = 2, kArea = 4, kVolume = 8 };

  AcValue() = default;  // kUnknown
  explicit AcValue(Adesk::Int32 value) { set(value); }
  explicit AcValue(double value) { set(value); }
  explicit AcValue(const ACHAR* value) { set(value); }
  explicit AcValue(const AcDbObjectId& value) { set(value); }

  DataType dataType() const { return m_type; }
  bool isValid() const { return m_type != kUnknown; }
  // Back to kUnknown.
  void reset();

  // Each set replaces the value and its kind; a null text is refused (false, the value kept).
  bool set(Adesk::Int32 value);
  bool set(double value);
  bool set(const ACHAR* value);
  bool set(const AcDbObjectId& value);

  // The held value when it is of that kind; false (out untouched) otherwise. The text stays valid
  // until the value next changes.
  bool get(Adesk::Int32& value) const;
  bool get(double& value) const;
  bool get(const ACHAR*& value) const;
  bool get(AcDbObjectId& value) const;

  bool operator==(const AcValue& other) const;

 private:
  DataType m_type = kUnknown;
  Adesk::Int32 m_long = 0;
  double m_double = 0.0;
  std::u16string m_text;
  AcDbObjectId m_id;
};
