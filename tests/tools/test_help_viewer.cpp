// The help viewer run offscreen: it reports what its window shows and quits.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Holds one viewer run as runViewer parsed it; exitCode stays -1 when the run timed out and
// becomes -2 when the process did not exit normally, so a hang or crash fails every check against
// 0.
struct ViewerState {
    int exitCode = -1;
    QMap<QString, QString> lines; // title, file, topic, shown, top
    QString text;                 // the window's whole text
};

// Starts the built viewer in workingFolder and waits up to a minute. It then splits standard
// output at the first "\ntext:\n": the part before is read as key: value lines, and the part after
// is the window's text.
ViewerState runViewer(const QString& workingFolder, const QStringList& arguments) {
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KAVELON_HELP_REPORT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer.setProcessEnvironment(environment);
    viewer.setWorkingDirectory(workingFolder);
    viewer.start(QStringLiteral(KAVELON_BUILD_DIR "/kavelon-help"), arguments);
    ViewerState state;
    // On a hang the viewer is killed and reaped, and the untouched state goes back: exitCode -1,
    // no lines, empty text.
    if (!viewer.waitForFinished(60000)) {
        viewer.kill();
        viewer.waitForFinished();
        return state;
    }
    state.exitCode = viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -2;
    const QString output = QString::fromUtf8(viewer.readAllStandardOutput());
    // The marker is seven characters long, hence the + 7 that skips it below.
    const qsizetype textStart = output.indexOf(QStringLiteral("\ntext:\n"));
    for (const QString& line : output.left(textStart).split('\n')) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        // Example: "topic: not found" gives key topic and value not found. A line without ": "
        // becomes a key with an empty value, since left(-1) returns the whole line.
        state.lines.insert(line.left(colon), colon < 0 ? QString() : line.mid(colon + 2));
    }
    state.text = output.mid(textStart + 7);
    return state;
}

const QString kHelpFile = QStringLiteral("СПРАВКА");

} // namespace

TEST(HelpViewer, ShowsTheHelpFileAtTheAskedTopic) {
    QTemporaryDir emptyFolder;
    // Nothing in the working folder: the file beside the viewer is taken.
    ViewerState state = runViewer(emptyFolder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_EQ(state.lines["title"], QStringLiteral("Кавелон — справка диспетчера"));
    EXPECT_EQ(state.lines["file"], QStringLiteral(KAVELON_BUILD_DIR "/СПРАВКА"));
    EXPECT_EQ(state.lines["topic"], QStringLiteral("found"));
    EXPECT_EQ(state.lines["shown"], QStringLiteral("Кавелон — справка диспетчера"));
    // The literals are UTF-8 bytes, hence fromUtf8; streaming words into the check names the
    // phrase that is missing.
    for (const char* words : {"Новый заказ", "Редактировать", "поиск по клиенту",
                              "поиск по водителю", "сортировать по:", "Удалить", "Печать заказа",
                              "Клиенты", "Населённые пункты", "Транспортные средства", "Водители"})
        EXPECT_TRUE(state.text.contains(QString::fromUtf8(words))) << words;

    // A topic further down is scrolled into view, by anchor and by heading text alike.
    state = runViewer(emptyFolder.path(), {kHelpFile, QStringLiteral("Печать")});
    EXPECT_EQ(state.lines["topic"], QStringLiteral("found"));
    EXPECT_EQ(state.lines["shown"], QStringLiteral("Печать заказов"));
    // top differing from the title shows that the view moved off the start, not only that the
    // heading was found.
    EXPECT_NE(state.lines["top"], QStringLiteral("Кавелон — справка диспетчера"));
    state = runViewer(emptyFolder.path(), {kHelpFile, QStringLiteral("сортировка")});
    // The lowercase topic reaches the capitalised heading, so topic lookup is expected to ignore
    // case.
    EXPECT_EQ(state.lines["shown"], QStringLiteral("Сортировка"));

    // An unknown topic shows the file from its start.
    state = runViewer(emptyFolder.path(), {kHelpFile, QStringLiteral("Нет такой темы")});
    EXPECT_EQ(state.exitCode, 0);
    EXPECT_EQ(state.lines["topic"], QStringLiteral("not found"));
    EXPECT_EQ(state.lines["top"], QStringLiteral("Кавелон — справка диспетчера"));
}

TEST(HelpViewer, WorkingFolderComesFirstAndAMissingFileIsSaidInItsWindow) {
    QTemporaryDir folder;
    // Same name as the file beside the viewer but placed in the working folder, which is expected
    // to win.
    QFile own(QDir(folder.path()).filePath(kHelpFile));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<html><head><title>Своя справка</title></head><body>"
              "<h1>Начало</h1><p>Текст.</p></body></html>");
    own.close();
    ViewerState state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    EXPECT_EQ(state.lines["title"], QStringLiteral("Своя справка"));
    EXPECT_EQ(state.lines["file"], QDir(folder.path()).filePath(kHelpFile));

    // A plain Markdown file serves as well; its headings are topics.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("# Начало\n\nТекст.\n\n## Печать\n\nКак печатать.\n");
    own.close();
    state = runViewer(folder.path(), {kHelpFile, QStringLiteral("печать")});
    // Markdown has no title element, so the viewer's default title is expected, the same one given
    // for a missing file below.
    EXPECT_EQ(state.lines["title"], QStringLiteral("Справка Кавелона"));
    EXPECT_EQ(state.lines["shown"], QStringLiteral("Печать"));
    // No '#' in the window means the heading marks were rendered rather than shown raw.
    EXPECT_FALSE(state.text.contains('#'));

    const QString missing = QStringLiteral("НЕТ-ТАКОЙ-СПРАВКИ");
    state = runViewer(folder.path(), {missing, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_EQ(state.lines["title"], QStringLiteral("Справка Кавелона"));
    EXPECT_EQ(state.lines["file"], QString());
    // The message comes first, followed by the asked name in guillemets and the working folder it
    // was looked for in.
    EXPECT_TRUE(state.text.startsWith(QStringLiteral("Файл справки не найден")))
        << state.text.toStdString();
    EXPECT_TRUE(state.text.contains(QStringLiteral("«") + missing + QStringLiteral("»")));
    EXPECT_TRUE(state.text.contains(folder.path()));

    state = runViewer(folder.path(), {});
    EXPECT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.contains(QStringLiteral("не назван файл справки")));
}

// Files that crashed or held the viewer: pictures and style sheets naming devices or a pipe are
// not read; tables nested thousands deep, a huge file and markup that takes minutes to lay out
// are refused in the window's own words.
TEST(HelpViewer, HostileHelpFilesNeitherCrashNorHoldTheViewer) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // mkfifo makes a named pipe. Opening it for reading blocks until a writer comes, and none does
    // here, so a viewer that read it would hang past the minute and fail the exit-code check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("труба"))).constData(), 0600),
              0);
    const auto write = [&](const QByteArray& bytes) {
        QFile file(dir.filePath(kHelpFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Device and pipe references in absolute, file:, relative and ../ forms, used both as style
    // sheets and as images; /dev/zero and /dev/urandom never end.
    write("<html><head><link rel=\"stylesheet\" href=\"/dev/zero\">"
          "<link rel=\"stylesheet\" href=\"труба\"></head><body><h1>Начало</h1>"
          "<img src=\"/dev/zero\"><img src=\"file:///dev/urandom\"><img src=\"труба\">"
          "<img src=\"../../../../dev/zero\"></body></html>");
    ViewerState state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    // Text starting with the heading shows that the page was laid out with nothing taken from
    // those references.
    EXPECT_TRUE(state.text.startsWith(QStringLiteral("Начало"))) << state.text.toStdString();
    write("![](труба)\n\n# Начало\n");
    state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.contains(QStringLiteral("Начало"))) << state.text.toStdString();

    // Common start of every refusal, naming the file by its full path; each case below appends its
    // own reason.
    const QString refused = QStringLiteral("Справка не показана\nФайл справки «%1» не показан: ")
                                .arg(dir.filePath(kHelpFile));
    write("<html><body>" + QByteArray("<table><tr><td>").repeated(3000) + "x" +
          QByteArray("</td></tr></table>").repeated(3000) + "</body></html>");
    state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.startsWith(refused + QStringLiteral("в нём таблицы вложены")))
        << state.text.toStdString();

    // 10 << 20 is 10,485,760 bytes, about ten times the 1 MB named in the expected reason.
    QByteArray noise(10 << 20, '\0');
    QRandomGenerator random(26);
    // size() / 4 = 2,621,440 values of 32 bits fill the buffer exactly, because its size is a
    // multiple of 4.
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    write(noise);
    state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.startsWith(refused + QStringLiteral("он больше 1 МБ")))
        << state.text.toStdString();

    // A hundred thousand nested bold spans take Qt minutes to lay out.
    write("<html><body>" + QByteArray("<b>").repeated(100000) + "x</body></html>");
    state = runViewer(folder.path(), {kHelpFile, kHelpFile});
    ASSERT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.startsWith(refused + QStringLiteral("его не удалось показать")))
        << state.text.toStdString();
}
