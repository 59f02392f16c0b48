/*
 * Tests the message-box layer: how a flag word turns into buttons, a default button and an icon.
 * It also checks how MessageBoxRecorder answers and records boxes instead of showing them, and how
 * the real box returns the id of the button pressed.
 */
#include "common/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace zt::ui;

namespace {

TEST(MessageBoxes, FlagWordsGiveButtonsAndDefaults) {
    struct Case {
        unsigned flags;
        std::vector<int> buttons;
        int defaultButton;
    } cases[] = {
        {16, {IDOK}, IDOK},
        {48, {IDOK}, IDOK},
        {64, {IDOK}, IDOK},
        {305, {IDOK, IDCANCEL}, IDCANCEL},  // every confirmation: Cancel is the default
        {1 + 48, {IDOK, IDCANCEL}, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY},  // past the last button: the first
    };
    // The default comes from the flag word's default-button choice; when that points past the last
    // button, as the third of two does, the first button is the default.
    for (const Case &c : cases) {
        EXPECT_EQ(buttonsOf(c.flags), c.buttons) << c.flags;
        EXPECT_EQ(defaultButtonOf(c.flags), c.defaultButton) << c.flags;
    }
}

TEST(MessageBoxes, TheRecorderAnswersAndRemembersEveryBox) {
    MessageBoxRecorder boxes;
    ShowError("Incorrect password!");
    boxes.answerNext(IDOK);
    EXPECT_EQ(ProductMessageBox("Delete this employee?", 305), IDOK);
    EXPECT_EQ(ProductMessageBox("Really?", 305), IDCANCEL) << "no queued answer: the default button";
    EXPECT_EQ(AppMessageBox("text", "Caption", 64), IDOK);

    // All four boxes are kept in order with text, caption, flags and answer; ShowError uses the
    // program's own caption and flag word 16.
    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].text, "Incorrect password!");
    EXPECT_EQ(boxes.shown()[0].caption, "Zentary");
    EXPECT_EQ(boxes.shown()[0].flags, 16u);
    EXPECT_EQ(boxes.shown()[1].answer, IDOK);
    EXPECT_EQ(boxes.shown()[3].caption, "Caption");
}

// The real box on the offscreen platform: the clicked button comes back as its id.
TEST(MessageBoxes, TheRealBoxAnswersTheButtonPressed) {
    struct Case {
        unsigned flags;
        QMessageBox::StandardButton press;
        int id;
        QMessageBox::Icon icon;
    } cases[] = {
        {305, QMessageBox::Ok, IDOK, QMessageBox::Warning},
        {305, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Question},
        {16, QMessageBox::Ok, IDOK, QMessageBox::Critical},
    };
    for (const Case &c : cases) {
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenDefault;
        // The zero-delay timer fires only once showMessageBox's modal loop runs, so it finds the
        // box as the active modal widget and clicks the chosen button.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenIcon = box->icon();
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            box->button(c.press)->click();
        });
        EXPECT_EQ(showMessageBox("<b>not markup</b>", "Zentary", c.flags), c.id);
        EXPECT_EQ(seenIcon, c.icon);
        // Only the confirmation flag word is expected to make Cancel the default button.
        if (c.flags == 305) {
            EXPECT_TRUE(seenDefault.contains("Cancel")) << seenDefault.toStdString();
        }
    }
    // Escape closes a confirmation as Cancel.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(showMessageBox("Sure?", "Zentary", 305), IDCANCEL);
}

}  // namespace
