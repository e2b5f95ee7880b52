#pragma once
// The help viewer's one window: the help file at the asked topic, or our own words when the
// file cannot be found. It opens no dialogs, so the program may quit it at any moment.

#include <QString>
#include <QWidget>

namespace kavelon::help {

class HelpText;

// A help file is shown only when it is a regular file of at most this size whose tables nest at
// most this deep, and which a copy of the viewer lays out within this time; the pictures and
// style sheets it names are read only from its own folder.
inline constexpr qint64 maxHelpFileBytes = 1 << 20;
inline constexpr int maxTableNesting = 16;
inline constexpr int maxLayoutSeconds = 5;

// kavelon-help --lay-out FILE: the copy that lays the file out and ends, 0 when it could.
inline constexpr char layOutOnlyOption[] = "--lay-out";
int layOutOnly(const QString& path);

// Where the viewer looks for the help file: the working folder first, then beside the viewer
// itself, then the shared data folder of an installed copy (bin/../share/kavelon).
QString locateHelpFile(const QString& fileName);

class HelpWindow : public QWidget {
public:
    HelpWindow(const QString& fileName, const QString& topic);

    // Scrolls to the topic; needs the window shown, since the text is laid out to its width.
    void showTopic();

    // What the window shows, in plain lines (title, file, whether the topic was found, the topic
    // line when it is in view, the line at the top, the text),
    // for tests that run the viewer offscreen.
    QString stateReport() const;

private:
    void showMissingFile(const QString& fileName);
    void showRefusedFile(const QString& reason);

    HelpText* browser_;
    QString topic_;
    QString path_;
    bool topicFound_ = false;
};

} // namespace kavelon::help
