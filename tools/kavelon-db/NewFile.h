#pragma once
// A new file written all or nothing and never over another file: the bytes go into an unnamed file
// in the target's folder (O_TMPFILE), are synced, and only then take the target's name, which
// link() refuses when it is taken. A run stopped at any moment, by SIGKILL too, leaves nothing
// behind. Where the file system has no unnamed files, a hidden file beside the target serves
// instead, removed on failure and on the signals that a terminal sends.

#include <QByteArrayView>
#include <QString>

namespace kavelon::dbtool {

class NewFile {
public:
    // Refuses (ToolError) when the target exists (unless the caller moves it away before place())
    // or when its folder cannot take a new file.
    enum Target { RefuseExisting, MovedAwayLater };
    explicit NewFile(const QString& target, Target existing = RefuseExisting);
    ~NewFile(); // discards the file unless place() succeeded
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Writes the whole file and syncs it to the disk.
    void write(QByteArrayView bytes);
    // Gives the written file the target's name.
    void place();

private:
    [[noreturn]] void fail(const QString& what, int error);
    void discard();

    QString target_;
    QString hidden_; // the hidden file beside the target, when there are no unnamed files
    int fd_ = -1;
    bool placed_ = false;
};

} // namespace kavelon::dbtool
