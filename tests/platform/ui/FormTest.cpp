/*
 * Checks modal runs, default and cancel buttons, close actions and accelerators on TForm. The
 * Dialog fixture builds a dialog with an edit, a check box, an OK button (default, result OK) and
 * a Cancel button (cancel, result Cancel). Its run method queues the test's steps on a zero-delay
 * timer before calling ShowModal. The steps therefore execute inside the modal loop, once the
 * dialog is the active modal window, and run returns ShowModal's result. Other cases use plain
 * forms, closing them or pressing keys and then reading visibility, window state or focus.
 */
#include "ui/Controls.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

using namespace zt::ui;

namespace {

// A dialog with OK (default, modal result OK), Cancel (cancel button) and an edit box.
struct Dialog {
    // In-class initialisers run in declaration order, so the form exists before the controls that
    // take it as their parent.
    TForm form{nullptr, TBorderStyle::Dialog};
    QLineEdit *edit = new QLineEdit(&form);
    QCheckBox *check = new QCheckBox("&Check", &form);
    TButton *ok = new TButton("OK", &form);
    TButton *cancel = new TButton("Cancel", &form);
    int okClicks = 0, cancelClicks = 0;
    Dialog() {
        form.SetClientSize(200, 120);
        edit->setGeometry(10, 10, 100, 24);
        check->setGeometry(10, 40, 100, 24);
        ok->setGeometry(10, 80, 80, 26);
        cancel->setGeometry(100, 80, 80, 26);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        ok->OnClick = [this](QObject *) { ++okClicks; };
        cancel->OnClick = [this](QObject *) { ++cancelClicks; };
        // The edit holds the focus when the dialog opens, so press() with no other setup goes to
        // it.
        form.SetActiveControl(edit);
    }
    // Runs the dialog modally with the steps queued before it opens.
    int run(std::function<void()> steps) {
        // The timer fires inside ShowModal's loop, after the dialog has opened.
        QTimer::singleShot(0, [this, steps] {
            EXPECT_EQ(QApplication::activeModalWidget(), &form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            steps();
        });
        return form.ShowModal();
    }
};

// Sends the key to whatever widget has the focus, as a real keystroke would.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// Each case opens a fresh dialog, runs one step, and checks the result, which buttons' handlers
// ran, that the dialog is hidden, and that ModalResult keeps the result.
TEST(Form, ModalRunsEndWithTheirResult) {
    struct Case {
        const char *name;
        std::function<void(Dialog &)> steps;
        int result, okClicks, cancelClicks;
    } cases[] = {
        {"OK button", [](Dialog &d) { d.ok->click(); }, mrOk, 1, 0},
        {"Enter in the edit box clicks the default button", [](Dialog &) { press(Qt::Key_Return); }, mrOk, 1, 0},
        {"Enter on the check box too", [](Dialog &d) { d.check->setFocus(); press(Qt::Key_Enter); }, mrOk, 1, 0},
        {"Enter on a focused button clicks that button", [](Dialog &d) { d.cancel->setFocus(); press(Qt::Key_Return); }, mrCancel, 0, 1},
        {"Esc clicks the cancel button", [](Dialog &) { press(Qt::Key_Escape); }, mrCancel, 0, 1},
        {"the window's close command", [](Dialog &d) { d.form.close(); }, mrCancel, 0, 0},
        {"a result set from code", [](Dialog &d) { d.form.SetModalResult(mrYes); }, mrYes, 0, 0},
    };
    for (const Case &c : cases) {
        Dialog d;
        EXPECT_EQ(d.run([&] { c.steps(d); }), c.result) << c.name;
        EXPECT_EQ(d.okClicks, c.okClicks) << c.name;
        EXPECT_EQ(d.cancelClicks, c.cancelClicks) << c.name;
        EXPECT_FALSE(d.form.isVisible()) << c.name;
        EXPECT_EQ(d.form.ModalResult(), c.result) << c.name;
    }
}

// Each step runs as its own event and queues the next on a zero-delay timer, so the modal loop
// checks the result between steps. The dialog stays open through OK's mrNone, a refused close
// query and the close action None. It closes with Cancel once the action is Hide, having asked the
// close query three times.
TEST(Form, AModalRunGoesOnWhileAHandlerOrTheCloseQuerySaysSo) {
    Dialog d;
    int queries = 0;
    bool allow = false;
    d.form.OnCloseQuery = [&](QObject *, bool &canClose) {
        ++queries;
        canClose = allow;
    };
    // OK's handler takes the result back, as a failed validation does.
    d.ok->OnClick = [&](QObject *) { d.form.SetModalResult(mrNone); };
    TCloseAction action = TCloseAction::None;
    d.form.OnClose = [&](QObject *, TCloseAction &a) { a = action; };
    // Each step is one event: the run looks at the result after each.
    std::vector<std::function<void()>> steps = {
        [&] { d.ok->click(); },
        [&] {
            EXPECT_TRUE(d.form.isVisible()) << "the handler kept the dialog open";
            EXPECT_EQ(queries, 0);
            d.cancel->click();
        },
        [&] {
            EXPECT_TRUE(d.form.isVisible()) << "the close query refused";
            EXPECT_EQ(queries, 1);
            allow = true;
            d.cancel->click();
        },
        [&] {
            EXPECT_TRUE(d.form.isVisible()) << "the close action None keeps it";
            action = TCloseAction::Hide;
            d.form.close();
        },
    };
    size_t next = 0;
    std::function<void()> runNext = [&] {
        if (next >= steps.size()) return;
        steps[next++]();
        // Queued even after the last step. That queued call finds no steps left and returns at
        // once.
        QTimer::singleShot(0, runNext);
    };
    EXPECT_EQ(d.run(runNext), mrCancel);
    QCoreApplication::processEvents();  // the last queued step, while its state still exists
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(queries, 3);
}

// With no cancel button Esc does nothing, so the dialog ends only through OK. In a window that is
// not modal, the default and cancel buttons are clicked by Return and Esc once they are set, but
// only while enabled, and the window stays open.
TEST(Form, WithoutACancelButtonEscDoesNothingAndAMainWindowHasItsDefaultAndCancelButtons) {
    Dialog d;
    d.cancel->SetCancel(false);
    int result = d.run([&] {
        press(Qt::Key_Escape);
        // Lets any close that Esc might have queued happen before the visibility check.
        QTest::qWait(1);
        EXPECT_TRUE(d.form.isVisible());
        d.ok->click();
    });
    EXPECT_EQ(result, mrOk);

    // Not modal: the buttons are clicked, the window stays.
    TForm main(nullptr);
    auto *edit = new QLineEdit(&main);
    auto *post = new TButton("Post", &main);
    auto *undo = new TButton("Cancel", &main);
    post->move(0, 40);
    undo->move(100, 40);
    int posts = 0, undos = 0;
    post->OnClick = [&](QObject *) { ++posts; };
    undo->OnClick = [&](QObject *) { ++undos; };
    main.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(posts + undos, 0) << "no default or cancel button yet";
    post->SetDefault(true);
    undo->SetCancel(true);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    post->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(posts, 1) << "a disabled default button is not clicked";
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(main.isVisible());
}

// Close follows the action OnClose sets. Hide hides the form, None leaves it shown, Minimize shows
// it minimised, and Free keeps it shown until deferred deletes are delivered, which deletes it.
TEST(Form, ClosingAFormFollowsItsCloseAction) {
    struct Case {
        TCloseAction action;
        bool visible, minimised, released;
    } cases[] = {
        {TCloseAction::Hide, false, false, false},
        {TCloseAction::None, true, false, false},
        {TCloseAction::Minimize, true, true, false},
        {TCloseAction::Free, true, false, true},
    };
    for (const Case &c : cases) {
        QPointer<TForm> form = new TForm(nullptr);
        form->OnClose = [&](QObject *, TCloseAction &a) { a = c.action; };
        form->show();
        form->Close();
        EXPECT_EQ(form->isVisible(), c.visible) << int(c.action);
        EXPECT_EQ(bool(form->windowState() & Qt::WindowMinimized), c.minimised) << int(c.action);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.released) << int(c.action);
        // Deletes the forms that survived. For a freed form the pointer is null, and deleting a
        // null pointer does nothing.
        delete form.data();
    }
}

// The form opens at its set client size with a fixed size. The radio group passes focus to its
// checked item, and accelerators focus a label's buddy or pick a radio item. An item index of -1
// clears the selection.
TEST(Form, ALabelsAcceleratorFocusesItsControlAndTheActiveControlHasTheFocusAtOpening) {
    TForm form(nullptr, TBorderStyle::Dialog);
    form.SetPosition(TPosition::ScreenCenter);
    form.SetClientSize(284, 100);
    auto *group = new TRadioGroup("Protocol", &form);
    group->SetItems({"Single &user", "Net&BIOS"});
    group->SetItemIndex(1);
    group->setGeometry(5, 5, 150, 60);
    auto *label = new QLabel("&Network Address:", &form);
    auto *edit = new QLineEdit(&form);
    label->setBuddy(edit);
    label->move(160, 5);
    edit->move(160, 30);
    form.SetActiveControl(group);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(group->Button(1))) << "the group focuses its checked item";
    EXPECT_EQ(form.size(), QSize(284, 100));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a dialog border is not sizeable";

    // Alt+N is the label's accelerator, and it moves the focus to the label's buddy, the edit.
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Alt+U matches "Single &user", item 0.
    QTest::keyClick(&form, Qt::Key_U, Qt::AltModifier);
    QTest::qWait(200);  // a button's accelerator clicks it after showing it pressed
    EXPECT_EQ(group->ItemIndex(), 0) << "an item's accelerator picks it";
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
}

}  // namespace
