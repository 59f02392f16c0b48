// The bounded waits of the tests: a value that never comes fails the test and names what it was left with,
// and one that comes through the event loop lets the test go on; so with the steps for modal dialogs.
#include "WidgetTesting.h"

#include <gtest/gtest-spi.h>

#include <QDialog>
#include <QStringList>
#include <QTimer>

using zt::testing::Becomes;
using zt::testing::ModalSteps;

namespace {

TEST(Waiting, AValueThatNeverComesFailsAndIsNamed) {
    const QString out = "Out";
    const QStringList none;
    const int one = 1;
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Becomes([&] { return out; }, QString("In"), 50)),
                            "still \"Out\" after 50 ms, awaited \"In\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Becomes([&] { return none; }, QStringList{"In", "Out"}, 50)),
                            "still {} after 50 ms, awaited {\"In\", \"Out\"}");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Becomes([&] { return one; }, 2, 50)), "still 1 after 50 ms, awaited 2");
}

TEST(Waiting, AValueSetByAnEventIsAwaited) {
    QString status = "Out";
    QTimer::singleShot(0, [&] { status = "In"; });
    EXPECT_TRUE(Becomes([&] { return status; }, QString("In")));
}

TEST(Waiting, StepsForADialogThatNeverOpensOrOneThatMustNotFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalSteps steps;
            steps.when<QDialog>([](QDialog &d) { d.reject(); });
        },
        "the QDialog dialog never opened");
    EXPECT_NONFATAL_FAILURE(
        {
            ModalSteps steps;
            steps.never<QDialog>([](QDialog &d) { d.reject(); });
            QDialog().exec();
        },
        "the QDialog dialog opened");
}

TEST(Waiting, StepsRunOnTheDialogThatOpens) {
    ModalSteps steps;
    auto ran = steps.when<QDialog>([](QDialog &d) { d.accept(); });
    EXPECT_EQ(QDialog().exec(), QDialog::Accepted);
    EXPECT_TRUE(*ran);
}

}  // namespace
