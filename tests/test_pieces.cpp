// Long messages and long commands cut where the server and the user expect: pieces sized for
// the nick the server confirmed, and fields that never keep half of a character.
#include "support/AppFixture.h"

#include "platform/Text.h"
#include "windows/Unit4.h"

#include <QStringDecoder>
#include <QtTest>

namespace {

// The longest user name a server shows in a prefix: ngircd keeps 18 bytes after its "~".
const QByteArray kLongestUser(18, 'u');

// The line a server relays for a sent line, from nick with the longest user and host names.
QByteArray Relayed(const QByteArray& nick, const QByteArray& sent)
{
    return ":" + nick + "!~" + kLongestUser + "@" + QByteArray(63, 'h') + " " + sent;
}

bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The complete PRIVMSG lines in bytes the client sent.
QList<QByteArray> PrivmsgLines(const QByteArray& sent)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0, end; (end = sent.indexOf("\r\n", at)) >= 0; at = end + 2)
        if (sent.sliced(at).startsWith("PRIVMSG "))
            lines.append(sent.sliced(at, end + 2 - at));
    return lines;
}

} // namespace

class TestPieces : public QObject {
    Q_OBJECT
private slots:
    void fieldLinesKeepWholeCharacters_data();
    void fieldLinesKeepWholeCharacters();
};

void TestPieces::fieldLinesKeepWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCursor");
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    const QString a4(4, 'a');
    QTest::newRow("a pair pasted across the limit at the end goes whole")
        << a4 + emoji << 6 << 5 << a4 << 4;
    QTest::newRow("a pair exactly at the limit stays")
        << "aaa" + emoji << 5 << 5 << "aaa" + emoji << 5;
    QTest::newRow("a pair typed into a full line goes whole")
        << "aa" + emoji + "aaa" << 4 << 5 << "aaaaa" << 2;
    QTest::newRow("a command of 242 letters and an emoji after its prefix")
        << "PRIVMSG #a :" + QString(242, 'a') + emoji << 256 << 255
        << "PRIVMSG #a :" + QString(242, 'a') << 254;
    QTest::newRow("an earlier line of a paste ends before a pair it cannot hold whole")
        << a4 + emoji + "b\nab" << 10 << 5 << a4 + "\nab" << 7;
    QTest::newRow("pairs on several lines, each line cut on its own")
        << a4 + emoji + "\r\naaa" + emoji + "\n" + emoji + emoji + emoji << 20 << 5
        << a4 + "\r\naaa" + emoji + "\n" + emoji + emoji << 16;
    QTest::newRow("the cursor between the halves of a pair: the pair goes with the cut")
        << a4 + emoji + "a" << 5 << 5 << "aaaa" << 3;
}

void TestPieces::fieldLinesKeepWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QFETCH(int, keptCursor);
    const FieldEdit fitted = FitLines({text, cursor}, limit);
    QCOMPARE(fitted.text, kept);
    QCOMPARE(fitted.cursor, keptCursor);
}

QTEST_MAIN(TestPieces)
#include "test_pieces.moc"
