/*
 * Checks behaviour shared by date and time edits through their common TDateTimeEdit base: when and
 * how the popup opens, how CanModify relates to a disabled parent form, how exceptions from change
 * handlers are routed, which keys the text field swallows, the drop-down button's layout and
 * read-only look, and where the popup is placed on screen. The helpers hide the difference between
 * the two popups. A date edit's calendar is fetched before any drop-down, while a time edit builds
 * its popup on its first drop-down, so PopupShown and HidePopup check for it first. Most tests
 * loop over both kinds of edit.
 */
#include "controls/CalendarPopup.h"
#include "controls/DateEdit.h"
#include "controls/TimeEdit.h"
#include "controls/TimePopup.h"
#include "ControlsTesting.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <stdexcept>

using namespace zt::controls;
using zt::testing::ControlsTest;

namespace {

using DateTimeEditTest = ControlsTest;

// The edit's popup, null before a time edit's first drop-down.
QWidget *PopupOf(TDateTimeEdit *edit) {
    // Any edit that is not a time edit is treated as a date edit.
    if (auto *t = dynamic_cast<TTimeEdit *>(edit)) return t->TimePopup();
    return static_cast<TDateEdit *>(edit)->Calendar();
}

bool PopupShown(TDateTimeEdit *edit) {
    QWidget *popup = PopupOf(edit);
    // False also when a time edit has never built its popup.
    return popup && popup->isVisible();
}

void HidePopup(TDateTimeEdit *edit) {
    if (auto *t = dynamic_cast<TTimeEdit *>(edit)) {
        if (t->HasPopup()) t->TimePopup()->hide();
    } else {
        static_cast<TDateEdit *>(edit)->Calendar()->hide();
    }
}

}  // namespace

TEST_F(DateTimeEditTest, EveryWayToOpenThePopupWorksOnlyWhileEditable) {
    struct Way {
        const char *what;
        // A plain function pointer, so each way's lambda captures nothing and takes the edit as
        // its argument.
        void (*open)(TDateTimeEdit *);
    } ways[] = {
        {"Alt+Down", [](TDateTimeEdit *e) { QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier); }},
        {"the button", [](TDateTimeEdit *e) { QTest::mouseClick(e->DropDownButton(), Qt::LeftButton); }},
        {"a click on the text", [](TDateTimeEdit *e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"code", [](TDateTimeEdit *e) { e->DropDown(); }},
    };
    for (bool isDate : {false, true}) {
        for (const Way &way : ways) {
            for (bool editable : {true, false}) {
                SCOPED_TRACE(std::string(way.what) + (isDate ? " date" : " time") + (editable ? " editable" : " read-only"));
                TDateTimeEdit *edit = isDate ? static_cast<TDateTimeEdit *>(MakeEdit<TDateEdit>())
                                             : static_cast<TDateTimeEdit *>(MakeEdit<TTimeEdit>());
                edit->SetCanModify(editable);
                way.open(edit);
                // Every way must open the popup when the edit is editable, and none may when it is
                // read-only.
                EXPECT_EQ(PopupShown(edit), editable);
                if (auto *t = dynamic_cast<TTimeEdit *>(edit)) {
                    // A read-only time edit does not even build its popup.
                    EXPECT_EQ(t->HasPopup(), editable);
                }
                HidePopup(edit);
            }
        }
    }
}

TEST_F(DateTimeEditTest, InADisabledContainerCanModifyIsTheEditsOwnAndCodeStillOpensAWorkingPopup) {
    for (bool isDate : {false, true}) {
        SCOPED_TRACE(isDate ? "date" : "time");
        TDateTimeEdit *edit = isDate ? static_cast<TDateTimeEdit *>(MakeEdit<TDateEdit>())
                                     : static_cast<TDateTimeEdit *>(MakeEdit<TTimeEdit>());
        // Both popups exist before the container is switched off.
        edit->DropDown();
        HidePopup(edit);
        // Disabling the form leaves CanModify alone; that flag belongs to the edit and changes
        // only through SetCanModify.
        Form()->setEnabled(false);
        EXPECT_TRUE(edit->CanModify());
        edit->SetCanModify(false);
        EXPECT_FALSE(edit->CanModify());
        edit->DropDown();
        EXPECT_FALSE(PopupShown(edit)) << "read-only stays shut";
        edit->SetCanModify(true);
        // Toggling the form after restoring the flag checks that the container's switch does not
        // clear it.
        Form()->setEnabled(true);
        Form()->setEnabled(false);
        EXPECT_TRUE(edit->CanModify()) << "the container's switch leaves the edit's own alone";

        // DropDown from code still opens the popup while the form is disabled, because CanModify
        // gates it rather than the container's enabled state.
        edit->DropDown();
        ASSERT_TRUE(PopupShown(edit));
        // The popup takes its keys although its edit's container is disabled.
        const QString opening = edit->text();
        // Down changes the value in either popup, and Esc then restores the opening text.
        QTest::keyClick(PopupOf(edit), Qt::Key_Down);
        EXPECT_NE(edit->text(), opening);
        QTest::keyClick(PopupOf(edit), Qt::Key_Escape);
        EXPECT_FALSE(PopupShown(edit));
        EXPECT_EQ(edit->text(), opening);
    }
}

TEST_F(DateTimeEditTest, AChangeHandlerThatThrowsReachesTheExceptionHandlerAndThePopupGoesOn) {
    for (bool isDate : {false, true}) {
        SCOPED_TRACE(isDate ? "date" : "time");
        // Collects exceptions that escape change handlers, with their sender and message, for the
        // checks at the end.
        zt::testing::ExceptionRecorder errors;
        const NotifyEvent failing = [](QObject *) { throw std::runtime_error("Record locked by another user"); };
        TDateTimeEdit *edit = nullptr;
        if (isDate) {
            auto *date = MakeEdit<TDateEdit>();
            date->SetOnDateChanged(failing);
            edit = date;
        } else {
            auto *time = MakeEdit<TTimeEdit>();
            time->SetOnTimeChanged(failing);
            edit = time;
        }
        const QString opening = edit->text();
        edit->DropDown();
        // The step fires the throwing handler, yet the new value already shows in the text.
        QTest::keyClick(PopupOf(edit), Qt::Key_Down);
        EXPECT_NE(edit->text(), opening);
        if (isDate) {
            // The calendar moved its selection with the date.
            const TqdCalendarPopup *calendar = static_cast<TDateEdit *>(edit)->Calendar();
            const zt::datetime::DateParts d = zt::datetime::DecodeDate(calendar->CurrentDate());
            EXPECT_EQ(calendar->Shown(), (CalendarDay{d.year, d.month, d.day}));
        }
        // Esc restores the opening value, which fires the handler a second time.
        QTest::keyClick(PopupOf(edit), Qt::Key_Escape);
        EXPECT_FALSE(PopupShown(edit)) << "Esc closes the popup although the handler failed";
        EXPECT_EQ(edit->text(), opening);
        ASSERT_EQ(errors.seen.size(), 2u) << "the step and Esc";
        for (const auto &error : errors.seen) {
            EXPECT_EQ(error.sender, edit);
            EXPECT_EQ(error.message, "Record locked by another user");
        }
    }
}

TEST_F(DateTimeEditTest, KeysThatWouldMoveTheCaretAreSwallowed) {
    auto *edit = MakeEdit<TDateEdit>();
    edit->setFocus();
    // The caret starts at the end of a non-empty text, so any key that moved it would show up.
    const int end = int(edit->text().size());
    ASSERT_GT(end, 0);
    edit->setCursorPosition(end);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } swallowed[] = {{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ControlModifier},
                     {Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier}};
    // Home, Left and Up in these forms, and Alt+Shift+Down, must neither move the caret, select
    // text nor open the calendar; only a bare Alt+Down opens it.
    for (const Key &k : swallowed) {
        QTest::keyClick(edit, k.key, k.mods);
        EXPECT_EQ(edit->cursorPosition(), end) << k.key;
        EXPECT_FALSE(edit->hasSelectedText()) << k.key;
        EXPECT_FALSE(edit->Calendar()->isVisible()) << k.key;
    }
    // Other keys reach the edit: select-all works.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), edit->text());
}

// Alt+Down opens the popup and moves nothing else: a page that scrolls around the edit stays where it was.
TEST_F(DateTimeEditTest, AltDownInAScrollingPageOpensThePopupAndScrollsNothing) {
    for (bool isDate : {false, true}) {
        SCOPED_TRACE(isDate ? "date" : "time");
        QScrollArea area;
        area.resize(240, 120);
        auto *page = new QWidget;
        // The page is far taller than the area and the edit sits near its middle, so
        // ensureWidgetVisible scrolls to a value strictly inside the bar's range.
        page->setFixedSize(200, 600);
        TDateTimeEdit *edit = isDate ? static_cast<TDateTimeEdit *>(new TDateEdit(page)) : new TTimeEdit(page);
        edit->setGeometry(20, 280, 160, 24);
        area.setWidget(page);
        area.show();
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        area.ensureWidgetVisible(edit);
        QScrollBar *bar = area.verticalScrollBar();
        const int scrolled = bar->value();
        ASSERT_TRUE(scrolled > 0 && scrolled < bar->maximum()) << "the page can scroll either way";
        edit->setFocus();
        // The second press, after hiding, checks that the scroll position still holds once a time
        // edit's popup has been built.
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
            EXPECT_TRUE(PopupShown(edit));
            EXPECT_EQ(bar->value(), scrolled);
            HidePopup(edit);
        }
    }
}

TEST_F(DateTimeEditTest, AClickOnAReadOnlyEditSelectsItsValue) {
    auto *edit = MakeEdit<TTimeEdit>();
    // A read-only time edit still emits clicked once and selects its whole text on a click, but
    // builds no popup.
    edit->SetCanModify(false);
    edit->deselect();
    int clicks = 0;
    QObject::connect(edit, &TDateTimeEdit::clicked, [&] { ++clicks; });
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_FALSE(edit->HasPopup());
}

TEST_F(DateTimeEditTest, TheButtonFillsTheRightEdgeAndTheTextStopsShortOfIt) {
    auto *edit = MakeEdit<TDateEdit>();
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int bw = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    // At each size the button is one scroll-bar extent wide, its last column sits just inside the
    // right frame, and it fills the height between the top and bottom frames. The right text
    // margin is that width plus 2.
    for (QSize size : {QSize(160, 24), QSize(90, 30), QSize(240, 20)}) {
        edit->resize(size);
        const QRect b = edit->DropDownButton()->geometry();
        EXPECT_EQ(b.width(), bw);
        EXPECT_EQ(b.right(), size.width() - frame - 1);
        EXPECT_EQ(b.top(), frame);
        EXPECT_EQ(b.height(), size.height() - 2 * frame);
        EXPECT_EQ(edit->textMargins().right(), bw + 2);
    }
    // The text margin that keeps the text off the button widens the edit by the button.
    EXPECT_GE(edit->sizeHint().width(), QLineEdit().sizeHint().width() + bw);
}

TEST_F(DateTimeEditTest, ReadOnlyShowsGreyTextAndADisabledButton) {
    auto *edit = MakeEdit<TDateEdit>();
    const QPalette app = QApplication::palette(edit);
    EXPECT_TRUE(edit->CanModify());
    // Read-only sets the active text colour to the application's disabled text colour and disables
    // the button.
    edit->SetCanModify(false);
    EXPECT_FALSE(edit->CanModify());
    EXPECT_FALSE(edit->DropDownButton()->isEnabled());
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), app.color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(edit->isReadOnly());
    edit->SetCanModify(true);
    EXPECT_TRUE(edit->DropDownButton()->isEnabled());
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), app.color(QPalette::Active, QPalette::Text));
    // The line edit itself stays read-only whether or not modifying is allowed, so CanModify is a
    // separate flag.
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(DateTimeEditTest, PopupsOpenUnderTheEditOrAboveItAtTheScreensBottom) {
    auto *edit = MakeEdit<TDateEdit>();
    const QRect screen = edit->screen()->geometry();
    TqdCalendarPopup *popup = edit->Calendar();

    edit->DropDown();
    // Normally the popup's top-left sits at the edit's bottom-left.
    EXPECT_EQ(popup->geometry().topLeft(), edit->mapToGlobal(QPoint(0, edit->height())));
    popup->hide();

    // The edit at the screen's bottom-right corner: the popup ends at the right edge, above the edit.
    const QPoint corner(screen.right() + 1 - edit->width(), screen.bottom() + 1 - edit->height());
    Form()->move(corner - QPoint(Form()->width() / 2, Form()->height() / 2));
    // Moving a top-level window can finish asynchronously, so the test waits for the form to move
    // before placing the edit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form()->geometry().bottom() > corner.y(); })) << "the form moved";
    edit->move(Form()->mapFromGlobal(corner));
    ASSERT_EQ(edit->mapToGlobal(QPoint(0, 0)), corner);
    edit->DropDown();
    // Near the right and bottom edges the popup is shifted left to end at the screen's right edge
    // and flipped above, ending just over the edit's top.
    EXPECT_EQ(popup->geometry().right(), screen.right());
    EXPECT_EQ(popup->geometry().bottom() + 1, edit->mapToGlobal(QPoint(0, 0)).y());
}
