// The RTF control words the reader knows, in one table sorted by name: what kind of word each
// is, the parameter it takes when it has none, and what the reader does with it. The writer
// names the words it writes from the same table, so that both sides agree on their meaning.
// Words are looked up through a hash index made at compile time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace richtext {

// The kind says how a word's parameter is read and so what ControlWord::value means: a default for
// Toggle and Value, a character for Symbol, nothing for the other two. What the word then does is
// left to WordAction, and words of different kinds may share an action: \emfblip is a Flag and
// \wmetafile a Value, yet both lead to UnusablePicture.
enum class WordKind : uint8_t {
    // Each toggle of the table has the value 1, so a missing parameter stands for on: \b counts as
    // \b1. \sub and \super are flags instead; the way back from them is \nosupersub, not a 0.
    Toggle,      // on without a parameter or with one other than 0 (\b, \b0)
    Value,       // a number, the default when it has none (\fs24)
    Flag,        // a parameter means nothing (\par, \qc)
    // Such a word governs its whole group, inner groups included, up to the brace that closes it.
    // What stands there, a font table or an author's name, is not body text unless the action says
    // so.
    Destination, // opens a part of the document of its own at a group's start ({\fonttbl ...})
    // Each row of this kind has the action Character, so another symbol needs only a row with its
    // code point. The values all fit one UTF-16 unit, the highest being U+2028 for \line, the
    // separator at which Qt breaks a line inside a paragraph; \par is a flag because it ends the
    // paragraph itself.
    Symbol,      // stands for one character (\emdash)
};

// What the reader does on a word. One action may serve several words (\cb, \highlight,
// \chcbpat), and one word does what its destination asks of it (\f in the font table names a
// font, in the text chooses one).
enum class WordAction : uint8_t {
    // Not the same as a word the table lacks, for which findControlWord answers null. No
    // destination has this action: ignoring only the word \author would leave the name after it to
    // be read as text, so unwanted destinations take SkippedDestination, which covers their
    // contents too.
    Ignored, // known, and of no effect on the document
    // Destinations.
    SkippedDestination, // read past with all it holds
    // A field is a group of two parts, {\field{\*\fldinst ...}{\fldrslt ...}}: the instruction
    // says what the field is, the result is the text it last showed. They have separate actions
    // because only the result is ordinary document text.
    FontTable, ColorTable, Field, FieldInstruction, FieldResult, Picture, Attachment, Footnote,
    // \shp and \shpgrp both open a Shape. Its properties come as pairs, {\sp{\sn name}{\sv
    // value}}, so a value means something only together with the name read just before it in the
    // same ShapeProperty group.
    Shape, ShapeInstance, ShapeProperty, ShapePropertyName, ShapePropertyValue, ShapeText,
    // \shppict and \nonshppict carry the same picture for newer and older readers. Only the first
    // has an action of its own; the second is a SkippedDestination, as reading both would show the
    // picture twice.
    ShapeResult, ShapePicture, ListTable, List, ListLevel, LevelText, LevelMarker,
    // Text reaches a list in two steps: \ls names an override, and the override names its list by
    // \listid. NestedTableProperties has a counterpart in \nonesttables, which holds text for
    // readers without nested tables and is therefore skipped.
    ListOverrideTable, ListOverride, Pn, PnTextAfter, PnTextBefore, NestedTableProperties, Object,
    ObjectResult, UnicodePair, UnicodePairUnicode,
    // Characters.
    Unicode, UnicodeSkip, Character, FootnoteMark,
    // The font and colour tables, pictures and attachments.
    Font, FontCharset, Red, Green, Blue, PictureWidth, PictureHeight, PictureGoalWidth,
    // The scales are percentages with a default of 100, so \picscalex without a number leaves the
    // width as it is; the 0 that most value words have would shrink the picture to nothing. Goal
    // sizes are in twips, 1440 to the inch. UnusablePicture stands for the metafile formats,
    // whereas \pngblip and \jpegblip are merely Ignored.
    PictureGoalHeight, PictureScaleX, PictureScaleY, UnusablePicture, AttachmentWidth,
    AttachmentHeight,
    // Lists: the list table, its overrides and the older \pn paragraphs.
    ListId, LevelNumberFormat, LevelStart, PnBullet, PnDecimal, PnUpperAlpha, PnLowerAlpha,
    // \pnlvlbody leads to PnDecimal just as \pndec does, so a numbered paragraph that names no
    // number style counts in decimal figures. Bullets come from \pnlvlblt alone.
    PnUpperRoman, PnLowerRoman, PnLevel,
    // Character formatting.
    Bold, Italic, Strike, Underline, UnderlineDotted, UnderlineDash, UnderlineDashDot,
    UnderlineDashDotDot, UnderlineWave, UnderlineNone, UnderlineColor, SmallCaps, AllCaps, Hidden,
    Superscript, Subscript, NoSuperSub, Raise, Lower, FontSize, LowChars, HighChars,
    // \ltrch and \rtlch share ComplexChars, so the action alone does not tell the direction of the
    // run. The direction of a paragraph is another matter, with an action each for \ltrpar and
    // \rtlpar.
    DoubleByteChars, ComplexChars, AssociatedFont, AssociatedFontSize, AssociatedBold,
    // The numbers of Foreground and Background are places in the colour table, not colours, so
    // that table has to be read first. Background serves \cb, \chcbpat and \highlight alike.
    AssociatedItalic, Foreground, Background, Plain,
    // Paragraph formatting.
    ParagraphDefaults, AlignLeft, AlignRight, AlignCenter, AlignJustify, AlignNatural, LeftIndent,
    // LineSpacing cannot be judged without LineSpacingMultiple, which follows it in a file:
    // \sl360\slmult1 is one and a half lines, as 240 stands for a single one, but \sl360\slmult0
    // is 360 twips, or 18 points. The first number has to be kept until the second is known.
    RightIndent, FirstLineIndent, SpaceBefore, SpaceAfter, LineSpacing, LineSpacingMultiple,
    // The alignment words come before the stop they apply to: \tqr\tx4320 is a right tab at 4320
    // twips, three inches. A \tx with none of them before it is a left tab, which is why there is
    // no action for that.
    LineLeading, TabRight, TabCenter, TabDecimal, TabStop, InTable, TableLevel, ListIndex,
    // \ilvl counts from 0, so \ilvl1 is the second level, the one a level text spells with %2.
    // \outlinelevel counts from 0 too.
    ListLevelIndex, RightToLeft, LeftToRight, PageBreakBefore, OutlineLevel,
    // Borders: the side a paragraph's line is on, then the line (for a cell's or a row's too).
    BorderTop, BorderLeft, BorderBottom, BorderRight, BorderBox, BorderBetween, BorderWidth,
    // BorderNone serves both \brdrnil and \brdrnone. Widths are in twips, so \brdrw10 is half a
    // point, and \brdrcf gives a place in the colour table.
    BorderColor, BorderSpace, BorderNone, BorderSolid, BorderDouble, BorderDotted, BorderDashed,
    // The names change sides here: \brdrengrave becomes BorderGroove and \brdremboss BorderRidge.
    // \brdrdashsm has no action of its own and counts as BorderDashed.
    BorderDotDash, BorderDotDotDash, BorderInset, BorderOutset, BorderGroove, BorderRidge,
    // The document.
    CodePage, MacCharacters, PcCharacters, PcaCharacters, DefaultTab, DefaultFont,
    // Marks that end text.
    ParagraphEnd, SectionEnd, SectionGoesOn, PageBreak, CellEnd, NestedCellEnd, RowEnd,
    // The nested marks are separate from CellEnd and RowEnd because \cell and \row close cells and
    // rows of the outermost table only; the depth of a nested one is given by \itap.
    // SectionGoesOn, set by \sbknone and \sbkcol, marks a section that does not start on a new
    // page.
    NestedRowEnd,
    // Table rows and cells.
    RowDefaults, CellEdge, CellMergeFirst, CellMerged, CellVerticalMergeFirst, CellVerticalMerged,
    // Cell words describe the cell whose \cellx comes after them, so they are gathered until
    // CellEdge completes the cell. A width needs its type: \clwWidth2500 is 2500 twips with
    // \clftsWidth3, but 50 percent with \clftsWidth2, which counts in fiftieths of a percent.
    CellAlignTop, CellAlignMiddle, CellAlignBottom, CellBackground, CellWidthType, CellWidth,
    // \cellx gives a right edge and not a width: after \cellx2000, \cellx5000 makes a cell 3000
    // twips wide. RowLeft sets where the first cell begins, and RowGap is half the space between
    // two cells.
    RowLeft, RowGap, RowPadding, RowWidthType, RowWidth, RowCenter, RowRight, CellBorderTop,
    // All six \trbrdr words, the inner lines \trbrdrh and \trbrdrv among them, lead to the one
    // RowBorder, so a row's sides cannot be told apart by action as a cell's can.
    CellBorderLeft, CellBorderBottom, CellBorderRight, CellBorderOther, RowBorder, RowPaddingTop,
    // The left padding of a row is RowPadding, from \trpaddl. Top and left are exchanged for the
    // cell words only; \trpaddt really is the top here.
    RowPaddingRight, RowPaddingBottom, CellPaddingLeft, CellPaddingTop, CellPaddingRight,
    CellPaddingBottom,
};

// A plain aggregate, so each table row is a braced list in the order of these members; moving a
// member means changing every row. It stays usable in constant expressions, which the index and
// the checks below depend on.
struct ControlWord {
    // Without the backslash and the parameter: \fs24 is found as "fs". Case counts, so
    // "clftsWidth" is found and "clftswidth" is not. The view points into a string literal and
    // remains valid for the whole run.
    std::string_view name;
    WordKind kind;
    // A toggle's or a value word's parameter when it has none; the character a symbol word
    // stands for; 0 for the others.
    int32_t value;
    // Several names may share an action, so there is no way back from an action to one word. Code
    // that writes a word has to choose it by name, through controlWordNamed.
    WordAction action;
};

// Sorted by name, byte by byte (upper case before lower), each name once.
inline constexpr ControlWord kControlWords[] = {
    {"NeXTGraphic", WordKind::Destination, 0, WordAction::Attachment},
    {"ab", WordKind::Toggle, 1, WordAction::AssociatedBold},
    {"af", WordKind::Value, 0, WordAction::AssociatedFont},
    {"afs", WordKind::Value, 24, WordAction::AssociatedFontSize},
    {"aftncn", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"aftnsep", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"aftnsepc", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ai", WordKind::Toggle, 1, WordAction::AssociatedItalic},
    {"annotation", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ansi", WordKind::Flag, 0, WordAction::Ignored},
    {"ansicpg", WordKind::Value, 0, WordAction::CodePage},
    {"appleaqc", WordKind::Flag, 0, WordAction::Ignored},
    {"appleattachmentpadding", WordKind::Value, 0, WordAction::Ignored},
    {"appleembedtype", WordKind::Value, 0, WordAction::Ignored},
    {"atnauthor", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"atnid", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"atrfend", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"atrfstart", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"author", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"b", WordKind::Toggle, 1, WordAction::Bold},
    {"background", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"bkmkend", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"bkmkstart", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"blipuid", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"blue", WordKind::Value, 0, WordAction::Blue},
    {"box", WordKind::Flag, 0, WordAction::BorderBox},
    {"brdrb", WordKind::Flag, 0, WordAction::BorderBottom},
    {"brdrbar", WordKind::Flag, 0, WordAction::BorderBetween},
    {"brdrbtw", WordKind::Flag, 0, WordAction::BorderBetween},
    {"brdrcf", WordKind::Value, 0, WordAction::BorderColor},
    {"brdrdash", WordKind::Flag, 0, WordAction::BorderDashed},
    {"brdrdashd", WordKind::Flag, 0, WordAction::BorderDotDash},
    {"brdrdashdd", WordKind::Flag, 0, WordAction::BorderDotDotDash},
    {"brdrdashsm", WordKind::Flag, 0, WordAction::BorderDashed},
    {"brdrdb", WordKind::Flag, 0, WordAction::BorderDouble},
    {"brdrdot", WordKind::Flag, 0, WordAction::BorderDotted},
    {"brdremboss", WordKind::Flag, 0, WordAction::BorderRidge},
    {"brdrengrave", WordKind::Flag, 0, WordAction::BorderGroove},
    {"brdrinset", WordKind::Flag, 0, WordAction::BorderInset},
    {"brdrl", WordKind::Flag, 0, WordAction::BorderLeft},
    {"brdrnil", WordKind::Flag, 0, WordAction::BorderNone},
    {"brdrnone", WordKind::Flag, 0, WordAction::BorderNone},
    {"brdroutset", WordKind::Flag, 0, WordAction::BorderOutset},
    {"brdrr", WordKind::Flag, 0, WordAction::BorderRight},
    {"brdrs", WordKind::Flag, 0, WordAction::BorderSolid},
    {"brdrt", WordKind::Flag, 0, WordAction::BorderTop},
    {"brdrw", WordKind::Value, 0, WordAction::BorderWidth},
    {"brsp", WordKind::Value, 0, WordAction::BorderSpace},
    {"bullet", WordKind::Symbol, 0x2022, WordAction::Character},
    {"buptim", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"caps", WordKind::Toggle, 1, WordAction::AllCaps},
    {"category", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"cb", WordKind::Value, 0, WordAction::Background},
    {"cell", WordKind::Flag, 0, WordAction::CellEnd},
    {"cellx", WordKind::Value, 0, WordAction::CellEdge},
    {"cf", WordKind::Value, 0, WordAction::Foreground},
    {"chcbpat", WordKind::Value, 0, WordAction::Background},
    {"chftn", WordKind::Flag, 0, WordAction::FootnoteMark},
    {"clbrdrb", WordKind::Flag, 0, WordAction::CellBorderBottom},
    {"clbrdrl", WordKind::Flag, 0, WordAction::CellBorderLeft},
    {"clbrdrr", WordKind::Flag, 0, WordAction::CellBorderRight},
    {"clbrdrt", WordKind::Flag, 0, WordAction::CellBorderTop},
    {"clcbpat", WordKind::Value, 0, WordAction::CellBackground},
    {"clcbpatraw", WordKind::Value, 0, WordAction::CellBackground},
    {"clftsWidth", WordKind::Value, 0, WordAction::CellWidthType},
    {"clmgf", WordKind::Flag, 0, WordAction::CellMergeFirst},
    {"clmrg", WordKind::Flag, 0, WordAction::CellMerged},
    // Office programs write a cell's left padding as \clpadt and its top padding as \clpadl;
    // files are read and written their way so that both read a table alike. The units (\clpadf*,
    // \trpaddf*) are twips as written.
    {"clpadb", WordKind::Value, 0, WordAction::CellPaddingBottom},
    {"clpadfb", WordKind::Value, 0, WordAction::Ignored},
    {"clpadfl", WordKind::Value, 0, WordAction::Ignored},
    {"clpadfr", WordKind::Value, 0, WordAction::Ignored},
    {"clpadft", WordKind::Value, 0, WordAction::Ignored},
    {"clpadl", WordKind::Value, 0, WordAction::CellPaddingTop},
    {"clpadr", WordKind::Value, 0, WordAction::CellPaddingRight},
    {"clpadt", WordKind::Value, 0, WordAction::CellPaddingLeft},
    {"clvertalb", WordKind::Flag, 0, WordAction::CellAlignBottom},
    {"clvertalc", WordKind::Flag, 0, WordAction::CellAlignMiddle},
    {"clvertalt", WordKind::Flag, 0, WordAction::CellAlignTop},
    {"clvmgf", WordKind::Flag, 0, WordAction::CellVerticalMergeFirst},
    {"clvmrg", WordKind::Flag, 0, WordAction::CellVerticalMerged},
    {"clwWidth", WordKind::Value, 0, WordAction::CellWidth},
    {"cocoaplatform", WordKind::Value, 0, WordAction::Ignored},
    {"cocoartf", WordKind::Value, 0, WordAction::Ignored},
    {"cocoatextscaling", WordKind::Value, 0, WordAction::Ignored},
    {"colorschememapping", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"colortbl", WordKind::Destination, 0, WordAction::ColorTable},
    {"comment", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"company", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"creatim", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"datafield", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"datastore", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"dbch", WordKind::Flag, 0, WordAction::DoubleByteChars},
    {"deff", WordKind::Value, 0, WordAction::DefaultFont},
    {"deftab", WordKind::Value, 0, WordAction::DefaultTab},
    {"dn", WordKind::Value, 6, WordAction::Lower},
    {"do", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"doccomm", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"docvar", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"emdash", WordKind::Symbol, 0x2014, WordAction::Character},
    {"emfblip", WordKind::Flag, 0, WordAction::UnusablePicture},
    {"emspace", WordKind::Symbol, 0x2003, WordAction::Character},
    {"endash", WordKind::Symbol, 0x2013, WordAction::Character},
    {"enspace", WordKind::Symbol, 0x2002, WordAction::Character},
    {"expandedcolortbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"f", WordKind::Value, 0, WordAction::Font},
    {"falt", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fchars", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fcharset", WordKind::Value, 0, WordAction::FontCharset},
    {"ffdeftext", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffentrymcr", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffexitmcr", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffformat", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffhelptext", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffname", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ffstattext", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fi", WordKind::Value, 0, WordAction::FirstLineIndent},
    {"field", WordKind::Destination, 0, WordAction::Field},
    {"filetbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fldinst", WordKind::Destination, 0, WordAction::FieldInstruction},
    {"fldrslt", WordKind::Destination, 0, WordAction::FieldResult},
    {"fldtype", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fname", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fnil", WordKind::Flag, 0, WordAction::Ignored},
    {"fonttbl", WordKind::Destination, 0, WordAction::FontTable},
    {"footer", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"footerf", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"footerl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"footerr", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"footnote", WordKind::Destination, 0, WordAction::Footnote},
    {"formfield", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"fs", WordKind::Value, 24, WordAction::FontSize},
    {"ftncn", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ftnsep", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ftnsepc", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"generator", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"green", WordKind::Value, 0, WordAction::Green},
    {"header", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"headerf", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"headerl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"headerr", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"height", WordKind::Value, 0, WordAction::AttachmentHeight},
    {"hich", WordKind::Flag, 0, WordAction::HighChars},
    {"highlight", WordKind::Value, 0, WordAction::Background},
    {"hlinkbase", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"htmltag", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"i", WordKind::Toggle, 1, WordAction::Italic},
    {"ilvl", WordKind::Value, 0, WordAction::ListLevelIndex},
    {"info", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"intbl", WordKind::Flag, 0, WordAction::InTable},
    {"ioprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"itap", WordKind::Value, 0, WordAction::TableLevel},
    {"jpegblip", WordKind::Flag, 0, WordAction::Ignored},
    {"keywords", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"latentstyles", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"lchars", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ldblquote", WordKind::Symbol, 0x201C, WordAction::Character},
    {"levelfollow", WordKind::Value, 0, WordAction::Ignored},
    {"levelindent", WordKind::Value, 0, WordAction::Ignored},
    {"leveljc", WordKind::Value, 0, WordAction::Ignored},
    {"leveljcn", WordKind::Value, 0, WordAction::Ignored},
    {"levelmarker", WordKind::Destination, 0, WordAction::LevelMarker},
    {"levelnfc", WordKind::Value, 0, WordAction::LevelNumberFormat},
    {"levelnfcn", WordKind::Value, 0, WordAction::LevelNumberFormat},
    {"levelnumbers", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"levelspace", WordKind::Value, 0, WordAction::Ignored},
    {"levelstartat", WordKind::Value, 0, WordAction::LevelStart},
    {"leveltemplateid", WordKind::Value, 0, WordAction::Ignored},
    {"leveltext", WordKind::Destination, 0, WordAction::LevelText},
    {"li", WordKind::Value, 0, WordAction::LeftIndent},
    {"lin", WordKind::Value, 0, WordAction::Ignored},
    {"line", WordKind::Symbol, 0x2028, WordAction::Character},
    {"list", WordKind::Destination, 0, WordAction::List},
    {"listhybrid", WordKind::Flag, 0, WordAction::Ignored},
    {"listid", WordKind::Value, 0, WordAction::ListId},
    {"listlevel", WordKind::Destination, 0, WordAction::ListLevel},
    {"listname", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"listoverride", WordKind::Destination, 0, WordAction::ListOverride},
    {"listoverridecount", WordKind::Value, 0, WordAction::Ignored},
    {"listoverridetable", WordKind::Destination, 0, WordAction::ListOverrideTable},
    {"listpicture", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"listtable", WordKind::Destination, 0, WordAction::ListTable},
    {"listtemplateid", WordKind::Value, 0, WordAction::Ignored},
    {"listtext", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"loch", WordKind::Flag, 0, WordAction::LowChars},
    {"lquote", WordKind::Symbol, 0x2018, WordAction::Character},
    {"ls", WordKind::Value, 0, WordAction::ListIndex},
    {"ltrch", WordKind::Flag, 0, WordAction::ComplexChars},
    {"ltrmark", WordKind::Symbol, 0x200E, WordAction::Character},
    {"ltrpar", WordKind::Flag, 0, WordAction::LeftToRight},
    {"mac", WordKind::Flag, 0, WordAction::MacCharacters},
    {"macpict", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"manager", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"margl", WordKind::Value, 0, WordAction::Ignored},
    {"margr", WordKind::Value, 0, WordAction::Ignored},
    {"mhtmltag", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"mmathPr", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"nestcell", WordKind::Flag, 0, WordAction::NestedCellEnd},
    {"nestrow", WordKind::Flag, 0, WordAction::NestedRowEnd},
    {"nesttableprops", WordKind::Destination, 0, WordAction::NestedTableProperties},
    {"nextfile", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"nonesttables", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"nonshppict", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"nosupersub", WordKind::Flag, 0, WordAction::NoSuperSub},
    {"objclass", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"objdata", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"object", WordKind::Destination, 0, WordAction::Object},
    {"oldcprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"oldpprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"oldsprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"oldtprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"operator", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"outlinelevel", WordKind::Value, 0, WordAction::OutlineLevel},
    {"page", WordKind::Flag, 0, WordAction::PageBreak},
    {"pagebb", WordKind::Flag, 0, WordAction::PageBreakBefore},
    {"panose", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"paperh", WordKind::Value, 0, WordAction::Ignored},
    {"paperw", WordKind::Value, 0, WordAction::Ignored},
    {"par", WordKind::Flag, 0, WordAction::ParagraphEnd},
    {"pard", WordKind::Flag, 0, WordAction::ParagraphDefaults},
    {"pardirnatural", WordKind::Flag, 0, WordAction::Ignored},
    {"partightenfactor", WordKind::Value, 0, WordAction::Ignored},
    {"passwordhash", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"pc", WordKind::Flag, 0, WordAction::PcCharacters},
    {"pca", WordKind::Flag, 0, WordAction::PcaCharacters},
    {"pgdsctbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"pich", WordKind::Value, 0, WordAction::PictureHeight},
    {"pichgoal", WordKind::Value, 0, WordAction::PictureGoalHeight},
    {"picprop", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"picscalex", WordKind::Value, 100, WordAction::PictureScaleX},
    {"picscaley", WordKind::Value, 100, WordAction::PictureScaleY},
    {"pict", WordKind::Destination, 0, WordAction::Picture},
    {"picw", WordKind::Value, 0, WordAction::PictureWidth},
    {"picwgoal", WordKind::Value, 0, WordAction::PictureGoalWidth},
    {"plain", WordKind::Flag, 0, WordAction::Plain},
    {"pmmetafile", WordKind::Value, 0, WordAction::UnusablePicture},
    {"pn", WordKind::Destination, 0, WordAction::Pn},
    {"pndec", WordKind::Flag, 0, WordAction::PnDecimal},
    {"pngblip", WordKind::Flag, 0, WordAction::Ignored},
    {"pnlcltr", WordKind::Flag, 0, WordAction::PnLowerAlpha},
    {"pnlcrm", WordKind::Flag, 0, WordAction::PnLowerRoman},
    {"pnlvl", WordKind::Value, 0, WordAction::PnLevel},
    {"pnlvlblt", WordKind::Flag, 0, WordAction::PnBullet},
    {"pnlvlbody", WordKind::Flag, 0, WordAction::PnDecimal},
    {"pntext", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"pntxta", WordKind::Destination, 0, WordAction::PnTextAfter},
    {"pntxtb", WordKind::Destination, 0, WordAction::PnTextBefore},
    {"pnucltr", WordKind::Flag, 0, WordAction::PnUpperAlpha},
    {"pnucrm", WordKind::Flag, 0, WordAction::PnUpperRoman},
    {"printim", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"private", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"pxe", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"qc", WordKind::Flag, 0, WordAction::AlignCenter},
    {"qj", WordKind::Flag, 0, WordAction::AlignJustify},
    {"ql", WordKind::Flag, 0, WordAction::AlignLeft},
    {"qmspace", WordKind::Symbol, 0x2005, WordAction::Character},
    {"qnatural", WordKind::Flag, 0, WordAction::AlignNatural},
    {"qr", WordKind::Flag, 0, WordAction::AlignRight},
    {"rdblquote", WordKind::Symbol, 0x201D, WordAction::Character},
    {"red", WordKind::Value, 0, WordAction::Red},
    {"result", WordKind::Destination, 0, WordAction::ObjectResult},
    {"revtbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"revtim", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"ri", WordKind::Value, 0, WordAction::RightIndent},
    {"row", WordKind::Flag, 0, WordAction::RowEnd},
    {"rquote", WordKind::Symbol, 0x2019, WordAction::Character},
    {"rsidtbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"rtf", WordKind::Value, 0, WordAction::Ignored},
    {"rtlch", WordKind::Flag, 0, WordAction::ComplexChars},
    {"rtlmark", WordKind::Symbol, 0x200F, WordAction::Character},
    {"rtlpar", WordKind::Flag, 0, WordAction::RightToLeft},
    {"rxe", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"sa", WordKind::Value, 0, WordAction::SpaceAfter},
    {"sb", WordKind::Value, 0, WordAction::SpaceBefore},
    {"sbkcol", WordKind::Flag, 0, WordAction::SectionGoesOn},
    {"sbknone", WordKind::Flag, 0, WordAction::SectionGoesOn},
    {"scaps", WordKind::Toggle, 1, WordAction::SmallCaps},
    {"sect", WordKind::Flag, 0, WordAction::SectionEnd},
    {"shp", WordKind::Destination, 0, WordAction::Shape},
    {"shpgrp", WordKind::Destination, 0, WordAction::Shape},
    {"shpinst", WordKind::Destination, 0, WordAction::ShapeInstance},
    {"shppict", WordKind::Destination, 0, WordAction::ShapePicture},
    {"shprslt", WordKind::Destination, 0, WordAction::ShapeResult},
    {"shptxt", WordKind::Destination, 0, WordAction::ShapeText},
    {"sl", WordKind::Value, 0, WordAction::LineSpacing},
    {"slleading", WordKind::Value, 0, WordAction::LineLeading},
    {"slmult", WordKind::Value, 0, WordAction::LineSpacingMultiple},
    {"sn", WordKind::Destination, 0, WordAction::ShapePropertyName},
    {"sp", WordKind::Destination, 0, WordAction::ShapeProperty},
    {"strike", WordKind::Toggle, 1, WordAction::Strike},
    {"strikec", WordKind::Value, 0, WordAction::Ignored},
    {"striked", WordKind::Toggle, 1, WordAction::Strike},
    {"stylesheet", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"sub", WordKind::Flag, 0, WordAction::Subscript},
    {"subject", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"super", WordKind::Flag, 0, WordAction::Superscript},
    {"sv", WordKind::Destination, 0, WordAction::ShapePropertyValue},
    {"tab", WordKind::Symbol, 0x0009, WordAction::Character},
    {"taflags", WordKind::Value, 0, WordAction::Ignored},
    {"tc", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"template", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"themedata", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"title", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"tqc", WordKind::Flag, 0, WordAction::TabCenter},
    {"tqdec", WordKind::Flag, 0, WordAction::TabDecimal},
    {"tqr", WordKind::Flag, 0, WordAction::TabRight},
    {"trbrdrb", WordKind::Flag, 0, WordAction::RowBorder},
    {"trbrdrh", WordKind::Flag, 0, WordAction::RowBorder},
    {"trbrdrl", WordKind::Flag, 0, WordAction::RowBorder},
    {"trbrdrr", WordKind::Flag, 0, WordAction::RowBorder},
    {"trbrdrt", WordKind::Flag, 0, WordAction::RowBorder},
    {"trbrdrv", WordKind::Flag, 0, WordAction::RowBorder},
    {"trftsWidth", WordKind::Value, 0, WordAction::RowWidthType},
    {"trgaph", WordKind::Value, 0, WordAction::RowGap},
    {"trleft", WordKind::Value, 0, WordAction::RowLeft},
    {"trowd", WordKind::Flag, 0, WordAction::RowDefaults},
    {"trpaddb", WordKind::Value, 0, WordAction::RowPaddingBottom},
    {"trpaddfb", WordKind::Value, 0, WordAction::Ignored},
    {"trpaddfl", WordKind::Value, 0, WordAction::Ignored},
    {"trpaddfr", WordKind::Value, 0, WordAction::Ignored},
    {"trpaddft", WordKind::Value, 0, WordAction::Ignored},
    {"trpaddl", WordKind::Value, 0, WordAction::RowPadding},
    {"trpaddr", WordKind::Value, 0, WordAction::RowPaddingRight},
    {"trpaddt", WordKind::Value, 0, WordAction::RowPaddingTop},
    {"trqc", WordKind::Flag, 0, WordAction::RowCenter},
    {"trqr", WordKind::Flag, 0, WordAction::RowRight},
    {"trwWidth", WordKind::Value, 0, WordAction::RowWidth},
    {"tx", WordKind::Value, 0, WordAction::TabStop},
    {"txe", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"u", WordKind::Value, 0, WordAction::Unicode},
    {"uc", WordKind::Value, 1, WordAction::UnicodeSkip},
    {"ud", WordKind::Destination, 0, WordAction::UnicodePairUnicode},
    {"ul", WordKind::Toggle, 1, WordAction::Underline},
    {"ulc", WordKind::Value, 0, WordAction::UnderlineColor},
    {"uld", WordKind::Toggle, 1, WordAction::UnderlineDotted},
    {"uldash", WordKind::Toggle, 1, WordAction::UnderlineDash},
    {"uldashd", WordKind::Toggle, 1, WordAction::UnderlineDashDot},
    {"uldashdd", WordKind::Toggle, 1, WordAction::UnderlineDashDotDot},
    {"uldb", WordKind::Toggle, 1, WordAction::Underline},
    {"ulhwave", WordKind::Toggle, 1, WordAction::UnderlineWave},
    {"ulnone", WordKind::Flag, 0, WordAction::UnderlineNone},
    {"ulth", WordKind::Toggle, 1, WordAction::Underline},
    {"ululdbwave", WordKind::Toggle, 1, WordAction::UnderlineWave},
    {"ulw", WordKind::Toggle, 1, WordAction::Underline},
    {"ulwave", WordKind::Toggle, 1, WordAction::UnderlineWave},
    {"up", WordKind::Value, 6, WordAction::Raise},
    {"upr", WordKind::Destination, 0, WordAction::UnicodePair},
    {"userprops", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"v", WordKind::Toggle, 1, WordAction::Hidden},
    {"viewh", WordKind::Value, 0, WordAction::Ignored},
    {"viewkind", WordKind::Value, 0, WordAction::Ignored},
    {"vieww", WordKind::Value, 0, WordAction::Ignored},
    {"wgrffmtfilter", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"width", WordKind::Value, 0, WordAction::AttachmentWidth},
    {"wmetafile", WordKind::Value, 0, WordAction::UnusablePicture},
    {"xe", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"xmlnstbl", WordKind::Destination, 0, WordAction::SkippedDestination},
    {"zwj", WordKind::Symbol, 0x200D, WordAction::Character},
    {"zwnj", WordKind::Symbol, 0x200C, WordAction::Character},
};

namespace detail {

// One function serves both the building of the index and the look-ups, so a word is sought from
// the very slot where its placing began. The arithmetic is unsigned and wraps modulo 2 to the
// 32nd; signed overflow would not be allowed in a constant.
constexpr uint32_t nameHash(std::string_view name) { // FNV-1a
    // An empty name skips the loop and keeps this start value, whose low ten bits give slot 453.
    // The look-up then runs as for any other name and ends in -1, since no row has an empty name.
    uint32_t h = 2166136261u;
    // The cast keeps a byte above 0x7F from being extended with its sign where char is signed,
    // which would flip the upper 24 bits as well. For "b" (0x62) the xor gives 0x811C9DA7, and the
    // low ten bits of the product make 485, the slot where its search begins.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// An open-addressing index of the table made at compile time: a word is found in one or two
// probes, where a binary search over the names took eight or nine comparisons (a read of 10 MB
// looks up 1.3 million words).
constexpr size_t kIndexSlots = 1024; // a power of two, about three times the words
// Keeps the index less than half full. That bounds the probing, and it also guarantees empty
// slots, without which the loops of makeWordIndex and indexOfControlWord could run for ever. A
// table that grows to 512 words stops the build here; the slots then have to be doubled, since the
// masks need a power of two.
static_assert(std::size(kControlWords) * 2 < kIndexSlots);

// Made once by makeWordIndex and only read afterwards. It holds places in kControlWords rather
// than copies of the rows, so it follows the table whenever a word is added or moved.
struct WordIndex {
    // Sixteen bits are ample, as the table has fewer than 512 words, and the whole array takes 2
    // KB. The offset of one is what lets 0 mean empty: the first row, NeXTGraphic, is stored as 1,
    // and "b", at place 19, as 20.
    uint16_t entries[kIndexSlots] = {}; // 0 empty, else the word's place in the table plus one
    // Counts the home slot as the first probe, so 1 means that no word was displaced. Only the
    // compile-time check below reads it; look-ups do not.
    size_t longestProbe = 0;
};

// Places the words in table order by linear probing: each goes to the slot its hash names or,
// where that is taken, to the next free one. Earlier rows thus keep their slots, and a later one
// moves along. The names are not compared here, so a repeated name would get a second entry that
// no search reaches; sortedAndUnique rules that out.
constexpr WordIndex makeWordIndex() {
    WordIndex index;
    for (size_t i = 0; i < std::size(kControlWords); ++i) {
        // The mask takes the remainder by 1024, which is right only while kIndexSlots is a power
        // of two. indexOfControlWord has to begin with the same expression.
        size_t slot = nameHash(kControlWords[i].name) & (kIndexSlots - 1);
        size_t probe = 1;
        // The mask is applied after the step too, so slot 1023 is followed by slot 0 and a run of
        // taken slots may go on past the end of the array.
        for (; index.entries[slot] != 0; ++probe) slot = (slot + 1) & (kIndexSlots - 1);
        index.entries[slot] = static_cast<uint16_t>(i + 1);
        // The longest way any word needed is the most probes a search for a word of the table can
        // take, since that search walks the same slots in the same order.
        index.longestProbe = std::max(index.longestProbe, probe);
    }
    return index;
}

// Being inline, it is one object for all the source files that include this header, and being
// constexpr it is ready before any code runs, so static initialisers may look words up too.
inline constexpr WordIndex kWordIndex = makeWordIndex();
// Guards speed, where the check on the table's size guards termination. It limits the search for
// words the table has; a name it lacks may go further, up to the next empty slot. A few new names
// that happen to crowd together can trip it long before the table is too large.
static_assert(kWordIndex.longestProbe <= 8, "the index's probes grew long: give it more slots");

} // namespace detail

namespace detail {
// Where the word of that name stands in the table, or -1. An index, not a pointer: compilers
// that check pointers against null at run time cannot make that check in a constant.
constexpr int indexOfControlWord(std::string_view name) {
    // There is no end condition because one of the two returns below is always reached: the index
    // has empty slots, and stepping by one with the mask visits every slot.
    for (size_t slot = nameHash(name) & (kIndexSlots - 1);; slot = (slot + 1) & (kIndexSlots - 1)) {
        const uint16_t entry = kWordIndex.entries[slot];
        // An empty slot proves that the word is missing: entries are never removed, and
        // makeWordIndex would have filled this slot before going past it.
        if (entry == 0) return -1;
        // Sharing a slot or a run of slots does not make two names equal, so the whole name
        // decides. The lengths count as well: "brdr" does not match "brdrb". Taking one off undoes
        // the offset of the stored entry.
        if (kControlWords[entry - 1].name == name) return entry - 1;
    }
}
} // namespace detail

// The word of that name, or null.
constexpr const ControlWord* findControlWord(std::string_view name) {
    // Usable at run time with names from a file, and in constants. The pointer leads into the
    // table itself, so nobody frees it and it stays valid; the same word always gives the same
    // address. Callers have to test for null before reading the kind or the action.
    const int at = detail::indexOfControlWord(name);
    return at < 0 ? nullptr : &kControlWords[at];
}

// The word of that name, for names written in the code: one the table lacks does not compile.
consteval const ControlWord& controlWordNamed(std::string_view name) {
    // As the function is consteval, this look-up is done by the compiler, and the running program
    // pays nothing for naming a word. It also means that a name known only at run time cannot be
    // passed; that is for findControlWord.
    const int at = detail::indexOfControlWord(name);
    // Nothing is ever thrown while the program runs. Reaching a throw keeps the call from being a
    // constant expression, so a misspelt name is an error at the place that wrote it.
    if (at < 0) throw "not a control word of the table";
    // The result is a reference into the table, which has static storage, as a reference that
    // outlives a constant evaluation must.
    return kControlWords[at];
}

namespace detail {
// Compares each name with the one before it. The strict less-than checks both rules at once, since
// two equal neighbours fail it, and in a sorted table equal names can only be neighbours. Names
// compare by unsigned bytes, a prefix first: "NeXTGraphic" stands before "ab" because N is 0x4E
// and a is 0x61, and "af" before "afs".
constexpr bool sortedAndUnique() {
    for (size_t i = 1; i < std::size(kControlWords); ++i)
        if (!(kControlWords[i - 1].name < kControlWords[i].name)) return false;
    return true;
}
} // namespace detail
// The hash index would work with the rows in any order, but not with a name given twice: only the
// earlier row would ever be found. Sorting is what brings such a pair together for the check, so a
// new word belongs in its place and not at the end.
static_assert(detail::sortedAndUnique(), "the control words must be sorted, each name once");

} // namespace richtext
