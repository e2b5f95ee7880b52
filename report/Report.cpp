/*
 * Runs a report definition over the table cursor into a preview window or straight to a printer,
 * and prints page sets already made. ShowPreview requeries the cursor, opens the preview and
 * drives a ReportRun whose callbacks pump events and stop when the window goes. It then hands the
 * finished pages over and waits in a local event loop until the preview closes. printTo paints
 * each page as the run makes it, while printPagesTo scales a finished PageSet into the printable
 * area. settings_ is shared: printerSetup rewrites it from the dialog, and applySettings and
 * pageInRange read it.
 */
#include "report/Report.h"

#include "app/Messages.h"
#include "app/WindowHints.h"
#include "data/Errors.h"
#include "data/cursor/TableCursor.h"
#include "report/PageRenderer.h"
#include "report/PreviewWindow.h"
#include "report/PrintProgress.h"
#include "report/ReportRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace kavelon::report {

namespace {

QWidget* activeOwner() {
    // A modal dialog on top is preferred, so new windows belong to it rather than to the window
    // behind.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int percentOf(int done, int rows) {
    // 64-bit so done times 100 cannot overflow: 37 of 200 rows gives 18; no rows gives 0.
    return rows > 0 ? static_cast<int>(qint64(done) * 100 / rows) : 0;
}

// Deletes the preview however ShowPreview is left (closing, an error, the end of the wait), and
// gives the keys back to the window it was opened from: without a window manager nobody else
// would.
struct PreviewOwner {
    QPointer<PreviewWindow> window;
    // Taken when the owner is built, at the start of ShowPreview; QPointer turns null if that
    // window is deleted meanwhile.
    QPointer<QWidget> openedFrom = QApplication::activeWindow();
    ~PreviewOwner() {
        // A preview already deleted elsewhere leaves a null pointer, and deleting null does
        // nothing.
        delete window.data();
        if (openedFrom && openedFrom->isVisible()) {
            openedFrom->raise();
            openedFrom->activateWindow();
        }
    }
};

} // namespace

Report::Report(const QString& name, ReportDefinition definition, QObject* parent)
    : QObject(parent), definition_(std::move(definition)) {
    setObjectName(name);
}

Report::~Report() {
    // Still-open previews are destroyed with the report.
    delete preview_.data();
}

// Order of choice: the saved name, the system default, the first printer listed; empty when none
// exists.
QString Report::printerName() const {
    if (!settings_.printerName.isEmpty())
        return settings_.printerName;
    const QString byDefault = QPrinterInfo::defaultPrinterName();
    if (!byDefault.isEmpty())
        return byDefault;
    const QStringList all = QPrinterInfo::availablePrinterNames();
    return all.isEmpty() ? QString() : all.first();
}

// A second call while a preview exists only brings it forward and returns; the first call does not
// return until its preview closes or is destroyed.
void Report::ShowPreview() {
    if (preview_) {
        preview_->show();
        preview_->raise();
        preview_->activateWindow();
        return;
    }
    // The report lists the journal as it stands when it is asked for, not as it was at start-up.
    if (cursor_ && cursor_->Active())
        cursor_->Requery();

    // The owner is made first, so its destructor removes the window on every way out, including
    // exceptions.
    PreviewOwner owner{new PreviewWindow(*this, activeOwner())};
    QPointer<PreviewWindow>& window = owner.window;
    preview_ = window;
    showMaximisedInFront(window);
    emit previewOpened(window);

    ReportRun run(definition_, settings_.orientation, cursor_);
    window->showRunPages(&run.pages());
    // processEvents lets the user page through or close the preview mid-run; closing or abandoning
    // drops the unfinished page and stops the run.
    run.beforeRow = [&](int done, int rows) {
        if (window)
            window->setProgress(percentOf(done, rows));
        QCoreApplication::processEvents();
        if (!window || window->isClosed() || window->runAbandoned())
            return ReportRun::Stop::DropPage;
        return ReportRun::Stop::No;
    };
    run.pageMade = [&](int page) {
        if (window && !window->runAbandoned())
            window->pageMade(page);
    };
    const bool complete = run.run();
    // Closed during the run: return at once, and the owner deletes the window.
    if (!window || window->isClosed())
        return;
    if (complete && !window->runAbandoned())
        window->runFinished(run.takePages());
    // Either signal ends the wait, so a preview deleted without emitting closed does not leave
    // this loop hanging.
    QEventLoop wait;
    connect(window, &PreviewWindow::closed, &wait, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
}

PreviewWindow* Report::preview() const {
    return preview_;
}

void Report::closePreview() {
    if (preview_)
        preview_->close();
}

void Report::applySettings(QPrinter& printer) const {
    printer.setCopyCount(settings_.copies);
    printer.setDuplex(settings_.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setPaperSource(QPrinter::Auto);
    // The sheet is always A4, whatever the definition's paper size.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(settings_.orientation == Orientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
}

// Clamps the saved range to the pages made. With 4 pages and a saved 5 to 3, the dialog shows 4 to
// 4; pagesMade 0 still gives a maximum of 1.
void Report::printerSetup(int pagesMade) {
    const QString name = printerName();
    if (name.isEmpty())
        throw Error(QStringLiteral("There is no default printer currently selected"));
    PrinterSetup setup;
    setup.printers = QPrinterInfo::availablePrinterNames();
    setup.printer = name;
    setup.landscape = settings_.orientation == Orientation::Landscape;
    setup.copies = settings_.copies;
    setup.minPage = 1;
    setup.maxPage = std::max(1, pagesMade);
    if (settings_.fromPage > 0) {
        setup.fromPage = std::min(settings_.fromPage, setup.maxPage);
        setup.toPage = std::clamp(settings_.toPage, setup.fromPage, setup.maxPage);
    }
    // A cancelled dialog leaves every setting as it was.
    if (!messages().printerSetup(setup))
        return;
    if (!setup.printer.isEmpty())
        settings_.printerName = setup.printer;
    settings_.copies = std::max(1, setup.copies);
    settings_.orientation = setup.landscape ? Orientation::Landscape : Orientation::Portrait;
    // A from page of 0 means all pages; a to page below the from page is raised to it, so 3 to 1
    // becomes 3 to 3.
    if (setup.fromPage > 0) {
        settings_.fromPage = setup.fromPage;
        settings_.toPage = std::max(setup.fromPage, setup.toPage);
    } else {
        settings_.fromPage = settings_.toPage = 0;
    }
}

void Report::Print() {
    const QString name = printerName();
    if (name.isEmpty())
        return; // no printer on the system: nothing to print on
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    printTo(printer);
}

// Pages outside the range are still made, so the numbering matches the preview.
void Report::printTo(QPrinter& printer) {
    applySettings(printer);
    printer.setFullPage(true); // positions from the sheet's physical edge
    PrintProgress progress(activeOwner());
    if (definition_.showProgress)
        progress.show();

    ReportRun run(definition_, settings_.orientation, cursor_);
    QPainter painter;
    // Device pixels per millimetre: 1200 dpi gives about 47.24.
    const double pixelsPerMillimetre = printer.resolution() / 25.4;
    run.beforeRow = [&](int done, int rows) {
        progress.setPercent(percentOf(done, rows));
        QCoreApplication::processEvents();
        // Cancel ends the page under way, which is still printed if in range, and then stops the
        // run.
        return progress.cancelled() ? ReportRun::Stop::EndPage : ReportRun::Stop::No;
    };
    run.pageMade = [&](int page) {
        if (!settings_.pageInRange(page))
            return; // made, but not sent
        // The painter begins at the first page sent, so a range with no made pages never starts a
        // print job; later pages are separated by newPage.
        if (!painter.isActive()) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("Printing on %1 failed").arg(printer.printerName()));
        } else {
            printer.newPage();
        }
        // Page numbers from the run count from 1.
        drawPage(painter, run.pages(), run.pages().pages[page - 1], pixelsPerMillimetre);
    };
    run.run();
    if (painter.isActive())
        painter.end();
}

void Report::printPages(const PageSet& pages) {
    const QString name = printerName();
    if (name.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    printPagesTo(printer, pages);
}

void Report::printPagesTo(QPrinter& printer, const PageSet& pages) {
    applySettings(printer);
    printer.setFullPage(false); // each page scaled into the printable area
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    // Stored sizes are hundredths of a millimetre, and the smaller ratio keeps the whole page
    // visible at its aspect: a 210 mm wide page in a 4800-pixel area gives about 22.86.
    const double pixelsPerMillimetre =
        std::min(area.width() / (pages.width / 100.0), area.height() / (pages.height / 100.0));
    QPainter painter;
    for (std::size_t n = 0; n < pages.pages.size(); ++n) {
        if (!settings_.pageInRange(static_cast<int>(n) + 1))
            continue;
        if (!painter.isActive()) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("Printing on %1 failed").arg(printer.printerName()));
        } else {
            printer.newPage();
        }
        drawPage(painter, pages, pages.pages[n], pixelsPerMillimetre);
    }
    if (painter.isActive())
        painter.end();
}

} // namespace kavelon::report
