// The analysis window beside the real main window, for the tests whose subject is the two
// together: opening the window, following every change of the main window, "Use this value",
// OPEN and the files panel.
#pragma once

#include <memory>

#include "../window_fixture.h"
#include "analysis_fixture.h"

namespace gainwise::testing {

// A test class calls setUp() from init() and tearDown() from cleanup(), which fails the test on
// an error it left unchecked.
class MainWindowFixture : public AnalysisFixture {
protected:
    void setUp() {
        keepSettingsApart();
        main_ = startedWindow();
        errors_ = std::make_unique<RecordedErrors>();
    }
    void tearDown() {
        const QStringList left = errors_->messages;
        main_.reset();
        errors_.reset();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('|'))));
    }
    // Opened by the What-if button when it is not open.
    ui::AnalysisWindow* window() override {
        if (!main_->analysisWindow() || !main_->analysisWindow()->isVisible()) main_->whatIfButtonClick();
        ui::AnalysisWindow* analysis = main_->analysisWindow();
        if (!analysis) qFatal("the analysis window did not open");
        return analysis;
    }

    std::unique_ptr<TForm1> main_;
    std::unique_ptr<RecordedErrors> errors_;
};

}  // namespace gainwise::testing
