// Symbol table records: the name they share and the data of layers, linetypes, text styles,
// dimension styles and registered applications.
#include <Host/AcDbSymbolTables.h>

#include "rx/HostClass.h"

#include <Host/AcDbXdata.h>
#include <Windows/Testing/Testing.h>

#include <cmath>

// Holds the values behind the symbol table records: a name common to them all, and one data struct
// for the fields of each richer kind. Setters that can refuse a value test it first, then call
// assertWriteEnabled and store, so a refusal leaves the record as it was. Null text is stored as
// empty text, except for the name, which must not be empty. For rollback, kvsSnapshot saves the
// name and asks the concrete class for a closure over its own data.
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbSymbolTableRecord, AcDbObject)
KVS_HOST_DEFINE_CLASS(AcDbLayerTableRecord, AcDbSymbolTableRecord, u"LAYER")
KVS_HOST_DEFINE_CLASS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, u"LTYPE")
KVS_HOST_DEFINE_CLASS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, u"STYLE")
KVS_HOST_DEFINE_CLASS(AcDbDimStyleTableRecord, AcDbSymbolTableRecord, u"DIMSTYLE")
KVS_HOST_DEFINE_CLASS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, u"APPID")

namespace {

// Puts the data back as it is now (transaction rollback).
template <class Data>
std::function<void()> Restorer(Data& data) {
  // Captures the data by reference and a copy of it by value, so running the closure writes the
  // old values back in place. The record that holds the data must still exist then. Because the
  // whole struct is copied, a field added to it is covered without a change here.
  return [&data, saved = data]() { data = saved; };
}

// Assigning a null pointer to a standard string is undefined, so the text setters pass their
// argument through this first.
const ACHAR* Text(const ACHAR* text) { return text ? text : u""; }

}  // namespace

// ---- The name ----

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
  // Hands out the record's own buffer, not a copy; the pointer is good until the name is changed
  // or the record goes away.
  name = m_name.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
  if (!name || !*name) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_name = name;
  return Acad::eOk;
}

// AutoCAD names a record that comes from an external reference with the drawing's name, a bar and
// the record's name, so "PLAN|WALLS" is dependent and "WALLS" is not.
bool AcDbSymbolTableRecord::isDependent() const { return m_name.find(u'|') != std::u16string::npos; }

std::function<void()> AcDbSymbolTableRecord::kvsSnapshot() {
  // The class's own data is captured now, together with the name, so both parts restore the same
  // moment. A class without data of its own may return an empty function, hence the test before
  // the call.
  std::function<void()> own = kvsRecordSnapshot();
  return [this, name = m_name, own]() {
    m_name = name;
    if (own) own();
  };
}

// ---- Layers ----

AcCmColor AcDbLayerTableRecord::color() const { return m_data.color; }

void AcDbLayerTableRecord::setColor(const AcCmColor& color) {
  assertWriteEnabled();
  m_data.color = color;
}

AcDbObjectId AcDbLayerTableRecord::linetypeObjectId() const { return m_data.linetype; }

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
  assertWriteEnabled();
  m_data.linetype = id;
  return Acad::eOk;
}

AcDb::LineWeight AcDbLayerTableRecord::lineWeight() const { return m_data.lineWeight; }

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight) {
  // Both bounds are allowed: -3 and 211 pass, -4 and 212 are refused. Values between them are not
  // matched against the individual enumerators.
  if (weight < -3 || weight > 211) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.lineWeight = weight;
  return Acad::eOk;
}

bool AcDbLayerTableRecord::isFrozen() const { return m_data.frozen; }
void AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  assertWriteEnabled();
  m_data.frozen = frozen;
}
bool AcDbLayerTableRecord::isLocked() const { return m_data.locked; }
void AcDbLayerTableRecord::setIsLocked(bool locked) {
  assertWriteEnabled();
  m_data.locked = locked;
}
bool AcDbLayerTableRecord::isOff() const { return m_data.off; }
void AcDbLayerTableRecord::setIsOff(bool off) {
  assertWriteEnabled();
  m_data.off = off;
}
bool AcDbLayerTableRecord::isPlottable() const { return m_data.plottable; }
Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
  assertWriteEnabled();
  m_data.plottable = plottable;
  return Acad::eOk;
}
bool AcDbLayerTableRecord::isHidden() const { return m_data.hidden; }
void AcDbLayerTableRecord::setIsHidden(bool hidden) {
  assertWriteEnabled();
  m_data.hidden = hidden;
}

// Returns a fresh copy, unlike the name and comment getters that lend their buffer. The caller
// frees it with acutDelString.
ACHAR* AcDbLayerTableRecord::description() const { return acutNewString(m_data.description.c_str()); }

Acad::ErrorStatus AcDbLayerTableRecord::setDescription(const ACHAR* text) {
  assertWriteEnabled();
  m_data.description = Text(text);
  return Acad::eOk;
}

std::function<void()> AcDbLayerTableRecord::kvsRecordSnapshot() { return Restorer(m_data); }

// ---- Linetypes ----

Acad::ErrorStatus AcDbLinetypeTableRecord::comments(const ACHAR*& text) const {
  text = m_data.comments.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* text) {
  assertWriteEnabled();
  m_data.comments = Text(text);
  return Acad::eOk;
}

double AcDbLinetypeTableRecord::patternLength() const { return m_data.patternLength; }

// The length is stored on its own and not computed from the dashes, so whoever changes the dashes
// has to keep the two in step.
void AcDbLinetypeTableRecord::setPatternLength(double length) {
  assertWriteEnabled();
  m_data.patternLength = length;
}

int AcDbLinetypeTableRecord::numDashes() const { return static_cast<int>(m_data.dashes.size()); }

void AcDbLinetypeTableRecord::setNumDashes(int count) {
  if (count < 0) kvs::testing::misuse("setNumDashes with a negative count");
  assertWriteEnabled();
  // Growing appends zero-length dashes and shrinking drops the last ones: going from 2 to 5 keeps
  // two lengths and adds three zeros. Set the count before the lengths, as setDashLengthAt never
  // extends the list.
  m_data.dashes.resize(static_cast<std::size_t>(count), 0.0);
}

double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
  // With three dashes, indexes 0 to 2 are valid; index 3 is reported as misuse and reads as 0.0.
  if (index < 0 || index >= numDashes()) {
    kvs::testing::misuse("dashLengthAt " + std::to_string(index) + " outside the dashes");
    return 0.0;
  }
  return m_data.dashes[static_cast<std::size_t>(index)];
}

void AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  // A bad index is reported and the call dropped before write access is asserted, so the pattern
  // stays unchanged.
  if (index < 0 || index >= numDashes()) {
    kvs::testing::misuse("setDashLengthAt " + std::to_string(index) + " outside the dashes");
    return;
  }
  assertWriteEnabled();
  m_data.dashes[static_cast<std::size_t>(index)] = length;
}

std::function<void()> AcDbLinetypeTableRecord::kvsRecordSnapshot() { return Restorer(m_data); }

// ---- Text styles ----

Acad::ErrorStatus AcDbTextStyleTableRecord::fileName(const ACHAR*& name) const {
  name = m_data.fileName.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name) {
  assertWriteEnabled();
  m_data.fileName = Text(name);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::bigFontFileName(const ACHAR*& name) const {
  name = m_data.bigFont.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const ACHAR* name) {
  assertWriteEnabled();
  m_data.bigFont = Text(name);
  return Acad::eOk;
}

// The typeface points into the record and lasts until the next setFont, while the other four
// values are copied out.
Acad::ErrorStatus AcDbTextStyleTableRecord::font(const ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                                                 int& pitchAndFamily) const {
  typeface = m_data.typeface.c_str();
  bold = m_data.bold;
  italic = m_data.italic;
  charset = m_data.charset;
  pitchAndFamily = m_data.pitchAndFamily;
  return Acad::eOk;
}

// The typeface is taken as given, without looking whether such a font is installed; the last
// argument therefore has no effect. The five font values are replaced together, and the file names
// are left alone.
Acad::ErrorStatus AcDbTextStyleTableRecord::setFont(const ACHAR* typeface, bool bold, bool italic, int charset,
                                                    int pitchAndFamily, bool /*allowMissingFont*/) {
  assertWriteEnabled();
  m_data.typeface = Text(typeface);
  m_data.bold = bold;
  m_data.italic = italic;
  m_data.charset = charset;
  m_data.pitchAndFamily = pitchAndFamily;
  return Acad::eOk;
}

double AcDbTextStyleTableRecord::textSize() const { return m_data.height; }

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double height) {
  // Zero is a valid height here, unlike for the prior size below. Not-a-number and infinity are
  // refused by the finite test.
  if (!(std::isfinite(height) && height >= 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.height = height;
  return Acad::eOk;
}

double AcDbTextStyleTableRecord::xScale() const { return m_data.widthFactor; }

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double widthFactor) {
  // The factor must be above zero: 0.8 passes, 0.0 and -1.0 are refused.
  if (!(std::isfinite(widthFactor) && widthFactor > 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.widthFactor = widthFactor;
  return Acad::eOk;
}

double AcDbTextStyleTableRecord::obliquingAngle() const { return m_data.obliquing; }

Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
  // Any finite angle is stored unchanged; it is neither limited nor brought into one turn.
  if (!std::isfinite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.obliquing = angle;
  return Acad::eOk;
}

double AcDbTextStyleTableRecord::priorSize() const { return m_data.priorSize; }

Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size) {
  // Strictly positive, so a style's textSize of 0.0 cannot simply be passed on as its prior size.
  if (!(std::isfinite(size) && size > 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.priorSize = size;
  return Acad::eOk;
}

bool AcDbTextStyleTableRecord::isBackwards() const { return m_data.backwards; }
void AcDbTextStyleTableRecord::setIsBackwards(bool backwards) {
  assertWriteEnabled();
  m_data.backwards = backwards;
}
bool AcDbTextStyleTableRecord::isUpsideDown() const { return m_data.upsideDown; }
void AcDbTextStyleTableRecord::setIsUpsideDown(bool upsideDown) {
  assertWriteEnabled();
  m_data.upsideDown = upsideDown;
}
bool AcDbTextStyleTableRecord::isVertical() const { return m_data.vertical; }
void AcDbTextStyleTableRecord::setIsVertical(bool vertical) {
  assertWriteEnabled();
  m_data.vertical = vertical;
}

bool AcDbTextStyleTableRecord::isShapeFile() const { return m_data.shapeFile; }

void AcDbTextStyleTableRecord::setIsShapeFile(bool shape) {
  assertWriteEnabled();
  m_data.shapeFile = shape;
}

// One copy of the struct covers the font, the sizes and the flags alike, so a rollback cannot
// restore only some of them.
std::function<void()> AcDbTextStyleTableRecord::kvsRecordSnapshot() { return Restorer(m_data); }
