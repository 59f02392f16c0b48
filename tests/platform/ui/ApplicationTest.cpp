/*
 * Checks the shared application object by driving real widgets with QTest, sent events and short
 * runs of the event loop, then reading handler calls, hints, window states and the form count. The
 * cases cover exceptions that escape event handlers, deferred release of forms, form counting,
 * owned forms, two-part hints, activation and minimise, handlers bound to a receiver, and the idle
 * and message hooks. There is one application for every test, and a test can leave handlers on it
 * that capture its locals by reference. So each test that installs a handler first declares a
 * HandlerGuard, which clears those handlers when the test's scope ends.
 */
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace zt::ui;

namespace {

// Puts the application's handlers back as they were, whatever a test installed.
struct HandlerGuard {
    // The guard is declared before the test's forms and locals, so it is destroyed after them.
    // Until it runs, none of the handlers it clears can be called with a captured local that is
    // already gone.
    ~HandlerGuard() {
        TApplication *app = Application();
        app->OnActivate = nullptr;
        app->OnMinimize = nullptr;
        app->OnHint = nullptr;
        app->OnException = nullptr;
        app->OnIdle = nullptr;
        app->OnMessage = nullptr;
        // The hint is reset to empty so the next test's hint checks start from no hint.
        app->SetHint(QString());
        // The main form is often a form on the test's stack, so the application must not keep
        // pointing at it after the test.
        app->SetMainForm(nullptr);
    }
};

// One call of OnException: the object it was given as sender and the exception's text.
struct Seen {
    QObject *sender = nullptr;
    QString message;
};

// Throws from a Qt event handler itself rather than from an OnClick callback, so the test reaches
// the exception path of ordinary event delivery too.
class ThrowingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent *) override { throw std::runtime_error("from an event handler"); }
};

// Two throwing clicks and one throwing key press must each reach OnException with the right
// sender, and none of them may stop later events from being handled.
TEST(Application, AnExceptionEscapingAHandlerReachesTheExceptionHandlerAndTheProgramGoesOn) {
    HandlerGuard guard;
    std::vector<Seen> seen;
    Application()->OnException = [&](QObject *sender, const std::exception &e) {
        seen.push_back({sender, QString::fromUtf8(e.what())});
    };
    TForm form(nullptr);
    auto *button = new TButton("Go", &form);
    int clicks = 0;
    button->OnClick = [&](QObject *) {
        ++clicks;
        throw std::runtime_error("Record locked by another user");
    };
    auto *throwing = new ThrowingWidget;
    throwing->setParent(&form);
    form.show();

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(throwing, Qt::Key_A);
    bool timerRan = false;
    // A zero-delay timer fires only if the loop still dispatches events, and qWait(20) runs the
    // loop long enough for it to fire.
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTest::qWait(20);

    EXPECT_EQ(clicks, 2) << "the second click is handled as usual";
    // Three records come from both clicks and the key press. Index 1 is the second click, so only
    // the first and the last are checked.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].sender, button);
    EXPECT_EQ(seen[0].message, "Record locked by another user");
    EXPECT_EQ(seen[2].sender, throwing);
    EXPECT_EQ(seen[2].message, "from an event handler");
    EXPECT_TRUE(timerRan) << "the message loop goes on";
}

// When OnException itself throws, the box shows the handler's own message. With no handler, the
// box shows the original message, with the application title as caption and the stop icon.
TEST(Application, WithoutAHandlerAnExceptionIsShownInTheStandardErrorBox) {
    HandlerGuard guard;
    MessageBoxRecorder boxes;
    Application()->SetTitle("Zentary");
    TForm form(nullptr);
    auto *button = new TButton("Go", &form);
    button->OnClick = [](QObject *) { throw std::runtime_error("Cannot open table"); };
    // A handler that throws itself: its own exception is shown instead.
    Application()->OnException = [](QObject *, const std::exception &) { throw std::logic_error("handler failed"); };
    // A click from code takes the same path as a mouse click, so its exception is handled the same
    // way.
    button->click();
    Application()->OnException = nullptr;
    button->click();

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "handler failed");
    EXPECT_EQ(boxes.shown()[1].text, "Cannot open table");
    EXPECT_EQ(boxes.shown()[1].caption, "Zentary");
    EXPECT_EQ(boxes.shown()[1].flags, MB_OK | MB_ICONSTOP);
}

// Release only schedules the form's deletion. OnDestroy runs when the deletion happens, and at
// that point the form's children are still attached.
TEST(Application, AReleasedFormIsFreedAtTheNextPassOfTheLoopAndItsDestroyHandlerRunsThen) {
    const int before = FormCount();
    QPointer<TForm> form = new TForm(nullptr);
    auto *child = new TButton("child", form);
    bool destroyed = false;
    bool childAliveAtDestroy = false;
    form->OnDestroy = [&](QObject *) {
        destroyed = true;
        // The QPointer is still valid inside the handler, because the form is being destroyed but
        // is not yet gone.
        childAliveAtDestroy = form->findChild<TButton *>() == child;
    };
    EXPECT_EQ(FormCount(), before + 1);

    form->Release();
    EXPECT_FALSE(destroyed) << "not at once";
    EXPECT_FALSE(form.isNull());
    EXPECT_EQ(FormCount(), before + 1);

    // Delivers only the pending deferred-delete events, which is what the loop's next pass would
    // do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(childAliveAtDestroy) << "the handler still sees the form's controls";
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(FormCount(), before);
}

// A TForm counts from the moment it is constructed, even while hidden, and an object stops
// counting when it is destroyed. CountAsForm on an object already counted adds nothing, and popup
// menus and message boxes are never counted.
TEST(Application, FormsAreCountedFromCreationUntilFreedAndMenusAndBoxesAreNot) {
    const int before = FormCount();
    auto *hidden = new TForm(nullptr);
    EXPECT_EQ(FormCount(), before + 1) << "hidden forms count";
    auto *module = new QObject;
    CountAsForm(module);
    CountAsForm(module);
    EXPECT_EQ(FormCount(), before + 2) << "counted once";

    QMenu menu;
    menu.addAction("item");
    menu.popup(QPoint(10, 10));
    QMessageBox box;
    box.show();
    EXPECT_EQ(FormCount(), before + 2);
    EXPECT_TRUE(Forms().contains(hidden));

    delete module;
    EXPECT_EQ(FormCount(), before + 1);
    delete hidden;
    EXPECT_EQ(FormCount(), before);
}

TEST(Application, AnOwnedFormIsAWindowOfItsOwnAndGoesWithItsOwner) {
    // A form of the application's freed early is forgotten (the program's end would free it twice).
    QPointer<TForm> early = new TForm(Application());
    delete early.data();
    EXPECT_TRUE(early.isNull());
    // The dialog gets owner as its parent widget yet stays a top-level window. Deleting the owner
    // deletes the dialog with it.
    auto *owner = new TForm(nullptr);
    QPointer<TForm> dialog = new TForm(owner, TBorderStyle::Dialog);
    EXPECT_TRUE(dialog->isWindow()) << "an owned form is still a window of its own";
    EXPECT_EQ(dialog->parentWidget(), owner);
    delete owner;
    EXPECT_TRUE(dialog.isNull());
}

// A hint splits at its first '|': the part before it is the short hint and the part after it is
// the long hint. For example, "a|b|c" gives "a" and "b|c". A hint with no '|' gives the whole text
// for both parts.
TEST(Application, TwoPartHintsGiveTheTooltipAndTheApplicationsHint) {
    struct Case {
        QString hint, shortPart, longPart;
    } cases[] = {
        {"Cut|Cuts the selection and puts it on the Clipboard", "Cut", "Cuts the selection and puts it on the Clipboard"},
        {"Prints list of Employee records", "Prints list of Employee records", "Prints list of Employee records"},
        {"Send|", "Send", ""},
        {"|only long", "", "only long"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetShortHint(c.hint), c.shortPart) << c.hint.toStdString();
        EXPECT_EQ(GetLongHint(c.hint), c.longPart) << c.hint.toStdString();
    }

    HandlerGuard guard;
    QStringList heard;
    Application()->OnHint = [&](QObject *) { heard << Application()->Hint(); };
    TForm form(nullptr);
    auto *button = new TButton("Insert", &form);
    SetHint(button, "Insert|Creates an Employee record");
    auto *plain = new TButton("plain", &form);
    form.show();
    // SetHint gives the control its short part as its tooltip.
    EXPECT_EQ(button->toolTip(), "Insert");

    const QPointF at(1, 1);
    // The local, scene and global positions are all (1,1). The event is sent straight to the
    // control, so no real pointer has to move.
    QEnterEvent enter(at, at, at);
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(Application()->Hint(), "Creates an Employee record");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QCoreApplication::sendEvent(plain, &enter);
    EXPECT_EQ(Application()->Hint(), "");
    // Only two hints are heard across the enter, the leave and the second enter, so the leave and
    // the plain control together produce one empty hint.
    EXPECT_EQ(heard, QStringList({"Creates an Employee record", ""}));
}

// Only a change from inactive or hidden to active counts as an activation. Minimising from code or
// by the user calls OnMinimize, and hiding and showing the task button hides and restores the main
// form.
TEST(Application, ActivationMinimiseAndTheTaskButton) {
    HandlerGuard guard;
    int activations = 0, minimised = 0;
    Application()->OnActivate = [&](QObject *) { ++activations; };
    Application()->OnMinimize = [&](QObject *) { ++minimised; };
    TForm main(nullptr);
    main.resize(200, 100);
    // With a main form set, Minimize, Restore and the task-button switch act on this form.
    Application()->SetMainForm(&main);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The offscreen platform never leaves the active state: switching to another program and back
    // is told as the window system tells it.
    Q_EMIT static_cast<QGuiApplication *>(Application())->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT static_cast<QGuiApplication *>(Application())->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(activations, 1);
    TForm other(nullptr);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_EQ(activations, 1) << "moving between the program's own windows is no new activation";
    // Hidden then active again counts as a second return to the program.
    Q_EMIT static_cast<QGuiApplication *>(Application())->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT static_cast<QGuiApplication *>(Application())->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(activations, 2);

    Application()->Minimize();
    EXPECT_EQ(minimised, 1);
    // Hiding the task button hides the main form. Showing it again shows the form in normal state,
    // even though it was minimised just before.
    Application()->SetTaskButtonVisible(false);
    EXPECT_FALSE(main.isVisible());
    Application()->SetTaskButtonVisible(true);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized) << "shown again in normal state";
    main.showMinimized();
    EXPECT_EQ(minimised, 2) << "a minimise by the user tells the handler too";
    Application()->Restore();
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
    // Restore clears the minimised state without another call of OnMinimize.
    EXPECT_EQ(minimised, 2);
}

// The application outlives the forms that install its handlers: a handler bound to its installer is
// dropped with it, and the application calls none of them afterwards.
TEST(Application, AHandlerBoundToItsInstallerIsDroppedWithIt) {
    // Each handler is given a receiver together with its lambda. Once the receiver is deleted,
    // every handler tests empty and firing the events again reaches none of them.
    HandlerGuard guard;
    TApplication *app = Application();
    app->SetMainForm(nullptr);
    QStringList called;
    auto bindAll = [&](QObject *receiver) {
        app->OnActivate = {receiver, [&](QObject *) { called << "activate"; }};
        app->OnMinimize = {receiver, [&](QObject *) { called << "minimize"; }};
        app->OnHint = {receiver, [&](QObject *) { called << "hint"; }};
        app->OnException = {receiver, [&](QObject *, const std::exception &) { called << "exception"; }};
        app->OnIdle = {receiver, [&](QObject *, bool &) { called << "idle"; }};
        app->OnMessage = {receiver, [&](QObject *, QEvent *, bool &) { called << "message"; }};
    };
    auto fireAll = [&] {
        Q_EMIT static_cast<QGuiApplication *>(app)->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT static_cast<QGuiApplication *>(app)->applicationStateChanged(Qt::ApplicationActive);
        app->Minimize();  // no main form: told at once
        // Appending "x" gives a hint that differs from the current one every time this round runs.
        app->SetHint(app->Hint() + "x");
        app->HandleException(nullptr, std::runtime_error("lost"));
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        // The local loop runs until the 10 ms timer quits it, which leaves it time to go idle and
        // call OnIdle.
        loop.exec();
        {
            // The key click goes through the message hook, and the form is destroyed at the
            // closing brace so no window outlives the round.
            TForm form(nullptr);
            form.show();
            QTest::keyClick(&form, Qt::Key_A);
        }
        // Idle and message handlers can run many times, so duplicates are dropped and the names
        // sorted to compare with the fixed list.
        called.removeDuplicates();
        called.sort();
        // Hands back what this round collected and leaves the list empty for the next round.
        return std::exchange(called, {});
    };
    const QStringList all = {"activate", "exception", "hint", "idle", "message", "minimize"};

    auto *receiver = new QObject;
    bindAll(receiver);
    EXPECT_EQ(fireAll(), all) << "called while the receiver lives";
    delete receiver;
    EXPECT_FALSE(app->OnActivate || app->OnMinimize || app->OnHint || app->OnException || app->OnIdle ||
                 app->OnMessage);
    MessageBoxRecorder boxes;  // the exception now goes to the standard box
    EXPECT_EQ(fireAll(), QStringList());

    // A handler installed without a receiver stays until it is cleared.
    app->OnHint = [&](QObject *) { called << "hint"; };
    app->SetHint("unbound");
    EXPECT_EQ(called, QStringList{"hint"});
}

TEST(Application, TheIdleAndMessageHandlers) {
    HandlerGuard guard;
    int idles = 0;
    Application()->OnIdle = [&](QObject *, bool &) { ++idles; };
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    // The zero count before the loop means any call here comes from the loop going idle.
    EXPECT_GT(idles, 0) << "called when the loop has nothing left to do";

    TForm form(nullptr);
    auto *button = new TButton("V", &form);
    form.show();
    int keys = 0;
    // Counts the key presses that reach the button, leaving out Alt, which QTest sends as its own
    // press for the modifier.
    struct KeyCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() != Qt::Key_Alt) ++*count;
            return false;
        }
    } counter;
    counter.count = &keys;
    button->installEventFilter(&counter);
    // Setting handled keeps the event from going on, so the button's own event filter never sees
    // it.
    Application()->OnMessage = [](QObject *, QEvent *e, bool &handled) {
        auto *key = dynamic_cast<QKeyEvent *>(e);
        // The key pointer is read only after the type check has shown the event is a key press.
        handled = e->type() == QEvent::KeyPress && key->key() == Qt::Key_V && (key->modifiers() & Qt::AltModifier);
    };
    QTest::keyClick(button, Qt::Key_V, Qt::AltModifier);
    // Alt+V was kept by the hook before the button's filter ran, so the count stays at zero.
    EXPECT_EQ(keys, 0) << "the hook kept Alt+V";
    QTest::keyClick(button, Qt::Key_W, Qt::AltModifier);
    // Alt+W is not handled, so it passes on and the count reaches 1.
    EXPECT_EQ(keys, 1) << "other keys pass on";
}

}  // namespace
