// Ending the program: a real close request to the main window while a list window is shown.

#include "../FormsFixture.h"
#include "../WhenShown.h"
#include "common/SqliteReader.h"
#include "windows/reference/Unit5.h"
#include "windows/shell/Unit1.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kavelon;

namespace {

// A scenario ends the message loop for good, so it runs in a process of its own: the test runs
// itself again as a child of the test program and takes the child's verdict. True in the child.
bool inChildProcess() {
    if (qEnvironmentVariable("KAVELON_ENDING_SCENARIO") == QLatin1String("1"))
        return true;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVELON_ENDING_SCENARIO"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))});
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

// Shows the clients list from the main window and, while it is shown, asks the main window to
// close as a window manager does; returns when the program's message loop has ended.
void closeTheProgramInTheClientsList() {
    showMainWindow(Form1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    bool showingReturned = false, closedWhileShown = false;
    QTimer::singleShot(0, [&] {
        Form1->Button5->click(); // the clients list, shown modally
        showingReturned = true;
    });
    int exitCode = -1;
    test::whenShown(
        Form5, [&] { exitCode = QApplication::exec(); },
        [&] {
            // The path a window manager's close request takes through the platform layer.
            closedWhileShown = Form1->windowHandle()->close();
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(closedWhileShown);
    EXPECT_TRUE(showingReturned);
    EXPECT_TRUE(programEnding());
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_EQ(modalWindow(), nullptr);
}

QStringList clientsInFile(const QString& file) {
    return test::SqliteReader(file).column(
        QStringLiteral("SELECT \"Наименование\" FROM %1 ORDER BY 1")
            .arg(test::quotedName(schema::clientsTable)));
}

} // namespace

// The list's closing finishes its changed row at the end as "Закрыть" does.
TEST(Ending, CloseRequestWhileAWindowIsShownEndsTheProgramAfterWritingPendingRows) {
    if (!inChildProcess())
        return;
    test::Forms forms;
    const QString file = forms.database.path();
    Form5->ADOTable1->Insert();
    Form5->ADOTable1->FieldByName(QStringLiteral("Наименование"))
        .setAsString(QStringLiteral("Записать"));

    closeTheProgramInTheClientsList();
    // Showing anything more once ending returns at once.
    Form1->Button1->click();
    EXPECT_EQ(modalWindow(), nullptr);

    destroyForms(); // thirteenth first, the main window with the connection last
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form5, nullptr);
    EXPECT_TRUE(forms.boxes.texts(test::RecordingMessages::Kind::Error).isEmpty());
    EXPECT_EQ(clientsInFile(file), QStringList{QStringLiteral("Записать")});
}

// A changed row that the database refuses does not hold the end up: its error is shown first.
TEST(Ending, ARowThatCannotBeStoredAtTheEndIsDroppedAfterItsErrorIsShown) {
    if (!inChildProcess())
        return;
    test::Forms forms;
    const QString file = forms.database.path();
    forms.database.exec(QStringLiteral("INSERT INTO %1 (\"Наименование\") VALUES ('ООО Ива')")
                            .arg(test::quotedName(schema::clientsTable)));
    Form5->ADOTable1->Requery();
    Form5->ADOTable1->Edit();
    Form5->ADOTable1->FieldByName(QStringLiteral("Наименование"))
        .setAsString(QStringLiteral("ООО Ель"));
    // Another program deletes the row meanwhile.
    forms.database.exec(
        QStringLiteral("DELETE FROM %1").arg(test::quotedName(schema::clientsTable)));

    closeTheProgramInTheClientsList();
    EXPECT_EQ(forms.boxes.texts(test::RecordingMessages::Kind::Error).size(), 1);
    EXPECT_EQ(Form5->ADOTable1->State(), dsBrowse);
    destroyForms();
    EXPECT_TRUE(clientsInFile(file).isEmpty());
}
