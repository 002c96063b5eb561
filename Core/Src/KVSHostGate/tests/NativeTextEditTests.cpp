// The native text editing: the record filled from host texts and multiline texts, the write-back after
// the editor, and the preview's write.
#include "SuperMonitor/NativeTextEdit.h"

#include "EditCommandsFixture.h"
#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtReaders.h"
#include "IGate/GateFlags.h"
#include "Managers/IdLinkMap.h"
#include "SuperMonitor/EditCommands.h"

#include <KvsHostBridge.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <Host/AcDbField.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvxEditAnswer;
using kvs::testing::gate::EditCommandsTest;
using kvs::testing::gate::EditTarget;
using Call = kvs::testing::kvxctl::KvxEditCall;
using Preview = void (*)(void*);

// Returns the live record and not a copy, so what a test changes during the edit reaches the code
// that called the editor. A test that wants the values as first filled has to copy them before
// changing anything.
NativeTextEditRecord& RecordOf(const Call& call) { return *static_cast<NativeTextEditRecord*>(call.record); }

// The search starts and ends at position 0, so a line matches by its beginning: "draw" finds a
// line that starts with it, not one that has it further on.
bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

class NativeTextEdit : public EditCommandsTest {
 protected:
  // A host text "Text" at (1, 2) with the modes, alignment point (13, 2), height 2.5, and its platform
  // text; the target.
  EditTarget* HostText(AcDb::TextHorzMode horizontal, AcDb::TextVertMode vertical) {
    auto* text = new AcDbText(AcGePoint3d(1, 2, 0), u"Text", AcDbObjectId(), 2.5);
    text->setHorizontalMode(horizontal);
    text->setVerticalMode(vertical);
    text->setAlignmentPoint(AcGePoint3d(13, 2, 0));
    m_hostId = AddToDrawing(text);
    EditTarget* target = Target(m_hostId);
    // The platform text gets the position but not the alignment point, so a (13, 2) seen in a
    // record was read from the host text.
    target->sink->text = kvsText(u"Text", KvGePoint3d(1, 2, 0), KvGeVector3d(1, 0, 0), u"", 2.5);
    return target;
  }
  // A multiline text "One\PTwo" at (5, 5), attachment middle centre, text height 2, frame 30 by 7.
  EditTarget* HostMText() {
    auto* text = new AcDbMText;
    text->setContents(u"One\\PTwo");
    text->setLocation(AcGePoint3d(5, 5, 0));
    text->setAttachment(AcDbMText::kMiddleCenter);
    text->setTextHeight(2.0);
    text->setWidth(30.0);
    text->setHeight(7.0);
    m_hostId = AddToDrawing(text);
    EditTarget* target = Target(m_hostId);
    // The last two arguments differ from 0.0 and 1.0, the oblique angle and width factor
    // MultilineText expects, so platform values left in the record would show up there.
    kvsText record(u"One\\PTwo", KvGePoint3d(5, 5, 0), KvGeVector3d(1, 0, 0), u"", 2.0, 0.3, 0.5);
    target->sink->text = record;
    return target;
  }
  // Opens the object made last by HostText or HostMText, lets the callback read it and closes it
  // before returning. The callback has to return a value, hence the "return 0" in callbacks that
  // just check, and it must not return a pointer into the object, which is closed by then.
  template <class T, class Read>
  auto ReadHost(Read read) {
    T* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_hostId, AcDb::kForRead), Acad::eOk);
    auto value = read(*object);
    object->close();
    return value;
  }
  // Adds a style and leaves both the record and the table closed, so that the code under test can
  // open them; the id is what stays valid for comparing.
  AcDbObjectId AddTextStyle(const ACHAR* name) {
    AcDbTextStyleTable* table = nullptr;
    EXPECT_EQ(Db()->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(name);
    AcDbObjectId id;
    // Once added, the record belongs to the database: it is closed below, not deleted.
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }

  // The host object under test. HostText and HostMText overwrite it, so in a loop ReadHost sees
  // the object of the current round.
  AcDbObjectId m_hostId;
};

// The record as the editor sees it, per horizontal and vertical mode; after the editor (whose preview
// wrote a right-aligned top text elsewhere) the text has its own modes back, the record's position, and
// for aligned, middle, fit or bottom the record's alignment point.
TEST_F(NativeTextEdit, HostTextModes) {
  // The flags expected in the record for a pair of host modes. Aligned, middle and bottom come
  // without justify, and of these middle and bottom show the text at the alignment point, while
  // aligned keeps the position and sets its own flag.
  struct Case {
    const char* name;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
    int justify, fit, aligned;
    bool textAtAlignment;  // the text record's position moved to the alignment point
  } cases[] = {
      {"left, baseline", AcDb::kTextLeft, AcDb::kTextBase, 1, 0, 0, false},
      {"centre", AcDb::kTextCenter, AcDb::kTextBase, 1, 0, 0, false},
      {"right, top", AcDb::kTextRight, AcDb::kTextTop, 1, 0, 0, false},
      {"aligned", AcDb::kTextAlign, AcDb::kTextBase, 0, 0, 1, false},
      {"middle", AcDb::kTextMid, AcDb::kTextBase, 0, 0, 0, true},
      {"fit", AcDb::kTextFit, AcDb::kTextBase, 1, 1, 0, false},
      {"left, bottom", AcDb::kTextLeft, AcDb::kTextBottom, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditTarget* target = HostText(c.horizontal, c.vertical);
    // Stays empty if the editor is not called, which the assertion after the edit turns into a
    // failure instead of a read of unset values.
    std::optional<NativeTextEditRecord> seen;
    KvxEditAnswer answer;
    // An answer of 1 confirms the edit; the default answer, used in CancelledOrMissingEditor,
    // cancels it.
    answer.answer = 1;
    answer.during = [&](const Call& call, Preview preview) {
      NativeTextEditRecord& record = RecordOf(call);
      // Copied before the changes below, so the later checks see what the editor was given and not
      // what this callback wrote.
      seen = record;
      record.justify = 1;
      // The record counts 0, 1, 2 as left, centre, right and as top, middle, baseline, as
      // TextJustification shows; 2 and 0 therefore preview a right-aligned top text.
      record.text.setHorzMode(2);
      record.text.setVertMode(0);
      record.text.setPosition(KvGePoint3d(40, 40, 0));
      preview(&record);
    };
    kvs::testing::script().add(answer);
    ASSERT_EQ(EditNativeText(target->getWorkID()), S_OK);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->object, target->getWorkID());
    EXPECT_EQ(seen->justify, c.justify);
    EXPECT_EQ(seen->fit, c.fit);
    EXPECT_EQ(seen->aligned, c.aligned);
    EXPECT_EQ(seen->position, KvGePoint3d(1, 2, 0));
    EXPECT_EQ(seen->alignmentPoint, KvGePoint3d(13, 2, 0));
    EXPECT_EQ(seen->text.position(), c.textAtAlignment ? KvGePoint3d(13, 2, 0) : KvGePoint3d(1, 2, 0));
    EXPECT_EQ(seen->colour, 0x00FF0000u);
    EXPECT_EQ(seen->direction, KvGeVector3d(1, 0, 0));

    // True for aligned, middle, fit and bottom. For the other three cases the alignment point
    // after the edit is left unchecked.
    const bool usesAlignment = c.horizontal == AcDb::kTextAlign || c.horizontal == AcDb::kTextMid ||
                               c.horizontal == AcDb::kTextFit || c.vertical == AcDb::kTextBottom;
    ReadHost<AcDbText>([&](const AcDbText& text) {
      EXPECT_EQ(text.horizontalMode(), c.horizontal);
      EXPECT_EQ(text.verticalMode(), c.vertical);
      // The preview had moved the text to (40, 40), so this shows that the write-back takes the
      // record's separate position and not the one in its text.
      EXPECT_EQ(text.position(), AcGePoint3d(1, 2, 0));
      if (usesAlignment) {
        EXPECT_EQ(text.alignmentPoint(), AcGePoint3d(13, 2, 0));
      }
      if (c.horizontal == AcDb::kTextFit) {
        // The two points are 12 apart. Four characters at 0.6 of the height 2.5 are 6 wide at
        // factor 1, so the factor becomes 12 / 6 = 2.
        EXPECT_DOUBLE_EQ(text.widthFactor(), 12.0 / (4 * 0.6 * 2.5)) << "fitted between its points";
      }
      return 0;
    });
  }
}

// A cancelled edit answers S_OK too and writes nothing; without the editor the object is not handled.
TEST_F(NativeTextEdit, CancelledOrMissingEditor) {
  EditTarget* target = HostText(AcDb::kTextCenter, AcDb::kTextBase);
  kvs::testing::script().add(KvxEditAnswer());
  // Emptied after the text was set up, so that a draw found below can come from the edit alone.
  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(EditNativeText(target->getWorkID()), S_OK);
  EXPECT_FALSE(Has(Lines("host.gfx"), "draw"));

  // With the export gone the edit fails before the editor runs, so the call count below stays at
  // the one cancelled edit.
  kvs::testing::makeExportMissing(u"KvxCtl", "KvEditNativeText");
  EXPECT_EQ(EditNativeText(target->getWorkID()), E_FAIL);
  EXPECT_EQ(EditCalls().size(), 1u);
}

// An unchanged edit keeps the rotation and the plane of a rotated text and of a rotated multiline text
// whose platform text is the host text's own conversion: in the XY plane, facing -z and tilted.
TEST_F(NativeTextEdit, UnchangedEditKeepsTheRotationAndPlane) {
  constexpr double kTurn = std::numbers::pi / 6;
  // The tilted normal has unit length, 0.2304 + 0.36 + 0.4096 = 1, so it can be compared component
  // by component without normalising it first.
  const AcGeVector3d normals[] = {AcGeVector3d(0, 0, 1), AcGeVector3d(0, 0, -1),
                                  AcGeVector3d(0.48, -0.6, 0.64)};
  for (const bool multiline : {false, true}) {
    for (const AcGeVector3d& normal : normals) {
      SCOPED_TRACE(std::string(multiline ? "multiline text, normal " : "text, normal ") +
                   kvs::testing::num(normal.x) + "," + kvs::testing::num(normal.y) + "," +
                   kvs::testing::num(normal.z));
      EditTarget* target = multiline ? HostMText() : HostText(AcDb::kTextLeft, AcDb::kTextBase);
      AcDbEntity* entity = nullptr;
      ASSERT_EQ(acdbOpenObject(entity, m_hostId, AcDb::kForWrite), Acad::eOk);
      kvsText converted;
      // The conversion runs while the entity is still open and after normal and rotation are set,
      // so the platform text describes the turned host text.
      if (auto* text = AcDbText::cast(entity)) {
        text->setNormal(normal);
        text->setRotation(kTurn);
        EXPECT_EQ(kvs::gate::TextToPlatform(converted, text), S_OK);
      } else if (auto* mtext = AcDbMText::cast(entity)) {
        mtext->setNormal(normal);
        mtext->setRotation(kTurn);
        EXPECT_EQ(kvs::gate::MTextToPlatform(converted, mtext), S_OK);
      }
      // Closed before the edit, which has to open the same entity for write itself.
      entity->close();
      // Replaces the unrotated platform text the helper made; with that one left in place, the
      // edit would start from a direction that does not match the host text.
      target->sink->text = converted;
      KvxEditAnswer unchanged;
      unchanged.answer = 1;
      kvs::testing::script().add(unchanged);
      EXPECT_EQ(EditNativeText(target->getWorkID()), S_OK);
      // Reads through the common entity class so that one callback serves both kinds of text; both
      // branches return the same pair type.
      const auto read = [](const AcDbEntity& entity) {
        if (const auto* text = AcDbText::cast(&entity)) return std::pair(text->rotation(), text->normal());
        const auto* mtext = AcDbMText::cast(&entity);
        return std::pair(mtext->rotation(), mtext->normal());
      };
      const auto [rotation, plane] = ReadHost<AcDbEntity>(read);
      // The rotation gets a wider tolerance than the normal, as it comes back through a direction
      // vector while a plain copy of the normal would lose nothing.
      EXPECT_NEAR(rotation, kTurn, 1e-9);
      EXPECT_NEAR(plane.x, normal.x, 1e-12);
      EXPECT_NEAR(plane.y, normal.y, 1e-12);
      EXPECT_NEAR(plane.z, normal.z, 1e-12);
    }
  }
}

TEST_F(NativeTextEdit, ObjectsThatAreNotEdited) {
  struct Case {
    const char* name;
    int kind;  // 0 no platform text, 1 another geometry, 2 locked layer, 3 multiline text with fields
    HRESULT expected;
  } cases[] = {
      {"no platform text", 0, E_FAIL},
      {"not a text geometry", 1, E_FAIL},
      {"locked layer", 2, E_ACCESSDENIED},
      {"multiline text with fields", 3, E_FAIL},
  };
  // Added once before the loop; it is the locked-layer case that puts its target on it.
  AddLayer(u"Locked", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditTarget* target = c.kind == 3 ? HostMText() : HostText(AcDb::kTextLeft, AcDb::kTextBase);
    if (c.kind == 0) target->sink->text.reset();
    if (c.kind == 1) target->sink->textKind = KvsEntityGeometry::kLine;
    if (c.kind == 2) {
      target->layer = u"Locked";
      // The locked layer brings up a message box; the scripted OK answers it, and the edit is
      // still refused with E_ACCESSDENIED.
      kvs::testing::script().add(kvs::testing::MessageBoxAnswer(IDOK));
    }
    if (c.kind == 3) {
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, m_hostId, AcDb::kForWrite), Acad::eOk);
      AcDbObjectId fieldId;
      auto* field = new AcDbField;
      // The field is attached to the host object, not to the platform text, so it takes a look at
      // the host text to find it. Field and object are both closed before the edit opens them.
      field->setFieldCode(u"%<\\AcVar Date>%");
      EXPECT_EQ(object->setField(u"TEXT", field, fieldId), Acad::eOk);
      field->close();
      object->close();
    }
    EXPECT_EQ(EditNativeText(target->getWorkID()), c.expected);
  }
  // Checked after the loop, so it covers the four cases together.
  EXPECT_TRUE(EditCalls().empty()) << "the editor never ran";
}

// A multiline text with fields is not edited natively: the handed-over edit falls back to onEdit.
TEST_F(NativeTextEdit, MultilineTextWithFieldsFallsBackToOnEdit) {
  EditTarget* target = HostMText();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_hostId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId fieldId;
  auto* field = new AcDbField;
  field->setFieldCode(u"%<\\AcVar Date>%");
  EXPECT_EQ(object->setField(u"TEXT", field, fieldId), Acad::eOk);
  field->close();
  object->close();
  // EditPickedObject is given no object here: it takes the id and the point from this module-wide
  // request, and the same point turns up in the onEdit line below.
  DirectEditTarget.id = target->getWorkID();
  DirectEditTarget.point = KvGePoint3d(1, 1, 0);
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u""));
  // The journal is compared as a whole below, so entries from the set-up have to go first.
  kvs::testing::journal("kvxctl.entity").clear();
  EXPECT_EQ(EditPickedObject(0), S_OK);
  EXPECT_TRUE(EditCalls().empty());
  EXPECT_EQ(Lines("kvxctl.entity"), std::vector<std::string>{"onEdit 1,1,0 0x00000000"});
}

// A multiline text: justified by its attachment, frame, height and the first fragment's oblique angle
// and width factor; after the edit its contents, attachment and height are its own again.
TEST_F(NativeTextEdit, MultilineText) {
  EditTarget* target = HostMText();
  std::optional<NativeTextEditRecord> seen;
  KvxEditAnswer answer;
  answer.answer = 1;
  answer.during = [&](const Call& call, Preview preview) {
    NativeTextEditRecord& record = RecordOf(call);
    seen = record;
    record.text.setText(u"Changed");
    record.text.setHeight(4.0);
    // Modes 2 and 2 give attachment 1 + 2 + 3 * 2 = 9, bottom right, which the read inside the
    // callback expects.
    record.text.setHorzMode(2);
    record.text.setVertMode(2);
    preview(&record);
    // Reading here, while the editor is still open, works because the preview has closed the host
    // text again. It is the one moment at which the previewed values can be seen, since they are
    // gone after the edit.
    ReadHost<AcDbMText>([](const AcDbMText& text) {
      EXPECT_EQ(std::u16string(text.kvsContents()), u"Changed") << "the preview writes the contents";
      EXPECT_EQ(text.attachment(), AcDbMText::kBottomRight);
      EXPECT_DOUBLE_EQ(text.textHeight(), 4.0);
      return 0;
    });
  };
  kvs::testing::script().add(answer);
  ASSERT_EQ(EditNativeText(target->getWorkID()), S_OK);
  ASSERT_TRUE(seen);
  // A multiline text is justified in the record, unlike a middle or bottom single-line text, as
  // its attachment can be expressed by the two modes.
  EXPECT_EQ(seen->justify, 1);
  EXPECT_DOUBLE_EQ(seen->frameHeight, 7.0);
  EXPECT_DOUBLE_EQ(seen->frameWidth, 30.0);
  EXPECT_DOUBLE_EQ(seen->text.height(), 2.0);
  EXPECT_DOUBLE_EQ(seen->text.oblique(), 0.0) << "the first fragment's";
  EXPECT_DOUBLE_EQ(seen->text.widthFactor(), 1.0);
  ReadHost<AcDbMText>([](const AcDbMText& text) {
    // The edit was confirmed, yet the host text has its contents from before the preview: the
    // previewed values do not stay in the host object.
    EXPECT_EQ(std::u16string(text.kvsContents()), u"One\\PTwo");
    EXPECT_EQ(text.attachment(), AcDbMText::kMiddleCenter);
    EXPECT_DOUBLE_EQ(text.textHeight(), 2.0);
    EXPECT_DOUBLE_EQ(text.height(), 7.0);
    return 0;
  });
}

// ---- The preview's write ----

class ApplyNativeText : public NativeTextEdit {
 protected:
  // Builds a record straight from the platform text, without the editor and without
  // EditNativeText. Fields not set here keep their defaults, and the tests below rely on some of
  // them: justify is on, and the frame height is 0.
  static NativeTextEditRecord RecordFor(EditTarget* target) {
    NativeTextEditRecord record;
    record.object = target->getWorkID();
    record.text = *target->sink->text;
    record.normal = KvGeVector3d(0, 0, 1);
    record.direction = KvGeVector3d(1, 0, 0);
    return record;
  }
};

TEST_F(ApplyNativeText, TextJustification) {
  // The two arrays are indexed by the record's mode numbers, so together they are the expected
  // translation to host modes.
  const AcDb::TextHorzMode horizontal[] = {AcDb::kTextLeft, AcDb::kTextCenter, AcDb::kTextRight};
  const AcDb::TextVertMode vertical[] = {AcDb::kTextTop, AcDb::kTextVertMid, AcDb::kTextBase};
  // Neither starting mode is in the arrays, so even the first round passes only if both modes are
  // written.
  EditTarget* target = HostText(AcDb::kTextAlign, AcDb::kTextBottom);
  for (int h = 0; h < 3; ++h) {
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(std::to_string(h) + "," + std::to_string(v));
      NativeTextEditRecord record = RecordFor(target);
      record.text.setHorzMode(h);
      record.text.setVertMode(v);
      // A different point for each pair of modes, so that a position left over from the round
      // before would be noticed.
      record.text.setPosition(KvGePoint3d(h, v, 0));
      ApplyNativeTextEdit(record);
      ReadHost<AcDbText>([&](const AcDbText& text) {
        EXPECT_EQ(text.horizontalMode(), horizontal[h]);
        EXPECT_EQ(text.verticalMode(), vertical[v]);
        EXPECT_EQ(text.position(), AcGePoint3d(h, v, 0));
        EXPECT_EQ(text.alignmentPoint(), AcGePoint3d(h, v, 0));
        return 0;
      });
    }
  }
  // Fit: the fit mode with the record's alignment point, sized to it; the record takes the size.
  NativeTextEditRecord record = RecordFor(target);
  // Fit changes the width and keeps the height: the points are 12 apart and the text is 4 * 0.6 *
  // 2.5 = 6 wide, which makes the factor 2 at height 2.5.
  record.fit = 1;
  record.text.setPosition(KvGePoint3d(0, 0, 0));
  record.alignmentPoint = KvGePoint3d(12, 0, 0);
  ApplyNativeTextEdit(record);
  // The record is passed by reference and takes the resulting size, so the caller's copy matches
  // what was drawn.
  EXPECT_DOUBLE_EQ(record.text.widthFactor(), 2.0);
  EXPECT_DOUBLE_EQ(record.text.height(), 2.5);
  ReadHost<AcDbText>([&](const AcDbText& text) {
    EXPECT_EQ(text.horizontalMode(), AcDb::kTextFit);
    EXPECT_EQ(text.alignmentPoint(), AcGePoint3d(12, 0, 0));
    return 0;
  });
  // Aligned without justify: the record's two points; the height follows at the width factor.
  record = RecordFor(target);
  // Without justify the points come from the record's own position and alignment point, not from
  // its text, whose position is still (1, 2).
  record.justify = 0;
  record.aligned = 1;
  record.position = KvGePoint3d(0, 0, 0);
  record.alignmentPoint = KvGePoint3d(24, 0, 0);
  // Fixes the factor so the height can be worked out: 24 / (4 * 0.6 * 1.0) = 10.
  record.text.setWidthFactor(1.0);
  {
    // The fit write above left the host text in fit mode, and a write without justify does not
    // choose the mode, so the test sets aligned itself. The text is closed again before the write
    // opens it.
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, m_hostId, AcDb::kForWrite), Acad::eOk);
    text->setHorizontalMode(AcDb::kTextAlign);
    text->close();
  }
  ApplyNativeTextEdit(record);
  EXPECT_DOUBLE_EQ(record.text.height(), 10.0);
  ReadHost<AcDbText>([&](const AcDbText& text) {
    EXPECT_EQ(text.position(), AcGePoint3d(0, 0, 0));
    EXPECT_EQ(text.alignmentPoint(), AcGePoint3d(24, 0, 0));
    EXPECT_DOUBLE_EQ(text.height(), 10.0);
    return 0;
  });
}

// Style by name (kept when it is not found), colour, string, oblique angle and the rotation about the
// normal turned to face +z for both normals; the entity is drawn and the display updated.
TEST_F(ApplyNativeText, TextProperties) {
  const AcDbObjectId narrow = AddTextStyle(u"Narrow");
  EditTarget* target = HostText(AcDb::kTextLeft, AcDb::kTextBase);
  // The order of the cases matters: the first sets the style "Narrow", and the second, whose style
  // does not exist, expects to find it still there.
  struct Case {
    const char16_t* style;
    KvGeVector3d normal;
    double rotation;
  } cases[] = {
      {u"Narrow", KvGeVector3d(0, 0, 1), 0.5 * std::numbers::pi},
      {u"Missing", KvGeVector3d(0, 0, -1), 0.5 * std::numbers::pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.style));
    NativeTextEditRecord record = RecordFor(target);
    record.normal = c.normal;
    // +y is a quarter turn from +x seen from +z. For the normal facing -z the angle is taken about
    // the reversed normal, so it is pi / 2 again and not -pi / 2.
    record.text.setDirection(KvGeVector3d(0, 1, 0));
    record.text.setStyleName(KvsStringW(c.style));
    record.text.setText(u"Edited");
    record.text.setOblique(0.25);
    record.colour = 0x00000003;
    kvs::testing::journal("host.gfx").clear();
    ApplyNativeTextEdit(record);
    EXPECT_TRUE(Has(Lines("host.gfx"), "draw"));
    EXPECT_TRUE(Has(Lines("host.gfx"), "updateDisplay"));
    ReadHost<AcDbText>([&](const AcDbText& text) {
      EXPECT_EQ(text.textStyle(), narrow) << "the style found, or the one before";
      EXPECT_EQ(text.normal(), AcGeVector3d(c.normal.x, c.normal.y, c.normal.z));
      EXPECT_NEAR(text.rotation(), c.rotation, 1e-12);
      EXPECT_EQ(std::u16string(text.textStringConst()), u"Edited");
      EXPECT_DOUBLE_EQ(text.oblique(), 0.25);
      // The expected colour goes through the same converter, so this checks that the record's
      // colour is written, not how colours are converted.
      EXPECT_EQ(text.color(), CEntCvt::ColorToAc(0x00000003));
      return 0;
    });
  }
}

// Multiline text: the attachment follows the text record's justification, moving the location; the
// record takes the new location. Without justify, the attachment stays.
TEST_F(ApplyNativeText, MultilineAttachment) {
  EditTarget* target = HostMText();
  for (int h = 0; h < 3; ++h) {
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(std::to_string(h) + "," + std::to_string(v));
      // A fresh copy of the platform text in each round; the write changes the record but not the
      // platform text, so moved locations do not add up.
      NativeTextEditRecord record = RecordFor(target);
      record.frameHeight = 7.0;
      record.frameWidth = 30.0;
      record.text.setHorzMode(h);
      record.text.setVertMode(v);
      ApplyNativeTextEdit(record);
      ReadHost<AcDbMText>([&](const AcDbMText& text) {
        // Attachments count row by row from 1 at top left to 9 at bottom right: h = 2, v = 1 gives
        // 1 + 2 + 3 = 6, middle right.
        EXPECT_EQ(text.attachment(), 1 + h + 3 * v);
        EXPECT_EQ(record.text.position(), ac2kv(text.location()));
        return 0;
      });
    }
  }
  NativeTextEditRecord record = RecordFor(target);
  record.justify = 0;
  // With keepHeight set the 9.0 below is ignored and the host keeps its 2.0; the frame height is
  // still written, here the record's default of 0.
  record.keepHeight = 1;
  record.text.setHeight(9.0);
  ApplyNativeTextEdit(record);
  ReadHost<AcDbMText>([&](const AcDbMText& text) {
    EXPECT_EQ(text.attachment(), AcDbMText::kBottomRight) << "the last one set";
    EXPECT_DOUBLE_EQ(text.textHeight(), 2.0) << "height kept";
    EXPECT_DOUBLE_EQ(text.height(), 0.0) << "the record's frame";
    return 0;
  });
}

// An edited value the host refuses fails the write (reported) and the host keeps its own value there;
// a confirmed edit with such a value is answered as not handled.
TEST_F(ApplyNativeText, RefusedValuesFailTheWrite) {
  const double nan = std::nan("");
  struct Row {
    const char* name;
    bool multiline;
    // Spoils one value in an otherwise good record, so the failure can be put down to that value.
    std::function<void(NativeTextEditRecord&)> change;
  };
  const Row rows[] = {
      {"text height 0", false, [](NativeTextEditRecord& r) { r.text.setHeight(0.0); }},
      {"text oblique NaN", false, [&](NativeTextEditRecord& r) { r.text.setOblique(nan); }},
      {"justified text at NaN", false,
       [&](NativeTextEditRecord& r) {
         r.justify = 1;
         r.text.setPosition(KvGePoint3d(nan, 0, 0));
       }},
      {"normal of zero length", false, [](NativeTextEditRecord& r) { r.normal = KvGeVector3d(0, 0, 0); }},
      {"multiline frame width -1", true, [](NativeTextEditRecord& r) { r.frameWidth = -1.0; }},
      {"multiline text height NaN", true, [&](NativeTextEditRecord& r) { r.text.setHeight(nan); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditTarget* target = row.multiline ? HostMText() : HostText(AcDb::kTextLeft, AcDb::kTextBase);
    NativeTextEditRecord record = RecordFor(target);
    row.change(record);
    // Counts the reports of a refused value. The monitor's lines pile up over the rows, so the
    // test compares the count before and after a write instead of expecting a fixed number.
    const auto refusals = [this] {
      const std::vector<std::string> lines = MonitorLines();
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("RETERRIF marco, expr: !taken ") != std::string::npos;
      });
    };
    const auto before = refusals();
    EXPECT_EQ(ApplyNativeTextEdit(record), E_FAIL);
    // One more line, not several: a single bad value is reported once.
    EXPECT_EQ(refusals(), before + 1);
    if (!row.multiline) {
      // Reads the host text back to see that the refused zero or NaN was not stored. The multiline
      // rows are checked by their result and report alone.
      ReadHost<AcDbText>([](const AcDbText& text) {
        EXPECT_TRUE(std::isfinite(text.position().x));
        EXPECT_GT(text.height(), 0.0);
        EXPECT_TRUE(std::isfinite(text.oblique()));
        return 0;
      });
    }
  }

  EditTarget* target = HostText(AcDb::kTextLeft, AcDb::kTextBase);
  KvxEditAnswer answer;
  answer.answer = 1;
  // The callback spoils the record without calling the preview, so the refusal comes from the
  // write after the editor has been confirmed.
  answer.during = [](const Call& call, Preview) { RecordOf(call).text.setHeight(0.0); };
  kvs::testing::script().add(answer);
  EXPECT_EQ(EditNativeText(target->getWorkID()), E_FAIL);
}

TEST_F(ApplyNativeText, HostObjectThatDoesNotOpenForWrite) {
  EditTarget* target = HostText(AcDb::kTextLeft, AcDb::kTextBase);
  NativeTextEditRecord record = RecordFor(target);
  record.text.setText(u"Edited");
  // Makes the open of this object fail, so the write has to leave without drawing or updating the
  // display.
  kvs::testing::host::failOpen(m_hostId, Acad::eWasOpenForWrite);
  kvs::testing::journal("host.gfx").clear();
  ApplyNativeTextEdit(record);
  EXPECT_TRUE(Lines("host.gfx").empty());
  // The fault has to be lifted before ReadHost, which opens the same object and would fail on it
  // too.
  kvs::testing::faults().clear();
  ReadHost<AcDbText>([](const AcDbText& text) {
    EXPECT_EQ(std::u16string(text.textStringConst()), u"Text");
    return 0;
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
