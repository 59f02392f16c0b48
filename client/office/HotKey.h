#pragma once
// THotKey: the box that captures a key combination. It shows the combination as the desktop writes it
// ("Ctrl+Alt+F5", "None" for no key) and holds it as a stored hot-key value (hotkeys/HotKeyValue.h).
// A combination of a kind the box refuses leaves it at None.

#include <QLineEdit>
#include <cstdint>

class THotKey : public QLineEdit {
    Q_OBJECT
public:
    // The modifier combinations a box can refuse.
    enum TInvalidKey : unsigned {
        hcNone = 1u << 0, hcShift = 1u << 1, hcCtrl = 1u << 2, hcAlt = 1u << 3,
        hcShiftCtrl = 1u << 4, hcShiftAlt = 1u << 5, hcCtrlAlt = 1u << 6, hcShiftCtrlAlt = 1u << 7,
    };

    explicit THotKey(QWidget *parent = nullptr);

    // The 16-bit value; setting keeps the low 16 bits, as they are, even of a key the table lacks.
    std::uint16_t HotKey() const { return value_; }
    void SetHotKey(int value);
    unsigned InvalidKeys() const { return invalidKeys_; }
    void SetInvalidKeys(unsigned keys) { invalidKeys_ = keys; }

    // The text a box shows for a value.
    static QString Text(std::uint16_t value);

    // Wide enough for the longest combination the box can show.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Keys that keep their meaning for the dialog: plain Tab, Shift+Tab, Enter and Esc.
    static bool passesThrough(const QKeyEvent *event);
    void capture(const QKeyEvent *event);

    std::uint16_t value_ = 0;
    unsigned invalidKeys_ = hcNone | hcShift;
};
