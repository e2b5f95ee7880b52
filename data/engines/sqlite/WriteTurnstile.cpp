#include "data/engines/sqlite/WriteTurnstile.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kavelon {

namespace {

std::atomic<int> runOut{0};

extern "C" void wakeUp(int) {}

// The signal that ends a wait asleep: caught by a handler that does nothing, without restarting
// the call it interrupts.
int wakeSignal() {
    static const int signal = [] {
        const int s = SIGRTMIN + 3;
        struct sigaction action {};
        action.sa_handler = wakeUp;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

// Waits asleep for the lock, until the kernel hands it over (it wakes the waiters as the holder
// lets go) or the time is up. False when the time ran out or the wait cannot be timed.
bool lockAsleep(int fd, int operation, std::chrono::steady_clock::time_point giveUp) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    event._sigev_un._tid = int(::gettid());
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    bool got = false;
    for (;;) {
        const auto left = giveUp - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        itimerspec when{};
        when.it_value.tv_sec = time_t(ns / 1000000000);
        when.it_value.tv_nsec = long(ns % 1000000000);
        ::timer_settime(timer, 0, &when, nullptr);
        if (::flock(fd, operation) == 0) {
            got = true;
            break;
        }
        if (errno != EINTR)
            break;
    }
    ::timer_delete(timer);
    return got;
}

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
    // The turn is free only between two writes of the other program: look often at first. A
    // turn that stays taken longer is waited for asleep.
    const Clock::time_point lookUntil = std::min(giveUp, start + std::chrono::milliseconds(50));
    for (;;) {
        if (tryOnce(use))
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return; // a file system without flock: no turns
        if (Clock::now() >= lookUntil)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    held_ = lockAsleep(folder_, use == Writing ? LOCK_EX : LOCK_SH, giveUp);
    if (!held_) {
        turnstile.stuck_ = true;
        ++runOut;
    }
}

WriteTurnstile::Turn::~Turn() {
    if (held_)
        ::flock(folder_, LOCK_UN);
}

} // namespace kavelon
