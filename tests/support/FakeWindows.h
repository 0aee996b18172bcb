// A window list without widgets for driving the reactions: windows are captions, kinds and
// conversations; sent bytes are recorded; windows can leave the list at any moment, and any
// use of a window after it left is counted. A list can start over and reuse its windows.
#pragma once

#include "conversation/ConversationStore.h"
#include "protocol/ClientWindows.h"
#include "protocol/NickList.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FakeWindows;

class FakeWindow final : public ChatWindow {
public:
    FakeWindow(FakeWindows& list, WindowKind kind, QByteArray caption)
        : list_(list), kind_(kind), caption_(std::move(caption))
    {
        if (kind == WindowKind::Channel)
            nicks_ = std::make_unique<NickList>();
    }

    WindowKind Kind() const override { return Checked(kind_); }
    const QByteArray& Caption() const override { return Checked(caption_); }
    void SetCaption(const QByteArray& caption) override { Checked(caption_) = caption; }
    void AppendLine(QByteArrayView line) override;
    void ClearConversation() override
    {
        Checked(lines).clear();
        conversation.Clear();
    }
    void CloseWindow() override;
    bool Closing() const override { return Checked(closeAsked); }
    NickList* Nicks() override { return Checked(nicks_).get(); }
    void MessageArrived(const QByteArray& sender, bool forUser) override
    {
        Checked(messages).append({sender, forUser});
    }

    // The nick list's entries, in order.
    QList<QByteArray> NickEntries() const
    {
        QList<QByteArray> entries;
        for (qsizetype i = 0; nicks_ && i < nicks_->Count(); ++i)
            entries.append(nicks_->At(i));
        return entries;
    }

    // The conversation's lines, in order, and as a conversation window keeps them: in blocks of
    // a few lines, so that a short run seals and compresses many.
    QList<QByteArray> lines;
    ConversationStore conversation{512};
    // The messages told to the window: their sender and whether they are for the user.
    QList<std::pair<QByteArray, bool>> messages;
    bool closeAsked = false;
    bool inList = true;

private:
    friend FakeWindows;
    template <typename T> T& Checked(T& member) const;
    // A window of an earlier run, new again with another caption.
    void Renew(const QByteArray& caption)
    {
        caption_ = caption;
        lines.clear();
        conversation.Clear();
        messages.clear();
        closeAsked = false;
        inList = true;
        if (nicks_)
            nicks_->Clear();
    }

    FakeWindows& list_;
    WindowKind kind_;
    QByteArray caption_;
    std::unique_ptr<NickList> nicks_;
};

class FakeWindows : public ClientWindows {
public:
    // Adds a window in front, as a newly shown window is.
    FakeWindow* Add(WindowKind kind, const QByteArray& caption)
    {
        auto& spare = spare_[static_cast<size_t>(kind)];
        if (spare.empty()) {
            windows_.push_back(std::make_unique<FakeWindow>(*this, kind, caption));
        } else {
            spare.back()->Renew(caption);
            windows_.push_back(std::move(spare.back()));
            spare.pop_back();
        }
        return windows_.back().get();
    }

    // Takes a window out of the list. It is kept, so that a later use is seen and counted.
    void Remove(FakeWindow* window)
    {
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if (it->get() == window) {
                Leave(std::move(*it));
                windows_.erase(it);
                return;
            }
        }
    }
    // The connection ended: every window leaves at once.
    void RemoveAll()
    {
        for (auto& window : windows_)
            Leave(std::move(window));
        windows_.clear();
    }
    // The current event is done: windows whose close was asked for go now.
    void FinishEvent()
    {
        if (closing_ == 0)
            return;
        size_t kept = 0;
        for (size_t i = 0; i < windows_.size(); ++i) {
            if (windows_[i]->closeAsked)
                Leave(std::move(windows_[i]));
            else if (kept++ != i)
                windows_[kept - 1] = std::move(windows_[i]);
        }
        windows_.resize(kept);
    }

    // Back to the state of a new list, for a run that starts over. The windows are kept and
    // handed out again by Add, so that setting up many windows allocates nothing.
    void Reset()
    {
        RemoveAll();
        for (auto& window : gone_)
            spare_[static_cast<size_t>(window->kind_)].push_back(std::move(window));
        gone_.clear();
        sent.clear();
        settings = DefaultSettings();
        steps = joinCommands = privateWindowsOpened = attentionRequests = usesAfterLeaving = 0;
        onSend = nullptr;
        onJoinCommand = nullptr;
        onAppend = nullptr;
    }

    FakeWindow* At(int i) const
    {
        return i >= 0 && i < Count() ? windows_[windows_.size() - 1 - size_t(i)].get() : nullptr;
    }
    int Count() const { return int(windows_.size()); }

    // ClientWindows
    int MDIChildCount() override
    {
        ++steps;
        return int(windows_.size());
    }
    ChatWindow* MDIChildren(int i) override
    {
        ++steps;
        return At(i);
    }
    ChatWindow* OpenPrivateWindow(const QByteArray& caption) override
    {
        ++privateWindowsOpened;
        return Add(WindowKind::Private, caption);
    }
    void SendAtOnce(const QByteArray& line) override
    {
        sent += line;
        if (onSend)
            onSend(line);
    }
    QByteArray ReadSetting(Setting setting) override { return settings[setting]; }
    void WriteSetting(Setting setting, const QByteArray& value) override
    {
        settings[setting] = value;
    }
    void RunJoinCommand() override
    {
        ++joinCommands;
        if (onJoinCommand)
            onJoinCommand();
    }
    void AskForAttention() override { ++attentionRequests; }

    QByteArray sent;
    std::map<Setting, QByteArray> settings = DefaultSettings();
    // Reads of the window list: its count and the window at a position.
    int steps = 0;
    int joinCommands = 0;
    int privateWindowsOpened = 0;
    int attentionRequests = 0;
    // Uses of a window after it left the list.
    int usesAfterLeaving = 0;
    // What a send or the join command does besides being counted (the connection ending,
    // a dialog's nested loop adding or removing windows).
    std::function<void(const QByteArray&)> onSend;
    std::function<void()> onJoinCommand;
    // Sees every line added to a conversation, after it is added.
    std::function<void(const FakeWindow&, QByteArrayView)> onAppend;

private:
    friend FakeWindow;

    static std::map<Setting, QByteArray> DefaultSettings()
    {
        return {{Setting::Server, "irc.example.org"},
                {Setting::Port, "6667"},
                {Setting::Nick, "pepe"},
                {Setting::User, "juan"},
                {Setting::FullName, "Juan Perez"}};
    }

    void Leave(std::unique_ptr<FakeWindow> window)
    {
        window->inList = false;
        if (window->closeAsked)
            --closing_;
        gone_.push_back(std::move(window));
    }

    // Oldest first, so that adding in front costs nothing.
    std::vector<std::unique_ptr<FakeWindow>> windows_;
    std::vector<std::unique_ptr<FakeWindow>> gone_;
    // Windows of earlier runs, by kind, for Add to reuse.
    std::array<std::vector<std::unique_ptr<FakeWindow>>, 3> spare_;
    // Windows in the list whose close was asked for.
    int closing_ = 0;
};

template <typename T> T& FakeWindow::Checked(T& member) const
{
    if (!inList)
        ++list_.usesAfterLeaving;
    return member;
}

inline void FakeWindow::CloseWindow()
{
    if (!Checked(closeAsked) && inList)
        ++list_.closing_;
    closeAsked = true;
}

inline void FakeWindow::AppendLine(QByteArrayView line)
{
    Checked(lines).append(line.toByteArray());
    conversation.Append(line);
    if (list_.onAppend)
        list_.onAppend(*this, line);
}
