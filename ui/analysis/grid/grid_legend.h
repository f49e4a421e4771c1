// What colour means in the grid: orange for a loss, blue for a profit, deeper for more. The
// largest amount, which changes with nearly every change of the main window, is in the words
// (tooltip, screen readers, paper) rather than painted, so that the legend is not drawn again
// each time.
#pragma once

#include <QString>
#include <QWidget>

namespace gainwise::ui {

class GridLegend : public QWidget {
public:
    // What the frames round cells mean, in words.
    static const QString kFramedText;

    explicit GridLegend(QWidget* parent);

    void setAmounts(const QString& subject, const QString& largestAmount);
    // The legend in words.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString subject_, largest_;
};

}  // namespace gainwise::ui
