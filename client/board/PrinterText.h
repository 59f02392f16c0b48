#pragma once
// Text lines to a printer, as a text file assigned to the printer: Open starts the job, each line written
// is one printed line in the font, pages break as the lines need, Close ends the job. Every false that
// QPainter::begin, QPrinter::newPage or QPainter::end gives becomes a PrintError; nothing is ever taken as
// printed that the printer refused.

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;

class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPrinterText {
public:
    explicit TPrinterText(QPrinter &printer);
    ~TPrinterText();  // a job still open (an error came first) is cancelled, quietly
    TPrinterText(const TPrinterText &) = delete;
    TPrinterText &operator=(const TPrinterText &) = delete;

    void Open();
    void SetFont(const QFont &font);
    void WriteLine(const QString &line);
    // Places the lines and ends the job; a job that fails on the way is cancelled.
    void Close();
    bool IsOpen() const;

private:
    void placeLines();
    void abandon();

    QPrinter &printer_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    QStringList lines_;
};
