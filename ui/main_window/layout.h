// Where every control of the main window stands, in design pixels (left, top relative to its
// parent; width, height). The window is drawn for a 973 x 669 client area and scaled to the
// screen when it is created, so these numbers are never used unscaled.
#pragma once

#include <span>
#include <string_view>

namespace gainwise::ui {

enum class ControlKind {
    Label,        // sizes itself to its text, left edge fixed
    ValueLabel,   // sizes itself to its text, right edge fixed (rect gives the design box)
    HelpLabel,    // a caption that explains itself on a click (help cursor)
    Panel,        // raised double bevel
    OutputPanel,  // single-line border, no bevel, active-border background
    FilesPanel,   // reacts to a click on its free area
    SplashPanel,  // plain, covers the whole window
    WhitePanel,   // the exit question
    Button,
    LineEdit,
    Memo,      // plain multi-line text box, no wrap
    WrapMemo,  // multi-line with word wrap, no scroll bars (the help area)
    ListBox,
    InputRows,  // marker: the input rows of this panel are created here
};

struct FontSpec {
    std::string_view family;  // empty: the parent's font
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    int color = -1;  // 0xRRGGBB of the text, or -1 for the default
};

struct ControlLayout {
    std::string_view name;
    std::string_view parent;  // empty: the window itself
    ControlKind kind;
    int left, top, width, height;  // width/height 0 for self-sizing labels
    FontSpec font;
    std::string_view text;
    bool visibleAtStart = true;
};

// In creation order; within one parent, later controls lie above earlier ones (labels are
// put below every other control of their parent, as the design has it).
std::span<const ControlLayout> controlLayouts();

struct InputRowLayout {
    std::string_view stem;
    int editLeft, editTop, editWidth, editHeight;
    int barLeft, barTop, barWidth, barHeight;
    int captionLeft, captionTop;
};

// One line per input, in the order the rows stand on screen.
std::span<const InputRowLayout> inputRowLayouts();

inline constexpr int kDesignClientWidth = 973;
inline constexpr int kDesignClientHeight = 669;
// The designed window's caption bar and borders: the outer height is 699 (a caption of 22
// and borders of 4), and the left and right borders add 8 to the width.
inline constexpr int kDesignFrameHeight = 30;
inline constexpr int kDesignFrameWidth = 8;
inline constexpr FontSpec kWindowFont{"Arial", 19, false, false};

}  // namespace gainwise::ui
