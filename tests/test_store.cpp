// The conversation store's blocks: what is read back from blocks that are sealed, compressed and
// decompressed again is what a store of one block that never seals gives, byte for byte.
#include "conversation/ConversationStore.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

using Pieces = QList<QByteArray>;

// A store that never seals a block: the reference every other block size must agree with.
constexpr qsizetype kOneBlock = std::numeric_limits<qsizetype>::max() / 4;

void Fill(ConversationStore& store, const Pieces& pieces)
{
    for (const QByteArray& piece : pieces)
        store.Append(piece);
}

QByteArray Joined(const Pieces& pieces)
{
    QByteArray text;
    for (const QByteArray& piece : pieces)
        text += piece + "\r\n";
    return text;
}

// Chat lines of varied length, which compress as chat does.
Pieces Chat(int count)
{
    Pieces lines;
    for (int i = 0; i < count; ++i)
        lines << "<ana" + QByteArray::number(i % 7) + "> hola " +
                     QByteArray(i % 41, char('a' + i % 26)) + " fin " + QByteArray::number(i);
    return lines;
}

// Bytes of every value, NULs, CRs and LFs among them: they do not compress.
QByteArray RandomBytes(qsizetype size, quint32 which)
{
    QRandomGenerator random(which);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Each character of text through change, one for one (a search folds a character at a time, so
// QString's upper case, which makes "SS" of "ß", would not do).
QString EachCharacter(const QString& text, char32_t (*change)(char32_t))
{
    QString changed;
    for (const char32_t c : text.toUcs4()) {
        const char32_t to = change(c);
        changed += QString::fromUcs4(&to, 1);
    }
    return changed;
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatWasAppended_data();
    void readsBackWhatWasAppended();
    void writesItselfBlockByBlock();
    void savesToAFileBlockByBlock();
    void keepsTwoDecompressedCopiesAtMost();
    void shownOffsetsDecompressNoBlock();
    void blockMayHoldEveryRunItHolds_data();
    void blockMayHoldEveryRunItHolds();
    void clearStartsAnew();
};

void TestStore::readsBackWhatWasAppended_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<qsizetype>("blockBytes");
    QTest::addColumn<bool>("compresses");

    QTest::newRow("chat in many blocks") << Chat(3000) << qsizetype(4096) << true;
    QTest::newRow("chat in blocks of the usual size")
        << Chat(60000) << ConversationStore::kBlockBytes << true;
    QTest::newRow("empty lines") << Pieces(5000, QByteArray()) << qsizetype(64) << true;
    QTest::newRow("64 KiB lines, larger than a block")
        << Pieces{QByteArray(65536, 'x'), "corta", RandomBytes(65536, 1), QByteArray(65536, 'y')}
        << qsizetype(40000) << true;
    QTest::newRow("NUL and bytes that are not UTF-8, which do not compress")
        << Pieces{RandomBytes(3000, 2), RandomBytes(5000, 3), QByteArray("\0\0\xff\xfe", 4),
                  RandomBytes(700, 4)}
        << qsizetype(2048) << false;
    QTest::newRow("line ends of every kind inside pieces, across blocks")
        << Pieces{"uno\r\ndos\rtres\ncuatro\r", "\n", "cinco\r\r\n\n", "seis\r"} + Chat(200) +
               Pieces{"\r\n\r\n"}
        << qsizetype(300) << true;
    // The block of the line that waits for the rest of its character is sealed and compressed
    // before the piece that completes it comes.
    QTest::newRow("a character completed in the next block")
        << Chat(40) + Pieces{"se\xc3", "\xb1or", "\xe2\x82", "\xac caro", "ni\xc3"} + Chat(40) +
               Pieces{"\xb1o \xe2", "\x82\xac"}
        << qsizetype(512) << true;
    QTest::newRow("UTF-8 and Windows-1252 lines")
        << Chat(100) + Pieces{"adi\xf3s", "adi\xc3\xb3s", "\xe2\x84\xaa"} + Chat(100)
        << qsizetype(1024) << true;
}

// Everything read from a store with blocks of blockBytes equals what was appended and what a
// store of one block shows: the text, each line's bytes and size, each line as shown, and the
// shown offsets a screen reader goes by. It does so at once, while sealed blocks may still be
// being compressed, and once they all are.
void TestStore::readsBackWhatWasAppended()
{
    QFETCH(Pieces, pieces);
    QFETCH(qsizetype, blockBytes);
    QFETCH(bool, compresses);
    ConversationStore store(blockBytes);
    ConversationStore reference(kOneBlock);
    Fill(store, pieces);
    Fill(reference, pieces);

    const auto readsAsReference = [&] {
        QCOMPARE(store.Text(), Joined(pieces));
        QCOMPARE(store.Size(), Joined(pieces).size());
        QCOMPARE(store.LineCount(), reference.LineCount());
        // Read from the end up, then from the top down: a copy made going one way is reused or
        // dropped going the other.
        for (qsizetype i = store.LineCount() - 1; i >= 0; --i)
            QCOMPARE(store.LineText(i), reference.LineText(i));
        for (qsizetype i = 0; i < store.LineCount(); ++i) {
            QCOMPARE(store.LineBytes(i), reference.LineBytes(i));
            QCOMPARE(store.LineBytesView(i), reference.LineBytes(i));
            QCOMPARE(store.LineSize(i), reference.LineSize(i));
            QCOMPARE(store.DisplayOffset(i), reference.DisplayOffset(i));
        }
        QCOMPARE(store.DisplaySize(), reference.DisplaySize());
        for (qsizetype offset = -1; offset <= store.DisplaySize() + 1;
             offset += std::max<qsizetype>(1, store.DisplaySize() / 997))
            QCOMPARE(store.LineAtDisplayOffset(offset), reference.LineAtDisplayOffset(offset));
        // Text after everything has been read is still whole.
        QCOMPARE(store.Text(), Joined(pieces));
    };
    readsAsReference();
    if (QTest::currentTestFailed())
        return;
    store.FinishPacking();
    QCOMPARE(store.CompressedBlocks() > 0, compresses);
    QCOMPARE(reference.CompressedBlocks(), 0);
    store.DropCopies();
    if (compresses)
        QVERIFY(store.HeldBytes() < store.Size());
    readsAsReference();
}

// Writing to a device gives the exact text, a block at a time; a device that takes no more
// fails the write.
void TestStore::writesItselfBlockByBlock()
{
    ConversationStore store(4096);
    const Pieces pieces = Chat(3000) + Pieces{"se\xc3", "\xb1or", RandomBytes(5000, 6)};
    Fill(store, pieces);
    store.FinishPacking();
    QVERIFY(store.CompressedBlocks() > 10);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(store.WriteTo(written));
    QCOMPARE(written.data(), Joined(pieces));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!store.WriteTo(readOnly));
}

// Saved to a file, the text is written whole; a save that fails leaves the file there was.
void TestStore::savesToAFileBlockByBlock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("charla.txt");
    ConversationStore store(2048);
    const Pieces pieces = Chat(2000) + Pieces{"ni\xc3", "\xb1o", QByteArray("\0\r", 2)};
    Fill(store, pieces);
    const auto save = [&store](QIODevice& file) { return store.WriteTo(file); };
    WriteFile(path, save);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), Joined(pieces));
    saved.close();
    bool failed = false;
    try {
        WriteFile(path, [&store](QIODevice& file) { return store.WriteTo(file) && false; });
    } catch (const Failure&) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), Joined(pieces));
}

// Reading a long conversation through, and saving it, leaves no more than two blocks
// decompressed beside the compressed ones and the open one, and none once they are dropped.
void TestStore::keepsTwoDecompressedCopiesAtMost()
{
    const qsizetype blockBytes = 8192;
    ConversationStore store(blockBytes);
    Fill(store, Chat(20000));
    store.FinishPacking();
    const qsizetype sealed = store.HeldBytes();
    QVERIFY(store.CompressedBlocks() > 50);
    QVERIFY(sealed < store.Size() / 3);
    for (qsizetype i = 0; i < store.LineCount(); ++i)
        store.LineBytesView(i);
    for (qsizetype i = store.LineCount() - 1; i >= 0; i -= 37)
        store.LineText(i);
    QVERIFY(store.Text().size() == store.Size());
    QVERIFY(store.HeldBytes() <= sealed + 2 * blockBytes + 512);
    store.DropCopies();
    QCOMPARE(store.HeldBytes(), sealed);
    QCOMPARE(store.LineBytes(5), Chat(6).last());
}

// The shown offsets of the last lines, and the shown size, come from each sealed block's shown
// length: asking them decompresses no block.
void TestStore::shownOffsetsDecompressNoBlock()
{
    ConversationStore store(8192);
    Fill(store, Chat(20000) + Pieces{"caf\xe9", "ni\xc3\xb1o"});
    store.FinishPacking();
    store.DropCopies();
    const qsizetype held = store.HeldBytes();
    const qsizetype size = store.DisplaySize();
    QCOMPARE(store.LineAtDisplayOffset(size - 2), store.LineCount() - 1);
    QCOMPARE(store.DisplayOffset(store.LineCount() - 1), size - 5);
    QCOMPARE(store.HeldBytes(), held);
}

void TestStore::blockMayHoldEveryRunItHolds_data()
{
    QTest::addColumn<Pieces>("pieces");

    QTest::newRow("chat, signs and bytes of every value")
        << Chat(400) +
               Pieces{"Signos: !\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~ FIN",
                      RandomBytes(3000, 5), "UPPER lower MiXeD caf\xe9 ni\xc3\xb1o"} +
               Chat(100);
    QTest::newRow("accented letters in both cases, UTF-8")
        << Chat(200) +
               Pieces{"La PI\xc3\x91"
                      "ATA del Ni\xc3\xb1o est\xc3\xa1 AQU\xc3\x8d",
                      "\xc3\x91"
                      "and\xc3\xba \xc3\xb1"
                      "and\xc3\xba \xc3\x89xito",
                      "\xce\xa3\xcf\x86\xce\xb1\xce\xaf\xcf\x81\xce\xb1 "
                      "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0",
                      "risa \xf0\x9f\x98\x80\xf0\x9f\x98\x81 fin"} +
               Chat(200);
    QTest::newRow("Windows-1252 lines") << Chat(200) +
                                               Pieces{"PI\xd1"
                                                      "ATA ni\xf1o CAF\xc9 \x80uros \x93"
                                                      "cita\x94",
                                                      "se\xf1or \xd1"
                                                      "and\xfa d\xe9j\xe0 vu"} +
                                               Chat(200);
    QTest::newRow("characters straddling pieces and blocks")
        << Chat(60) +
               Pieces{"pi\xc3",
                      "\xb1"
                      "ata y NI\xc3",
                      "\x91O \xe2\x82", "\xac caro"} +
               Chat(60) + Pieces{"se\xc3", "\xb1or"} + Chat(60) + Pieces{"\xf0\x9f", "\x98\x80 x"};
    QTest::newRow("letters beyond ASCII that fold to ASCII ones")
        << Chat(100) + Pieces{"ka KS \xe2\x84\xaa\xc5\xbf\xc5\xbf", "Kelvin k s S"} + Chat(100);
}

// A search passes over a block only when the block cannot hold what it looks for: every run of
// three to six characters of every line as shown, in its own case, in lower and in upper case,
// and with the letters beyond ASCII that fold to k and s for those, may be held by its block.
void TestStore::blockMayHoldEveryRunItHolds()
{
    QFETCH(Pieces, pieces);
    ConversationStore store(1024);
    Fill(store, pieces);
    store.FinishPacking();
    QVERIFY(store.CompressedBlocks() > 2);
    for (qsizetype line = 0; line < store.LineCount(); ++line) {
        const QString text = store.LineText(line);
        const QString lower = EachCharacter(text, QChar::toLower);
        QString folding = lower;
        folding.replace(u'k', QChar(0x212A)).replace(u's', QChar(0x017F));
        for (const QString& shown : {text, lower, EachCharacter(text, QChar::toUpper), folding}) {
            for (qsizetype length = 3; length <= 6; ++length)
                for (qsizetype at = 0; at + length <= shown.size(); ++at)
                    QVERIFY2(store.BlockMayHold(line, QStringView(shown).sliced(at, length)),
                             qPrintable(QStringLiteral("line %1 at %2: %3")
                                            .arg(line)
                                            .arg(at)
                                            .arg(shown.sliced(at, length))));
        }
    }
    // And it does pass over blocks: words no line holds, ASCII or not, are ruled out of most.
    for (const QString& absent : {u"ornitorrinco"_qs, u"pi\u00f1ata"_qs, u"CAMI\u00d3N"_qs}) {
        qsizetype ruledOut = 0;
        for (qsizetype line = 0; line < store.LineCount(); ++line)
            ruledOut += !store.BlockMayHold(line, absent);
        QVERIFY2(ruledOut > store.LineCount() / 2, qPrintable(absent));
    }
}

// Clearing, even while sealed blocks are being compressed, leaves an empty store that fills anew.
void TestStore::clearStartsAnew()
{
    ConversationStore store(1024);
    Fill(store, Chat(500));
    store.Append("se\xc3");
    store.Clear();
    QCOMPARE(store.LineCount(), 0);
    QCOMPARE(store.CompressedBlocks(), 0);
    QCOMPARE(store.Text(), QByteArray());
    QCOMPARE(store.DisplaySize(), 0);
    const Pieces after = Chat(300);
    Fill(store, after);
    store.FinishPacking();
    QVERIFY(store.CompressedBlocks() > 0);
    QCOMPARE(store.Text(), Joined(after));
    QCOMPARE(store.LineText(0), QString::fromLatin1(after[0]));
    QCOMPARE(store.LineAtDisplayOffset(store.DisplayOffset(299)), 299);
}

QTEST_APPLESS_MAIN(TestStore)
#include "test_store.moc"
