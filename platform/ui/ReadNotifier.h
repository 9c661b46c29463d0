// A descriptor watched from the message loop: whenever it has something to
// read (a pipe, a listening socket), the callback runs in the loop, where
// windows may be touched. It runs again as long as the data stays unread.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform::ui {

class CReadNotifier {
public:
    // The descriptor stays the caller's; it must outlive this object.
    CReadNotifier(int descriptor, std::function<void()> onReadable);
    ~CReadNotifier();
    CReadNotifier(const CReadNotifier&) = delete;
    CReadNotifier& operator=(const CReadNotifier&) = delete;

    // Stops watching for the time, then watches again: for a reader that
    // cannot take the data yet and leaves it where it is.
    void PauseFor(int milliseconds);
    // Runs call from the loop after the current callback has returned (so
    // whoever waits on the descriptor is served first); dropped when this
    // object is gone by then.
    void CallLater(std::function<void()> call);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform::ui
