// Reading a log's last lines from its end backwards.
#include "log/LogTail.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

class TailReader {
public:
    TailReader(QFile& file, int count) : file_(file), count_(count) {}

    LogTail Read()
    {
        qint64 blockEnd = file_.size();
        // The end of the line being looked for: the bytes before it up to the next "\n" back.
        qint64 lineEnd = blockEnd;
        while (blockEnd > 0 && tail_.lines.size() < count_) {
            blockStart_ = std::max<qint64>(0, blockEnd - kBlockBytes);
            block_ = ReadAt(blockStart_, blockEnd - blockStart_);
            if (block_.size() != blockEnd - blockStart_)
                break;
            for (qsizetype at = block_.lastIndexOf('\n'); at >= 0 && tail_.lines.size() < count_;
                 at = at > 0 ? block_.lastIndexOf('\n', at - 1) : -1) {
                Take(blockStart_ + at + 1, lineEnd);
                lineEnd = blockStart_ + at;
            }
            blockEnd = blockStart_;
        }
        if (blockEnd == 0 && tail_.lines.size() < count_)
            Take(0, lineEnd);
        std::reverse(tail_.lines.begin(), tail_.lines.end());
        return std::move(tail_);
    }

private:
    QByteArray ReadAt(qint64 at, qint64 length)
    {
        if (!file_.seek(at))
            return {};
        const QByteArray bytes = file_.read(length);
        tail_.bytesRead += bytes.size();
        return bytes;
    }

    // The line in the file's bytes [start, end): from the block where it lies wholly in it,
    // otherwise read again, no more than its first kMaxTailLineBytes.
    void Take(qint64 start, qint64 end)
    {
        const qint64 length = std::min(end - start, qint64(kMaxTailLineBytes));
        const bool inBlock = end <= blockStart_ + block_.size();
        const QByteArray bytes =
            inBlock ? block_.sliced(start - blockStart_, length) : ReadAt(start, length);
        if (std::optional<LoggedLine> line = ParseLogLine(bytes)) {
            line->cut = length < end - start;
            tail_.lines.append(*std::move(line));
        }
    }

    QFile& file_;
    const int count_;
    LogTail tail_;
    QByteArray block_;
    qint64 blockStart_ = 0;
};

} // namespace

LogTail ReadLogTail(const QString& path, int count)
{
    QFile file(path);
    if (count <= 0 || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return TailReader(file, count).Read();
}
