// What the client sends: the lines of every kind byte for byte, long messages split into pieces
// that fit once the server relays them, the outgoing queue's pace on a fake clock, the writing
// of its lines and their echoes, and the words of the question before a big paste.
#include "platform/Text.h"
#include "protocol/PacedSender.h"
#include "protocol/SendQueue.h"
#include "protocol/SentLines.h"
#include "protocol/UserInput.h"
#include "protocol/WaitingEchoes.h"

#include <QStringDecoder>
#include <QtTest>

namespace {

// The line the server relays to others for a piece, with a host of the longest length.
QByteArray Relayed(const Sender& sender, const QByteArray& target, const QByteArray& piece)
{
    // Others receive a longer line than the one sent, because the server puts the sender's prefix
    // in front. The "~" and a host of full length are counted, so a piece that fits here fits with
    // a shorter host too. For pepe, juan and #linux the frame takes 31 bytes besides the host.
    return ":" + sender.nick + "!~" + sender.user + "@" + QByteArray(kMaxHostBytes, 'h') +
           " PRIVMSG " + target + " :" + piece + "\r\n";
}

// How many bytes of text fit in one piece for sender and target.
qsizetype Room(const Sender& sender, const QByteArray& target)
{
    // An empty piece leaves the bare frame with its CR LF, and what remains of the longest line is
    // the room for text.
    return kMaxLineBytes - Relayed(sender, target, {}).size();
}

bool IsUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. A decoder with state would
    // keep those bytes for its next call and report nothing, so a piece ending in half a character
    // would pass.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder's call operator returns a lazy object, and the bytes are decoded when it is
    // converted to a QString. The variable looks unused, but without it hasError would have
    // nothing to report.
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

// A message line of the given size, CR LF included.
QByteArray MessageLine(qsizetype bytes)
{
    // "PRIVMSG #a :" takes 12 bytes and CR LF two, hence the 14: a size of 30 gets 16 letters. A
    // size below 14 gives the bare 14 bytes, since the filler cannot be negative.
    return "PRIVMSG #a :" + QByteArray(std::max<qsizetype>(0, bytes - 14), 'x') + "\r\n";
}

QueuedLine Message(qsizetype bytes, quint64 owner = 0)
{
    return {MessageLine(bytes), owner};
}

// Writes every line due at now; returns the lines written.
QList<QByteArray> TakeAll(SendQueue& queue, qint64 now)
{
    QList<QByteArray> taken;
    // Due merely shows the line that may go; Written takes it out of the queue and charges its
    // cost. Without the call to Written this loop would not end.
    while (queue.Due(now))
        taken.append(queue.Written(now).line);
    return taken;
}

// Runs the fake clock as the client's timer does, from now until nothing waits: each line is
// taken when NextIn says it is due. Returns the times the lines went.
QList<qint64> SendTimes(SendQueue& queue, qint64 now)
{
    QList<qint64> times;
    // NextIn gives the wait counted from now: 0 when a line may go at once, and no value when the
    // queue is empty, which ends the loop.
    while (std::optional<qint64> next = queue.NextIn(now)) {
        now += *next;
        // One millisecond earlier nothing may be due, so the wait has to be exact and not merely
        // long enough. The lists {-1} and {-2} are error marks: a single negative entry, which
        // fails the callers' checks on size or sign.
        if (*next > 0 && queue.Due(now - 1))
            return {-1}; // taken before NextIn said it was due
        const QList<QByteArray> taken = TakeAll(queue, now);
        if (taken.isEmpty())
            return {-2}; // not taken when NextIn said it was due
        // Lines that go at the same instant get equal times, so a burst of four shows as four
        // equal entries at the front.
        times.append(QList<qint64>(taken.size(), now));
    }
    return times;
}

} // namespace

// SendQueue is handed the time as a number, so its tests can jump over minutes without waiting. In
// writingLines a PacedSender drives the queue, and there the event loop really runs for a moment.
class TestSending : public QObject {
    Q_OBJECT
private slots:
    void linesByteForByte_data();
    void linesByteForByte();
    void rawCommandThatOneLineCannotHold();
    void pieces_data();
    void pieces();

    void pace_data();
    void pace();
    void atOnceGoesAheadOfWaitingLines();
    void droppingAWindowsLines();
    void connectionEndWithLinesWaiting();
    void timeToSendIsWhatTheClockSees();
    void answersAtOnceOweLittle_data();
    void answersAtOnceOweLittle();
    void aLineCostsOnlyOnceWritten();
    void connectionEndCountsTheUsersLines();
    void paceTimerInterval_data();
    void paceTimerInterval();
    void writingLines_data();
    void writingLines();
    void echoesOfWaitingLines_data();
    void echoesOfWaitingLines();

    void pasteQuestion_data();
    void pasteQuestion();
    void notSentNotice_data();
    void notSentNotice();
    void linesWithinLimit_data();
    void linesWithinLimit();
};

void TestSending::linesByteForByte_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("NICK") << NickLine("pepe") << QByteArray("NICK pepe\r\n");
    QTest::newRow("USER") << UserLine("juan", "Juan Perez")
                          << QByteArray("USER juan \"\" \"\" :Juan Perez\r\n");
    QTest::newRow("PONG, colons in the token kept")
        << PongLine("irc.x:1 :b") << QByteArray("PONG irc.x:1 :b\r\n");
    QTest::newRow("QUIT") << QuitLine() << QByteArray("QUIT\r\n");
    // JoinLine puts the # in front of the name, whereas PartLine is given the channel's full name.
    QTest::newRow("JOIN") << JoinLine("linux") << QByteArray("JOIN #linux\r\n");
    QTest::newRow("PART") << PartLine("#linux") << QByteArray("PART #linux\r\n");
    QTest::newRow("PRIVMSG, UTF-8 and blanks as typed")
        << PrivmsgLine("#linux", " canci\xc3\xb3n ")
        << QByteArray("PRIVMSG #linux : canci\xc3\xb3n \r\n");
    // RawLine returns an optional. The substitute text makes a row fail with a readable
    // difference, should a line that fits be refused.
    QTest::newRow("raw, as typed") << RawLine(" MODE pepe +i ").value_or("<none>")
                                   << QByteArray(" MODE pepe +i \r\n");
    // The length is given because a view made from the literal alone would stop at the first NUL.
    // The ten bytes take in the literal's closing NUL as well, which is dropped like the one
    // inside. With CR and LF gone, QUIT stays part of the token and cannot become a command.
    QTest::newRow("CR, LF and NUL kept out of a token")
        << PongLine(QByteArrayView("a\r\nQUIT\0b", 10)) << QByteArray("PONG aQUITb\r\n");
    QTest::newRow("kept out of a message")
        << PrivmsgLine("#a\n", QByteArrayView("x\ry\0", 4)) << QByteArray("PRIVMSG #a :xy\r\n");
    QTest::newRow("kept out of the registration")
        << UserLine("ju\nan", "Juan\r\nQUIT") << QByteArray("USER juan \"\" \"\" :JuanQUIT\r\n");
    QTest::newRow("raw of 510 bytes")
        << RawLine(QByteArray(510, 'a')).value_or("<none>") << QByteArray(510, 'a') + "\r\n";
    QTest::newRow("shown without CR LF") << Shown(NickLine("pepe")).toByteArray()
                                         << QByteArray("NICK pepe");
}

void TestSending::linesByteForByte()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(line, expected);
}

void TestSending::rawCommandThatOneLineCannotHold()
{
    // One byte beyond the 510 that, with CR LF, make a line of 512. RawLine gives no line at all
    // then, where a message would be split into pieces.
    QVERIFY(!RawLine(QByteArray(511, 'a')));
    QVERIFY(!RawLine(QByteArray(2000, 'a')));
    QCOMPARE(CommandTooLongNotice(511),
             QStringLiteral("El comando tiene 511 bytes y una línea de IRC admite como mucho "
                            "510: no se ha enviado nada."));
}

void TestSending::pieces_data()
{
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstSize"); // the first piece's size; -1: whatever fits

    const Sender pepe{"pepe", "juan"};
    // The rows are built from this number, not from a fixed one. The last row pins it down: its
    // nick is 60 bytes longer and its channel 194, so the 164 bytes that fit there mean 418 here.
    const qsizetype room = Room(pepe, "#linux");
    const QByteArray a(room, 'a');
    QTest::newRow("short") << pepe.nick << QByteArray("#linux") << QByteArray("hola") << 1 << 4;
    QTest::newRow("empty text: one empty piece") << pepe.nick << QByteArray("#linux")
                                                 << QByteArray() << 1 << 0;
    QTest::newRow("exactly at the limit") << pepe.nick << QByteArray("#linux") << a << 1
                                          << int(room);
    QTest::newRow("one byte beyond, no blank: cut at the limit")
        << pepe.nick << QByteArray("#linux") << a + "b" << 2 << int(room);
    // The whole text has 4 + 418 bytes. The last blank within reach is the fourth byte, so "uno "
    // goes alone and the long word fills the second piece exactly.
    QTest::newRow("cut after the last blank that fits")
        << pepe.nick << QByteArray("#linux") << "uno " + a << 2 << 4;
    QTest::newRow("a blank exactly at the limit stays in the first piece")
        << pepe.nick << QByteArray("#linux") << a.chopped(1) + " fin" << 2 << int(room);
    // A word with its blank takes 8 bytes, and 52 of them fit in 418. The pieces therefore have
    // 416 bytes, and the 1600 bytes of text need four.
    QTest::newRow("many words") << pepe.nick << QByteArray("#linux")
                                << QByteArray("palabra ").repeated(200) << 4 << -1;
    // The limit counts bytes and not characters: 750 times 3 bytes are 2250, a little more than
    // five times 418, hence six pieces.
    QTest::newRow("1,500 characters with accents, no blank")
        << pepe.nick << QByteArray("#linux") << QByteArray("a\xc3\xa9").repeated(750) << 6 << -1;
    // One byte is left when the two-byte accent begins, so the cut moves back and the accent goes
    // whole into the second piece. In the next row two bytes are left for an emoji of four, and
    // the cut moves back by two.
    QTest::newRow("accent across the limit")
        << pepe.nick << QByteArray("#linux") << a.chopped(1) + "\xc3\xa9xyz" << 2
        << int(room - 1);
    QTest::newRow("emoji across the limit")
        << pepe.nick << QByteArray("#linux") << a.chopped(2) + "\xf0\x9f\x98\x80xyz" << 2
        << int(room - 2);
    QTest::newRow("emoji exactly at the limit")
        << pepe.nick << QByteArray("#linux") << a.chopped(4) + "\xf0\x9f\x98\x80xyz" << 2
        << int(room);
    // Three pieces of 164 bytes hold 492 of the 500, and the last 8 need a fourth.
    QTest::newRow("longest nick and a long channel")
        << QByteArray(64, 'n') << "#" + QByteArray(199, 'c') << QByteArray(500, 'x') << 4 << 164;
}

void TestSending::pieces()
{
    QFETCH(QByteArray, nick);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(int, firstSize);
    const Sender sender{nick, "juan"};

    const QList<QByteArray> pieces = MessagePieces(target, text, sender);
    QCOMPARE(pieces.size(), count);
    if (firstSize >= 0)
        QCOMPARE(pieces.front().size(), firstSize);
    // Joined, the pieces give back the text byte for byte, so a blank at a cut is neither trimmed
    // nor doubled.
    QCOMPARE(pieces.join(), text);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces[i];
        QVERIFY2(Relayed(sender, target, piece).size() <= kMaxLineBytes,
                 qPrintable(QString::number(i)));
        QVERIFY(IsUtf8(piece));
        // Where the text had a blank in reach, a piece ends after one.
        if (i + 1 < pieces.size() && text.contains(' '))
            QVERIFY(piece.endsWith(' '));
        // An empty piece is right for an empty text alone, which still yields one line to send.
        QVERIFY(!piece.isEmpty() || text.isEmpty());
    }
}

// ---- the queue's pace ----

void TestSending::pace_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("shortestGap"); // ms between lines once the burst is over
    QTest::addColumn<int>("longestGap");
    QTest::newRow("short lines: four at once, then one every two seconds or so")
        << MessageLine(30) << 4 << 2000 << 2500;
    QTest::newRow("lines of 200 bytes: two at once, then slower")
        << MessageLine(200) << 2 << 3500 << 4000;
    QTest::newRow("the longest lines: one at once, then one every six seconds")
        << MessageLine(512) << 1 << 6000 << 6500;
    QTest::newRow("short commands cost what short messages do")
        << QByteArray("JOIN #canal\r\n") << 4 << 2000 << 2500;
    // This line has 13 bytes, just like "JOIN #canal" with its CR LF, yet the gap is at least 5000
    // ms instead of 2000. The extra cost hangs on the command and not on the size.
    QTest::newRow("changes of nick cost more") << QByteArray("NICK pepito\r\n") << 1 << 5000
                                               << 5500;
    QTest::newRow("leaving a channel costs more, written in any case")
        << QByteArray("part #canal\r\n") << 1 << 5000 << 5500;
}

void TestSending::pace()
{
    QFETCH(QByteArray, line);
    QFETCH(int, burst);
    QFETCH(int, shortestGap);
    QFETCH(int, longestGap);
    SendQueue queue;
    for (int i = 0; i < 30; ++i)
        queue.Add({line}, Urgency::Paced);

    // The clock may start anywhere: a new queue has its whole burst at its first line, whatever
    // time it is given.
    const qint64 start = 1000000;
    const QList<qint64> times = SendTimes(queue, start);
    // The error lists of SendTimes have one entry, so this comparison ends the test before
    // times[burst] could be read past the end.
    QCOMPARE(times.size(), 30);
    QCOMPARE(times.count(start), burst);
    // The first line after the burst uses what the burst left of the allowance; from then on
    // the pace is steady.
    QVERIFY(times[burst] > start);
    for (qsizetype i = burst + 1; i < times.size(); ++i) {
        const qint64 gap = times[i] - times[i - 1];
        QVERIFY2(gap >= shortestGap && gap <= longestGap,
                 qPrintable(QStringLiteral("line %1 after %2 ms").arg(i).arg(gap)));
    }
    QCOMPARE(queue.Waiting(), 0);

    // After a quiet while, the full burst is there again.
    for (int i = 0; i < 10; ++i)
        queue.Add({line}, Urgency::Paced);
    // Ten lines are more than the largest burst of four, so the allowance decides how many go. A
    // minute of rest fills it up to the same burst as at the start and no further.
    QCOMPARE(TakeAll(queue, times.back() + 60000).size(), burst);
}

void TestSending::atOnceGoesAheadOfWaitingLines()
{
    SendQueue queue;
    for (int i = 0; i < 10; ++i)
        queue.Add({"PRIVMSG #a :" + QByteArray::number(i) + "\r\n"}, Urgency::Paced);
    // Of these short messages 0 to 3 go now, and 4 to 9 stay behind with the allowance used up.
    QCOMPARE(TakeAll(queue, 0).size(), 4);
    QVERIFY(queue.NextIn(0).value_or(0) > 0);

    queue.Add({PongLine("1")}, Urgency::AtOnce);
    queue.Add({QuitLine()}, Urgency::AtOnce);
    // With the same clock and the same waiting lines the wait drops to 0, because urgent lines do
    // not wait for the allowance.
    QCOMPARE(queue.NextIn(0), std::optional<qint64>(0));
    QCOMPARE(TakeAll(queue, 1), QList<QByteArray>({PongLine("1"), QuitLine()}));
    // The waiting lines keep their order, and wait the longer for what went at once.
    QCOMPARE(queue.Waiting(), 6);
    // The two urgent lines are charged to the allowance after the fact, which pushes message 4
    // back beyond 2000 ms. The wait counts from 1, so the line is due at 1 + next.
    const qint64 next = queue.NextIn(1).value_or(-1);
    QVERIFY(next > 2000);
    QCOMPARE(queue.Due(1 + next)->line, QByteArray("PRIVMSG #a :4\r\n"));
}

void TestSending::droppingAWindowsLines()
{
    SendQueue queue;
    // i % 2 + 1 gives messages 0, 2 and 4 to owner 1, and 1, 3 and 5 to owner 2.
    for (int i = 0; i < 6; ++i)
        queue.Add({"PRIVMSG #a :" + QByteArray::number(i) + "\r\n", quint64(i % 2 + 1)},
                  Urgency::Paced);
    queue.Add({PongLine("x"), 1}, Urgency::AtOnce);
    // Three messages and the PONG, which was queued for owner 1 too and is not spared for being
    // urgent. A second call, or an owner without lines, drops nothing.
    QCOMPARE(queue.DropOwner(1), 4);
    QCOMPARE(queue.DropOwner(1), 0);
    QCOMPARE(queue.DropOwner(7), 0);
    QCOMPARE(TakeAll(queue, 0), QList<QByteArray>({"PRIVMSG #a :1\r\n", "PRIVMSG #a :3\r\n",
                                                   "PRIVMSG #a :5\r\n"}));
}

void TestSending::connectionEndWithLinesWaiting()
{
    SendQueue queue;
    for (int i = 0; i < 8; ++i)
        queue.Add(Message(30, 1), Urgency::Paced);
    QCOMPARE(TakeAll(queue, 0).size(), 4);
    QCOMPARE(queue.Waiting(), 4);
    // DropAll returns how many lines were lost and leaves the queue idle: NextIn has no value even
    // much later, so there is nothing left to set a timer for.
    QCOMPARE(queue.DropAll(), 4);
    QCOMPARE(queue.Waiting(), 0);
    QCOMPARE(queue.NextIn(100000), std::nullopt);
    QVERIFY(!queue.Due(100000));
    QCOMPARE(queue.DropAll(), 0);
}

void TestSending::timeToSendIsWhatTheClockSees()
{
    // The six lines run from 20 to 470 bytes, too much for one burst, so some still wait when the
    // question is asked. TimeToSend has to count those and the urgent line ahead of the new ones.
    SendQueue queue;
    for (int i = 0; i < 6; ++i)
        queue.Add(Message(i * 90 + 20), Urgency::Paced);
    TakeAll(queue, 500);
    queue.Add(Message(40), Urgency::AtOnce);
    const QList<QByteArray> more{MessageLine(30), MessageLine(300), MessageLine(512),
                                 "NICK pepito\r\n", MessageLine(30)};
    // The answer must come without changing the queue: the same lines are then added and timed for
    // real, and a charge made here would shift those times.
    const qint64 expected = queue.TimeToSend(more, 700);
    for (const QByteArray& line : more)
        queue.Add({line}, Urgency::Paced);
    const QList<qint64> times = SendTimes(queue, 700);
    QVERIFY(!times.isEmpty() && times.front() >= 0);
    QCOMPARE(times.back() - 700, expected);
    // Four short lines are the burst of a fresh queue, so the last of them goes after 0 ms.
    QCOMPARE(SendQueue().TimeToSend(QList<QByteArray>(4, MessageLine(30)), 0), 0);
}

void TestSending::answersAtOnceOweLittle_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("longestWait"); // ms the typed line after them may wait
    QTest::newRow("one answer: the typed line goes at once") << 1 << 0;
    QTest::newRow("a burst's worth: the typed line waits its own turn") << 4 << 2500;
    QTest::newRow("three hundred") << 300 << 2500;
    // At 2000 ms each these answers would owe 2,200,000,000 ms, more than the 2,147,483,647 an int
    // holds. What they owe has a ceiling, so the typed line waits no longer than after four
    // answers.
    QTest::newRow("1.1 million, more than an int of milliseconds") << 1100000 << 2500;
}

void TestSending::answersAtOnceOweLittle()
{
    QFETCH(int, answers);
    QFETCH(int, longestWait);
    SendQueue queue;
    const qint64 now = 5000;
    // The clock stands still while the answers go, so the allowance has no time to recover between
    // them. Writing each one before the next is added also keeps the queue short.
    for (int i = 0; i < answers; ++i) {
        queue.Add({PongLine("irc.example.org")}, Urgency::AtOnce);
        QVERIFY(queue.Due(now));
        queue.Written(now);
    }
    queue.Add(Message(30), Urgency::Paced);
    const qint64 wait = queue.NextIn(now).value_or(-1);
    // The -1 stands for a queue with nothing waiting, so the lower bound catches a lost line as
    // well as a sum that has turned negative.
    QVERIFY2(wait >= 0 && wait <= longestWait, qPrintable(QString::number(wait)));
}

void TestSending::aLineCostsOnlyOnceWritten()
{
    SendQueue queue;
    for (int i = 0; i < 5; ++i)
        queue.Add({"PRIVMSG #a :" + QByteArray::number(i) + "\r\n"}, Urgency::Paced);
    // Asked for again and again, the first line is not written: it stays first and owes nothing.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(queue.Due(0)->line, QByteArray("PRIVMSG #a :0\r\n"));
    QCOMPARE(queue.Waiting(), 5);
    // The ten looks cost nothing: the full burst of four is still there, and the fifth line waits.
    QCOMPARE(TakeAll(queue, 0).size(), 4);
    QCOMPARE(queue.Waiting(), 1);
}

void TestSending::connectionEndCountsTheUsersLines()
{
    SendQueue queue;
    for (int i = 0; i < 3; ++i)
        queue.Add(Message(30, 1), Urgency::Paced);
    // Answers that could not be written wait at the front, but the user sent none of them.
    queue.Add({PongLine("x")}, Urgency::AtOnce);
    queue.Add({QuitLine()}, Urgency::AtOnce);
    QCOMPARE(queue.Waiting(), 5);
    // The number returned is not the number removed. Waiting says five, DropAll says three, and
    // afterwards the queue is empty.
    QCOMPARE(queue.DropAll(), 3);
    QCOMPARE(queue.Waiting(), 0);
}

void TestSending::paceTimerInterval_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("interval");
    QTest::newRow("due now") << qint64(0) << 0;
    QTest::newRow("late") << qint64(-40) << 0;
    QTest::newRow("two seconds") << qint64(2000) << 2000;
    QTest::newRow("the longest an int holds") << qint64(INT_MAX) << INT_MAX;
    // The wait is held between 0 and INT_MAX. Forced into 32 bits, this value would turn negative
    // and the one in the next row would become 0, a timer that fires at once.
    QTest::newRow("beyond an int") << qint64(2393593240) << INT_MAX;
    QTest::newRow("far beyond") << (qint64(1) << 40) << INT_MAX;
}

void TestSending::paceTimerInterval()
{
    QFETCH(qint64, ms);
    QFETCH(int, interval);
    QCOMPARE(PaceTimerInterval(ms), interval);
}

void TestSending::writingLines_data()
{
    QTest::addColumn<int>("accepted");     // how many writes the connection takes
    QTest::addColumn<bool>("endsInWrite"); // the refusing write ends the connection at once
    QTest::addColumn<int>("unsent");       // counted when the connection ends
    QTest::newRow("every line written") << 3 << false << 0;
    QTest::newRow("refused from the second line on") << 1 << false << 2;
    // Here DropAll is called from inside the write, so the sender is entered again while it is
    // still sending. The refused line has not left the queue at that moment, which makes two
    // unsent lines and not one.
    QTest::newRow("the refusing write ends the connection") << 1 << true << 2;
    QTest::newRow("the first line refused") << 0 << false << 3;
}

void TestSending::writingLines()
{
    QFETCH(int, accepted);
    QFETCH(bool, endsInWrite);
    QFETCH(int, unsent);
    QList<QByteArray> attempts;
    QList<quint64> told;
    qsizetype counted = -1;
    // The write callback needs the sender it is being passed to, which does not exist yet at that
    // point. The pointer is set before the first Send, so it is valid by the time a write can
    // happen.
    PacedSender* sender = nullptr;
    PacedSender paced(
        [&](const QByteArray& line) {
            // Appending first makes the size the number of this write, so the first accepted calls
            // succeed. accepted is captured by reference: raising it to 100 further down changes
            // what the callback answers.
            attempts.append(line);
            if (attempts.size() <= accepted)
                return true;
            if (endsInWrite)
                counted = sender->DropAll();
            return false;
        },
        [&](const QueuedLine& line) { told.append(line.tag); });
    sender = &paced;
    // Three short lines fit into the burst of four, so the pace holds none of them back. They are
    // written before Send returns, which is why the tags can be compared right away.
    paced.Send({{MessageLine(30), 7, 1}, {MessageLine(30), 7, 2}, {MessageLine(30), 7, 3}},
               Urgency::Paced);

    // Only what was written is told; a refused line is not tried again while the connection
    // ends, however long that takes.
    const int written = std::min(accepted, 3);
    QCOMPARE(told, QList<quint64>({1, 2, 3}).first(written));
    QTest::qWait(50);
    // The refused write counts as an attempt, hence the one on top; with three accepted there is
    // no fourth line to refuse. Running the event loop for 50 ms must not bring a second try of
    // the refused line.
    QCOMPARE(attempts.size(), std::min(accepted + 1, 3));
    if (!endsInWrite)
        counted = paced.DropAll();
    QCOMPARE(counted, unsent);

    // Nothing of the ended connection goes on the next one.
    paced.Reset();
    accepted = 100;
    attempts.clear();
    told.clear();
    paced.Send({{PongLine("nuevo"), 0, 9}}, Urgency::AtOnce);
    // The PONG goes out at once, so Reset has also lifted the stop left by a refused write.
    // Neither attempts nor tags of the earlier lines turn up again.
    QCOMPARE(attempts, QList<QByteArray>({PongLine("nuevo")}));
    QCOMPARE(told, QList<quint64>({9}));
}

void TestSending::echoesOfWaitingLines_data()
{
    QTest::addColumn<QList<int>>("piecesTyped"); // the pieces of each line typed
    QTest::addColumn<int>("written");            // how many pieces went, the first ones
    QTest::addColumn<int>("droppedLines");
    QTest::addColumn<int>("droppedPieces");
    QTest::newRow("everything went") << QList<int>{1, 1} << 2 << 0 << 0;
    QTest::newRow("short lines, two went") << QList<int>{1, 1, 1, 1} << 2 << 2 << 2;
    // Two of the five pieces went, so three of the first line and the single one of the second are
    // left: 4 pieces. A line with at least one piece left counts as dropped, which makes 2 lines.
    QTest::newRow("a long line partly gone, then a short one") << QList<int>{5, 1} << 2 << 2 << 4;
    QTest::newRow("a short line gone, a long one waiting") << QList<int>{1, 4} << 1 << 1 << 4;
    QTest::newRow("nothing went") << QList<int>{3, 3} << 0 << 2 << 6;
}

void TestSending::echoesOfWaitingLines()
{
    QFETCH(QList<int>, piecesTyped);
    QFETCH(int, written);
    QFETCH(int, droppedLines);
    QFETCH(int, droppedPieces);
    WaitingEchoes echoes;
    QList<quint64> tags;
    // The second argument of Add groups the pieces by the line they were typed in. The number in
    // the echo is the size of tags before the append, so echo i belongs to tags[i].
    for (qsizetype line = 0; line < piecesTyped.size(); ++line)
        for (int piece = 0; piece < piecesTyped[line]; ++piece)
            tags.append(echoes.Add("<pepe> " + QByteArray::number(tags.size()), quint64(line)));

    for (int i = 0; i < written; ++i)
        QCOMPARE(echoes.Written(tags[i]),
                 std::optional<QByteArray>("<pepe> " + QByteArray::number(i)));
    // Each echo is shown once.
    if (written > 0)
        QCOMPARE(echoes.Written(tags[0]), std::nullopt);
    const WaitingEchoes::Dropped dropped = echoes.DropAll();
    QCOMPARE(dropped.lines, droppedLines);
    QCOMPARE(dropped.pieces, droppedPieces);
    QCOMPARE(echoes.DropAll().pieces, 0);
}

// ---- the user's side ----

void TestSending::pasteQuestion_data()
{
    QTest::addColumn<qsizetype>("lines");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("question");
    const QString pace = QStringLiteral("\nSe envían poco a poco, para que el servidor no corte la "
                                        "conexión: en total, alrededor de ");
    // The 57.3 seconds are rounded up to 58, so the question does not promise less time than it
    // takes.
    QTest::newRow("to a channel") << qsizetype(30) << QByteArray("#linux") << qint64(57300)
                                  << "¿Enviar 30 líneas a #linux?" + pace + "58 segundos.";
    QTest::newRow("to a nick in UTF-8, a minute and more")
        << qsizetype(40) << QByteArray("Jos\xc3\xa9") << qint64(80000)
        << "¿Enviar 40 líneas a José?" + pace + "1 minuto y 20 segundos.";
    // With no seconds left over, that part is omitted. A time of 0 ms, in the next row, still
    // reads "0 segundos".
    QTest::newRow("to the server, whole minutes")
        << qsizetype(6) << QByteArray() << qint64(120000)
        << "¿Enviar 6 comandos al servidor?" + pace + "2 minutos.";
    QTest::newRow("at once") << qsizetype(6) << QByteArray() << qint64(0)
                             << "¿Enviar 6 comandos al servidor?" + pace + "0 segundos.";
}

void TestSending::pasteQuestion()
{
    QFETCH(qsizetype, lines);
    QFETCH(QByteArray, target);
    QFETCH(qint64, ms);
    QFETCH(QString, question);
    // An empty target column becomes no target, and the words change from lines for someone to
    // commands for the server. The view points into target, which outlives the call.
    const std::optional<QByteArrayView> to =
        target.isEmpty() ? std::nullopt : std::optional<QByteArrayView>(target);
    QCOMPARE(PasteQuestion(lines, to, ms), question);
}

void TestSending::notSentNotice_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QByteArray>("notice");
    QTest::newRow("one line") << 1 << 1 << QByteArray("***No se ha enviado 1 línea");
    QTest::newRow("lines of one piece each")
        << 26 << 26 << QByteArray("***No se han enviado 26 líneas");
    // The parts are named when their number differs from that of the lines. Verb and noun follow
    // the number of lines, so six parts of one line keep the singular.
    QTest::newRow("one line in pieces")
        << 1 << 6 << QByteArray("***No se ha enviado 1 línea (6 partes)");
    QTest::newRow("lines, one of them long")
        << 2 << 7 << QByteArray("***No se han enviado 2 líneas (7 partes)");
}

void TestSending::notSentNotice()
{
    QFETCH(int, lines);
    QFETCH(int, pieces);
    QFETCH(QByteArray, notice);
    QCOMPARE(NotSentNotice(lines, pieces), notice);
}

void TestSending::linesWithinLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptCursor");
    const QString full(5, 'a');
    QTest::newRow("every line within") << "abc\r\nde" << 3 << "abc\r\nde" << 3;
    QTest::newRow("a key typed at the end of a full line goes")
        << full + "x" << 6 << full << 5;
    // The first line is one character too long, and the one just before the cursor goes: the x at
    // index 2, with the cursor moving from 3 to 2. A cut at the end of the line would keep the x
    // and lose an older letter.
    QTest::newRow("a key typed inside a full line goes")
        << "aaxaaa\nb" << 3 << "aaaaa\nb" << 2;
    // Line breaks do not count towards the limit of 5. The first line loses four characters and
    // the second two, so the cursor moves from 21 to 15 and is still at the end of the text.
    QTest::newRow("a paste: each line is cut, the rest of the paste stays")
        << "ab" + QString(7, 'p') + "\r\nqqqqqqq\nrr" << 21 << "abppp\r\nqqqqq\nrr" << 15;
    // Seven characters are two too many, and the two before the cursor are removed. The b behind
    // it survives, and the cursor goes from 6 to 4.
    QTest::newRow("a paste into the middle of a line cuts what it put in")
        << "aPPPPPb" << 6 << "aPPPb" << 4;
}

void TestSending::linesWithinLimit()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, kept);
    QFETCH(int, keptCursor);
    const FieldEdit fitted = FitLines({text, cursor}, 5);
    QCOMPARE(fitted.text, kept);
    QCOMPARE(fitted.cursor, keptCursor);
}

// The application object made here also provides the event loop that qWait runs in writingLines.
QTEST_GUILESS_MAIN(TestSending)
#include "test_sending.moc"
