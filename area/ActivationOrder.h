// The order in which the windows of the area were last activated, and which one is active: a
// plain value that decides, and calls nothing back.
#pragma once

#include <deque>

// Windows are kept the least recently activated first and the active one last. Opening,
// activating a recently used window, cycling and taking out the oldest or the newest cost the
// same however many windows there are; only a window deep in the middle costs a walk, from
// the nearer end.
template <typename Window> class ActivationOrder {
public:
    int Count() const { return static_cast<int>(windows_.size()); }
    // Position i counted from the most recently activated (0); Window{} at or beyond Count().
    Window At(int i) const
    {
        return i < 0 || i >= Count() ? Window{} : windows_[windows_.size() - 1 - i];
    }
    // The active window, or Window{} when none is.
    Window Active() const { return active_; }
    const std::deque<Window>& LeastRecentFirst() const { return windows_; }

    // A window shown: it comes after every other, not yet active.
    void Open(Window window) { windows_.push_back(window); }
    // A window shown behind the active one, which stays active: it comes just before it, so
    // that Ctrl+Tab goes to it next. With no window active it comes after every other.
    void OpenBehindActive(Window window)
    {
        if (active_ != Window{} && !windows_.empty() && windows_.back() == active_)
            windows_.insert(windows_.end() - 1, window);
        else
            windows_.push_back(window);
    }

    // Activates a listed window: it goes to the end. False, and nothing changes, for a window
    // not listed.
    bool Activate(Window window)
    {
        const auto found = Find(window);
        if (found == windows_.end())
            return false;
        windows_.erase(found);
        windows_.push_back(window);
        active_ = window;
        return true;
    }
    // No window active; the order stays.
    void Deactivate() { active_ = Window{}; }

    // Ctrl+Tab: the last window goes to the far end, and the one activated before it becomes
    // active; pressed again and again it visits every window in turn.
    Window Next()
    {
        if (windows_.size() >= 2) {
            windows_.push_front(windows_.back());
            windows_.pop_back();
            active_ = windows_.back();
        }
        return active_;
    }
    // Ctrl+Shift+Tab: the window at the far end becomes the active one.
    Window Previous()
    {
        if (windows_.size() >= 2) {
            windows_.push_back(windows_.front());
            windows_.pop_front();
            active_ = windows_.back();
        }
        return active_;
    }

    // A window hidden or gone: out of the order. When it was the active one, the window
    // activated before it becomes active if activateAnother, else none is. Returns the active
    // window after.
    Window Remove(Window window, bool activateAnother)
    {
        const auto found = Find(window);
        if (found != windows_.end())
            windows_.erase(found);
        if (window == active_)
            active_ = activateAnother && !windows_.empty() ? windows_.back() : Window{};
        return active_;
    }

    void Clear()
    {
        windows_.clear();
        active_ = Window{};
    }

private:
    // Looks from both ends at once, so that the newest and the oldest windows are found at once.
    typename std::deque<Window>::iterator Find(const Window& window)
    {
        for (std::size_t front = 0, back = windows_.size(); front < back; ++front) {
            --back;
            if (windows_[back] == window)
                return windows_.begin() + static_cast<std::ptrdiff_t>(back);
            if (windows_[front] == window)
                return windows_.begin() + static_cast<std::ptrdiff_t>(front);
        }
        return windows_.end();
    }

    std::deque<Window> windows_;
    Window active_{};
};
