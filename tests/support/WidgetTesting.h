#pragma once
// Helpers for tests that drive forms: steps for the next modal dialog, and a check that every text of
// a form fits the place it has on the fonts of this machine.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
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

// Texts of labels, buttons, check boxes, radio buttons and group boxes that do not fit their control,
// and visible controls that reach outside their parent; empty when nothing is clipped.
std::vector<std::string> ClippedControls(QWidget *form);

}  // namespace zt::testing
