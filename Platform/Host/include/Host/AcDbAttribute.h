// The attribute definition of a block and the attribute of a block reference: texts with a tag and an
// invisible flag.
//
// Implementation notes:
// - A tag is a non-empty text without spaces; a setter given another value answers eInvalidInput and
//   changes nothing. A new attribute or definition has an empty tag and is visible.
// - Each class files its tag and invisible flag after the text's data; a tag with a space read back
//   makes the record unreadable (the empty tag of a new object reads back).
// - The constant, verify, preset and lock-position flags, a definition's prompt and the multiline form
//   of an attribute are kept in memory only (not filed): a drawing read back holds variable, unlocked
//   definitions without a prompt and single-line attributes.
#pragma once

#include <Host/AcDbText.h>

#include <string>

// An attribute definition among a block's entities. Registered as "AcDbAttributeDefinition" (DXF
// "ATTDEF").
class KVS_HOST_API AcDbAttributeDefinition : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
  AcDbAttributeDefinition() = default;

  // A copy on the host heap (free it with acutDelString).
  ACHAR* tag() const;
  const ACHAR* tagConst() const { return m_tag.c_str(); }
  [[nodiscard]] Acad::ErrorStatus setTag(const ACHAR* tag);
  bool isInvisible() const { return m_invisible; }
  Acad::ErrorStatus setInvisible(bool invisible);
  // A constant definition gives no attribute to the references of its block (false at first).
  bool isConstant() const { return m_constant; }
  Acad::ErrorStatus setConstant(bool constant);
  // The text asked for when the block is inserted (empty at first); a copy on the host heap (free it
  // with acutDelString). A null prompt sets the empty one.
  ACHAR* prompt() const;
  const ACHAR* promptConst() const { return m_prompt.c_str(); }
  [[nodiscard]] Acad::ErrorStatus setPrompt(const ACHAR* prompt);
  // Verify on insertion, preset value, position locked in the block (all false at first).
  bool isVerifiable() const { return m_verifiable; }
  Acad::ErrorStatus setVerifiable(bool verifiable);
  bool isPreset() const { return m_preset; }
  Acad::ErrorStatus setPreset(bool preset);
  bool lockPositionInBlock() const { return m_lockPosition; }
  Acad::ErrorStatus setLockPositionInBlock(bool locked);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  std::u16string m_tag;
  std::u16string m_prompt;
  bool m_invisible = false;
  bool m_constant = false;
  bool m_verifiable = false;
  bool m_preset = false;
  bool m_lockPosition = false;
};

// An attribute owned by a block reference (AcDbBlockReference::appendAttribute). Registered as
// "AcDbAttribute" (DXF "ATTRIB").
class KVS_HOST_API AcDbAttribute : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttribute)
  AcDbAttribute() = default;

  // A copy on the host heap (free it with acutDelString).
  ACHAR* tag() const;
  const ACHAR* tagConst() const { return m_tag.c_str(); }
  [[nodiscard]] Acad::ErrorStatus setTag(const ACHAR* tag);
  bool isInvisible() const { return m_invisible; }
  Acad::ErrorStatus setInvisible(bool invisible);
  // The flags the attribute takes from its definition (all false at first).
  bool isConstant() const { return m_constant; }
  Acad::ErrorStatus setConstant(bool constant);
  bool isVerifiable() const { return m_verifiable; }
  Acad::ErrorStatus setVerifiable(bool verifiable);
  bool isPreset() const { return m_preset; }
  Acad::ErrorStatus setPreset(bool preset);
  bool lockPositionInBlock() const { return m_lockPosition; }
  Acad::ErrorStatus setLockPositionInBlock(bool locked);

  // The multiline form: an attribute whose text is the contents of a multiline text.
  bool isMTextAttribute() const { return m_multiline; }
  // A new multiline text (not resident; the caller deletes it) holding the contents; null for a
  // single-line attribute.
  AcDbMText* getMTextAttribute() const;
  // Takes the multiline text's contents and makes the attribute multiline; needs write access,
  // eInvalidInput for null.
  [[nodiscard]] Acad::ErrorStatus setMTextAttribute(AcDbMText* mtext);

  // Set up from a block's attribute definition under the reference's block transform: tag, default
  // text, height, invisible flag and the position moved by the transform. Needs write access;
  // eInvalidInput for null.
  [[nodiscard]] Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* definition, const AcGeMatrix3d& blockTransform);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  std::u16string m_tag;
  bool m_invisible = false;
  bool m_constant = false;
  bool m_verifiable = false;
  bool m_preset = false;
  bool m_lockPosition = false;
  bool m_multiline = false;
  std::u16string m_contents;
};
