// The log writer: batches filled on the callers' threads, written on a thread of its own.
#include "log/LogWriter.h"

#include "log/LogLine.h"
#include "log/LogPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum class LogWriter::ItemKind : int { Opened, Line, Closed };

struct LogWriter::Log {
    int handle;
    QString path;
    QString folder;
    // Closed by its window, or failed: its items are dropped (guarded by the mutex).
    bool open = true;
    // A write failed and the window was told (the writer's thread alone reads and sets it).
    bool failed = false;
    // Counted among the windows on its path until its window closes it (guarded by the mutex).
    bool counted = true;
    // An earlier log of this writer went to the same file.
    bool writtenBefore = false;
};

struct LogWriter::Failure {
    Log* log;
    QByteArray line;
};

struct LogWriter::Chunk {
    std::unique_ptr<char[]> bytes;
    qsizetype size = 0;
    qsizetype used = 0;
};

namespace {

// A batch is kept in chunks of this size, which go back to the spare ones once written: a
// flood fills memory that is already there. Growing one buffer instead would copy it into fresh
// pages on the appending thread, where a page touched for the first time is dear.
constexpr qsizetype kChunkBytes = 128 * 1024;
// The writer is woken when a batch takes more chunks than this, before its interval ends.
constexpr size_t kWakeChunks = 2;
// A batch of more chunks than this makes the appending thread wait, briefly, for the writer to
// take it: a writer that keeps up is never waited for, one a busy machine holds up a moment
// is, so a flood's lines waiting for the disk mostly stay under half a MiB (a writer late past
// one wait lets them grow to the bound below). Waking the writer at two chunks lets one that
// keeps up take each batch before the flood has to wait.
constexpr size_t kMostPendingChunks = 3;
// The longest such wait: long enough for a writer on a busy machine to come round, short enough
// not to be seen in the window.
constexpr std::chrono::milliseconds kMostWait(4);
// A batch this big (1 MiB) makes the appending thread wait until the writer takes it, however
// long that is: when the disk stays slower than the lines come (a stalled disk, a flood beyond
// what it takes), the window is held to its pace rather than memory growing without end.
constexpr size_t kMostChunks = 8;
// Spare chunks made (and touched) by the writer's thread when it starts, and the most kept.
constexpr size_t kFirstSpareChunks = 8;
constexpr size_t kMostSpareChunks = 32;

// What comes before each item's bytes in a chunk.
struct ItemHead {
    void* log;
    qint64 seconds;
    qsizetype length;
    int kind;
};

// An item's room in a chunk: its head and its bytes, up to a multiple of 8.
qsizetype ItemBytes(qsizetype length)
{
    return qsizetype(sizeof(ItemHead)) + ((length + 7) & ~qsizetype(7));
}

// The reason for a failed file operation, in Spanish.
QByteArray Reason(int error)
{
    switch (error) {
    case ENOSPC:
        return "el disco está lleno";
    case EDQUOT:
        return "se ha superado la cuota de disco";
    case EFBIG:
        return "el archivo ha llegado al tamaño máximo permitido";
    case EACCES:
    case EPERM:
        return "no hay permiso";
    case EROFS:
        return "el sistema de archivos es de solo lectura";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    case ENOENT:
        return "una carpeta de la ruta no existe";
    case ELOOP:
        return "es un enlace simbólico, que no se sigue";
    case EISDIR:
        return "es una carpeta";
    case ENAMETOOLONG:
        return "la ruta es demasiado larga";
    case EIO:
        return "error de entrada/salida del disco";
    default:
        return "error del sistema " + QByteArray::number(error);
    }
}

// Makes the folder if it is missing, and leaves it readable by its owner only. Empty when the
// folder is there, else why not.
QByteArray MakeFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (mkdir(name.constData(), 0700) != 0) {
        const int error = errno;
        struct stat info {};
        if (error != EEXIST || stat(name.constData(), &info) != 0)
            return "no se puede crear la carpeta " + name + " (" + Reason(error) + ")";
        if (!S_ISDIR(info.st_mode))
            return "no se puede crear la carpeta " + name +
                   " (ya existe un archivo con ese nombre)";
    }
    // A folder made by an earlier version or by hand is closed to others too; where that is not
    // allowed the folder is still usable.
    chmod(name.constData(), 0700);
    return {};
}

bool WriteAll(int file, const char* bytes, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = write(file, bytes, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

// Appends bytes to the file at path (never through a symbolic link), made 0600. When
// afterTornLine, a last line left without its "\n" by a write cut short is ended first, so the
// new lines start on lines of their own. Empty when written, else why not.
QByteArray AppendToFile(const QString& path, const QByteArray& bytes, bool afterTornLine)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened for reading too: the last byte is read to find a torn line.
    const int file =
        open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Reason(errno);
    struct stat info {};
    bool written = fstat(file, &info) == 0;
    if (written && (info.st_mode & 077))
        fchmod(file, 0600);
    char last = '\n';
    if (written && afterTornLine && info.st_size > 0 &&
        pread(file, &last, 1, info.st_size - 1) == 1 && last != '\n')
        written = WriteAll(file, "\n", 1);
    written = written && WriteAll(file, bytes.constData(), bytes.size());
    const int error = errno;
    const bool closed = close(file) == 0;
    if (!written)
        return Reason(error);
    return closed ? QByteArray() : Reason(errno);
}

} // namespace

LogWriter::LogWriter(const QString& settingsFolder, std::chrono::milliseconds interval)
    : settingsFolder_(settingsFolder), interval_(interval)
{
    thread_ = std::thread([this] { Run(); });
}

LogWriter::~LogWriter()
{
    {
        std::lock_guard lock(mutex_);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const std::unique_ptr<Log>& log : logs_)
            if (log->open)
                Put(log.get(), ItemKind::Closed, {}, now);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int LogWriter::Open(QByteArrayView server, QByteArrayView caption)
{
    const QString folder = LogFolder(settingsFolder_, server);
    return OpenPath(folder, folder + '/' + LogFileName(caption));
}

int LogWriter::OpenStatus(QByteArrayView server)
{
    return OpenPath(LogFolder(settingsFolder_, server), StatusLogFilePath(settingsFolder_, server));
}

int LogWriter::OpenPath(const QString& folder, const QString& path)
{
    auto log = std::make_unique<Log>();
    log->folder = folder;
    log->path = path;
    int handle;
    {
        std::lock_guard lock(mutex_);
        handle = log->handle = int(logs_.size());
        ++windowsOnPath_[path];
        log->writtenBefore = pathsOpened_.contains(path);
        if (!log->writtenBefore)
            pathsOpened_.insert(path);
        logs_.push_back(std::move(log));
    }
    Enqueue(handle, ItemKind::Opened, {}, QDateTime::currentSecsSinceEpoch());
    return handle;
}

void LogWriter::Append(int handle, QByteArrayView line, qint64 secondsSinceEpoch)
{
    Enqueue(handle, ItemKind::Line, line, secondsSinceEpoch);
}

void LogWriter::Close(int handle)
{
    {
        std::lock_guard lock(mutex_);
        if (handle >= 0 && handle < int(logs_.size()) &&
            std::exchange(logs_[handle]->counted, false)) {
            const auto on = windowsOnPath_.find(logs_[handle]->path);
            if (--*on == 0)
                windowsOnPath_.erase(on);
        }
    }
    Enqueue(handle, ItemKind::Closed, {}, QDateTime::currentSecsSinceEpoch());
}

qint64 LogWriter::Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec;
}

void LogWriter::Enqueue(int handle, ItemKind kind, QByteArrayView line, qint64 secondsSinceEpoch)
{
    std::unique_lock lock(mutex_);
    if (handle < 0 || handle >= int(logs_.size()) || !logs_[handle]->open)
        return;
    Put(logs_[handle].get(), kind, line, secondsSinceEpoch);
    // Put has woken the writer already.
    if (pending_.size() > kMostChunks) {
        const quint64 taken = batchesTaken_;
        taken_.wait(lock, [&] { return batchesTaken_ != taken; });
    } else if (pending_.size() > kMostPendingChunks && !writerLate_) {
        const quint64 taken = batchesTaken_;
        writerLate_ = !taken_.wait_for(lock, kMostWait, [&] { return batchesTaken_ != taken; });
    }
}

void LogWriter::Put(Log* log, ItemKind kind, QByteArrayView line, qint64 secondsSinceEpoch)
{
    if (kind == ItemKind::Closed)
        log->open = false;
    const qsizetype need = ItemBytes(line.size());
    if (pending_.empty() || pending_.back().size - pending_.back().used < need) {
        if (need <= kChunkBytes && !spare_.empty()) {
            pending_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            const qsizetype size = std::max(need, kChunkBytes);
            pending_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
        }
    }
    Chunk& chunk = pending_.back();
    const ItemHead head{log, secondsSinceEpoch, line.size(), int(kind)};
    std::memcpy(chunk.bytes.get() + chunk.used, &head, sizeof head);
    if (!line.isEmpty())
        std::memcpy(chunk.bytes.get() + chunk.used + sizeof head, line.data(), line.size());
    chunk.used += need;
    // A closed log is written at once, and a flood wakes the writer before its interval ends.
    if (kind == ItemKind::Closed || (!wakeNow_ && pending_.size() > kWakeChunks)) {
        wakeNow_ = true;
        wake_.notify_one();
    }
}

void LogWriter::Flush()
{
    std::unique_lock lock(mutex_);
    // The next batch the writer takes holds everything appended so far.
    const quint64 target = batchesTaken_ + 1;
    wakeNow_ = true;
    wake_.notify_one();
    written_.wait(lock, [&] { return batchesWritten_ >= target; });
}

bool LogWriter::SharedWithAnotherWindow(int handle) const
{
    std::lock_guard lock(mutex_);
    return handle >= 0 && handle < int(logs_.size()) &&
           windowsOnPath_.value(logs_[handle]->path) > 1;
}

bool LogWriter::WrittenBefore(int handle) const
{
    std::lock_guard lock(mutex_);
    return handle >= 0 && handle < int(logs_.size()) && logs_[handle]->writtenBefore;
}

QString LogWriter::Path(int handle) const
{
    std::lock_guard lock(mutex_);
    return handle >= 0 && handle < int(logs_.size()) ? logs_[handle]->path : QString();
}

void LogWriter::Run()
{
    // Spare chunks touched here, so the first lines of a flood find their pages there.
    for (size_t i = 0; i < kFirstSpareChunks; ++i) {
        Chunk chunk{std::make_unique<char[]>(kChunkBytes), kChunkBytes, 0};
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(chunk));
    }
    std::vector<Chunk> writing;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, interval_, [this] { return wakeNow_ || stop_; });
        wakeNow_ = false;
        const bool stopping = stop_;
        std::swap(writing, pending_);
        const quint64 batch = ++batchesTaken_;
        writerLate_ = false;
        taken_.notify_all();
        lock.unlock();
        const std::vector<Failure> failures = Write(writing);
        // Told before Flush returns, so a caller that flushed finds the report posted.
        for (const Failure& failure : failures)
            emit WriteFailed(failure.log->handle, failure.line);
        lock.lock();
        for (const Failure& failure : failures)
            failure.log->open = false;
        for (Chunk& chunk : writing) {
            chunk.used = 0;
            if (chunk.size == kChunkBytes && spare_.size() < kMostSpareChunks)
                spare_.push_back(std::move(chunk));
        }
        batchesWritten_ = batch;
        written_.notify_all();
        if (stopping)
            return;
        // Chunks not kept (a huge line's, or beyond the most kept) are freed without the lock.
        lock.unlock();
        writing.clear();
        lock.lock();
    }
}

std::vector<LogWriter::Failure> LogWriter::Write(const std::vector<Chunk>& batch)
{
    // What goes to each file is gathered in buffers kept from one batch to the next while their
    // file is written to: a flood reuses them instead of taking fresh memory (and giving it
    // back) every second.
    for (auto& [path, file] : files_) {
        file.bytes.resize(0);
        file.logs.clear();
        file.opened = false;
        file.used = false;
    }
    qint64 prefixSeconds = 0;
    QByteArray prefix;
    // Most items follow one of the same log: the file found for it serves again.
    const Log* lastLog = nullptr;
    PendingFile* lastFile = nullptr;
    for (const Chunk& chunk : batch) {
        for (qsizetype at = 0; at < chunk.used;) {
            ItemHead head;
            std::memcpy(&head, chunk.bytes.get() + at, sizeof head);
            const QByteArrayView line(chunk.bytes.get() + at + sizeof head, head.length);
            at += ItemBytes(head.length);
            Log* log = static_cast<Log*>(head.log);
            if (log->failed)
                continue;
            if (log != lastLog) {
                lastLog = log;
                lastFile = &files_[log->path];
                lastFile->used = true;
                lastFile->folder = log->folder;
                if (std::find(lastFile->logs.begin(), lastFile->logs.end(), log) ==
                    lastFile->logs.end())
                    lastFile->logs.push_back(log);
            }
            PendingFile& file = *lastFile;
            switch (ItemKind(head.kind)) {
            case ItemKind::Opened:
                file.opened = true;
                file.bytes += LogOpenedLine(QDateTime::fromSecsSinceEpoch(head.seconds));
                break;
            case ItemKind::Line:
                // A flood brings many lines a second: one prefix serves them all.
                if (prefix.isEmpty() || head.seconds != prefixSeconds) {
                    prefix = LogTimePrefix(QDateTime::fromSecsSinceEpoch(head.seconds));
                    prefixSeconds = head.seconds;
                }
                AppendLogLine(file.bytes, prefix, line);
                break;
            case ItemKind::Closed:
                file.bytes += LogClosedLine(QDateTime::fromSecsSinceEpoch(head.seconds));
                break;
            }
        }
    }
    // Files not written to this time give their buffers back.
    std::erase_if(files_, [](const auto& entry) { return !entry.second.used; });
    std::vector<Failure> failures;
    const QString registros = QDir(settingsFolder_).filePath(QStringLiteral("Registros"));
    for (const auto& [path, file] : files_) {
        if (file.bytes.isEmpty())
            continue;
        QByteArray why;
        for (const QString& folder : {registros, file.folder})
            if (why.isEmpty() && !madeFolders_.contains(folder) &&
                (why = MakeFolder(folder)).isEmpty())
                madeFolders_.insert(folder);
        if (why.isEmpty())
            why = AppendToFile(path, file.bytes, file.opened);
        if (why.isEmpty())
            continue;
        for (Log* log : file.logs) {
            log->failed = true;
            failures.push_back({log, "***No se puede guardar la conversación en " + path.toUtf8() +
                                         ": " + why + ". No se guardará más de esta ventana."});
        }
    }
    return failures;
}
