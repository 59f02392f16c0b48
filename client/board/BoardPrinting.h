#pragma once
// The board window's Print and Printer Font commands: the print dialog (printer and copies), the font
// dialog of fixed-pitch fonts, and the print loop that prints the board's current view, one job per copy.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <memory>

class QFontDialog;
class QPrinter;
class TMainForm;

class TBoardPrinting : public QObject {
    Q_OBJECT
public:
    // board: the window whose view is printed and which owns the dialogs. printer: the printer the print
    // dialog sets up (tests hand in their own); null for one of our own.
    explicit TBoardPrinting(TMainForm *board, std::unique_ptr<QPrinter> printer = nullptr);
    ~TBoardPrinting() override;

    // The printer the print dialog sets up, with its copy count.
    QPrinter *Printer() const { return printer_.get(); }
    QPointer<QFontDialog> FontDialog1;  // the board may take it down first

    // The font of the next prints (Courier New, 10 points, until the font dialog chooses another).
    QFont PrintFont() const;
    // Print: the print dialog, then one job per copy; nothing while the board's record is being edited. A print device that fails ends the command with an
    // error box, after the board is back on its row and follows the table again; no further copy prints.
    void Print();
    // Printer Font: the font dialog of fixed-pitch fonts; its OK sets the font of the next prints.
    void PrinterFont();
    bool Printing() const { return printing_; }

signals:
    // Right before each job starts (copy 1 first).
    void JobStarting(int copy);

private:
    void printJob();

    TMainForm *board_;
    std::unique_ptr<QPrinter> printer_;
    QFont font_;
    bool printing_ = false;
};
