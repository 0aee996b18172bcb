// Keeps every conversation window's lines in its log on disk, written on a thread of its own.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One writer serves every window of the client. A window calls Open when it opens (or when its
// caption changes: Close, then Open with the new caption), Append for each line it shows, and
// Close when it goes. Append only copies the line into the batch waiting for the writer's
// thread: no file is touched on the caller's thread. When the writer falls behind and the batch
// passes a bound, Append waits a few milliseconds for the writer to take it; a writer held up
// longer lets the batch grow to a larger bound, past which Append waits until the writer takes
// it. So a flood's memory stays bounded and no line is dropped; the caller is held up for long
// only while the disk is slower than the lines. The thread writes the batch at least every
// interval (a second), at once on Close and Flush, and when much waits; the destructor writes
// everything left and closes every log still open. Each write opens the file, appends and
// closes it, so a thousand windows hold no file open. Windows whose captions fold to the same
// log (#Linux, #linux) share the file; their lines go in whole, in the order appended. Every
// member may be called from any thread.
//
// Logs go to LogFilePath(settingsFolder, server, caption); the folders are made 0700 and the
// files 0600. Each log starts with LogOpenedLine and ends with LogClosedLine. When a log cannot
// be written (its folder cannot be made, the disk is full, the path is not a plain file),
// WriteFailed tells that window once, and its further lines are dropped; the others go on.
class LogWriter : public QObject {
    Q_OBJECT

public:
    explicit LogWriter(const QString& settingsFolder,
                       std::chrono::milliseconds interval = std::chrono::seconds(1));
    // Writes what waits and closes the logs still open.
    ~LogWriter() override;

    // Starts the log of the window captioned caption on server (the host without "ircs://"),
    // appending to what the file holds. The handle is never given again.
    int Open(QByteArrayView server, QByteArrayView caption);
    // The same for the status window, whose log is StatusLogFilePath's.
    int OpenStatus(QByteArrayView server);
    // One line of the window, as its conversation keeps it (any bytes, any length), and the
    // second it arrived. A piece of several lines is best handed line by line: a CR, LF or NUL
    // left inside is written as a blank. Ignored for a handle that is closed, failed or was
    // never given.
    void Append(int handle, QByteArrayView line, qint64 secondsSinceEpoch);
    // The second now, for Append: from the coarse clock, cheap enough for every line of a flood.
    static qint64 Now();
    // Ends the log; it is written at once, without waiting for the caller.
    void Close(int handle);
    // Waits until everything appended so far is on disk (or failed): for the end of a
    // connection, and before reading a log that another open window also writes.
    void Flush();

    // The file the handle's lines go to (for ReadLogTail); empty for a handle never given.
    QString Path(int handle) const;
    // Whether another window's log, not closed yet, is the same file (#Linux and #linux).
    bool SharedWithAnotherWindow(int handle) const;
    // Whether an earlier window of this writer had the same file: only then can lines of it still
    // wait to be written, and reading the file needs a Flush first.
    bool WrittenBefore(int handle) const;

signals:
    // A Spanish line for the status window: which file could not be written and why. Sent
    // once per handle, from the writer's thread: connect with a receiver on the GUI thread.
    void WriteFailed(int handle, const QByteArray& line);

private:
    struct Log;
    int OpenPath(const QString& folder, const QString& path);
    struct Chunk;
    struct Failure;
    enum class ItemKind : int;

    void Enqueue(int handle, ItemKind kind, QByteArrayView line, qint64 secondsSinceEpoch);
    // Puts an item in the batch; the mutex is held.
    void Put(Log* log, ItemKind kind, QByteArrayView line, qint64 secondsSinceEpoch);
    void Run();
    // Writes a batch on the writer's thread; the logs that failed now, with what to tell.
    std::vector<Failure> Write(const std::vector<Chunk>& batch);

    const QString settingsFolder_;
    const std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::condition_variable taken_;
    std::vector<std::unique_ptr<Log>> logs_;
    // How many windows' logs, not closed yet, go to each file.
    QHash<QString, int> windowsOnPath_;
    // Every file a window's log went to.
    QSet<QString> pathsOpened_;
    // The batch being filled, and empty chunks to fill next.
    std::vector<Chunk> pending_;
    std::vector<Chunk> spare_;
    // Batches taken by the writer, and batches written.
    quint64 batchesTaken_ = 0;
    quint64 batchesWritten_ = 0;
    bool wakeNow_ = false;
    // The last brief wait for the writer to take a batch timed out: no caller waits briefly
    // again before it takes one.
    bool writerLate_ = false;
    bool stop_ = false;
    // The folders known to be there (the writer's thread alone uses it).
    QSet<QString> madeFolders_;
    // What a batch writes to each file, and for which logs (the writer's thread alone uses it).
    struct PendingFile {
        QString folder;
        QByteArray bytes;
        std::vector<Log*> logs;
        bool opened = false;
        bool used = false;
    };
    std::map<QString, PendingFile> files_;
    std::thread thread_;
};
