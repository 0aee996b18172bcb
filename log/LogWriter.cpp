// The log writer: batches filled on the callers' threads, written on a thread of its own.
#include "log/LogWriter.h"

#include "log/LogLine.h"
#include "log/LogPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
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
};

// When this many bytes or lines wait, the writer is woken before its interval ends.
constexpr qsizetype kWakeBytes = 512 * 1024;
constexpr size_t kWakeItems = 8192;

struct LogWriter::Batch {
    struct Item {
        Log* log;
        ItemKind kind;
        qint64 seconds;
        qsizetype offset;
        qsizetype length;
    };

    // Room for twice what wakes the writer, so a flood fills memory that is already there:
    // growing a batch would copy it and touch fresh pages, a stall of milliseconds.
    Batch()
    {
        text.reserve(2 * kWakeBytes);
        items.reserve(2 * kWakeItems);
    }
    bool Full() const { return text.size() >= kWakeBytes || items.size() >= kWakeItems; }
    // Empties it for reuse, keeping its room unless a huge line made it far larger.
    void Empty()
    {
        if (text.capacity() > 8 * kWakeBytes)
            text = QByteArray();
        text.resize(0);
        text.reserve(2 * kWakeBytes);
        items.clear();
    }

    // The bytes of every line, one after the other; each item says where its own lie.
    QByteArray text;
    std::vector<Item> items;
};

struct LogWriter::Failure {
    Log* log;
    QByteArray line;
};

namespace {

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
    : settingsFolder_(settingsFolder), interval_(interval), pending_(std::make_unique<Batch>())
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
                pending_->items.push_back({log.get(), ItemKind::Closed, now, 0, 0});
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int LogWriter::Open(QByteArrayView server, QByteArrayView caption)
{
    auto log = std::make_unique<Log>();
    log->folder = LogFolder(settingsFolder_, server);
    log->path = log->folder + '/' + LogFileName(caption);
    int handle;
    {
        std::lock_guard lock(mutex_);
        handle = log->handle = int(logs_.size());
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
    Enqueue(handle, ItemKind::Closed, {}, QDateTime::currentSecsSinceEpoch());
}

void LogWriter::Enqueue(int handle, ItemKind kind, QByteArrayView line, qint64 secondsSinceEpoch)
{
    std::lock_guard lock(mutex_);
    if (handle < 0 || handle >= int(logs_.size()) || !logs_[handle]->open)
        return;
    Log* log = logs_[handle].get();
    if (kind == ItemKind::Closed)
        log->open = false;
    Batch& batch = *pending_;
    batch.items.push_back({log, kind, secondsSinceEpoch, batch.text.size(), line.size()});
    batch.text += line;
    ++appendedItems_;
    // A closed log is written at once; a flood wakes the writer each time a batch is full.
    if (kind == ItemKind::Closed || (!wakeNow_ && batch.Full())) {
        wakeNow_ = true;
        wake_.notify_one();
    }
}

void LogWriter::Flush()
{
    std::unique_lock lock(mutex_);
    const quint64 target = appendedItems_;
    wakeNow_ = true;
    wake_.notify_one();
    written_.wait(lock, [&] { return writtenItems_ >= target; });
}

QString LogWriter::Path(int handle) const
{
    std::lock_guard lock(mutex_);
    return handle >= 0 && handle < int(logs_.size()) ? logs_[handle]->path : QString();
}

void LogWriter::Run()
{
    // The batch being written; then emptied, it takes the place of the one filled meanwhile.
    auto writing = std::make_unique<Batch>();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, interval_, [this] { return wakeNow_ || stop_; });
        wakeNow_ = false;
        const bool stopping = stop_;
        std::swap(writing, pending_);
        lock.unlock();
        const std::vector<Failure> failures = Write(*writing);
        // Told before Flush returns, so a caller that flushed finds the report posted.
        for (const Failure& failure : failures)
            emit WriteFailed(failure.log->handle, failure.line);
        const size_t items = writing->items.size();
        writing->Empty();
        lock.lock();
        for (const Failure& failure : failures)
            failure.log->open = false;
        writtenItems_ += items;
        written_.notify_all();
        if (stopping)
            return;
    }
}

std::vector<LogWriter::Failure> LogWriter::Write(const Batch& batch)
{
    // What goes to each file, and which logs it is written for.
    struct File {
        QString folder;
        QByteArray bytes;
        std::vector<Log*> logs;
        bool opened = false;
    };
    std::map<QString, File> files;
    qint64 prefixSeconds = 0;
    QByteArray prefix;
    for (const Batch::Item& item : batch.items) {
        if (item.log->failed)
            continue;
        File& file = files[item.log->path];
        file.folder = item.log->folder;
        if (std::find(file.logs.begin(), file.logs.end(), item.log) == file.logs.end())
            file.logs.push_back(item.log);
        switch (item.kind) {
        case ItemKind::Opened:
            file.opened = true;
            file.bytes += LogOpenedLine(QDateTime::fromSecsSinceEpoch(item.seconds));
            break;
        case ItemKind::Line:
            // A flood brings many lines a second: one prefix serves them all.
            if (prefix.isEmpty() || item.seconds != prefixSeconds) {
                prefix = LogTimePrefix(QDateTime::fromSecsSinceEpoch(item.seconds));
                prefixSeconds = item.seconds;
            }
            AppendLogLine(file.bytes, prefix,
                          QByteArrayView(batch.text).sliced(item.offset, item.length));
            break;
        case ItemKind::Closed:
            file.bytes += LogClosedLine(QDateTime::fromSecsSinceEpoch(item.seconds));
            break;
        }
    }
    std::vector<Failure> failures;
    const QString registros = QDir(settingsFolder_).filePath(QStringLiteral("Registros"));
    for (const auto& [path, file] : files) {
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
