/*
 * Describes the main window as two constant tables in design pixels, one for controls and one for
 * input rows, and hands them out as read-only spans. TForm1::buildControls walks the control table
 * from top to bottom and looks each parent up by name among the controls already made, so a
 * parent's row has to stand before the rows of its children. A row of kind InputRows makes no
 * control of its own. It marks the point where the matching rows of the second table are created
 * inside that panel, and its position, size and font are not used.
 */
#include "ui/main_window/layout.h"

#include <array>

#include "ui/kit/product_settings.h"

namespace gainwise::ui {

namespace {

using K = ControlKind;
// An empty family is the signal buildControls tests for: it then calls no setFont and records a
// font size of 0, so the control inherits its font through Qt. The value labels in Panel5, for
// example, take the Arial 19 that Panel5's own row sets, and children of a panel without a font
// end up with the window's.
constexpr FontSpec kParentFont{};
// The size is in design pixels and passes through fontOf before it reaches a control. On a panel's
// row it also reaches the children that use kParentFont, so changing the font of Panel1 or Panel5
// changes nearly everything inside them.
constexpr FontSpec kArial19{"Arial", 19};
// The commands and the phase headings.
constexpr FontSpec kBoldItalic19{"Arial", 19, true, true};
// Fills the last field, visibleAtStart, which is true for rows that leave it out. Children of a
// hidden panel, such as Label44 in closePanel, do not need it: Qt shows a child only while its
// parent is shown.
constexpr bool kHidden = false;
// Stands in a result label until cellupdate writes the first real text. The labels are ValueLabels
// with a design box 77 wide, and createControl anchors them on the right, so a longer or shorter
// result moves the left edge and leaves the gap to the caption at 88 or 516 as it is.
constexpr std::string_view kSevenUnderscores = "_______";

// Help labels take their caption from the help table; their text here stays empty.
// clang-format off
constexpr ControlLayout kControls[] = {
    // name                parent        kind            left  top  width height font            text
    {"Label52",            "",           K::Label,        338,   0,    0,   0, {"Arial", 21, true, true}, "FILE"},
    {"dateLabel",          "",           K::Label,        850,   2,    0,   0, kParentFont,     "________"},
    {"caseLabel",          "",           K::Label,        410,   0,    0,   0, kParentFont,     "_____________________________________________________"},
    {"Button4",            "",           K::Button,       888, 616,   83,  33, kBoldItalic19,   "ABOUT"},
    {"Panel1",             "",           K::Panel,          0,   0,  305, 251, kArial19,        ""},
    {"inputs",             "Panel1",     K::InputRows,      0,   0,    0,   0, kParentFont,     ""},
    {"Panel2",             "",           K::Panel,        312,  40,  297, 211, kParentFont,     ""},
    {"Label6",             "Panel2",     K::Label,         88,  12,    0,   0, kBoldItalic19,   "PASTURE PHASE"},
    {"inputs",             "Panel2",     K::InputRows,      0,   0,    0,   0, kParentFont,     ""},
    {"Panel3",             "",           K::Panel,        618,  24,  351, 227, kParentFont,     ""},
    {"Label11",            "Panel3",     K::Label,        172,   4,    0,   0, kBoldItalic19,   "PEN PHASE"},
    {"inputs",             "Panel3",     K::InputRows,      0,   0,    0,   0, kParentFont,     ""},
    {"Panel5",             "",           K::OutputPanel,    8, 432,  840, 265, kArial19,        ""},
    {"saleWtlabel",        "Panel5",     K::ValueLabel,     0,  36,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label29",            "Panel5",     K::HelpLabel,     88,  36,    0,   0, kParentFont,     ""},
    {"FeedConLabel",       "Panel5",     K::ValueLabel,     0,  76,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label31",            "Panel5",     K::HelpLabel,     88,  76,    0,   0, kParentFont,     ""},
    {"ADGLabel",           "Panel5",     K::ValueLabel,     0, 116,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label51",            "Panel5",     K::HelpLabel,     88, 116,    0,   0, kParentFont,     ""},
    {"daysLabel",          "Panel5",     K::ValueLabel,     0, 156,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label33",            "Panel5",     K::HelpLabel,     88, 156,    0,   0, kParentFont,     ""},
    {"ttlIntLabel",        "Panel5",     K::ValueLabel,     0, 196,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label35",            "Panel5",     K::HelpLabel,     88, 196,    0,   0, kParentFont,     ""},
    {"costHdLabel",        "Panel5",     K::ValueLabel,     0, 236,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label39",            "Panel5",     K::HelpLabel,     88, 236,    0,   0, kParentFont,     ""},
    {"costGainTtlLabel",   "Panel5",     K::ValueLabel,   420,  36,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label37",            "Panel5",     K::HelpLabel,    516,  36,    0,   0, kParentFont,     ""},
    {"costGainDayLabel",   "Panel5",     K::ValueLabel,   420,  76,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label41",            "Panel5",     K::HelpLabel,    516,  76,    0,   0, kParentFont,     ""},
    {"costGainLbLabel",    "Panel5",     K::ValueLabel,   420, 116,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label43",            "Panel5",     K::HelpLabel,    516, 116,    0,   0, kParentFont,     ""},
    {"returnLabel",        "Panel5",     K::ValueLabel,   420, 156,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label45",            "Panel5",     K::HelpLabel,    516, 156,    0,   0, kParentFont,     ""},
    {"bepLabel",           "Panel5",     K::ValueLabel,   420, 196,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label47",            "Panel5",     K::HelpLabel,    516, 196,    0,   0, kParentFont,     ""},
    {"besLabel",           "Panel5",     K::ValueLabel,   420, 236,   77,   0, kParentFont,     kSevenUnderscores},
    {"Label49",            "Panel5",     K::HelpLabel,    516, 236,    0,   0, kParentFont,     ""},
    {"Label50",            "Panel5",     K::Label,        720, 236,    0,   0, {"MS Sans Serif", 22, true, true}, "OUTPUT"},
    // In the strip above the results, below the panels that appear over them.
    {"whatIfButton",       "Panel5",     K::Button,       736,   4,   96,  28, kParentFont,     "&What-if..."},
    {"helpMemo",           "Panel5",     K::WrapMemo,       2,   0,  793, 230, {"Arial", 16},   "helpMemo", kHidden},
    {"wrongMemo",          "Panel5",     K::Memo,           0,   2,  687, 223, kParentFont,     "wrongMemo", kHidden},
    {"helpButtonOk",       "Panel5",     K::Button,       728, 200,   58,  31, kParentFont,     "OK", kHidden},
    {"Panel4",             "",           K::Panel,          8, 260,  961, 171, kParentFont,     ""},
    {"inputs",             "Panel4",     K::InputRows,      0,   0,    0,   0, kParentFont,     ""},
    {"closePanel",         "Panel4",     K::WhitePanel,   184,   2,  617, 167, kParentFont,     "", kHidden},
    {"Label44",            "closePanel", K::Label,         32,  24,    0,   0, kParentFont,     "Are you sure you want to Exit?"},
    {"Button1",            "closePanel", K::Button,       184,  80,   81,  65, kParentFont,     "Yes"},
    {"Button2",            "closePanel", K::Button,       296,  80,   89,  65, kParentFont,     "No"},
    {"filesButton",        "",           K::Button,       888, 436,   81,  37, kBoldItalic19,   "FILES"},
    {"helpButton",         "",           K::Button,       888, 524,   81,  37, kBoldItalic19,   "HELP"},
    {"printButton",        "",           K::Button,       888, 480,   81,  33, kBoldItalic19,   "PRINT"},
    {"closeButton",        "",           K::Button,       888, 568,   81,  33, kBoldItalic19,   "EXIT"},
    {"filesPanel",         "",           K::FilesPanel,   174, 446,  631, 211, kParentFont,     "", kHidden},
    {"openButton",         "filesPanel", K::Button,        16,  20,  105,  51, kParentFont,     "OPEN"},
    {"saveButton",         "filesPanel", K::Button,       136,  20,   89,  51, kParentFont,     "SAVE"},
    {"deleteButton",       "filesPanel", K::Button,       256,  20,   89,  51, kParentFont,     "DELETE"},
    {"deleteListBox",      "filesPanel", K::ListBox,       42,  74,  591, 111, kParentFont,     "", kHidden},
    {"saveEdit",           "filesPanel", K::LineEdit,      50,  80,  571,  30, kParentFont,     "", kHidden},
    {"saveButtonOk",       "filesPanel", K::Button,       424, 116,   81,  51, kParentFont,     "OK", kHidden},
    {"openListBox",        "filesPanel", K::ListBox,       30,  80,  591,  91, kParentFont,     "", kHidden},
    {"pleaseNameButton",   "filesPanel", K::Button,        70, 116,  191,  51, kParentFont,     "Please Enter a Name", kHidden},
    {"Button3",            "filesPanel", K::Button,       392,  24,  145,  41, kParentFont,     "click to close"},
    {"OpenPanel",          "",           K::SplashPanel,    0,   0,  992, 705, kParentFont,     ""},
    {"Label28",            "OpenPanel",  K::Label,        417,  17,    0,   0, {"Arial", 51, true, true, 0x000080}, product::kApplicationTitle},
    {"Label32",            "OpenPanel",  K::Label,        209, 105,    0,   0, {"Arial", 26, true}, "Decision Aid Software for Backgrounding Calves"},
    {"Label30",            "OpenPanel",  K::Label,        247, 215,    0,   0, {"Arial", 30, true}, product::kAuthorsLine},
    {"Label34",            "OpenPanel",  K::Label,        283, 307,    0,   0, {"Arial", 23},   product::kInstitutionLines[0]},
    {"Label38",            "OpenPanel",  K::Label,        296, 352,    0,   0, {"Arial", 23},   product::kInstitutionLines[1]},
    {"Label40",            "OpenPanel",  K::Label,        328, 392,    0,   0, {"Arial", 23},   product::kInstitutionLines[2]},
    {"openOKbutton",       "OpenPanel",  K::Button,       381, 461,  181, 101, {"Times New Roman", 51}, "OK"},
    {"Label46",            "OpenPanel",  K::Label,        416, 576,    0,   0, {"Arial", 21},   product::kPublicationLine},
    {"Label36",            "OpenPanel",  K::Label,        437, 611,    0,   0, {"Arial", 26},   product::kNoticeLine},
    {"Label48",            "OpenPanel",  K::Label,        864,   8,    0,   0, kArial19,        product::kBuildLabel},
    {"Memo1",              "OpenPanel",  K::Memo,         720, 424,  153,  81, kArial19,        "", kHidden},
};
// clang-format on

// An edit box 61 x 30, a bar 31 x 31 and a caption 10 pixels lower than the box, unless the
// row says otherwise.
constexpr InputRowLayout row(std::string_view stem, int left, int top) {
    // The offsets all hang on the box's left and top. For purchWt at 10, 50 the box covers x 10 to
    // 70, the bar starts at 10 + 60 = 70 and ends at 100, and the caption starts at 110, 60. Box
    // and bar thus share one pixel column, and the bar covers it because createInputRows makes the
    // bar after the box. Widening the box here without moving the bar would hide more of it.
    return {stem, left, top, 61, 30, left + 60, top, 31, 31, left + 100, top + 10};
}
// The pen panel's rows share the left edge 10, so only the top is asked for. The fg row in the
// same panel has other measures and is written out in full in the table.
constexpr InputRowLayout penRow(std::string_view stem, int top) {
    InputRowLayout r = row(stem, 10, top);
    // Only the bar's right edge moves, because row() has already worked out the other positions.
    // For penGain at top 66 the bar covers x 70 to 96 instead of 70 to 100, while its caption
    // stays at 110, 76.
    r.barWidth = 27;
    return r;
}

// clang-format off
constexpr InputRowLayout kInputRows[] = {
    // stem                   edit: left top  w   h   bar: left top  w   h  caption: left top
    row("purchPrice", 10, 10),
    row("purchWt", 10, 50),
    row("sellPrice", 10, 90),
    row("purchShrink", 10, 130),
    row("saleShrink", 10, 170),
    {"noAn",                     10, 210, 61, 30,   73, 208, 28, 33,   110, 220},
    row("pasGain", 10, 50),
    row("pasDays", 10, 90),
    row("pasChg", 10, 130),
    row("pasCustChg", 10, 170),
    {"fg",                        8,  24, 65, 30,   72,  24, 25, 33,   112,  32},
    penRow("penGain", 66),
    penRow("penDays", 106),
    penRow("penFeed", 146),
    penRow("penCustChg", 186),
    row("interest", 10, 10),   row("tax", 10, 50),      row("medCost", 10, 90),   row("transFdlt", 10, 130),
    row("transMkt", 330, 10),  row("facRep", 330, 50),  row("fuel", 330, 90),     row("death", 330, 130),
    row("saleComm", 652, 10),  row("depr", 652, 50),    row("labor", 652, 90),    row("misc", 652, 130),
};
// clang-format on

}  // namespace

// The array has static storage, so the span stays valid for the whole run and callers may keep
// references to its rows. The order is part of the result: buildControls creates controls in it,
// which settles both the parent lookup and which sibling lies on top. filesPanel, for instance,
// comes after Panel5 and therefore covers part of it when shown.
std::span<const ControlLayout> controlLayouts() { return kControls; }
// The rows carry no panel name. createInputRows finds the input of each stem, compares its group
// with that of the panel being filled and skips the others, so positions are relative to different
// panels: purchPrice and interest both stand at 10, 10, one in Panel1 and the other in Panel4. A
// new row needs a stem that findInput knows, because the result is dereferenced without a test.
std::span<const InputRowLayout> inputRowLayouts() { return kInputRows; }

}  // namespace gainwise::ui
