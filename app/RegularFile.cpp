#include "app/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavelon {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The file is opened without waiting and checked on the open descriptor, so that a pipe put in
// its place after a look at the name cannot hold the program either.
RegularFile readRegularFile(const QString& fileName, qint64 maxBytes) {
    using Outcome = RegularFile::Outcome;
    RegularFile file;
    const QByteArray path = QFile::encodeName(fileName);
    const Descriptor descriptor{
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (descriptor.fd < 0)
        return file;
    struct stat status {};
    if (::fstat(descriptor.fd, &status) != 0) {
        file.outcome = Outcome::CannotRead;
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.outcome = Outcome::NotAFile;
        return file;
    }
    if (status.st_size > maxBytes) {
        file.outcome = Outcome::TooLarge;
        return file;
    }
    // Never more than the size seen: a file growing meanwhile is read as it was.
    file.bytes.resize(qsizetype(status.st_size));
    qsizetype got = 0;
    while (got < file.bytes.size()) {
        const ssize_t n =
            ::read(descriptor.fd, file.bytes.data() + got, std::size_t(file.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.bytes.clear();
            file.outcome = Outcome::CannotRead;
            return file;
        }
        if (n == 0)
            break;
        got += n;
    }
    file.bytes.truncate(got);
    file.outcome = Outcome::Read;
    return file;
}

} // namespace kavelon
