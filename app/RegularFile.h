#pragma once
// Reading a whole file that the user named, which may be anything: only a regular file is read,
// never waiting for a pipe's writer or reading a device without end, and no more than a limit.
// Needs QtCore only, so that the help viewer builds it too.

#include <QByteArray>
#include <QString>

namespace kavelon {

struct RegularFile {
    enum class Outcome { Read, CannotOpen, NotAFile, TooLarge, CannotRead };
    Outcome outcome = Outcome::CannotOpen;
    QByteArray bytes; // the whole file when read
};

RegularFile readRegularFile(const QString& fileName, qint64 maxBytes);

} // namespace kavelon
