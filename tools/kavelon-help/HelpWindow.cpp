#include "HelpWindow.h"

#include "app/RegularFile.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace kavelon::help {

// The help text. Pictures, style sheets and linked pages are read only from the help file's own
// folder, only regular files, bounded in size: a help file naming a device or a pipe must not
// hang or exhaust the viewer.
class HelpText : public QTextBrowser {
public:
    explicit HelpText(QWidget* parent) : QTextBrowser(parent) {}
    void setFolder(const QString& folder) { folder_ = QFileInfo(folder).canonicalFilePath(); }

    QVariant loadResource(int type, const QUrl& name) override {
        const bool isFile = name.isLocalFile() || name.scheme().isEmpty();
        const QString path = name.isLocalFile() ? name.toLocalFile() : name.path();
        QByteArray bytes;
        const QString file = QFileInfo(QDir(folder_).absoluteFilePath(path)).canonicalFilePath();
        if (isFile && !path.isEmpty() && !folder_.isEmpty() &&
            file.startsWith(folder_ + QLatin1Char('/'))) {
            const RegularFile read = readRegularFile(file, maxResourceBytes);
            if (read.outcome == RegularFile::Outcome::Read)
                bytes = read.bytes;
        }
        // Never a null value for a file, nor a picture that fails to decode: the document would
        // then open the name itself, relative to the working folder and without these checks.
        if (type == QTextDocument::ImageResource) {
            const QImage picture = QImage::fromData(bytes);
            if (!picture.isNull())
                return picture;
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        if (!isFile)
            return {}; // the document reads only its own resources and data: addresses itself
        return bytes;
    }

    // HTML when the text reads as such, Markdown otherwise.
    void showText(const QString& text) {
        if (Qt::mightBeRichText(text))
            setHtml(text);
        else
            setMarkdown(text);
    }

private:
    static constexpr qint64 maxResourceBytes = 4 << 20;
    QString folder_;
};

namespace {

const QString kTitle = QStringLiteral("Справка Кавелона");

// How deep tables nest in a help text; the text's layout recurses into each nested table, and a
// file nesting thousands would overflow the stack. Markdown may hold HTML as well.
int tableNesting(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<(/?)table\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    int depth = 0, deepest = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        if (it.next().capturedLength(1) > 0)
            depth = std::max(0, depth - 1);
        else
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// The block of an anchor named as the topic, or else of a heading that reads as the topic.
QTextBlock findTopic(const QTextDocument& document, const QString& topic) {
    if (topic.isEmpty())
        return {};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(topic))
                return block;
        }
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 &&
            block.text().trimmed().compare(topic, Qt::CaseInsensitive) == 0)
            return block;
    }
    return {};
}

// The help file's text, or why it is not shown.
QString readHelpText(const QString& path, QString& refusal) {
    const RegularFile file = readRegularFile(path, maxHelpFileBytes);
    switch (file.outcome) {
    case RegularFile::Outcome::Read:
        break;
    case RegularFile::Outcome::TooLarge:
        refusal = QStringLiteral("он больше %1 МБ").arg(maxHelpFileBytes >> 20);
        return {};
    case RegularFile::Outcome::NotAFile:
        refusal = QStringLiteral("это не обычный файл");
        return {};
    case RegularFile::Outcome::CannotOpen:
    case RegularFile::Outcome::CannotRead:
        refusal = QStringLiteral("его не удалось прочитать");
        return {};
    }
    QString text = QString::fromUtf8(file.bytes);
    if (tableNesting(text) > maxTableNesting)
        refusal = QStringLiteral("в нём таблицы вложены глубже %1 уровней").arg(maxTableNesting);
    return text;
}

// Some markup takes Qt minutes to lay out (thousands of nested elements, a Markdown table of
// thousands of rows), and no look at the text foresees every such case. So a copy of the viewer
// lays the file out first, offscreen; when it does not finish in time, or fails, the file is
// refused. A copy that cannot be started does not keep a file from being shown.
QString trialRefusal(const QString& path) {
    QProcess trial;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("KAVELON_HELP_REPORT"));
    trial.setProcessEnvironment(environment);
    trial.setStandardOutputFile(QProcess::nullDevice());
    trial.setStandardErrorFile(QProcess::nullDevice());
    trial.start(QCoreApplication::applicationFilePath(), {QLatin1String(layOutOnlyOption), path});
    if (!trial.waitForStarted())
        return {};
    if (!trial.waitForFinished(maxLayoutSeconds * 1000)) {
        trial.kill();
        trial.waitForFinished();
        return QStringLiteral("его не удалось показать за %1 секунд").arg(maxLayoutSeconds);
    }
    if (trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0)
        return QStringLiteral("просмотрщик не смог его показать");
    return {};
}

} // namespace

int layOutOnly(const QString& path) {
    QString refusal;
    const QString text = readHelpText(path, refusal);
    if (!refusal.isEmpty())
        return 1;
    HelpText browser(nullptr);
    browser.setFolder(QFileInfo(path).absolutePath());
    browser.showText(text);
    browser.document()->setTextWidth(640);
    return browser.document()->size().isValid() ? 0 : 1;
}

QString locateHelpFile(const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    if (QFileInfo(fileName).isAbsolute())
        return QFileInfo(fileName).isFile() ? fileName : QString();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        QDir::current().absoluteFilePath(fileName),
        QDir(programFolder).absoluteFilePath(fileName),
        QDir(programFolder).absoluteFilePath(QStringLiteral("../share/kavelon/") + fileName),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

HelpWindow::HelpWindow(const QString& fileName, const QString& topic)
    : browser_(new HelpText(this)), topic_(topic), path_(locateHelpFile(fileName)) {
    setObjectName(QStringLiteral("HelpWindow"));
    browser_->setObjectName(QStringLiteral("HelpText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->document()->setDocumentMargin(12);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("kavelon")));
    resize(640, 560);

    if (path_.isEmpty()) {
        showMissingFile(fileName);
        return;
    }
    QString refusal;
    const QString text = readHelpText(path_, refusal);
    if (refusal.isEmpty())
        refusal = trialRefusal(path_);
    if (!refusal.isEmpty()) {
        showRefusedFile(refusal);
        return;
    }
    browser_->setFolder(QFileInfo(path_).absolutePath());
    browser_->showText(text);
    const QString documentTitle = browser_->documentTitle();
    setWindowTitle(documentTitle.isEmpty() ? kTitle : documentTitle);
    topicFound_ = findTopic(*browser_->document(), topic_).isValid();
}

void HelpWindow::showMissingFile(const QString& fileName) {
    setWindowTitle(kTitle);
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (fileName.isEmpty()) {
        browser_->setHtml(QStringLiteral("<h2>Справка не открыта</h2>"
                                         "<p>Просмотрщику не назван файл справки.</p>"));
        return;
    }
    browser_->setHtml(
        QStringLiteral("<h2>Файл справки не найден</h2>"
                       "<p>Файла «%1» нет ни в рабочей папке (%2), ни рядом с программой (%3).</p>"
                       "<p>Положите файл «%1» в одну из этих папок и снова выберите "
                       "«Справка» в меню «Помощь».</p>")
            .arg(fileName.toHtmlEscaped(), QDir::currentPath().toHtmlEscaped(),
                 programFolder.toHtmlEscaped()));
}

void HelpWindow::showRefusedFile(const QString& reason) {
    setWindowTitle(kTitle);
    browser_->setHtml(QStringLiteral("<h2>Справка не показана</h2>"
                                     "<p>Файл справки «%1» не показан: %2.</p>")
                          .arg(path_.toHtmlEscaped(), reason.toHtmlEscaped()));
}

void HelpWindow::showTopic() {
    const QTextBlock block = findTopic(*browser_->document(), topic_);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    browser_->setTextCursor(cursor);
    const QRectF place = browser_->document()->documentLayout()->blockBoundingRect(block);
    browser_->verticalScrollBar()->setValue(qRound(place.top()));
}

QString HelpWindow::stateReport() const {
    // The topic counts as shown when its line lies inside the visible part of the text.
    QString shownTopic;
    const QTextBlock block = findTopic(*browser_->document(), topic_);
    if (block.isValid()) {
        const double top = browser_->document()->documentLayout()->blockBoundingRect(block).top() -
                           browser_->verticalScrollBar()->value();
        if (top >= 0 && top < browser_->viewport()->height())
            shownTopic = block.text().trimmed();
    }
    const QString topLine = browser_->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
    return QStringLiteral("title: %1\nfile: %2\ntopic: %3\nshown: %4\ntop: %5\ntext:\n%6\n")
        .arg(windowTitle(), path_,
             topicFound_ ? QStringLiteral("found") : QStringLiteral("not found"), shownTopic,
             topLine, browser_->toPlainText());
}

} // namespace kavelon::help
