#pragma once
// A form with one edit on it, shown, with the clock and the format settings fixed for the test's lifetime,
// and a recorder of what reaches the application's exception handler.

#include "controls/PopupCommon.h"
#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace zt::testing {

// The middle of a popup's part, where a click lands.
inline QPoint Centre(const zt::controls::Rect &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// While it lives, the application's exception handler records each exception with its sender.
class ExceptionRecorder {
public:
    struct Seen {
        QObject *sender = nullptr;
        std::string message;
    };
    ExceptionRecorder() {
        zt::ui::Application()->OnException = [this](QObject *sender, const std::exception &e) {
            seen.push_back({sender, e.what()});
        };
    }
    ~ExceptionRecorder() { zt::ui::Application()->OnException = nullptr; }
    ExceptionRecorder(const ExceptionRecorder &) = delete;
    ExceptionRecorder &operator=(const ExceptionRecorder &) = delete;

    std::vector<Seen> seen;
};

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : savedSettings_(zt::datetime::formatSettings()) {
        SetClock(zt::datetime::EncodeDate(2026, 8, 12) + zt::datetime::EncodeTime(9, 41, 30));
        UseClock(true);
    }
    ~ControlsTest() override {
        form_.reset();
        zt::datetime::setFormatSettings(savedSettings_);
        zt::datetime::setClockForTesting(std::nullopt);
    }

    static void SetClock(zt::datetime::TDateTime now) { zt::datetime::setClockForTesting(now); }
    // English names upper-cased as start-up leaves them, with a 12- or a 24-hour clock.
    static void UseClock(bool twelveHour) {
        zt::datetime::FormatSettings s = zt::datetime::FormatSettings::english(twelveHour);
        for (QString &name : s.shortDayNames) name = name.toUpper();
        for (QString &name : s.shortMonthNames) name = name.toUpper();
        zt::datetime::setFormatSettings(s);
    }

    // Puts a new edit of type E on a shown form.
    template <typename E>
    E *MakeEdit() {
        form_ = std::make_unique<QWidget>();
        form_->resize(300, 200);
        auto *edit = new E(form_.get());
        edit->setGeometry(20, 20, 160, 24);
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        return edit;
    }

    QWidget *Form() const { return form_.get(); }

private:
    zt::datetime::FormatSettings savedSettings_;
    std::unique_ptr<QWidget> form_;
};

}  // namespace zt::testing
