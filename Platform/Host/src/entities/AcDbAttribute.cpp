// The attribute definition and the attribute: a text with a tag and an invisible flag.
#include <Host/AcDbAttribute.h>
#include <Host/AcDbXdata.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbAttributeDefinition, AcDbText, u"ATTDEF")
KVS_HOST_DEFINE_CLASS(AcDbAttribute, AcDbText, u"ATTRIB")

namespace {

bool NoSpace(const std::u16string& tag) { return tag.find(u' ') == std::u16string::npos; }
// A tag set must name something; a filed one may still be the empty tag of a new object.
bool ValidTag(const std::u16string& tag) { return !tag.empty() && NoSpace(tag); }

Acad::ErrorStatus SetTag(AcDbObject& object, std::u16string& field, const ACHAR* tag) {
  if (!tag) return Acad::eInvalidInput;
  const std::u16string value(tag);
  return SetIfValid(object, ValidTag(value), field, value);
}

// The tag and the invisible flag after the text's data.
Acad::ErrorStatus WriteAttributeData(const AcDbText& text, AcDbDwgFiler* filer, const std::u16string& tag,
                                     bool invisible) {
  return WriteAfterParent(filer, [&] { return text.AcDbText::dwgOutFields(filer); }, [&] {
    filer->writeString(tag.c_str());
    filer->writeBool(invisible);
  });
}

Acad::ErrorStatus ReadAttributeData(AcDbText& text, AcDbDwgFiler* filer, std::u16string& tag, bool& invisible) {
  return ReadAfterParent(text, *filer, [&] { return text.AcDbText::dwgInFields(filer); }, [&] {
    std::u16string readTag;
    bool readInvisible = false;
    filer->readString(readTag);
    filer->readBool(&readInvisible);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!NoSpace(readTag)) return Unreadable(*filer);
    tag = std::move(readTag);
    invisible = readInvisible;
    return Acad::eOk;
  });
}

}  // namespace

// ---- Attribute definition ----

ACHAR* AcDbAttributeDefinition::tag() const { return acutNewString(m_tag.c_str()); }

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const ACHAR* tag) { return SetTag(*this, m_tag, tag); }

Acad::ErrorStatus AcDbAttributeDefinition::setInvisible(bool invisible) {
  return SetIfValid(*this, true, m_invisible, invisible);
}

Acad::ErrorStatus AcDbAttributeDefinition::setConstant(bool constant) {
  return SetIfValid(*this, true, m_constant, constant);
}

ACHAR* AcDbAttributeDefinition::prompt() const { return acutNewString(m_prompt.c_str()); }

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const ACHAR* prompt) {
  return SetIfValid(*this, true, m_prompt, std::u16string(prompt ? prompt : u""));
}

Acad::ErrorStatus AcDbAttributeDefinition::setVerifiable(bool verifiable) {
  return SetIfValid(*this, true, m_verifiable, verifiable);
}

Acad::ErrorStatus AcDbAttributeDefinition::setPreset(bool preset) { return SetIfValid(*this, true, m_preset, preset); }

Acad::ErrorStatus AcDbAttributeDefinition::setLockPositionInBlock(bool locked) {
  return SetIfValid(*this, true, m_lockPosition, locked);
}

Acad::ErrorStatus AcDbAttributeDefinition::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAttributeData(*this, filer, m_tag, m_invisible);
}

Acad::ErrorStatus AcDbAttributeDefinition::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAttributeData(*this, filer, m_tag, m_invisible);
}

std::function<void()> AcDbAttributeDefinition::kvsEntitySnapshot() {
  std::function<void()> parent = AcDbText::kvsEntitySnapshot();
  return [this, parent = std::move(parent), tag = m_tag, prompt = m_prompt, invisible = m_invisible,
          constant = m_constant, verifiable = m_verifiable, preset = m_preset, lockPosition = m_lockPosition] {
    parent();
    m_tag = tag;
    m_prompt = prompt;
    m_invisible = invisible;
    m_constant = constant;
    m_verifiable = verifiable;
    m_preset = preset;
    m_lockPosition = lockPosition;
  };
}

// ---- Attribute ----

ACHAR* AcDbAttribute::tag() const { return acutNewString(m_tag.c_str()); }

Acad::ErrorStatus AcDbAttribute::setTag(const ACHAR* tag) { return SetTag(*this, m_tag, tag); }

Acad::ErrorStatus AcDbAttribute::setInvisible(bool invisible) { return SetIfValid(*this, true, m_invisible, invisible); }

Acad::ErrorStatus AcDbAttribute::setConstant(bool constant) { return SetIfValid(*this, true, m_constant, constant); }

Acad::ErrorStatus AcDbAttribute::setVerifiable(bool verifiable) {
  return SetIfValid(*this, true, m_verifiable, verifiable);
}

Acad::ErrorStatus AcDbAttribute::setPreset(bool preset) { return SetIfValid(*this, true, m_preset, preset); }

Acad::ErrorStatus AcDbAttribute::setLockPositionInBlock(bool locked) {
  return SetIfValid(*this, true, m_lockPosition, locked);
}

AcDbMText* AcDbAttribute::getMTextAttribute() const {
  assertReadEnabled();
  if (!m_multiline) return nullptr;
  auto* mtext = new AcDbMText;
  mtext->setContents(m_contents.c_str());
  return mtext;
}

Acad::ErrorStatus AcDbAttribute::setMTextAttribute(AcDbMText* mtext) {
  if (!mtext) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_multiline = true;
  m_contents = mtext->kvsContents();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                                       const AcGeMatrix3d& blockTransform) {
  if (!definition) return Acad::eInvalidInput;
  assertWriteEnabled();
  if (const Acad::ErrorStatus es = setTag(definition->tagConst()); es != Acad::eOk) return es;
  setTextString(definition->textStringConst());
  setHeight(definition->height());
  m_invisible = definition->isInvisible();
  AcGePoint3d position = definition->position();
  position.transformBy(blockTransform);
  return setPosition(position);
}

Acad::ErrorStatus AcDbAttribute::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAttributeData(*this, filer, m_tag, m_invisible);
}

Acad::ErrorStatus AcDbAttribute::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAttributeData(*this, filer, m_tag, m_invisible);
}

std::function<void()> AcDbAttribute::kvsEntitySnapshot() {
  std::function<void()> parent = AcDbText::kvsEntitySnapshot();
  return [this, parent = std::move(parent), tag = m_tag, invisible = m_invisible, constant = m_constant,
          verifiable = m_verifiable, preset = m_preset, lockPosition = m_lockPosition, multiline = m_multiline,
          contents = m_contents] {
    parent();
    m_tag = tag;
    m_invisible = invisible;
    m_constant = constant;
    m_verifiable = verifiable;
    m_preset = preset;
    m_lockPosition = lockPosition;
    m_multiline = multiline;
    m_contents = contents;
  };
}
