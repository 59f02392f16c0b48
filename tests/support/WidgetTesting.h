#pragma once
// Helpers for tests that drive forms: steps for the next modal dialog, a bounded wait for a value, and
// a check that every text of a form fits the place it has on the fonts of this machine.
//
// Waits go under an assertion: ASSERT_TRUE(QTest::qWaitFor(condition)) << "what was awaited", or
// ASSERT_TRUE(Becomes(value, expected)). QTest's QTRY macros do not fail a GoogleTest test: on a timeout
// they only return from it, and it passes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zt::testing {

// Runs the steps once the next modal dialog of class T is open (queue them right before the call that
// opens it). When another window is modal instead, it is closed, so that the test fails instead of
// hanging.
template <class T>
void OnNextModal(std::function<void(T &)> steps) {
    QTimer::singleShot(0, [steps] {
        QWidget *modal = QApplication::activeModalWidget();
        T *dialog = qobject_cast<T *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected class is open";
            if (modal) modal->close();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the dialog became active";
        steps(*dialog);
    });
}

// Steps for modal dialogs that open later, also inside another one's run: each waits until a dialog of
// its class is the active modal widget and runs once. A step whose dialog never came fails the test that
// queued it: after a bounded number of looks, so that the test does not hang, or when the steps go out of
// scope. never() is the other way round: a dialog that must not open fails the test, and its steps
// close it. Outside a running test (the workstation programs) only the flag says what came.
class ModalSteps {
public:
    ModalSteps() = default;
    ModalSteps(const ModalSteps &) = delete;
    ModalSteps &operator=(const ModalSteps &) = delete;
    ~ModalSteps() {
        for (const Step &step : steps_) {
            if (step.expected && !*step.ran && !step.gaveUp) failed(step, "never opened");
            delete step.timer;
        }
    }
    template <class T>
    std::shared_ptr<bool> when(std::function<void(T &)> steps) {
        return add<T>(std::move(steps), true);
    }
    template <class T>
    void never(std::function<void(T &)> closing) {
        add<T>(std::move(closing), false);
    }

private:
    struct Step {
        QTimer *timer;
        std::shared_ptr<bool> ran;
        const char *dialog;
        bool expected;
        bool gaveUp = false;
    };

    static void failed(const Step &step, const char *what) {
        if (::testing::UnitTest::GetInstance()->current_test_info())
            ADD_FAILURE() << "the " << step.dialog << " dialog " << what;
    }

    template <class T>
    std::shared_ptr<bool> add(std::function<void(T &)> steps, bool expected) {
        auto ran = std::make_shared<bool>(false);
        auto *timer = new QTimer;
        const std::size_t index = steps_.size();
        steps_.push_back({timer, ran, T::staticMetaObject.className(), expected});
        auto looks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, index, timer, steps, ran, looks, expected] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                timer->stop();
                *ran = true;
                if (!expected) failed(steps_[index], "opened");
                steps(*dialog);
            } else if (expected && ++*looks > 4000) {
                timer->stop();
                steps_[index].gaveUp = true;
                failed(steps_[index], "never opened while its steps waited");
            }
        });
        timer->start(1);
        return ran;
    }

    std::vector<Step> steps_;
};

// How a waited-for value is shown in a failure: Qt's strings as text, the rest as GoogleTest prints it.
template <class T>
std::string Shown(const T &value) {
    if constexpr (std::is_convertible_v<const T &, QStringList> && !std::is_convertible_v<const T &, QString>)
        return value.isEmpty() ? "{}" : "{\"" + value.join(QStringLiteral("\", \"")).toStdString() + "\"}";
    else if constexpr (std::is_convertible_v<const T &, QString>)
        return "\"" + QString(value).toStdString() + "\"";
    else
        return ::testing::PrintToString(value);
}

// Runs the event loop until value() equals expected, for at most timeoutMs; the failure names the value
// it was left with. The bound only ends a wait that would hang: what another process does (the X server,
// a window manager, the database) can take many seconds on a loaded machine.
template <class Value, class Expected>
::testing::AssertionResult Becomes(Value value, const Expected &expected, int timeoutMs = 60000) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << Shown(value()) << " after " << timeoutMs
                                         << " ms, awaited " << Shown(expected);
}

// Texts of labels, buttons, check boxes, radio buttons and group boxes that do not fit their control,
// and visible controls that reach outside their parent; empty when nothing is clipped.
std::vector<std::string> ClippedControls(QWidget *form);

}  // namespace zt::testing
