// TForm1's scaling: the design's pixels to the screen's, the way the window was designed to
// grow with the screen, and placing every control at a scale.
#include <QGuiApplication>
#include <QScreen>

#include "ui/kit/controls.h"
#include "ui/main_window/layout.h"
#include "ui/main_window/main_window.h"

using namespace gainwise::ui;

namespace {

// The least room between a caption and a result to its right, as between a result and its own
// caption (design pixels).
constexpr int kValueCaptionGap = 11;
// ... and between the panel's border and a result on its left edge.
constexpr int kValueBorderGap = 2;

}  // namespace

int TForm1::scalePercentFor(int screenHeight, int windowHeight) {
    const long double ratio = static_cast<long double>(screenHeight) / windowHeight;
    return static_cast<int>(ratio * 100);
}

int TForm1::scaleEdge(int designEdge, int percent) {
    const long long scaled2 = 2LL * designEdge * percent;  // twice the exact product x 110
    const long long half = scaled2 >= 0 ? 110 : -110;
    return static_cast<int>((scaled2 + half) / 220);
}

QSize TForm1::screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(kDesignClientWidth, kDesignClientHeight + kDesignFrameHeight);
}

int TForm1::scalePercentForScreen(QSize screen) {
    int percent = scalePercentFor(screen.height(), kDesignClientHeight + kDesignFrameHeight);
    // On a screen squarer than the design (5:4, 4:3 in portrait...) the height alone would
    // push the buttons and the cost panel past the right edge.
    while (percent > 1 && scaleEdge(kDesignClientWidth, percent) + kDesignFrameWidth > screen.width()) --percent;
    return percent;
}

int TForm1::screenScalePercent() { return scalePercentForScreen(screenSize()); }

void TForm1::FormCreate() {
    scaleTo(screenScalePercent());
    resize(screenSize());
}

void TForm1::scaleTo(int percent) {
    scalePercent_ = percent;
    for (const Placed& placed : placed_) {
        const int pixels = std::max(1, scaleEdge(placed.fontPixels, percent));
        if (placed.fontPixels > 0 && placed.widget->font().pixelSize() != pixels) {
            QFont font = placed.widget->font();
            font.setPixelSize(pixels);
            placed.widget->setFont(font);
        }
    }
    for (const Placed& placed : placed_) {
        const int left = scaleEdge(placed.left, percent);
        const int top = scaleEdge(placed.top, percent);
        if (auto* label = qobject_cast<FitLabel*>(placed.widget)) {
            label->placeAt(placed.rightAnchored ? scaleEdge(placed.left + placed.width, percent) : left, top);
            continue;
        }
        if (placed.widget == this) {
            resize(scaleEdge(placed.width, percent), scaleEdge(placed.height, percent));
            continue;
        }
        const QRect rect(left, top, scaleEdge(placed.left + placed.width, percent) - left,
                         scaleEdge(placed.top + placed.height, percent) - top);
        if (auto* panel = qobject_cast<FitPanel*>(placed.widget))
            panel->setDesignGeometry(rect);
        else
            placed.widget->setGeometry(rect);
    }
    // A result's text grows to the left of its fixed right edge, up to the panel's border or
    // to a gap before the caption that stands left of it on its line; past that its font shrinks.
    for (const Placed& value : placed_) {
        auto* label = qobject_cast<FitLabel*>(value.widget);
        if (!value.rightAnchored || !label) continue;
        int limit = label->parentWidget()->contentsRect().left() + scaleEdge(kValueBorderGap, percent);
        for (const Placed& other : placed_)
            if (other.widget != value.widget && other.widget->parentWidget() == label->parentWidget() &&
                other.top == value.top && other.left < value.left && qobject_cast<QLabel*>(other.widget))
                limit = std::max(limit, other.widget->geometry().right() + 1 + scaleEdge(kValueCaptionGap, percent));
        label->setLeftLimit(limit);
    }
    // Children of a hidden window report their new places only when it is shown.
    for (FitPanel* panel : findChildren<FitPanel*>()) panel->fitToContents();
}
