// The built program on a desktop with a real window manager, driven by real input through the
// X server: how its windows start, stack, stand and close as a user meets them.

#include "common/TempDatabase.h"
#include "common/WaitFor.h"
#include "desktop/DesktopSession.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using kavelon::test::DesktopSession;
using kavelon::test::TempDatabase;
using kavelon::test::waitFor;

namespace {

// Places inside the journal's client area (its layout is fixed).
constexpr QPoint journalTitle{411, 15};
constexpr QPoint newOrderButton{112, 479};
constexpr QPoint printButton{532, 479};

class Desktop : public ::testing::Test {
protected:
    explicit Desktop(DesktopSession::Manager manager = DesktopSession::Manager::Openbox)
        : desktop(manager) {}

    void SetUp() override {
        ASSERT_TRUE(desktop.failure().isEmpty()) << desktop.failure().toStdString();
    }

    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(60000);
        }
    }

    // Starts the program and waits for its main window, active, under the manager.
    XWindow start() {
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = desktop.environment();
        env.insert(QStringLiteral("KAVELON_BOXES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("KAVELON_REPORT_FOCUS"), QStringLiteral("1"));
        for (const QString& name : extraEnvironment.keys())
            env.insert(name, extraEnvironment.value(name));
        said.clear();
        program->setProcessEnvironment(env);
        program->setWorkingDirectory(database.folder());
        program->start(QStringLiteral(KAVELON_BUILD_DIR "/Kavelon"), {});
        if (!program->waitForStarted(60000))
            return 0;
        const XWindow main = shown(QStringLiteral("Главная"));
        if (main && !active(main))
            return 0;
        return main;
    }

    // The program's window with this title once the manager shows it, or 0.
    XWindow shown(const QString& title) {
        XWindow window = 0;
        waitFor([&] {
            window = desktop.windowNamed(program->processId(), title);
            return window != 0 || program->state() == QProcess::NotRunning;
        });
        return window;
    }

    bool gone(XWindow window) {
        return waitFor([&] {
            const auto all = desktop.stackingOf(program->processId());
            return std::find(all.begin(), all.end(), window) == all.end();
        });
    }

    // Active for the manager, and the program's keys go to it: only then is typing safe.
    bool active(XWindow window) {
        const QString title = desktop.title(window);
        return waitFor([&] {
            said += program->readAllStandardError();
            const qsizetype last = said.lastIndexOf("[focus] ");
            const QByteArray focus =
                last < 0 ? QByteArray() : said.mid(last + 8, said.indexOf('\n', last) - last - 8);
            return desktop.activeWindow() == window && said.endsWith('\n') &&
                   QString::fromUtf8(focus) == title;
        });
    }

    QString errors() {
        said += program->readAllStandardError();
        return QString::fromUtf8(said);
    }

    // Above `lower` in the manager's stacking order, once the manager and the program have
    // settled (the program raises its modal window again when a blocked one is activated).
    bool above(XWindow upper, XWindow lower) {
        return waitFor([&] {
            const auto order = desktop.stackingOf(program->processId());
            const auto u = std::find(order.begin(), order.end(), upper);
            const auto l = std::find(order.begin(), order.end(), lower);
            return u != order.end() && l != order.end() && u > l;
        });
    }

    // What the manager shows of the program, for a failure's message.
    std::string scene() {
        QStringList windows;
        for (XWindow w : desktop.stackingOf(program->processId()))
            windows << desktop.title(w) +
                           (w == desktop.activeWindow() ? QStringLiteral(" (active)") : QString());
        return (QStringLiteral("bottom to top: ") + windows.join(QStringLiteral(", ")) +
                QStringLiteral("; the program said: ") + errors())
            .toStdString();
    }

    // The owner a shown window names. Qt clears WM_TRANSIENT_FOR of an ordinary window as it maps
    // it, so the program names the owner just after mapping: the manager may list the window a
    // moment before the hint arrives.
    XWindow ownerOf(XWindow window) {
        XWindow owner = 0;
        waitFor([&] { return (owner = desktop.transientFor(window)) != 0; });
        return owner;
    }

    bool endsWithExitCodeZero() {
        return program->waitForFinished(60000) && program->exitStatus() == QProcess::NormalExit &&
               program->exitCode() == 0;
    }

    XWindow openJournal(XWindow main) {
        desktop.key(QStringLiteral("space")); // "Заказ" has the focus
        const XWindow journal = shown(QStringLiteral("Журнал"));
        return journal && active(journal) && main ? journal : 0;
    }

    void clickIn(XWindow window, QPoint inside) {
        desktop.click(desktop.clientArea(window).topLeft() + inside);
    }

    void expectCentred(XWindow window) {
        const QRect frame = desktop.frame(window);
        const QSize screen = desktop.screenSize();
        EXPECT_LE(std::abs(frame.center().x() - (screen.width() - 1) / 2), 1)
            << desktop.title(window).toStdString() << " frame at x " << frame.x();
        EXPECT_LE(std::abs(frame.center().y() - (screen.height() - 1) / 2), 1)
            << desktop.title(window).toStdString() << " frame at y " << frame.y();
    }

    DesktopSession desktop;
    TempDatabase database;
    QProcessEnvironment extraEnvironment; // for the program, besides the desktop's
    std::unique_ptr<QProcess> program;
    QByteArray said; // the program's error stream so far
};

TEST_F(Desktop, TheProgramStartsAndEndsNormallyEveryTime) {
    for (int run = 0; run < 25; ++run) {
        const XWindow main = start();
        ASSERT_NE(main, 0u) << "run " << run << ": " << errors().toStdString();
        program->terminate();
        ASSERT_TRUE(endsWithExitCodeZero()) << "run " << run << ": " << errors().toStdString();
    }
}

TEST_F(Desktop, ModalWindowsNameTheirOwnerAndStandWhereTheyShould) {
    const XWindow main = start();
    ASSERT_NE(main, 0u);
    expectCentred(main);
    EXPECT_FALSE(desktop.states(main).contains(QStringLiteral("_NET_WM_STATE_MODAL")));

    const XWindow journal = openJournal(main);
    ASSERT_NE(journal, 0u) << scene();
    EXPECT_EQ(ownerOf(journal), main);
    EXPECT_TRUE(desktop.states(journal).contains(QStringLiteral("_NET_WM_STATE_MODAL")));
    EXPECT_EQ(desktop.clientArea(journal).topLeft(), QPoint(96, 36));

    clickIn(journal, newOrderButton);
    const XWindow order = shown(QStringLiteral("Новый заказ"));
    ASSERT_NE(order, 0u) << scene();
    EXPECT_EQ(ownerOf(order), journal);
    EXPECT_TRUE(desktop.states(order).contains(QStringLiteral("_NET_WM_STATE_MODAL")));
    ASSERT_TRUE(active(order)) << scene();
    expectCentred(order);
}

TEST_F(Desktop, AClickOnTheBlockedOwnerLeavesTheDialogAboveIt) {
    const XWindow journal = openJournal(start());
    ASSERT_NE(journal, 0u) << scene();
    clickIn(journal, newOrderButton);
    const XWindow order = shown(QStringLiteral("Новый заказ"));
    ASSERT_NE(order, 0u) << scene();
    ASSERT_TRUE(active(order)) << scene();

    for (int click = 0; click < 3; ++click) {
        clickIn(journal, journalTitle);
        ASSERT_TRUE(desktop.settle());
        EXPECT_TRUE(above(order, journal)) << "after click " << click << ": " << scene();
        EXPECT_TRUE(active(order)) << "after click " << click << ": " << scene();
    }
    // The main window too stays under both.
    const XWindow main = desktop.windowNamed(program->processId(), QStringLiteral("Главная"));
    clickIn(main, QPoint(10, 10));
    ASSERT_TRUE(desktop.settle());
    EXPECT_TRUE(above(order, journal)) << scene();
    EXPECT_TRUE(above(journal, main)) << scene();
}

TEST_F(Desktop, ThePreviewOpensMaximisedAndEscClosesIt) {
    const XWindow journal = openJournal(start());
    ASSERT_NE(journal, 0u) << scene();
    clickIn(journal, printButton);
    const XWindow preview = shown(QStringLiteral("Print Preview"));
    ASSERT_NE(preview, 0u);
    ASSERT_TRUE(waitFor([&] {
        const QStringList states = desktop.states(preview);
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    })) << desktop.states(preview).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(active(preview));
    desktop.key(QStringLiteral("Escape"));
    EXPECT_TRUE(gone(preview));
    EXPECT_TRUE(active(journal));
}

// The same X server without a window manager.
class BareDesktop : public Desktop {
protected:
    BareDesktop() : Desktop(DesktopSession::Manager::None) {}
};

// Nobody maximises or activates a new window there: the program does both, and gives the keys
// back to the journal when the preview closes.
TEST_F(BareDesktop, ThePreviewFillsTheScreenAndTakesTheKeys) {
    const XWindow journal = openJournal(start());
    ASSERT_NE(journal, 0u) << scene();
    clickIn(journal, printButton);
    const XWindow preview = shown(QStringLiteral("Print Preview"));
    ASSERT_NE(preview, 0u) << scene();
    EXPECT_TRUE(waitFor([&] {
        return desktop.clientArea(preview) == QRect(QPoint(0, 0), desktop.screenSize());
    })) << "the preview stands at x "
        << desktop.clientArea(preview).x() << ", width " << desktop.clientArea(preview).width();
    ASSERT_TRUE(active(preview)) << scene();
    desktop.key(QStringLiteral("Escape"));
    EXPECT_TRUE(gone(preview)) << scene();
    EXPECT_TRUE(active(journal)) << scene();
}

TEST_F(Desktop, CloseBoxesCloseEachWindowAndTheMainOneEndsTheProgram) {
    const XWindow main = start();
    const XWindow journal = openJournal(main);
    ASSERT_NE(journal, 0u) << scene();
    clickIn(journal, newOrderButton);
    const XWindow order = shown(QStringLiteral("Новый заказ"));
    ASSERT_NE(order, 0u) << scene();
    ASSERT_TRUE(active(order)) << scene();

    desktop.closeBox(order);
    ASSERT_TRUE(gone(order));
    EXPECT_TRUE(active(journal));
    desktop.closeBox(journal);
    ASSERT_TRUE(gone(journal));
    EXPECT_TRUE(active(main));
    desktop.closeBox(main);
    EXPECT_TRUE(endsWithExitCodeZero()) << errors().toStdString();
    EXPECT_TRUE(database.query(QStringLiteral("SELECT count(*) FROM \"Журнал\"")) ==
                QStringList{QStringLiteral("0")});
}

TEST_F(Desktop, EachListWindowIsModalCentredAndClosesWithItsCloseBox) {
    // In the main window's tab order after "Заказ".
    const QString lists[] = {QStringLiteral("Водители"), QStringLiteral("Населённые пункты"),
                             QStringLiteral("Транспортные средства"), QStringLiteral("Клиенты")};
    for (int k = 0; k < 4; ++k) {
        const XWindow main = start();
        ASSERT_NE(main, 0u);
        for (int tab = 0; tab <= k; ++tab)
            desktop.key(QStringLiteral("Tab"));
        desktop.key(QStringLiteral("space"));
        const XWindow list = shown(lists[k]);
        ASSERT_NE(list, 0u) << lists[k].toStdString();
        EXPECT_EQ(ownerOf(list), main);
        EXPECT_TRUE(desktop.states(list).contains(QStringLiteral("_NET_WM_STATE_MODAL")));
        ASSERT_TRUE(active(list));
        expectCentred(list);
        desktop.closeBox(list);
        ASSERT_TRUE(gone(list)) << lists[k].toStdString();
        EXPECT_TRUE(active(main));
        program->terminate();
        ASSERT_TRUE(endsWithExitCodeZero());
    }
}

TEST_F(Desktop, ClosingTheMainWindowWhileADialogIsShownEndsTheProgram) {
    const XWindow main = start();
    const XWindow journal = openJournal(main);
    ASSERT_NE(journal, 0u) << scene();
    clickIn(journal, newOrderButton);
    ASSERT_NE(shown(QStringLiteral("Новый заказ")), 0u);
    desktop.closeBox(main);
    EXPECT_TRUE(endsWithExitCodeZero()) << errors().toStdString();
}

// Without the database file every cursor's opening fails in the error box, shown for real here:
// each box stands centred by the frame the manager put around it.
TEST_F(Desktop, TheErrorBoxesStandCentredByTheirFrames) {
    ASSERT_TRUE(QFile::remove(database.path()));
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(desktop.environment());
    program->setWorkingDirectory(database.folder());
    program->start(QStringLiteral(KAVELON_BUILD_DIR "/Kavelon"), {});
    ASSERT_TRUE(program->waitForStarted(60000));
    XWindow previous = 0;
    for (int box = 0; box < 2; ++box) {
        XWindow shownBox = 0;
        ASSERT_TRUE(waitFor([&] {
            shownBox = desktop.windowNamed(program->processId(), QStringLiteral("Kavelon"));
            return shownBox != 0 && shownBox != previous && desktop.frame(shownBox).isValid() &&
                   desktop.activeWindow() == shownBox;
        })) << "box "
            << box;
        ASSERT_TRUE(desktop.settle());
        expectCentred(shownBox);
        desktop.key(QStringLiteral("Return"));
        previous = shownBox;
    }
}

// A session bus of the test's own, on which the accessibility bus starts when the program asks.
class SessionBus {
public:
    SessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        waitFor([&] {
            daemon_.waitForReadyRead(100);
            said_ += daemon_.readAllStandardOutput();
            return said_.contains('\n') || daemon_.state() == QProcess::NotRunning;
        });
    }
    ~SessionBus() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(60000))
            daemon_.kill();
    }
    QString address() const { return QString::fromUtf8(said_.trimmed()); }

private:
    QProcess daemon_;
    QByteArray said_;
};

// What a screen reader reads through the platform's accessibility tree (AT-SPI), as the reader
// script prints it, of the program's window with this title; empty while it is not there.
QString readerSees(const QProcessEnvironment& environment, const QString& title) {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral(KAVELON_SOURCE_DIR "/tests/desktop/atspi-tree.py"),
                 {QStringLiteral("Kavelon"), title});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A screen reader's listener on the accessibility bus: the lines of atspi-listen.py so far.
class ReaderListener {
public:
    ReaderListener(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(KAVELON_SOURCE_DIR "/tests/desktop/atspi-listen.py"), {});
        waitFor([&] { return heard().contains(QStringLiteral("listening\n")) || ended(); });
    }
    ~ReaderListener() {
        process_.kill();
        process_.waitForFinished(60000);
    }
    QString heard() {
        heard_ += process_.readAllStandardOutput();
        return QString::fromUtf8(heard_);
    }
    bool ended() const { return process_.state() == QProcess::NotRunning; }

private:
    QProcess process_;
    QByteArray heard_;
};

// The order dialog as a blind dispatcher meets it: reached from the journal's grid by Ctrl+Tab
// and Space, each field named by its label, a lookup box saying what was picked. Meanwhile a
// listener hears the journal's cells announced as gone when a search empties the grid, and the
// calendar's day moving, with no complaint from the program's accessibility bridge.
TEST_F(Desktop, AScreenReaderHearsEachFieldOfTheOrderDialogByItsLabel) {
    database.exec(QStringLiteral("INSERT INTO \"Клиенты\" (\"Наименование\") VALUES ('Иванов')"));
    database.exec(QStringLiteral("INSERT INTO \"Журнал\" (\"Клиент\") VALUES ('Иванов')"));
    SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QProcessEnvironment readerEnvironment = desktop.environment();
    readerEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ReaderListener listener(readerEnvironment);
    ASSERT_FALSE(listener.ended()) << listener.heard().toStdString();
    extraEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    extraEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                            QStringLiteral("1"));
    const XWindow main = start();
    ASSERT_NE(main, 0u) << scene();
    const XWindow journal = openJournal(main);
    ASSERT_NE(journal, 0u) << scene();

    // Out of the grid to "Новый заказ", on to the customer search (past the four other buttons):
    // a search that finds nothing empties the grid, whose cells go.
    desktop.key(QStringLiteral("ctrl+Tab"));
    for (int button = 0; button < 5; ++button)
        desktop.key(QStringLiteral("Tab"));
    desktop.key(QStringLiteral("z"));
    EXPECT_TRUE(waitFor([&] {
        return listener.heard().contains(QStringLiteral("object:children-changed:remove"));
    })) << listener.heard().toStdString();
    desktop.key(QStringLiteral("BackSpace"));
    for (int button = 0; button < 5; ++button)
        desktop.key(QStringLiteral("shift+Tab"));

    desktop.key(QStringLiteral("space"));
    const XWindow order = shown(QStringLiteral("Новый заказ"));
    ASSERT_NE(order, 0u) << scene();
    ASSERT_TRUE(active(order)) << scene();
    // The calendar of the date box, its day moved: heard as the focused day.
    const qsizetype before = listener.heard().size();
    desktop.key(QStringLiteral("alt+Down"));
    desktop.key(QStringLiteral("Right"));
    EXPECT_TRUE(waitFor([&] {
        return listener.heard().indexOf(QStringLiteral("focus: | table cell"), before) >= 0;
    })) << listener.heard().toStdString();
    desktop.key(QStringLiteral("Escape"));
    desktop.key(QStringLiteral("Tab"));  // the settlement box
    desktop.key(QStringLiteral("Tab"));  // the customer box
    desktop.key(QStringLiteral("Down")); // its first customer

    QString tree;
    ASSERT_TRUE(waitFor([&] {
        tree = readerSees(readerEnvironment, QStringLiteral("Новый заказ"));
        return tree.contains(QStringLiteral("combo box | Клиент | Иванов | focused"));
    })) << tree.toStdString();
    for (const char* field :
         {"text | Отправка | ", "combo box | Населённый пункт | ", "combo box | Водитель | ",
          "combo box | Транстпортное средство | ", "text | Вес груза | "})
        EXPECT_TRUE(tree.contains(QString::fromUtf8(field))) << field << "\n" << tree.toStdString();
    EXPECT_FALSE(errors().contains(QStringLiteral("qt.accessibility"))) << errors().toStdString();
}

} // namespace
