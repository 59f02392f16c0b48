#pragma once
// Helpers for tests that drive forms: steps for the next modal dialog, and a check that every text of
// a form fits the place it has on the fonts of this machine.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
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

// Texts of labels, buttons, check boxes, radio buttons and group boxes that do not fit their control,
// and visible controls that reach outside their parent; empty when nothing is clipped.
std::vector<std::string> ClippedControls(QWidget *form);

}  // namespace zt::testing
