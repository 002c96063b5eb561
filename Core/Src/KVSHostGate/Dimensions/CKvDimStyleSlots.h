// The slot table of the dimension style snapshot: every getter slot with its setter, the host variable
// it answers and the variable's platform form. The snapshot's members, getters and setters, its read
// from the host and its tests all expand these lists.
//
// KVS_DIM_PLAIN(slot, Getter, Setter, SetterKind, VAR, stem, Form): one member m_VAR, answered as
// read. SetterKind: NotImpl (E_NOTIMPL, nothing logged, nothing changed), Keep (the interface's own
// body), Store (stores the value, S_OK).
// KVS_DIM_PAIR(slot, Getter, Setter, VAR1, stem1, VAR2, stem2, Form): an index picks the member: 0 the
// first, any other value the second. Form Visible stores the host flag inverted.
// KVS_DIM_ZERO(slot, Getter, Setter, VAR, stem, Rule): a zero-suppression flag derived from an
// integer variable by Rule (see KvDimZeroFlag).
//
// stem: the host's accessor stem of the variable (dim<stem>() and setDim<stem>(...) on a record).
// Forms: Int, Real, Bool, Sep (a 16-bit character), Color (a platform colour word), Arrow (a platform
// arrow kind), Weight (a platform lineweight), Ltype (a platform linetype code), Text, Visible.
#pragma once

// Generates per-variable code for the dimension style snapshot from three row lists, then derives
// the zero flags from integer variables. A reader defines a row macro, passes it to a list and
// gets one statement group per row; the read and the child merge both work this way, so a new row
// reaches both at once. Tokens are pasted: row 5 becomes values.m_DIMDEC =
// FromHost_Int(record.dimdec()), so a Form needs a matching FromHost_ function. DIMTXSTY stands in
// no list, and both handle it by hand. Zero rows pass their Rule to KvDimZeroFlag, which picks out
// the bits.
#define KVS_DIM_PLAIN_SLOTS(X)                                                                            \
  X(3, GetAngularDecimals, SetAngularDecimals, NotImpl, DIMADEC, adec, Int)                               \
  X(5, GetDecimals, SetDecimals, NotImpl, DIMDEC, dec, Int)                                               \
  X(7, GetAltDecimals, SetAltDecimals, NotImpl, DIMALTD, altd, Int)                                       \
  X(9, GetToleranceDecimals, SetToleranceDecimals, NotImpl, DIMTDEC, tdec, Int)                           \
  X(11, GetAltToleranceDecimals, SetAltToleranceDecimals, NotImpl, DIMALTTD, alttd, Int)                  \
  X(17, GetArrowBlock, SetArrowBlock, NotImpl, DIMBLK, blk, Arrow)                                        \
  X(19, IsSeparateArrows, SetSeparateArrows, NotImpl, DIMSAH, sah, Bool)                                  \
  X(21, GetLeaderArrow, SetLeaderArrow, NotImpl, DIMLDRBLK, ldrblk, Arrow)                                \
  X(23, GetArrowSize, SetArrowSize, NotImpl, DIMASZ, asz, Real)                                           \
  X(25, GetTextHeight, SetTextHeight, NotImpl, DIMTXT, txt, Real)                                         \
  X(27, GetToleranceTextFactor, SetToleranceTextFactor, NotImpl, DIMTFAC, tfac, Real)                     \
  X(29, GetDecimalSeparator, SetDecimalSeparator, NotImpl, DIMDSEP, dsep, Sep)                            \
  X(35, GetDimLineIncrement, SetDimLineIncrement, NotImpl, DIMDLI, dli, Real)                             \
  X(75, GetToleranceJustification, SetToleranceJustification, NotImpl, DIMTOLJ, tolj, Int)                \
  X(77, GetTextVerticalPosition, SetTextVerticalPosition, NotImpl, DIMTAD, tad, Int)                      \
  X(79, GetScale, SetScale, Keep, DIMSCALE, scale, Real)                                                  \
  X(81, GetLinearFactor, SetLinearFactor, NotImpl, DIMLFAC, lfac, Real)                                   \
  X(83, GetAltFactor, SetAltFactor, NotImpl, DIMALTF, altf, Real)                                         \
  X(85, GetGap, SetGap, Store, DIMGAP, gap, Real)                                                         \
  X(88, IsUserPositionedText, SetUserPositionedText, NotImpl, DIMUPT, upt, Bool)                          \
  X(90, IsAltUnits, SetAltUnits, NotImpl, DIMALT, alt, Bool)                                              \
  X(92, GetAltPrefixSuffix, SetAltPrefixSuffix, NotImpl, DIMAPOST, apost, Text)                           \
  X(94, GetPrefixSuffix, SetPrefixSuffix, NotImpl, DIMPOST, post, Text)                                   \
  X(96, GetFit, SetFit, NotImpl, DIMATFIT, atfit, Int)                                                    \
  X(98, GetCenterMark, SetCenterMark, NotImpl, DIMCEN, cen, Real)                                         \
  X(100, GetTextColor, SetTextColor, NotImpl, DIMCLRT, clrt, Color)                                       \
  X(102, GetDimLineColor, SetDimLineColor, NotImpl, DIMCLRD, clrd, Color)                                 \
  X(104, GetExtLineColor, SetExtLineColor, NotImpl, DIMCLRE, clre, Color)                                 \
  X(106, GetDimLineExtension, SetDimLineExtension, NotImpl, DIMDLE, dle, Real)                            \
  X(108, GetExtLineExtension, SetExtLineExtension, NotImpl, DIMEXE, exe, Real)                            \
  X(110, GetExtLineOffset, SetExtLineOffset, NotImpl, DIMEXO, exo, Real)                                  \
  X(112, GetTextJustification, SetTextJustification, NotImpl, DIMJUST, just, Int)                         \
  X(114, IsLimits, SetLimits, NotImpl, DIMLIM, lim, Bool)                                                 \
  X(116, GetAltUnitFormat, SetAltUnitFormat, NotImpl, DIMALTU, altu, Int)                                 \
  X(118, GetAngularUnitFormat, SetAngularUnitFormat, NotImpl, DIMAUNIT, aunit, Int)                       \
  X(120, GetFractionFormat, SetFractionFormat, NotImpl, DIMFRAC, frac, Int)                               \
  X(122, GetLinearUnitFormat, SetLinearUnitFormat, NotImpl, DIMLUNIT, lunit, Int)                         \
  X(124, GetDimLineWeight, SetDimLineWeight, NotImpl, DIMLWD, lwd, Weight)                                \
  X(126, GetExtLineWeight, SetExtLineWeight, NotImpl, DIMLWE, lwe, Weight)                                \
  X(128, GetRounding, SetRounding, NotImpl, DIMRND, rnd, Real)                                            \
  X(130, GetAltRounding, SetAltRounding, NotImpl, DIMALTRND, altrnd, Real)                                \
  X(132, IsSuppressOutsideDimLine, SetSuppressOutsideDimLine, NotImpl, DIMSOXD, soxd, Bool)               \
  X(134, IsTextInsideHorizontal, SetTextInsideHorizontal, NotImpl, DIMTIH, tih, Bool)                     \
  X(136, IsTextInside, SetTextInside, NotImpl, DIMTIX, tix, Bool)                                         \
  X(138, GetMinusTolerance, SetMinusTolerance, NotImpl, DIMTM, tm, Real)                                  \
  X(140, GetPlusTolerance, SetPlusTolerance, NotImpl, DIMTP, tp, Real)                                    \
  X(142, GetTextMovement, SetTextMovement, NotImpl, DIMTMOVE, tmove, Int)                                 \
  X(144, IsDimLineForced, SetDimLineForced, NotImpl, DIMTOFL, tofl, Bool)                                 \
  X(146, IsTextOutsideHorizontal, SetTextOutsideHorizontal, NotImpl, DIMTOH, toh, Bool)                   \
  X(148, IsTolerance, SetTolerance, NotImpl, DIMTOL, tol, Bool)                                           \
  X(150, GetTickSize, SetTickSize, NotImpl, DIMTSZ, tsz, Real)                                            \
  X(152, GetTextVerticalOffset, SetTextVerticalOffset, NotImpl, DIMTVP, tvp, Real)                        \
  X(154, IsFixedExtLineLength, SetFixedExtLineLength, NotImpl, DIMFXLENON, fxlenOn, Bool)                 \
  X(156, GetFixedExtLineLength, SetFixedExtLineLength, NotImpl, DIMFXLEN, fxlen, Real)                    \
  X(158, GetJogAngle, SetJogAngle, NotImpl, DIMJOGANG, jogang, Real)                                      \
  X(160, GetTextFill, SetTextFill, NotImpl, DIMTFILL, tfill, Int)                                         \
  X(162, GetTextFillColor, SetTextFillColor, NotImpl, DIMTFILLCLR, tfillclr, Color)                       \
  X(164, GetArcSymbol, SetArcSymbol, NotImpl, DIMARCSYM, arcsym, Int)                                     \
  X(166, GetDimLinetype, SetDimLinetype, NotImpl, DIMLTYPE, ltype, Ltype)                                 \
  X(168, GetExtLine1Linetype, SetExtLine1Linetype, NotImpl, DIMLTEX1, ltex1, Ltype)                       \
  X(170, GetExtLine2Linetype, SetExtLine2Linetype, NotImpl, DIMLTEX2, ltex2, Ltype)                       \
  X(172, IsTextDirectionReversed, SetTextDirectionReversed, NotImpl, DIMTXTDIRECTION, txtdirection, Bool) \
  X(174, GetSubUnitFactor, SetSubUnitFactor, NotImpl, DIMMZF, mzf, Real)                                  \
  X(176, GetSubUnitSuffix, SetSubUnitSuffix, NotImpl, DIMMZS, mzs, Text)                                  \
  X(178, GetAltSubUnitFactor, SetAltSubUnitFactor, NotImpl, DIMALTMZF, altmzf, Real)                      \
  X(180, GetAltSubUnitSuffix, SetAltSubUnitSuffix, NotImpl, DIMALTMZS, altmzs, Text)

// Both variables of a row are read into members of their own, and the merge decides on each one
// separately, so a child style can take the current DIMBLK1 and still keep its own DIMBLK2. For
// the Visible rows the inversion happens once, at the read: DIMSE1 true is stored as m_DIMSE1
// false. Current, parent and own values all pass through it, so comparing the inverted flags finds
// the same differences as comparing the host flags.
#define KVS_DIM_PAIR_SLOTS(X)                                                   \
  X(15, GetArrow, SetArrow, DIMBLK1, blk1, DIMBLK2, blk2, Arrow)                \
  X(31, IsExtLineVisible, SetExtLineVisible, DIMSE1, se1, DIMSE2, se2, Visible) \
  X(33, IsDimLineVisible, SetDimLineVisible, DIMSD1, sd1, DIMSD2, sd2, Visible)

// The member is named after the Getter here, not after VAR, because several rows share one
// variable: DIMZIN alone feeds slots 37, 39, 57 and 59, and m_DIMZIN could hold just one of the
// results. The merge therefore works flag by flag, not on the whole integer. With current DIMZIN
// 8, parent 0 and the child's own 4, the trailing flag differs from the parent and comes from the
// current value (false), while the leading flag agrees with the parent and comes from the child
// (also false), as if the variable were 12.
#define KVS_DIM_ZERO_SLOTS(X)                                                                               \
  X(37, IsLeadingZeroShown, SetLeadingZeroShown, DIMZIN, zin, LeadingShown)                                 \
  X(39, IsTrailingZeroShown, SetTrailingZeroShown, DIMZIN, zin, TrailingShown)                              \
  X(41, IsAngularLeadingZeroShown, SetAngularLeadingZeroShown, DIMAZIN, azin, AngularLeadingShown)          \
  X(43, IsAngularTrailingZeroShown, SetAngularTrailingZeroShown, DIMAZIN, azin, AngularTrailingShown)       \
  X(45, IsAltLeadingZeroShown, SetAltLeadingZeroShown, DIMALTZ, altz, LeadingShown)                         \
  X(47, IsAltTrailingZeroShown, SetAltTrailingZeroShown, DIMALTZ, altz, TrailingShown)                      \
  X(49, IsToleranceLeadingZeroShown, SetToleranceLeadingZeroShown, DIMTZIN, tzin, LeadingShown)             \
  X(51, IsToleranceTrailingZeroShown, SetToleranceTrailingZeroShown, DIMTZIN, tzin, TrailingShown)          \
  X(53, IsAltToleranceLeadingZeroShown, SetAltToleranceLeadingZeroShown, DIMALTTZ, alttz, LeadingShown)     \
  X(55, IsAltToleranceTrailingZeroShown, SetAltToleranceTrailingZeroShown, DIMALTTZ, alttz, TrailingShown)  \
  X(57, IsZeroFeetSuppressed, SetZeroFeetSuppressed, DIMZIN, zin, FeetSuppressed)                           \
  X(59, IsZeroInchesSuppressed, SetZeroInchesSuppressed, DIMZIN, zin, InchesSuppressed)                     \
  X(61, IsToleranceZeroFeetSuppressed, SetToleranceZeroFeetSuppressed, DIMTZIN, tzin, FeetSuppressed)       \
  X(63, IsToleranceZeroInchesSuppressed, SetToleranceZeroInchesSuppressed, DIMTZIN, tzin, InchesSuppressed) \
  X(65, IsAltZeroFeetSuppressed, SetAltZeroFeetSuppressed, DIMALTZ, altz, FeetSuppressed)                   \
  X(67, IsAltZeroInchesSuppressed, SetAltZeroInchesSuppressed, DIMALTZ, altz, InchesSuppressed)             \
  X(69, IsAltToleranceZeroFeetSuppressed, SetAltToleranceZeroFeetSuppressed, DIMALTTZ, alttz,               \
    FeetSuppressed)                                                                                         \
  X(71, IsAltToleranceZeroInchesSuppressed, SetAltToleranceZeroInchesSuppressed, DIMALTTZ, alttz,           \
    InchesSuppressed)

// How a zero-suppression flag follows from its variable's value.
enum class KvDimZeroRule {
  // The rows name these enumerators without the enum's name; the read adds KvDimZeroRule:: when it
  // expands them, so renaming one means changing the rows too. The four Shown rules answer true
  // when the zero is displayed.
  LeadingShown,
  TrailingShown,
  // Needed apart from LeadingShown because DIMAZIN keeps its flags in the two lowest bits, while
  // the linear variables keep theirs in the bits worth 4 and 8.
  AngularLeadingShown,
  AngularTrailingShown,
  // The polarity turns here: the two Suppressed rules answer true when the zero is left out, the
  // reverse of the Shown rules above.
  FeetSuppressed,
  InchesSuppressed
};

// Looks at the bits of its rule and ignores the rest, so one integer answers several rules
// independently. A DIMZIN of 8 gives leading shown, trailing not shown, and both feet and inches
// suppressed, since its two low bits are 0.
constexpr bool KvDimZeroFlag(KvDimZeroRule rule, int value) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a rule added without a case.
  switch (rule) {
    case KvDimZeroRule::LeadingShown:
      // A set bit means the zero is hidden, hence the test for a clear one: 4 and 12 give false, 0
      // and 8 give true.
      return (value & 4) == 0;
    case KvDimZeroRule::TrailingShown:
      // The bit worth 8 is independent of the leading one: 8 hides trailing zeros only, 12 hides
      // both kinds.
      return (value & 8) == 0;
    case KvDimZeroRule::AngularLeadingShown:
      // For DIMAZIN, 1 and 3 hide the leading zero; 0 and 2 show it.
      return (value & 1) == 0;
    case KvDimZeroRule::AngularTrailingShown:
      // A DIMAZIN of 2, which the standard style sets for some standards, gives false here and
      // true for the leading rule.
      return (value & 2) == 0;
    case KvDimZeroRule::FeetSuppressed:
      // The two low bits form one code from 0 to 3, not two separate flags, so they are compared
      // as a number. Codes 0 and 3 suppress zero feet, 1 and 2 keep them; masking first lets 8 or
      // 12 count as code 0.
      return (value & 3) == 0 || (value & 3) == 3;
    case KvDimZeroRule::InchesSuppressed:
      // Shares code 0 with the feet rule but pairs it with 2 instead of 3. Thus 0 suppresses both,
      // 1 neither, 2 inches only and 3 feet only.
      return (value & 3) == 0 || (value & 3) == 2;
  }
  // Reached only when the rule matches no case above, for example a number cast to the enum; the
  // flag then reads false whatever the value is.
  return false;
}
