// The desktop launcher, run with a temporary home folder and stand-ins for the two programs it
// starts, installed the way `cmake --install` lays them out.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Launcher {
public:
    Launcher() {
        QDir root(root_.path());
        root.mkpath(QStringLiteral("prefix/bin"));
        root.mkpath(QStringLiteral("prefix/share/kavelon"));
        root.mkpath(QStringLiteral("home"));
        bin_ = root.filePath(QStringLiteral("prefix/bin"));
        home_ = root.filePath(QStringLiteral("home"));
        QFile::copy(QStringLiteral(KAVELON_SOURCE_DIR "/tools/launcher/kavelon-launch"),
                    bin_ + QStringLiteral("/kavelon-launch"));
        write(root.filePath(QStringLiteral("prefix/share/kavelon/СПРАВКА")), "the guide");
        // The stand-ins leave a trace in the home folder of what they were asked to do.
        writeProgram(QStringLiteral("kavelon-db"),
                     "echo \"$*\" >> \"$HOME/kavelon-db.log\"\n"
                     "[ \"$1\" = create ] && printf 'empty database' > \"$2\"\n");
        writeProgram(QStringLiteral("Kavelon"), "echo \"$(pwd)\" >> \"$HOME/Kavelon.log\"\n"
                                                "exit ${KAVELON_EXIT:-0}\n");
    }

    // errors, when given, receives what the launcher said on its error stream.
    int run(const QString& launcher, int programExit = 0, QString* errors = nullptr) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_);
        environment.insert(QStringLiteral("KAVELON_EXIT"), QString::number(programExit));
        environment.remove(QStringLiteral("DISPLAY")); // no box waits for a click
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root_.path());
        process.start(launcher, {});
        if (!process.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    int run(QString* errors) const {
        return run(bin_ + QStringLiteral("/kavelon-launch"), 0, errors);
    }
    int run() const { return run(bin_ + QStringLiteral("/kavelon-launch")); }

    QString home(const QString& name) const { return QDir(home_).filePath(name); }
    QString data(const QString& name) const { return home(QStringLiteral("Кавелон/") + name); }
    QString bin(const QString& name) const { return QDir(bin_).filePath(name); }
    QString root() const { return root_.path(); }

    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void write(const QString& path, const QByteArray& text) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    void writeProgram(const QString& name, const QByteArray& body) const {
        write(bin(name), "#!/bin/sh\n" + body);
        QFile::setPermissions(bin(name), QFile::permissions(bin(name)) | QFile::ExeOwner);
    }

private:
    QTemporaryDir root_;
    QString bin_;
    QString home_;
};

} // namespace

TEST(Launcher, FirstRunMakesTheDataFolderAndLaterRunsKeepIt) {
    Launcher launcher;
    ASSERT_EQ(launcher.run(), 0);
    const QString database = launcher.data(QStringLiteral("кавелон.mdb"));
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("kavelon-db.log"))),
              QStringLiteral("create ") + database + QStringLiteral("\n"));
    EXPECT_EQ(Launcher::read(database), QStringLiteral("empty database"));
    EXPECT_EQ(Launcher::read(launcher.data(QStringLiteral("СПРАВКА"))),
              QStringLiteral("the guide"));
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))),
              launcher.home(QStringLiteral("Кавелон")) + QStringLiteral("\n"));

    // The dispatcher's data and own help file stay as they are; no second database is made.
    Launcher::write(database, "orders");
    Launcher::write(launcher.data(QStringLiteral("СПРАВКА")), "my notes");
    ASSERT_EQ(launcher.run(), 0);
    EXPECT_EQ(Launcher::read(database), QStringLiteral("orders"));
    EXPECT_EQ(Launcher::read(launcher.data(QStringLiteral("СПРАВКА"))), QStringLiteral("my notes"));
    // The day's backup is the only other thing asked of the database tool.
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("kavelon-db.log"))),
              QStringLiteral("create %1\nbackup --daily %1 %2\n")
                  .arg(database, launcher.data(QStringLiteral("копии"))));
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))).count('\n'), 2);

    // Started through a link elsewhere, it still finds the programs beside itself; the
    // program's exit code is the launcher's.
    const QString link = QDir(launcher.root()).filePath(QStringLiteral("kavelon-link"));
    ASSERT_TRUE(QFile::link(launcher.bin(QStringLiteral("kavelon-launch")), link));
    EXPECT_EQ(launcher.run(link, 3), 3);
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))).count('\n'), 3);
}

TEST(Launcher, ADatabaseThatCannotBeMadeStopsBeforeTheProgram) {
    Launcher launcher;
    launcher.writeProgram(QStringLiteral("kavelon-db"), "exit 1\n");
    EXPECT_NE(launcher.run(), 0);
    EXPECT_FALSE(QFile::exists(launcher.data(QStringLiteral("кавелон.mdb"))));
    EXPECT_FALSE(QFile::exists(launcher.home(QStringLiteral("Kavelon.log"))));
}

// The installed copy started as the desktop's menu starts it: the entry's Exec line run by a shell
// whose PATH lacks the install's bin/ (a fresh ~/.local/bin is on PATH only from the next login).
// The prefix has a space, as a home folder's name may. The program is a stand-in; the launcher,
// the database tool and the help file are the installed ones.
TEST(Launcher, TheInstalledMenuEntryStartsTheProgramWithoutTheInstallOnPath) {
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("installed copy"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcess install;
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(KAVELON_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString entry = prefix + QStringLiteral("/share/applications/kavelon.desktop");
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());

    QString exec;
    for (const QString& line : Launcher::read(entry).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    ASSERT_FALSE(exec.isEmpty());

    const QString program = prefix + QStringLiteral("/bin/Kavelon");
    QFile::remove(program);
    Launcher::write(program, "#!/bin/sh\necho \"$(pwd)\" >> \"$HOME/Kavelon.log\"\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    QProcess menu;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    menu.setProcessEnvironment(environment);
    menu.setWorkingDirectory(root.path());
    menu.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), exec});
    ASSERT_TRUE(menu.waitForFinished(60000));
    EXPECT_EQ(menu.exitCode(), 0) << menu.readAllStandardError().toStdString();
    const QString data = home + QStringLiteral("/Кавелон");
    EXPECT_EQ(Launcher::read(home + QStringLiteral("/Kavelon.log")), data + QStringLiteral("\n"));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/кавелон.mdb")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/СПРАВКА")));
}

// With the real database tool: the day's backup is taken before the program starts, once a day,
// without a word; when it fails the launcher says why and starts the program all the same.
TEST(Launcher, takesTheDaysBackupQuietlyAndStartsTheProgramWhenItFails) {
    Launcher launcher;
    launcher.writeProgram(QStringLiteral("kavelon-db"),
                          "exec \"" KAVELON_BUILD_DIR "/kavelon-db\" \"$@\"\n");
    QString errors;
    ASSERT_EQ(launcher.run(&errors), 0);
    EXPECT_EQ(errors, QString());
    const QDir copies(launcher.data(QStringLiteral("копии")));
    EXPECT_FALSE(copies.exists()); // the first run made an empty database: nothing to keep yet

    const QString today = QStringLiteral("кавелон-%1.mdb")
                              .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(launcher.run(&errors), 0);
        EXPECT_EQ(errors, QString());
        EXPECT_EQ(copies.entryList(QDir::Files), QStringList{today});
    }
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))).count('\n'), 3);

    // The folder of copies cannot be made: a file stands in its place.
    QDir(copies).removeRecursively();
    Launcher::write(copies.path(), "not a folder");
    ASSERT_EQ(launcher.run(&errors), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("резервная копия не сделана")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(copies.path())) << errors.toStdString();
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))).count('\n'), 4);

    // A database that is no database: the backup says so, and the program still starts (to
    // give its own message).
    QFile::remove(copies.path());
    Launcher::write(launcher.data(QStringLiteral("кавелон.mdb")), "garbage");
    ASSERT_EQ(launcher.run(&errors), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("not a database"))) << errors.toStdString();
    EXPECT_EQ(copies.entryList(QDir::Files), QStringList());
    EXPECT_EQ(Launcher::read(launcher.home(QStringLiteral("Kavelon.log"))).count('\n'), 5);
}
