// The Work Week dialog: the mask shown and returned bit by bit, the day captions, the ways out and
// read-only mode.
#include "office/WorkWeekDialog.h"

#include "datetime/FormatSettings.h"

#include "WidgetTesting.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

using zt::datetime::FormatSettings;
using zt::testing::OnNextModal;

namespace {

class WorkWeekDialog : public ::testing::Test {
protected:
    // Captions are checked against the upper-cased English day names, which WorkWeekCaption turns
    // into Sun, Mon and so on.
    void SetUp() override {
        FormatSettings english = FormatSettings::english(true);
        for (QString &name : english.shortDayNames) name = name.toUpper();  // as start-up leaves them
        zt::datetime::setFormatSettings(english);
    }
    void TearDown() override { zt::datetime::setFormatSettings(FormatSettings::fromLocale(QLocale::system())); }

    // The checked state of each box, box 0 first, for comparing with a whole expected row.
    static std::vector<bool> checks(const TFormWorkWeek &f) {
        std::vector<bool> shown;
        for (QCheckBox *box : f.CheckBoxes) shown.push_back(box->isChecked());
        return shown;
    }
};

// Each bit alone, in and out: box d is unchecked exactly when bit d-1 is set, and toggling it gives the bit.
TEST_F(WorkWeekDialog, EveryMaskBitIsItsWeekdaysBox) {
    for (int bit = 0; bit < 7; ++bit) {
        SCOPED_TRACE(bit);
        for (bool set : {true, false}) {
            // For bit 2 the set case passes 0x04 and the clear case 0x7B, every day but that one;
            // toggling the one box then gives 0 or 0x7F.
            int mask = set ? (1 << bit) : (0x7F & ~(1 << bit));
            OnNextModal<TFormWorkWeek>([&](TFormWorkWeek &f) {
                for (int d = 1; d <= 7; ++d)
                    EXPECT_EQ(f.CheckBoxes[d - 1]->isChecked(), (d - 1 == bit) != set) << "weekday " << d;
                // Each box carries its weekday number, 1 to 7, as its tag.
                EXPECT_EQ(zt::ui::Tag(f.CheckBoxes[bit]), bit + 1);
                // Clicks 4 pixels in from the box's left edge at half its height.
                QTest::mouseClick(f.CheckBoxes[bit], Qt::LeftButton, {}, QPoint(4, f.CheckBoxes[bit]->height() / 2));
                QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
            });
            ASSERT_TRUE(RunWorkWeekDialog(nullptr, true, mask));
            EXPECT_EQ(mask, set ? 0 : 0x7F) << "bit " << bit << " toggled";
        }
    }
}

TEST_F(WorkWeekDialog, OkAndCancelWithAndWithoutChanges) {
    struct Case {
        const char *what;
        int mask;
        std::vector<int> toggle;  // weekdays clicked
        bool ok;
        bool close;  // closed from the title bar
        bool result;
        int after;
    };
    // 65 sets bits 0 and 6, Sunday and Saturday, so those boxes start unchecked. Unticking every
    // box from mask 0 gives 127. OK drops bits above the seventh, so 0x7FFFFF00 | 65 comes back as
    // 65, while Cancel leaves the mask untouched, 0x100 included.
    const Case cases[] = {
        {"weekend off, OK unchanged", 65, {}, true, false, true, 65},
        {"all days on, every box unticked", 0, {1, 2, 3, 4, 5, 6, 7}, true, false, true, 127},
        {"high bits are dropped", 0x7FFFFF00 | 65, {}, true, false, true, 65},
        {"Cancel after changes", 65, {1, 4}, false, false, false, 65},
        {"closed after changes", 65, {7}, false, true, false, 65},
        {"Cancel unchanged", 0x100, {}, false, false, false, 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int mask = c.mask;
        OnNextModal<TFormWorkWeek>([&](TFormWorkWeek &f) {
            // The row of boxes is checked only for mask 65, the case with a known row.
            if (c.mask == 65) {
                EXPECT_EQ(checks(f), (std::vector<bool>{false, true, true, true, true, true, false}));
            }
            // click() toggles a box without a mouse position, unlike the positioned click in the
            // first test.
            for (int d : c.toggle) f.CheckBoxes[d - 1]->click();
            if (c.close)
                f.close();
            else
                QTest::mouseClick(c.ok ? f.ButtonOK : f.ButtonCancel, Qt::LeftButton);
        });
        // Every case with a false result also expects the mask to be unchanged.
        EXPECT_EQ(RunWorkWeekDialog(nullptr, true, mask), c.result);
        EXPECT_EQ(mask, c.after);
    }
}

TEST_F(WorkWeekDialog, ReadOnlyShowsTheDaysGreyedWithOneCloseButton) {
    int mask = 65;
    OnNextModal<TFormWorkWeek>([&](TFormWorkWeek &f) {
        for (QCheckBox *box : f.CheckBoxes) EXPECT_FALSE(box->isEnabled());
        // Read-only still shows mask 65, with Monday to Friday checked.
        EXPECT_EQ(checks(f), (std::vector<bool>{false, true, true, true, true, true, false}));
        EXPECT_FALSE(f.ButtonCancel->isVisible());
        EXPECT_EQ(f.ButtonOK->text(), QStringLiteral("Close"));
        // With Cancel hidden, focus starts on the Close button.
        EXPECT_TRUE(f.ButtonOK->hasFocus());
        EXPECT_EQ(f.ButtonOK->geometry().right(), f.layout()->contentsRect().right()) << "in Cancel's place";
        QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    });
    // Close in read-only mode returns false and leaves the mask as given.
    EXPECT_FALSE(RunWorkWeekDialog(nullptr, false, mask));
    EXPECT_EQ(mask, 65);
}

TEST_F(WorkWeekDialog, CaptionsLayoutAndFocus) {
    int mask = 0;
    OnNextModal<TFormWorkWeek>([&](TFormWorkWeek &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Work Week"));
        const char *names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        for (int d = 0; d < 7; ++d) {
            EXPECT_EQ(f.CheckBoxes[d]->text(), QString::fromLatin1(names[d]));
            if (d > 0) {
                // Each box lies wholly right of the one before, so the days run from Sunday to
                // Saturday, left to right.
                EXPECT_LT(f.CheckBoxes[d - 1]->geometry().right(), f.CheckBoxes[d]->geometry().left());
            }
        }
        // In the editable dialog, focus starts on the Sunday box.
        EXPECT_TRUE(f.CheckBoxes[0]->hasFocus());
        EXPECT_LT(f.ButtonOK->geometry().right(), f.ButtonCancel->geometry().left());
        EXPECT_EQ(zt::testing::ClippedControls(&f), std::vector<std::string>{});
        f.close();
    });
    RunWorkWeekDialog(nullptr, true, mask);
}

TEST(WorkWeekCaption, FirstCharacterKeptLettersAToZLowered) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("SUN"), QStringLiteral("Sun")},
        {QStringLiteral("sun"), QStringLiteral("sun")},          // the first character stays as it is
        {QStringLiteral("D"), QStringLiteral("D")},
        {QString(), QString()},
        {QStringLiteral("LUN."), QStringLiteral("Lun.")},
        {QStringLiteral("SÁB"), QStringLiteral("SÁb")},          // only A to Z are lowered
        {QStringLiteral("ÉTÉ"), QStringLiteral("ÉtÉ")},
        {QStringLiteral("MI"), QStringLiteral("Mi")},
    };
    // The first character stays as given and only A to Z after it are lowered: SÁB becomes SÁb,
    // and an empty name stays empty.
    for (const auto &[name, caption] : cases) EXPECT_EQ(WorkWeekCaption(name), caption) << name.toStdString();
}

}  // namespace
