// A window list without widgets for driving the reactions: windows are captions, kinds and
// conversations; sent bytes are recorded; windows can leave the list at any moment, and any
// use of a window after it left is counted.
#pragma once

#include "protocol/ClientWindows.h"
#include "protocol/NickList.h"

#include <QByteArray>
#include <QList>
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
    void ClearConversation() override { Checked(lines).clear(); }
    void CloseWindow() override { Checked(closeAsked) = true; }
    bool Closing() const override { return Checked(closeAsked); }
    NickList* Nicks() override { return Checked(nicks_).get(); }

    // The nick list's entries, in order.
    QList<QByteArray> NickEntries() const
    {
        QList<QByteArray> entries;
        for (qsizetype i = 0; nicks_ && i < nicks_->Count(); ++i)
            entries.append(nicks_->At(i));
        return entries;
    }

    // The conversation's lines, in order.
    QList<QByteArray> lines;
    bool closeAsked = false;
    bool inList = true;

private:
    template <typename T> T& Checked(T& member) const;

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
        windows_.insert(windows_.begin(), std::make_unique<FakeWindow>(*this, kind, caption));
        return windows_.front().get();
    }

    // Takes a window out of the list. It is kept, so that a later use is seen and counted.
    void Remove(FakeWindow* window)
    {
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if (it->get() == window) {
                window->inList = false;
                gone_.push_back(std::move(*it));
                windows_.erase(it);
                return;
            }
        }
    }
    // The connection ended: every window leaves at once.
    void RemoveAll()
    {
        while (!windows_.empty())
            Remove(windows_.front().get());
    }
    // The current event is done: windows whose close was asked for go now.
    void FinishEvent()
    {
        for (size_t i = windows_.size(); i-- > 0;)
            if (windows_[i]->closeAsked)
                Remove(windows_[i].get());
    }

    FakeWindow* At(int i) const { return i < int(windows_.size()) ? windows_[i].get() : nullptr; }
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
        return i >= 0 ? At(i) : nullptr;
    }
    ChatWindow* OpenPrivateWindow(const QByteArray& caption) override
    {
        ++privateWindowsOpened;
        return Add(WindowKind::Private, caption);
    }
    void SendLine(const QByteArray& line) override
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
    std::map<Setting, QByteArray> settings{{Setting::Server, "irc.example.org"},
                                           {Setting::Port, "6667"},
                                           {Setting::Nick, "pepe"},
                                           {Setting::User, "juan"},
                                           {Setting::FullName, "Juan Perez"}};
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
    std::vector<std::unique_ptr<FakeWindow>> windows_;
    std::vector<std::unique_ptr<FakeWindow>> gone_;
};

template <typename T> T& FakeWindow::Checked(T& member) const
{
    if (!inList)
        ++list_.usesAfterLeaving;
    return member;
}

inline void FakeWindow::AppendLine(QByteArrayView line)
{
    Checked(lines).append(line.toByteArray());
    if (list_.onAppend)
        list_.onAppend(*this, line);
}
