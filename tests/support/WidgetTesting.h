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
// its class is the active modal widget, runs once, and gives up after a bounded number of looks so that
// a dialog that never comes fails the test instead of hanging it.
class ModalSteps {
public:
    ~ModalSteps() {
        for (QTimer *timer : timers_) delete timer;
    }
    template <class T>
    std::shared_ptr<bool> when(std::function<void(T &)> steps) {
        auto ran = std::make_shared<bool>(false);
        auto *timer = new QTimer;
        timers_.push_back(timer);
        auto looks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, steps, ran, looks] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                timer->stop();
                *ran = true;
                steps(*dialog);
            } else if (++*looks > 4000) {
                timer->stop();
            }
        });
        timer->start(1);
        return ran;
    }

private:
    std::vector<QTimer *> timers_;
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
// it was left with.
template <class Value, class Expected>
::testing::AssertionResult Becomes(Value value, const Expected &expected, int timeoutMs = 5000) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << Shown(value()) << " after " << timeoutMs
                                         << " ms, awaited " << Shown(expected);
}

// Texts of labels, buttons, check boxes, radio buttons and group boxes that do not fit their control,
// and visible controls that reach outside their parent; empty when nothing is clipped.
std::vector<std::string> ClippedControls(QWidget *form);

}  // namespace zt::testing
