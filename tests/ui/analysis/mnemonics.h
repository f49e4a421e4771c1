// The Alt keys of an analysis window's visible controls (its tabs, its menus, its buttons and the
// labels of its fields), each with what it reaches: a key that reaches two is a clash.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include "ui/analysis/analysis_window.h"

namespace gainwise::testing {

inline QMap<QChar, QStringList> visibleMnemonics(ui::AnalysisWindow* analysis) {
    QMap<QChar, QStringList> keys;
    const auto add = [&keys](const QString& text, const QString& what) {
        const qsizetype at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(u'&');
        if (at >= 0 && at + 1 < text.size()) keys[text.at(at + 1).toUpper()].append(what);
    };
    for (QAction* menu : analysis->menuBar()->actions()) add(menu->text(), menu->text());
    QTabBar* tabs = analysis->tabs()->tabBar();
    for (int tab = 0; tab < tabs->count(); ++tab) add(tabs->tabText(tab), tabs->tabText(tab));
    for (QLabel* label : analysis->findChildren<QLabel*>())
        if (label->buddy() && label->isVisible()) add(label->text(), label->buddy()->objectName());
    for (QAbstractButton* button : analysis->findChildren<QAbstractButton*>())
        if (button->isVisible()) add(button->text(), button->objectName());
    return keys;
}

// Fails naming the key and what it reaches where one Alt key reaches two controls.
#define GAINWISE_VERIFY_NO_CLASH(window)                                                               \
    do {                                                                                               \
        const QMap<QChar, QStringList> keys_ = gainwise::testing::visibleMnemonics(window);            \
        for (auto key_ = keys_.begin(); key_ != keys_.end(); ++key_)                                   \
            QVERIFY2(key_.value().size() == 1, qPrintable(QString(key_.key()) + QStringLiteral(": ") + \
                                                          key_.value().join(QStringLiteral(", "))));   \
    } while (false)

}  // namespace gainwise::testing
