// The runs of three case-folded characters of a block's lines, as bits.
#include "conversation/BlockFilter.h"

#include "platform/Bytes.h"

#include <QChar>
#include <QString>

namespace {

// Walks the characters of a text case-folded, in runs of three; a lone surrogate (which a
// shown line never holds, but a needle may) starts the runs anew.
class Runs {
public:
    // The run ending in c, once three characters are in it.
    bool Push(char32_t c)
    {
        run_ = (run_ << 21 | c) & ((quint64(1) << 63) - 1);
        return ++count_ >= 3;
    }
    void Break() { count_ = 0; }
    // Where the run lies among the bits.
    int Bit() const { return int((run_ * 0x9E3779B97F4A7C15ULL) >> 49); }

private:
    quint64 run_ = 0;
    int count_ = 0;
};

// Calls visit for each run of text's characters, case-folded, as QString's comparisons fold.
template <typename Visit> void ForEachRun(QStringView text, Visit visit)
{
    Runs runs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        else if (c.isSurrogate()) {
            runs.Break();
            continue;
        }
        if (runs.Push(QChar::toCaseFolded(code)) && !visit(runs.Bit()))
            return;
    }
}

} // namespace

void BlockFilter::AddAscii(QByteArrayView line)
{
    Runs runs;
    for (const char c : line) {
        if (runs.Push(char32_t(AsciiLower(static_cast<unsigned char>(c))))) {
            const int bit = runs.Bit();
            bits_[bit / 64] |= quint64(1) << (bit % 64);
        }
    }
}

void BlockFilter::AddText(QStringView line)
{
    ForEachRun(line, [this](int bit) {
        bits_[bit / 64] |= quint64(1) << (bit % 64);
        return true;
    });
}

bool BlockFilter::MayHold(QStringView needle) const
{
    bool may = true;
    ForEachRun(needle, [&](int bit) { return may = (bits_[bit / 64] >> (bit % 64) & 1) != 0; });
    return may;
}
