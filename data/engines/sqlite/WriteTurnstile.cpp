#include "data/engines/sqlite/WriteTurnstile.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kavelon {

namespace {
std::atomic<int> runOut{0};
} // namespace

int WriteTurnstile::waitsRunOut() {
    return runOut;
}

WriteTurnstile::WriteTurnstile(const QString& databasePath) {
    const QByteArray folder = QFileInfo(databasePath).absolutePath().toLocal8Bit();
    folder_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

WriteTurnstile::~WriteTurnstile() {
    if (folder_ >= 0)
        ::close(folder_);
}

bool WriteTurnstile::Turn::tryOnce(Use use) {
    held_ = ::flock(folder_, (use == Writing ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
    return held_;
}

WriteTurnstile::Turn::Turn(WriteTurnstile& turnstile, int waitMilliseconds, Use use)
    : folder_(turnstile.folder_) {
    if (folder_ < 0)
        return;
    if (turnstile.stuck_) {
        turnstile.stuck_ = !tryOnce(use) && errno == EWOULDBLOCK;
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point giveUp = start + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (tryOnce(use))
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return; // a file system without flock: no turns
        const Clock::time_point now = Clock::now();
        if (now >= giveUp) {
            turnstile.stuck_ = true;
            ++runOut;
            return;
        }
        // The turn is free only between two writes of the other program: look often at first.
        // A turn that stays taken is held for long, and is looked at less and less often, so
        // that waiting costs next to nothing.
        const auto waited = now - start;
        std::this_thread::sleep_for(
            waited < std::chrono::milliseconds(20)
                ? std::chrono::microseconds(50)
                : std::min<Clock::duration>(waited / 20, std::chrono::milliseconds(20)));
    }
}

WriteTurnstile::Turn::~Turn() {
    if (held_)
        ::flock(folder_, LOCK_UN);
}

} // namespace kavelon
