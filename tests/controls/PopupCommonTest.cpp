/*
 * Checks the pure helpers that the date and time popups share: the point-in-rectangle test, cell
 * sizes from font measures, where text starts in a cell, where a popup opens beside its edit, and
 * how an edit treats a key. Each test runs a table of cases through one helper and prints the
 * inputs of any case that fails.
 */
#include "controls/DateTimeEdit.h"
#include "controls/PopupCommon.h"

#include <gtest/gtest.h>

using namespace zt::controls;

TEST(PointInRect, RightAndBottomEdgesAreInside) {
    // The cases read the four values as left, top, right and bottom, with the right and bottom
    // edges inclusive: (30, 40) is inside and (31, 30) is not.
    const Rect r{10, 20, 30, 40};
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {30, 40, true}, {30, 20, true}, {10, 40, true}, {31, 30, false},
                 {20, 41, false}, {9, 30, false}, {20, 19, false}, {20, 30, true}};
    for (const Case &c : cases) EXPECT_EQ(PointInRect(r, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(CellMetrics, FromTheFontMeasures) {
    struct Case {
        int avg, height, w, h;
    } cases[] = {{5, 13, 10, 17}, {6, 13, 12, 17}, {7, 16, 13, 21}, {4, 11, 8, 15}};
    for (const Case &c : cases) {
        const CellMetrics m = CellMetricsFor(c.avg, c.height);
        EXPECT_EQ(m.width, c.w) << c.avg;
        EXPECT_EQ(m.height, c.h) << c.height;
    }
}

TEST(TextOffset, CentresTheSampleAndSharesItsRightEdge) {
    EXPECT_EQ(TextOffset(10, 14), 17);  // (20 - 14) / 2 + 14
    EXPECT_EQ(TextOffset(10, 15), 17);  // the half pixel is dropped
    EXPECT_EQ(TextOffset(10, 20), 20);
    // 2 × 10 − 23 = −3, which halves to −1, and −1 + 23 = 22.
    EXPECT_EQ(TextOffset(10, 23), 22);  // wider than the cell: (20 - 23) / 2 truncates toward zero, to -1
    // The sample is the first two characters of the designator, or "00" when it has fewer than
    // two.
    EXPECT_EQ(OffsetSample(QStringLiteral("AM")), QStringLiteral("AM"));
    EXPECT_EQ(OffsetSample(QStringLiteral("vorm.")), QStringLiteral("vo"));
    EXPECT_EQ(OffsetSample(QStringLiteral("a")), QStringLiteral("00"));
    EXPECT_EQ(OffsetSample(QString()), QStringLiteral("00"));
}

// A popup 150 × 140 under an edit 21 high. It opens below the edit only if its last row ends
// before the screen's last row: at y = 628 it would cover rows 628 to 767. Otherwise it goes
// above, at y − 21 − 140. It is pushed left to sit flush with the screen's right edge, and it is
// kept inside the screen's left and top edges.
TEST(PopupPosition, StaysOnTheEditsScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QSize popup(150, 140);
    const int editHeight = 21;
    struct Case {
        const char *what;
        QPoint editBottomLeft;
        QRect screen;
        QPoint expect;
    } cases[] = {
        {"room below", {100, 200}, screen, {100, 200}},
        {"last row would be the screen's last row: above", {100, 628}, screen, {100, 628 - 21 - 140}},
        {"one row short of the screen's last row: below", {100, 627}, screen, {100, 627}},
        {"near the right edge: flush with it", {950, 200}, screen, {1024 - 150, 200}},
        {"exactly fits to the right less one column: flush", {874, 200}, screen, {874, 200}},
        {"one column more: flush", {875, 200}, screen, {874, 200}},
        {"edit partly off the left edge: kept on the screen", {-40, 200}, screen, {0, 200}},
        {"edit above the top edge: kept on the screen", {100, -5}, screen, {100, 0}},
        {"bottom-right corner", {1000, 760}, screen, {874, 760 - 21 - 140}},
        {"no room above nor below: flush with the bottom", {100, 100}, QRect(0, 0, 1024, 200), {100, 60}},
        {"second screen to the right", {1300, 300}, QRect(1280, 0, 800, 600), {1300, 300}},
        {"second screen, its left edge", {1250, 300}, QRect(1280, 0, 800, 600), {1280, 300}},
        {"second screen, its right edge", {2000, 300}, QRect(1280, 0, 800, 600), {2080 - 150, 300}},
        {"second screen below, its bottom edge", {50, 1500}, QRect(0, 768, 1024, 768), {50, 1500 - 21 - 140}},
    };
    // Every case is measured against the screen rectangle it is given, so on a second screen the
    // clamps use that screen's edges, such as 1280 and 2080.
    for (const Case &c : cases) {
        EXPECT_EQ(PopupPosition(c.editBottomLeft, editHeight, popup, c.screen), c.expect) << c.what;
    }
}

// Only Alt+Down, with the keypad flag allowed, opens the popup. Any other modifier with the
// arrows, Home or End swallows the key, while Alt with another arrow passes it on. Keys that do
// not move the caret, such as Ctrl+C, Tab and F4, pass.
TEST(EditKeyRule, OnlyAltDownOpensAndTheCaretKeysAreSwallowed) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        EditKeyAction expect;
    } cases[] = {
        {Qt::Key_Down, Qt::AltModifier, EditKeyAction::DropDownAndPass},
        {Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier, EditKeyAction::DropDownAndPass},
        {Qt::Key_Left, Qt::AltModifier, EditKeyAction::Pass},
        {Qt::Key_Up, Qt::AltModifier, EditKeyAction::Pass},
        {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, EditKeyAction::Swallow},
        {Qt::Key_Left, Qt::ControlModifier, EditKeyAction::Swallow},
        {Qt::Key_Home, Qt::ShiftModifier, EditKeyAction::Swallow},
        {Qt::Key_Up, Qt::NoModifier, EditKeyAction::Swallow},
        {Qt::Key_End, Qt::NoModifier, EditKeyAction::Swallow},
        {Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier, EditKeyAction::Swallow},
        {Qt::Key_Down, Qt::NoModifier, EditKeyAction::Swallow},
        {Qt::Key_C, Qt::ControlModifier, EditKeyAction::Pass},
        {Qt::Key_Tab, Qt::NoModifier, EditKeyAction::Pass},
        {Qt::Key_F4, Qt::NoModifier, EditKeyAction::Pass},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EditKeyRule(c.key, c.mods), c.expect) << std::hex << c.key << " " << int(c.mods);
    }
}
