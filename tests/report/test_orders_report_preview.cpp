// The print preview of the orders report, driven as the dispatcher uses it.

#include "PreviewDriver.h"
#include "PrintServer.h"
#include "ReportFixture.h"
#include "report/ReportRun.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

using namespace kavelon;
using namespace kavelon::report;
using namespace kavelon::test;

// The flags start true, so the checks after the run fail if the second callback, which reads the
// actions while pages are still being made, never runs; the first callback gets the finished
// preview.
TEST_F(ReportTest, PreviewToolbarCounterKeysAndEsc) {
    addOrders(60);
    open();
    RecordingMessages seam;
    bool setupEnabledDuringRun = true, printEnabledDuringRun = true;
    drivePreview(
        *Report1,
        [&](PreviewWindow& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Print Preview"));
            EXPECT_TRUE(w.isMaximized());
            EXPECT_EQ(w.parentWidget(), nullptr); // no window was active to own it here

            auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
            QStringList order;
            for (QAction* a : bar->actions())
                order << (a->isSeparator() ? QStringLiteral("|") : a->toolTip());
            // Separators are listed as "|", so this checks both the order of the tips and where
            // the groups split.
            EXPECT_EQ(order.join(u','),
                      QStringLiteral(
                          "|,Zoom to fit,100%,Zoom to width,|,First page,Previous page,Next page,"
                          "Last page,|,Printer setup,Print,|,Save Report,Load Report,Save as PDF,|,"
                          "Close"));
            // The help file tells what each of them does, naming it by its tip.
            QFile helpFile(QStringLiteral(KAVELON_SOURCE_DIR "/resources/СПРАВКА"));
            // Each tip is looked for in the help text between « and », so renaming a tip means
            // updating the help file too.
            ASSERT_TRUE(helpFile.open(QIODevice::ReadOnly));
            const QString help = QString::fromUtf8(helpFile.readAll());
            for (QAction* a : bar->actions())
                EXPECT_TRUE(a->isSeparator() || help.contains(u'«' + a->toolTip() + u'»'))
                    << a->toolTip().toStdString() << " is not in the help";
            // The Close action's button is found through the toolbar; its text keeps the
            // ampersand, which makes C its mnemonic.
            auto* close = qobject_cast<QToolButton*>(bar->widgetForAction(action(&w, "Close")));
            EXPECT_EQ(action(&w, "Close")->text(), QStringLiteral("&Close"));
            EXPECT_EQ(close->toolButtonStyle(), Qt::ToolButtonTextOnly);
            EXPECT_EQ(close->text(), QStringLiteral("&Close")); // shown as Close, C underlined
            EXPECT_TRUE(action(&w, "ZoomToWidth")->isChecked());
            EXPECT_FALSE(action(&w, "ZoomToFit")->isChecked());
            EXPECT_TRUE(action(&w, "PrinterSetup")->isEnabled());
            EXPECT_TRUE(action(&w, "Print")->isEnabled());

            // Sixty orders fill three pages, which the navigation below walks through, including
            // both ends.
            EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 3"));
            auto* progress = w.findChild<QLabel*>(QStringLiteral("ProgressPanel"));
            // The progress label keeps a fixed width of 40 and reads "100%" once the run is done.
            EXPECT_EQ(progress->width(), 40);
            EXPECT_EQ(progress->text(), QStringLiteral("100%"));

            QWidget* area = w.pageArea()->viewport();
            QTest::keyClick(area, Qt::Key_PageDown);
            EXPECT_EQ(counter(&w), QStringLiteral("Page 2 of 3"));
            QTest::keyClick(area, Qt::Key_End);
            EXPECT_EQ(counter(&w), QStringLiteral("Page 3 of 3"));
            action(&w, "NextPage")->trigger(); // on the last page: nothing
            EXPECT_EQ(counter(&w), QStringLiteral("Page 3 of 3"));
            QTest::keyClick(area, Qt::Key_Home);
            EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 3"));
            QTest::keyClick(area, Qt::Key_PageUp); // before the first: nothing
            EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 3"));
            // Ctrl+PageDown jumps to the last page and Ctrl+PageUp back to the first, whatever the
            // current page.
            QTest::keyClick(area, Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(counter(&w), QStringLiteral("Page 3 of 3"));
            action(&w, "PrevPage")->trigger();
            EXPECT_EQ(counter(&w), QStringLiteral("Page 2 of 3"));
            QTest::keyClick(area, Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 3"));
            action(&w, "LastPage")->trigger();
            EXPECT_EQ(counter(&w), QStringLiteral("Page 3 of 3"));

            QTest::keyClick(area, Qt::Key_Escape); // closes; ShowPreview returns
            EXPECT_TRUE(w.isClosed());
        },
        [&](PreviewWindow& w) {
            setupEnabledDuringRun = action(&w, "PrinterSetup")->isEnabled();
            printEnabledDuringRun = action(&w, "Print")->isEnabled();
        });
    // While the run was still going, printer setup and print were both disabled; the checks above
    // show them enabled again afterwards.
    EXPECT_FALSE(setupEnabledDuringRun);
    EXPECT_FALSE(printEnabledDuringRun);
    // The whole session opened no box or dialog through the seam.
    EXPECT_TRUE(shown(seam).isEmpty()) << shown(seam).join(u'\n').toStdString();
    // The cursor stands past its last row after the run.
    EXPECT_EQ(cursor->RecordCount(), 60);
}

TEST_F(ReportTest, AltCClosesThePreview) {
    addOrders(3);
    open();
    drivePreview(*Report1, [&](PreviewWindow& w) {
        w.activateWindow();
        // Alt+C is a shortcut of the active window, so the key is sent only once the preview is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.pageArea()->viewport(), Qt::Key_C, Qt::AltModifier);
        // A mnemonic presses its button and lets it go a moment later, as a click would.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isClosed(); }));
    });
}

// The page is A4, 210 by 297 mm, turned into screen pixels through the screen's dots per inch. At
// 96 dpi it is about 793.7 by 1122.5 px, so a viewport 880 px wide gives a width zoom of lround(90
// × 880 / 793.7) = 100.
TEST_F(ReportTest, PreviewZoomFormulas) {
    addOrders(3);
    open();
    drivePreview(*Report1, [&](PreviewWindow& w) {
        // The preview opens maximised; it is restored here so that resize gives the viewport a
        // size the test chooses.
        w.showNormal();
        w.resize(900, 700);
        QApplication::processEvents();
        const QSize area = w.pageArea()->viewport()->size();
        const double dpi = screenDotsPerInch();
        const double pageWidth = 210 / 25.4 * dpi, pageHeight = 297 / 25.4 * dpi;
        const auto sheet = [&] { return w.pageArea()->widget()->size(); };

        EXPECT_EQ(w.zoom(),
                  std::lround(90 * area.width() / pageWidth)); // worked out again on resize
        action(&w, "ZoomToFit")->trigger();
        EXPECT_TRUE(action(&w, "ZoomToFit")->isChecked());
        EXPECT_FALSE(action(&w, "ZoomToWidth")->isChecked());
        // Fit takes 95 % of the smaller of the two ratios, so the whole page shows in either
        // direction.
        const long fit = std::min(std::lround(95 * area.width() / pageWidth),
                                  std::lround(95 * area.height() / pageHeight));
        EXPECT_EQ(w.zoom(), fit);
        // The sheet widget is the scaled page plus 4 px in each direction.
        EXPECT_EQ(sheet(), QSize(std::lround(pageWidth * fit / 100) + 4,
                                 std::lround(pageHeight * fit / 100) + 4));
        action(&w, "Zoom100")->trigger();
        EXPECT_EQ(w.zoom(), 100);
        EXPECT_EQ(sheet().width(), std::lround(pageWidth) + 4);
        // Both 1 and 2001 are rejected and leave the zoom at 100, while 2000 is accepted.
        w.setZoom(1);
        w.setZoom(2001);
        EXPECT_EQ(w.zoom(), 100);
        w.setZoom(2000);
        EXPECT_EQ(w.zoom(), 2000);
        w.resize(700, 500); // 100 % mode keeps its zoom when the area changes
        QApplication::processEvents();
        EXPECT_EQ(w.zoom(), 2000);
        action(&w, "ZoomToWidth")->trigger();
        // Back in width mode, the zoom is worked out from the viewport's new width.
        EXPECT_EQ(w.zoom(), std::lround(90 * w.pageArea()->viewport()->width() / pageWidth));
    });
}

TEST_F(ReportTest, PreviewShowsTheJournalAsItStandsAndOpensOnce) {
    addOrders(2);
    open();
    // The rows are written after the cursor opened, so its count stays 2 until the preview's run,
    // which ends at 32 rows.
    addOrders(30); // written meanwhile through another cursor
    EXPECT_EQ(cursor->RecordCount(), 2);
    int previews = 0;
    drivePreview(*Report1, [&](PreviewWindow& w) {
        EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 2"));
        Report1->ShowPreview(); // a second request brings this one to the front
        for (QWidget* top : QApplication::topLevelWidgets())
            previews += qobject_cast<PreviewWindow*>(top) && top->isVisible();
        EXPECT_EQ(Report1->preview(), &w);
    });
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(cursor->RecordCount(), 32);

    // Landscape kept in the report's settings applies to the next preview.
    Report1->printerSettings().orientation = Orientation::Landscape;
    drivePreview(*Report1, [&](PreviewWindow& w) {
        EXPECT_EQ(counter(&w), QStringLiteral("Page 1 of 2"));
        // In landscape the page's width is the long side, and the 32 rows still take two pages.
        EXPECT_EQ(w.pages()->width, 29700);
        EXPECT_EQ(w.pages()->pages.size(), 2u); // 16 + 16
    });
}

TEST_F(ReportTest, ClosingThePreviewDuringTheRunStopsIt) {
    // Two thousand rows make a run long enough to close the window in the middle of it.
    addOrders(2000);
    open();
    int madeWhenClosed = -1;
    bool closedDuringRun = false;
    QTimer timer;
    timer.setInterval(1);
    // The timer fires inside ShowPreview's own event loop. It closes the preview once at least one
    // page exists, and the madeWhenClosed guard keeps it to a single close.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        PreviewWindow* w = Report1->preview();
        if (!w || w->pagesMade() < 1 || madeWhenClosed >= 0)
            return;
        closedDuringRun = !runFinished(w);
        madeWhenClosed = w->pagesMade();
        w->close();
    });
    timer.start();
    Report1->ShowPreview(); // returns at once: the run stops before its next row
    EXPECT_TRUE(closedDuringRun);
    EXPECT_GE(madeWhenClosed, 1);
    // Fewer than 80 pages shows that the run stopped well before it reached all 2000 rows.
    EXPECT_LT(madeWhenClosed, 80);
    // Closing the window during the run leaves the report with no preview.
    EXPECT_EQ(Report1->preview(), nullptr);
}

TEST_F(ReportTest, NoPrinterLeavesThePreviewUsable) {
    // The print server is pointed at a path that does not exist, so no printer is known for as
    // long as this object lives.
    const UsePrintServer none(QStringLiteral("/nonexistent/kavelon-no-print-server"));
    addOrders(30);
    open();
    RecordingMessages seam;
    drivePreview(*Report1, [&](PreviewWindow& w) {
        EXPECT_TRUE(Report1->printerName().isEmpty());
        // Printer setup without a printer shows one error box and nothing else.
        action(&w, "PrinterSetup")->trigger();
        EXPECT_EQ(shown(seam), QStringList{QStringLiteral(
                                   "error: There is no default printer currently selected.")});
        action(&w, "Print")->trigger(); // does nothing: no progress window, no box
        EXPECT_EQ(shown(seam).size(), 1);
        EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("PrintProgress")), nullptr);
        // Page navigation still works after both print actions have failed.
        action(&w, "NextPage")->trigger();
        EXPECT_EQ(counter(&w), QStringLiteral("Page 2 of 2"));
    });
}

TEST_F(ReportTest, ThePreviewBelongsToTheModalJournalAndClosesWithIt) {
    addOrders(3);
    open();
    QWidget journal;
    // An application-modal window, as the journal window is, must be the active modal widget
    // before the preview opens.
    journal.setWindowModality(Qt::ApplicationModal);
    journal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &journal);
    drivePreview(*Report1, [&](PreviewWindow& w) {
        EXPECT_EQ(w.parentWidget(), &journal); // a window of the modal journal is not blocked by it
        EXPECT_TRUE(w.isWindow());
        journal.close();
        // Because the preview is the journal's child, closing the journal closes it as well.
        EXPECT_TRUE(w.isClosed());
    });
    EXPECT_FALSE(journal.isVisible());
}

namespace {

// The rightmost column of ink in a horizontal strip of the sheet between two positions on the
// page (millimetres), or -1; x counts from the sheet's left edge at that zoom.
int rightmostInk(const QImage& sheet, double pixelsPerMillimetre, double fromMm, double toMm,
                 double topMm, double bottomMm) {
    // Millimetres become a pixel column or row at this scale, shifted by one pixel, the same shift
    // that the box position in the caption test uses; at 96 dpi and 100 %, 165.1 mm gives 1 + 624
    // = 625.
    const auto at = [&](double mm) { return 1 + static_cast<int>(mm * pixelsPerMillimetre); };
    // The scan runs from the strip's right end leftwards, checking each column from top to bottom,
    // and returns the first column with any pixel darker than gray 160.
    for (int x = at(toMm) - 1; x >= at(fromMm); --x)
        for (int y = at(topMm); y < at(bottomMm); ++y)
            if (qGray(sheet.pixel(x, y)) < 160)
                return x;
    return -1;
}

} // namespace

TEST_F(ReportTest, TheSheetShowsEveryCaptionWholeAtEveryZoom) {
    addOrders(1);
    open();
    drivePreview(*Report1, [&](PreviewWindow& w) {
        QWidget* sheet = w.pageArea()->widget();
        const double dpi = screenDotsPerInch();
        // "Транспортное ср-во" runs from 127.00 mm towards the "Вес груза" box at 165.10 mm.
        const auto captionEnd = [&](int zoom) {
            w.setZoom(zoom);
            // Pixels per millimetre at this zoom; at 96 dpi and 50 % it is about 1.89.
            const double perMm = dpi / 25.4 * zoom / 100;
            const int ink =
                rightmostInk(sheet->grab().toImage(), perMm, 127.0, 165.1, 14.82, 19.32);
            const int box = 1 + static_cast<int>(165.10 * perMm);
            EXPECT_GT(ink, 0) << zoom;
            // The ink must stop before the column just left of the next box, or the caption has
            // spilled under it.
            EXPECT_LT(ink, box - 1) << "the caption runs under the next box at " << zoom << " %";
            // Removing the one-pixel shift and the caption's start, then dividing by the zoom,
            // gives lengths that compare across zooms.
            return (ink - 1 - 127.0 * perMm) / (zoom / 100.0); // its length, back at 100 %
        };
        const double whole = captionEnd(100);
        // The zooms 72 and 73 sit side by side so that rounding between neighbouring zooms is
        // tested. Each length must lie within 2.5 px of the 100 % length, so the text scales with
        // the page rather than being cut or stretched.
        for (int zoom : {50, 72, 73, 85, 137, 200})
            EXPECT_NEAR(captionEnd(zoom), whole, 2.5) << zoom; // the same share of the page
    });
}
