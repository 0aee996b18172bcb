// Conversation logs: safe file names, the line format and its reading back, the last lines of a
// log read from its end, the background writer with its failures, and the channels entered
// again on reconnecting.
#include "log/LogLine.h"
#include "log/LogPaths.h"
#include "log/LogTail.h"
#include "log/LogWriter.h"
#include "log/Reconnect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using Lines = QList<QByteArray>;

// 2026-12-17 23:10:05 local time.
const QDateTime kTime(QDate(2026, 12, 17), QTime(23, 10, 5));

// Gives empty bytes when the file can't be opened, so a test that polls for a log not yet created
// sees no text and tries again.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so the file ends up holding exactly these bytes whatever it held before.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The conversation lines of a log file, parsed back; a line that does not parse is kept as
// "?" + its bytes, so a comparison shows it.
Lines Conversation(const QString& path)
{
    // The one final newline is chopped before the split, or a complete log would end in an extra
    // empty piece. A missing or empty file still splits into one empty piece, which doesn't parse,
    // so the result is {"?"} and not an empty list.
    Lines lines;
    const QByteArray text = ReadFile(path);
    for (const QByteArray& line :
         QByteArrayView(text).chopped(text.endsWith('\n') ? 1 : 0).toByteArray().split('\n'))
        if (!line.startsWith("--- "))
            lines << (ParseLogLine(line) ? ParseLogLine(line)->bytes : "?" + line);
    return lines;
}

// Drops the time and the cut flag, leaving plain bytes that compare directly with the Lines a test
// expects.
Lines Bytes(const QList<LoggedLine>& lines)
{
    Lines bytes;
    for (const LoggedLine& line : lines)
        bytes << line.bytes;
    return bytes;
}

// Counts this process's descriptors by listing /proc/self/fd, so it needs Linux. The listing opens
// a descriptor of its own and may count it, so compare two calls with each other and don't read
// one result as an exact number.
int OpenFileCount()
{
    // QDir::System brings in entries that lead to pipes, sockets or nothing on disk, which a plain
    // listing would leave out.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Permission bits alone: the mask drops the file type and the set-id bits. The struct starts
// zeroed, so a path that can't be examined gives 0, which matches none of the modes the tests
// expect.
int Mode(const QString& path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return int(info.st_mode & 0777);
}

// Decoding replaces a malformed sequence with U+FFFD, which encodes back as EF BF BD, so malformed
// input comes back different. For example a lone E9 returns as three bytes.
bool ValidUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Every byte value but CR, LF and NUL, which a log line cannot hold.
QByteArray EveryLineByte()
{
    // Values 1 to 255 less CR and LF: 253 bytes, many of which are not valid UTF-8 where they
    // stand.
    QByteArray bytes;
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            bytes += char(c);
    return bytes;
}

// Limits the size of files this process writes, for as long as it lives: writes beyond it fail
// with EFBIG, as they would on a full disk.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so a test file that must be larger than it has to be
    // written before this object is made.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, the
        // write returns an error that the code under test can handle. The signal stays ignored
        // after this object is gone.
        signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and leaves the hard one as it was, because an unprivileged process
        // can't raise a hard limit again and the destructor could then not restore the old value.
        const rlimit limit{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table of rows for the slot of the same name, which then runs once for each row.
class TestLog : public QObject {
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void serverFolders_data();
    void serverFolders();
    void anyBytesGiveSafeDistinctNames();
    void longNamesStayApart();

    void logLines_data();
    void logLines();
    void markers();
    void parse_data();
    void parse();
    void everyLineByteComesBack();

    void tail_data();
    void tail();
    void tailReadsOnlyTheEnd();
    void tailCutsAHugeLine();

    void writesLinesByteForByte();
    void writesWithoutFlush_data();
    void writesWithoutFlush();
    void floodPastTheBacklogBoundKeepsEveryLine_data();
    void floodPastTheBacklogBoundKeepsEveryLine();
    void failuresAreToldOnce_data();
    void failuresAreToldOnce();
    void foldersAndFilesOwnerOnly();
    void twoWindowsShareOneFile();
    void thousandWindows();
    void tornLastLineIsEnded();

    void channelsToEnterAgain_data();
    void channelsToEnterAgain();
};

// The rows pin the mapping: ASCII letters are lowered, a byte that can't stay becomes "%" and two
// upper-case hex digits, and ".log" is added at the end. Changing it would give existing
// conversations a different file name.
void TestLog::fileNames_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("channel") << QByteArray("#linux") << QByteArray("#linux.log");
    QTest::newRow("ASCII case folds") << QByteArray("#LiNuX") << QByteArray("#linux.log");
    QTest::newRow("private window") << QByteArray("Ana_[x]") << QByteArray("ana_[x].log");
    QTest::newRow("slash") << QByteArray("#a/../b") << QByteArray("#a%2F..%2Fb.log");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a%5Cb.log");
    QTest::newRow("dot") << QByteArray(".") << QByteArray("%2E.log");
    // Escaping the first dot is enough: "%2E" + "." + ".log" is neither hidden nor a parent
    // folder. Dots further on stay, as in "#a%2F..%2Fb.log".
    QTest::newRow("dot dot") << QByteArray("..") << QByteArray("%2E..log");
    QTest::newRow("hidden") << QByteArray(".bashrc") << QByteArray("%2Ebashrc.log");
    // A lone "%" can't come from another caption, since a percent sign in a caption is itself
    // written "%25".
    QTest::newRow("empty") << QByteArray() << QByteArray("%.log");
    // "%", "2", "F", "%" become "%25", "2", "f", "%25". A caption that spells an escape therefore
    // stays apart from the slash, whose name holds "%2F".
    QTest::newRow("percent, so escapes stay apart")
        << QByteArray("%2F%") << QByteArray("%252f%25.log");
    QTest::newRow("control bytes and DEL")
        << QByteArray("a\x01\t\x1b\x7f") << QByteArray("a%01%09%1B%7F.log");
    // The length is given because the literal would otherwise end at its NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a%00b.log");
    QTest::newRow("blank stays") << QByteArray("a b") << QByteArray("a b.log");
    QTest::newRow("Windows-1252, not UTF-8")
        << QByteArray("#\xe9t\xe9") << QByteArray("#%E9t%E9.log");
    // É (C3 89) is kept as it is while the T between becomes t, so folding works on ASCII bytes
    // and not on letters in general.
    QTest::newRow("UTF-8 letters stay, unfolded")
        << QByteArray("#\xc3\x89T\xc3\x89 \xe2\x82\xac \xf0\x9f\x98\x80")
        << QByteArray("#\xc3\x89t\xc3\x89 \xe2\x82\xac \xf0\x9f\x98\x80.log");
    // C0 AF is a two-byte spelling of "/" that strict UTF-8 forbids. A lenient decoder would turn
    // it into a real slash, so both bytes are escaped.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("%C0%AF.log");
    // ED A0 80 would decode to U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("%ED%A0%80.log");
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QByteArray("%F4%90%80%80.log");
    // C2 85 is well-formed UTF-8 for U+0085, but it is a control character, so being valid is not
    // enough to stay unescaped.
    QTest::newRow("C1 control") << QByteArray("\xc2\x85") << QByteArray("%C2%85.log");
    QTest::newRow("UTF-8 cut short") << QByteArray("a\xc3") << QByteArray("a%C3.log");
    QTest::newRow("Windows-reserved characters stay")
        << QByteArray("#a:b*c?\"<>|") << QByteArray("#a:b*c?\"<>|.log");
}

void TestLog::fileNames()
{
    QFETCH(QByteArray, caption);
    QFETCH(QByteArray, name);
    QCOMPARE(LogFileName(caption).toUtf8(), name);
}

// Folders follow the same folding and escaping as file names, without the suffix. "../../etc" has
// its slashes escaped and so stays one folder directly below Registros.
void TestLog::serverFolders_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("folder");

    QTest::newRow("localhost") << QByteArray("localhost") << "/c/Registros/localhost";
    QTest::newRow("host name") << QByteArray("irc.libera.chat") << "/c/Registros/irc.libera.chat";
    QTest::newRow("host name cased")
        << QByteArray("IRC.Libera.Chat") << "/c/Registros/irc.libera.chat";
    QTest::newRow("IPv4") << QByteArray("127.0.0.1") << "/c/Registros/127.0.0.1";
    QTest::newRow("IPv6") << QByteArray("[::1]") << "/c/Registros/[::1]";
    QTest::newRow("dot dot") << QByteArray("..") << "/c/Registros/%2E.";
    QTest::newRow("a path") << QByteArray("../../etc") << "/c/Registros/%2E.%2F..%2Fetc";
    QTest::newRow("empty") << QByteArray() << "/c/Registros/%";
}

void TestLog::serverFolders()
{
    QFETCH(QByteArray, server);
    QFETCH(QString, folder);
    QCOMPARE(LogFolder("/c", server), folder);
    // The full path has to be built from the same folder, with the channel folded too: "#A" ends
    // in "/#a.log".
    QCOMPARE(LogFilePath("/c", server, "#A"), folder + "/#a.log");
}

void TestLog::anyBytesGiveSafeDistinctNames()
{
    // Short names from a few bytes that escapes, case and UTF-8 could confuse, so that near
    // collisions are many; then long names of any bytes.
    static const QByteArray kConfusing("aA%2F./\\\0\n\xc3\xa9\x80\xff", 15);
    // The fixed seed gives the same captions on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QHash<QByteArray, QByteArray> nameOfFolded;
    // One caption in ten is long, with up to 699 bytes of any value; the others have 0 to 6 bytes.
    // The long ones exercise the shortening, the short ones the collisions.
    for (int i = 0; i < 40000; ++i) {
        const bool longName = i % 10 == 0;
        QByteArray caption;
        const int length = int(random.bounded(longName ? 700 : 7));
        for (int k = 0; k < length; ++k)
            caption += longName ? char(random.bounded(256))
                                : kConfusing[random.bounded(int(kConfusing.size()))];
        const QByteArray name = LogFileName(caption).toUtf8();
        // 255 bytes is the longest file name that common Linux file systems take, and it is
        // counted with ".log" included.
        QVERIFY2(name.size() <= 255, name.constData());
        QVERIFY2(!name.contains('/') && name != "." && name != "..", name.constData());
        QVERIFY2(std::none_of(name.begin(), name.end(),
                              [](char c) { return uchar(c) < 0x20 || c == 0x7f; }),
                 name.constData());
        QVERIFY(ValidUtf8(name));
        const QByteArray folder = QFileInfo(LogFolder("/c", caption)).fileName().toUtf8();
        QVERIFY(folder != "." && folder != ".." && folder.size() <= 255);

        // Only ASCII letters fold: QByteArray::toLower leaves every other byte.
        const QByteArray folded = caption.toLower();
        // Two captions that differ in ASCII case alone have to share a name. The first one seen
        // records it and later ones are compared with it.
        const auto seen = nameOfFolded.constFind(folded);
        if (seen != nameOfFolded.cend())
            QCOMPARE(name, *seen);
        else
            nameOfFolded.insert(folded, name);
    }
    // The opposite direction: captions that differ after folding must have different names. A set
    // drops duplicates, so a single collision makes it smaller than the table.
    QSet<QByteArray> names;
    for (const QByteArray& name : std::as_const(nameOfFolded))
        names.insert(name);
    QCOMPARE(names.size(), nameOfFolded.size());
}

void TestLog::longNamesStayApart()
{
    // With 401 bytes the stem is well past the 255 allowed, so the names below are all shortened
    // ones.
    const QByteArray stem = "#" + QByteArray(400, 'x');
    // The differing digit lies far beyond any possible cut, so the shortened name has to depend on
    // the whole caption and not just on its kept beginning. Case still folds before that.
    const QByteArray one = LogFileName(stem + "1").toUtf8();
    QCOMPARE(LogFileName(stem.toUpper() + "1").toUtf8(), one);
    QVERIFY(LogFileName(stem + "2").toUtf8() != one);
    QVERIFY(LogFileName(stem).toUtf8() != one);
    QVERIFY(one.size() <= 255);
    QVERIFY(one.startsWith("#xxxxxxxx"));
    // A cut never falls inside a letter or an escape.
    const QByteArray letters = LogFileName(QByteArray(300, '%') + "\xc3\xa9").toUtf8();
    QVERIFY(letters.startsWith("%25%25"));
    // "%~" marks the cut; a caption can't produce it, as its own "%" becomes "%25". The kept part
    // is a row of three-byte escapes, so the mark must sit at a multiple of 3. If it were absent,
    // indexOf would give -1 and the remainder -1, which fails too.
    QCOMPARE(letters.indexOf("%~") % 3, 0);
    // The euro sign takes three bytes, so shifts of 0, 1 and 2 make the length limit fall at each
    // possible place within a letter.
    for (int shift = 0; shift < 3; ++shift) {
        const QByteArray name = LogFileName(QByteArray(shift, 'a') +
                                            QByteArray(200, '\xe2').replace("\xe2", "\xe2\x82\xac"))
                                    .toUtf8();
        QVERIFY(name.contains("%~"));
        QVERIFY(ValidUtf8(name));
    }
}

void TestLog::logLines_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("chat line") << kTime << QByteArray("<ana> hola")
                               << QByteArray("2026-12-17 23:10:05 <ana> hola\n");
    // The blank after the time is written even when nothing follows. Parsing relies on it to tell
    // an empty line from one torn just after its time.
    QTest::newRow("empty line") << kTime << QByteArray() << QByteArray("2026-12-17 23:10:05 \n");
    QTest::newRow("small numbers padded")
        << QDateTime(QDate(987, 1, 2), QTime(3, 4, 5)) << QByteArray("x")
        << QByteArray("0987-01-02 03:04:05 x\n");
    QTest::newRow("bytes that are not UTF-8 kept")
        << kTime << QByteArray("<jos\xe9> \xbfqu\xe9 tal?\x01\x7f")
        << QByteArray("2026-12-17 23:10:05 <jos\xe9> \xbfqu\xe9 tal?\x01\x7f\n");
    // Each forbidden byte becomes one blank, so the length is unchanged: the CR LF pair after "a"
    // gives two blanks. A newline left inside would split one message into two log lines.
    QTest::newRow("CR, LF and NUL become blanks, one line still")
        << kTime << QByteArray("a\r\nb\rc\nd\0e", 10)
        << QByteArray("2026-12-17 23:10:05 a  b c d e\n");
    // The zeros keep the layout, but they are no real date, so such a line doesn't parse back as
    // conversation.
    QTest::newRow("invalid time written as zeros")
        << QDateTime() << QByteArray("x") << QByteArray("0000-00-00 00:00:00 x\n");
}

void TestLog::logLines()
{
    QFETCH(QDateTime, time);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, logged);
    QCOMPARE(LogLine(time, line), logged);
}

// A conversation line starts with the digits of its year, so the leading "--- " is enough to tell
// markers from conversation, whatever was said.
void TestLog::markers()
{
    QCOMPARE(LogOpenedLine(kTime), QByteArray("--- Registro abierto el 2026-12-17 23:10:05\n"));
    QCOMPARE(LogClosedLine(kTime), QByteArray("--- Registro cerrado el 2026-12-17 23:10:05\n"));
}

// Lines are given without their newline, hence chopped(1) on the markers. In rows that must not
// parse, the time and bytes columns are unused fillers.
void TestLog::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("conversation");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("chat line") << QByteArray("2026-12-17 23:10:05 <ana> hola ") << true << kTime
                               << QByteArray("<ana> hola ");
    QTest::newRow("empty conversation line")
        << QByteArray("2026-12-17 23:10:05 ") << true << kTime << QByteArray();
    // Only the time at the start is taken off. The second one is what somebody said and has to
    // come back as text.
    QTest::newRow("a line that looks like a time")
        << QByteArray("2026-12-17 23:10:05 2026-12-17 23:10:05 x") << true << kTime
        << QByteArray("2026-12-17 23:10:05 x");
    QTest::newRow("opened marker")
        << LogOpenedLine(kTime).chopped(1) << false << QDateTime() << QByteArray();
    QTest::newRow("closed marker")
        << LogClosedLine(kTime).chopped(1) << false << QDateTime() << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QDateTime() << QByteArray();
    QTest::newRow("torn inside the time")
        << QByteArray("2026-12-17 23:1") << false << QDateTime() << QByteArray();
    QTest::newRow("time without its blank")
        << QByteArray("2026-12-17 23:10:05") << false << QDateTime() << QByteArray();
    QTest::newRow("other separator")
        << QByteArray("2026/12/17 23:10:05 x") << false << QDateTime() << QByteArray();
    QTest::newRow("not a digit") << QByteArray("2026-1a-17 23:10:05 x") << false << QDateTime()
                                 << QByteArray();
    // The digits and separators are all in place here, so the date itself has to be checked, not
    // just the layout. The next row does the same for hour 24.
    QTest::newRow("no such date") << QByteArray("2026-02-30 23:10:05 x") << false << QDateTime()
                                  << QByteArray();
    QTest::newRow("no such time") << QByteArray("2026-12-17 24:10:05 x") << false << QDateTime()
                                  << QByteArray();
    QTest::newRow("zeros of an invalid time")
        << QByteArray("0000-00-00 00:00:00 x") << false << QDateTime() << QByteArray();
    QTest::newRow("a line of another program")
        << QByteArray("[23:10] <ana> hola") << false << QDateTime() << QByteArray();
}

void TestLog::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, conversation);
    const std::optional<LoggedLine> parsed = ParseLogLine(line);
    QCOMPARE(parsed.has_value(), conversation);
    // The value is read only when there is one; the comparison above has already failed the row if
    // its presence was unexpected.
    if (parsed) {
        QTEST(parsed->time, "time");
        QTEST(parsed->bytes, "bytes");
    }
}

void TestLog::everyLineByteComesBack()
{
    const QByteArray bytes = EveryLineByte();
    const QByteArray logged = LogLine(kTime, bytes);
    // The single newline is the ending one, which is then chopped off because the parser takes a
    // line without it.
    QCOMPARE(logged.count('\n'), 1);
    const std::optional<LoggedLine> parsed = ParseLogLine(logged.chopped(1));
    QVERIFY(parsed);
    QCOMPARE(parsed->bytes, bytes);
    QCOMPARE(parsed->time, kTime);
}

void TestLog::tail_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<Lines>("lines");

    const QByteArray opened = LogOpenedLine(kTime);
    const QByteArray closed = LogClosedLine(kTime);
    QByteArray five;
    for (int i = 1; i <= 5; ++i)
        five += LogLine(kTime, "l" + QByteArray::number(i));
    QTest::newRow("the last lines") << five << 3 << Lines{"l3", "l4", "l5"};
    QTest::newRow("fewer lines than asked") << five << 100 << Lines{"l1", "l2", "l3", "l4", "l5"};
    QTest::newRow("none asked") << five << 0 << Lines{};
    // Two lines are asked for and the last marker pairs lie between and after them, so markers
    // must not count towards the number wanted.
    QTest::newRow("markers are not conversation lines")
        << opened + LogLine(kTime, "a") + closed + opened + LogLine(kTime, "b") + closed << 2
        << Lines{"a", "b"};
    // A line that lost only its newline is still returned, and tail() also checks that it is not
    // reported as cut.
    QTest::newRow("torn last line")
        << five + LogLine(kTime, "l6 cort").chopped(1) << 2 << Lines{"l5", "l6 cort"};
    // The first 12 bytes are "2026-12-17 2", which doesn't parse. The line is passed over without
    // using up one of the two asked for, so l4 is returned as well.
    QTest::newRow("torn inside the last line's time")
        << five + LogLine(kTime, "l6").left(12) << 2 << Lines{"l4", "l5"};
    QTest::newRow("lines without a time among the others")
        << "sin hora\n" + LogLine(kTime, "a") + "otra\n\n" + LogLine(kTime, "b") + "fin" << 5
        << Lines{"a", "b"};
    QTest::newRow("a file of another program")
        << QByteArray("[23:10] <ana> hola\n") << 5 << Lines{};
    QTest::newRow("empty file") << QByteArray() << 5 << Lines{};
    QTest::newRow("lines of bytes that are not UTF-8")
        << LogLine(kTime, "\xe9\xff\x80") + LogLine(kTime, EveryLineByte()) << 2
        << Lines{"\xe9\xff\x80", EveryLineByte()};
}

void TestLog::tail()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.log");
    WriteFile(path, file);
    const LogTail tail = ReadLogTail(path, count);
    QTEST(Bytes(tail.lines), "lines");
    // Whatever a row returns was logged at kTime and is short, so these two checks hold for all
    // rows without columns of their own.
    for (const LoggedLine& line : tail.lines) {
        QCOMPARE(line.time, kTime);
        QVERIFY(!line.cut);
    }
}

void TestLog::tailReadsOnlyTheEnd()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.log");
    QByteArray file;
    Lines all;
    // Lines vary in length, with 0 to 149 bytes of padding, so the edges of whatever blocks are
    // read fall at many different places in a line. Each is one second later than the one before,
    // which lets a time identify its line.
    for (int i = 0; file.size() < 4 * 1024 * 1024; ++i) {
        all << "<ana> linea " + QByteArray::number(i) + " " + QByteArray(i % 150, 'a' + i % 26);
        file += LogLine(kTime.addSecs(i), all.back());
        if (i % 1000 == 0)
            file += LogClosedLine(kTime) + LogOpenedLine(kTime);
    }
    WriteFile(path, file);
    const LogTail tail = ReadLogTail(path, 100);
    QCOMPARE(Bytes(tail.lines), all.mid(all.size() - 100));
    // The first line has kTime itself, so the last of n lines has n - 1 seconds more.
    QCOMPARE(tail.lines.back().time, kTime.addSecs(all.size() - 1));
    // A line takes at most about 190 bytes here, so a hundred need some 19 KB. The bound leaves
    // room for reading in blocks, yet is far below the 4 MiB of the file.
    QVERIFY2(tail.bytesRead <= 64 * 1024, QByteArray::number(tail.bytesRead));
    QCOMPARE(ReadLogTail(dir.filePath("missing.log"), 100).lines.size(), 0);
}

void TestLog::tailCutsAHugeLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.log");
    QByteArray huge(10 * 1024 * 1024, 'h');
    huge.prepend("<ana> ");
    WriteFile(path, LogLine(kTime, "antes") + LogLine(kTime, huge) + LogLine(kTime, "despues"));
    // Asking for three lines makes the reader go back past the whole huge line to reach "antes".
    const LogTail tail = ReadLogTail(path, 3);
    QCOMPARE(tail.lines.size(), 3);
    QCOMPARE(tail.lines[0].bytes, QByteArray("antes"));
    // The limit counts the line as it is in the file, time included, so the text kept is shorter
    // by kLogTimeBytes. It is the beginning that survives, although the file is read from its end.
    QCOMPARE(tail.lines[1].bytes, huge.left(kMaxTailLineBytes - kLogTimeBytes));
    QVERIFY(tail.lines[1].cut);
    QCOMPARE(tail.lines[2].bytes, QByteArray("despues"));
    QVERIFY(!tail.lines[2].cut && !tail.lines[0].cut);
}

void TestLog::writesLinesByteForByte()
{
    QTemporaryDir dir;
    const Lines lines{"<ana> hola",
                      "<jos\xc3\xa9> \xc2\xbfqu\xc3\xa9 tal?",
                      "<jos\xe9> \xbfqu\xe9 tal?",
                      EveryLineByte(),
                      QByteArray(),
                      QByteArray(10 * 1024 * 1024, 'L')};
    const qint64 second = 1'800'000'000;
    QString path;
    {
        // With an interval of an hour the timer plays no part: lines reach the file through Flush,
        // Close or the destructor.
        LogWriter writer(dir.path(), std::chrono::hours(1));
        const int handle = writer.Open("irc.example.org", "#Canal");
        path = writer.Path(handle);
        QCOMPARE(path, LogFilePath(dir.path(), "irc.example.org", "#canal"));
        for (int i = 0; i < lines.size(); ++i)
            writer.Append(handle, lines[i], second + i);
        writer.Flush();
        // Read straight after Flush with no waiting, so Flush must not return before the lines are
        // in the file.
        QCOMPARE(Conversation(path), lines);
        const LogTail tail = ReadLogTail(path, 4);
        // The last 4 of 6 lines are those at index 2 to 5, logged at second + 2 to second + 5.
        QCOMPARE(tail.lines.first().time.toSecsSinceEpoch(), second + 2);
        QCOMPARE(tail.lines.last().time.toSecsSinceEpoch(), second + 5);
        writer.Close(handle);
        // Appending to a closed handle or to one not given out has to be ignored. The comparison
        // after the writer is gone would show either text if it had been written.
        writer.Append(handle, "after closing", second);
        writer.Append(handle + 1, "never given", second);
        QCOMPARE(writer.Path(handle + 1), QString());
    }
    QCOMPARE(Conversation(path), lines);
    const QByteArray text = ReadFile(path);
    QVERIFY(text.startsWith("--- Registro abierto el "));
    // The newline in front shows that the marker starts a line of its own. One occurrence means
    // the destructor doesn't close again a log that Close already ended.
    QCOMPARE(text.count("\n--- Registro cerrado el "), 1);
    QVERIFY(text.endsWith('\n'));
    QCOMPARE(QDir(dir.filePath("Registros/irc.example.org")).entryList(QDir::Files).size(), 1);
}

void TestLog::writesWithoutFlush_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("destroy");

    // The other two rows wait an hour between writes, far beyond the 3 seconds of patience below,
    // so there only the close or the destruction can explain the text.
    QTest::newRow("within the interval") << 1000 << false << false;
    QTest::newRow("at once on close") << 3'600'000 << true << false;
    QTest::newRow("on destruction, closing the log") << 3'600'000 << false << true;
}

void TestLog::writesWithoutFlush()
{
    QFETCH(int, intervalMs);
    QFETCH(bool, close);
    QFETCH(bool, destroy);
    QTemporaryDir dir;
    auto writer = std::make_unique<LogWriter>(dir.path(), std::chrono::milliseconds(intervalMs));
    const int handle = writer->Open("localhost", "#a");
    // Taken now because the writer may be gone by the time the file is read.
    const QString path = writer->Path(handle);
    writer->Append(handle, "<ana> hola", QDateTime::currentSecsSinceEpoch());
    if (close)
        writer->Close(handle);
    if (destroy)
        writer.reset();
    // Polls, since nothing here waits for the writing. Until the file has text, Conversation gives
    // {"?"}, which is not equal to the expected line.
    QTRY_COMPARE_WITH_TIMEOUT(Conversation(path), Lines{"<ana> hola"}, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(path).contains("--- Registro cerrado el "), close || destroy,
                              3000);
}

void TestLog::floodPastTheBacklogBoundKeepsEveryLine_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one window") << 1;
    QTest::newRow("two windows on two threads") << 2;
}

void TestLog::floodPastTheBacklogBoundKeepsEveryLine()
{
    QFETCH(int, threads);
    QTemporaryDir dir;
    // Some 12 MiB a window, many times the batch that makes an appender wait for the writer;
    // the interval is long, so only the flood itself gets the lines written.
    constexpr int kLines = 40'000;
    const QByteArray padding(300, 'x');
    // Sized before the threads start and not resized afterwards, because each thread holds a
    // reference to its element.
    std::vector<Lines> expected(threads);
    QStringList paths;
    {
        LogWriter writer(dir.path(), std::chrono::hours(1));
        std::vector<std::thread> appenders;
        for (int t = 0; t < threads; ++t) {
            const int handle = writer.Open("localhost", "#canal" + QByteArray::number(t));
            paths << writer.Path(handle);
            for (int i = 0; i < kLines; ++i)
                expected[t] << "<ana> " + QByteArray::number(i) + ' ' + padding;
            // The handle is copied since it ends with this pass of the loop, while the thread runs
            // on.
            appenders.emplace_back([&writer, handle, &lines = expected[t]] {
                for (const QByteArray& line : lines)
                    writer.Append(handle, line, LogWriter::Now());
            });
        }
        // The threads have to finish before the scope closes, as the writer they use is destroyed
        // there. That destruction also writes what is still waiting, so no Flush is needed.
        for (std::thread& appender : appenders)
            appender.join();
    }
    // Full equality checks the order within a window as well as that nothing was lost or doubled.
    for (int t = 0; t < threads; ++t)
        QCOMPARE(Conversation(paths[t]), expected[t]);
}

void TestLog::failuresAreToldOnce_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("settings folder is a file")
        << "folder file" << QByteArray("(una parte de la ruta no es una carpeta)");
    QTest::newRow("a file where Registros should be")
        << "Registros file" << QByteArray("(ya existe un archivo con ese nombre)");
    QTest::newRow("under /proc") << "proc" << QByteArray("no se puede crear la carpeta /proc/");
    QTest::newRow("log is a symbolic link")
        << "link" << QByteArray(": es un enlace simbólico, que no se sigue.");
    QTest::newRow("log cannot grow") << "full" << QByteArray(": el archivo ha llegado al tamaño");
}

void TestLog::failuresAreToldOnce()
{
    QFETCH(QString, setUp);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QString settings = dir.path();
    const QString outside = dir.filePath("outside");
    // The target of the symbolic link. Its content is compared at the end, to show that nothing
    // was written through the link.
    WriteFile(outside, "fuera\n");
    const QString folder = LogFolder(settings, "localhost");
    // Declared before the writer and so destroyed after it: whatever the writer does while ending
    // still runs under the limit.
    std::unique_ptr<FileSizeLimit> limit;
    if (setUp == "folder file")
        settings = outside;
    if (setUp == "Registros file")
        WriteFile(dir.filePath("Registros"), "x");
    // The kernel refuses new folders in /proc even to root, so this row fails whatever user runs
    // the tests.
    if (setUp == "proc")
        settings = "/proc";
    // The folder is made beforehand so that the log file alone fails, and another window in the
    // same folder can go on.
    if (setUp == "link" || setUp == "full")
        QVERIFY(QDir().mkpath(folder));
    if (setUp == "link")
        QVERIFY(QFile::link(outside, LogFilePath(settings, "localhost", "#mal")));
    if (setUp == "full") {
        // 1,048,575 bytes and a newline make exactly 1 MiB, equal to the limit set next, so a
        // single byte more can't be written. Ending in a newline, the file has no torn line to
        // complete.
        WriteFile(LogFilePath(settings, "localhost", "#mal"),
                  QByteArray(1024 * 1024 - 1, 'x') + '\n');
        limit = std::make_unique<FileSizeLimit>(1024 * 1024);
    }

    QList<std::pair<int, QByteArray>> reports;
    LogWriter writer(settings, std::chrono::hours(1));
    connect(&writer, &LogWriter::WriteFailed, this, [&](int handle, const QByteArray& line) {
        reports.append({handle, line});
    });
    const int bad = writer.Open("localhost", "#mal");
    // In the other rows the whole folder fails, so a second window would report as well. There -1
    // stands for no window and its appends are ignored.
    const int good = setUp == "link" || setUp == "full" ? writer.Open("localhost", "#bien") : -1;
    // Later rounds append to a log that has already failed, which is where a repeated report would
    // appear.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2000; ++i) {
            writer.Append(bad, "<ana> una linea que no cabe " + QByteArray::number(i), 1);
            writer.Append(good, "<ana> linea " + QByteArray::number(round * 2000 + i), 1);
        }
        writer.Flush();
        // A signal emitted on another thread waits in this thread's event queue. Without this call
        // such a report would not arrive before the count below.
        QCoreApplication::processEvents();
    }
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].first, bad);
    const QByteArray line = reports[0].second;
    QVERIFY2(line.startsWith("***No se puede guardar la conversación en " +
                             writer.Path(bad).toUtf8() + ": "),
             line.constData());
    QVERIFY2(line.contains(reason), line.constData());
    QVERIFY2(line.endsWith(". No se guardará más de esta ventana."), line.constData());
    QCOMPARE(ReadFile(outside), QByteArray("fuera\n"));
    // 3 rounds of 2000 lines: the failing window must not cost the other one a single line. They
    // take some 220 KB, well within the file size limit.
    if (good >= 0)
        QCOMPARE(Conversation(writer.Path(good)).size(), 6000);
}

void TestLog::foldersAndFilesOwnerOnly()
{
    QTemporaryDir dir;
    // With no umask, a new file or folder gets exactly the mode it is created with, so the strict
    // modes checked below must come from the writer and not from the environment.
    const mode_t umaskBefore = umask(0);
    QVERIFY(QDir().mkpath(dir.filePath("Registros/old")));
    // Set explicitly, to start from folders and a log that others can read and show that opening a
    // log tightens what already exists.
    chmod(QFile::encodeName(dir.filePath("Registros")).constData(), 0755);
    chmod(QFile::encodeName(dir.filePath("Registros/old")).constData(), 0755);
    const QString oldLog = LogFilePath(dir.path(), "old", "#viejo");
    WriteFile(oldLog, LogLine(kTime, "antes"));
    chmod(QFile::encodeName(oldLog).constData(), 0644);
    {
        LogWriter writer(dir.path());
        writer.Append(writer.Open("new", "#nuevo"), "x", 1);
        writer.Append(writer.Open("old", "#viejo"), "y", 1);
        writer.Flush();
    }
    // Put back before the comparisons, because a failing one returns from the test at once and
    // would leave the process with a umask of 0.
    umask(umaskBefore);
    QCOMPARE(Mode(dir.filePath("Registros")), 0700);
    QCOMPARE(Mode(dir.filePath("Registros/new")), 0700);
    QCOMPARE(Mode(LogFilePath(dir.path(), "new", "#nuevo")), 0600);
    QCOMPARE(Mode(oldLog), 0600);
    // Tightening the mode must not replace the file: the old line is still there, with the new one
    // after it.
    QCOMPARE(Conversation(oldLog), (Lines{"antes", "y"}));
}

void TestLog::twoWindowsShareOneFile()
{
    QTemporaryDir dir;
    LogWriter writer(dir.path(), std::chrono::milliseconds(5));
    const int upper = writer.Open("localhost", "#Linux");
    const int lower = writer.Open("localhost", "#linux");
    QCOMPARE(writer.Path(upper), writer.Path(lower));
    // Each knows the other is open; the status window's log is apart from a channel "#Status".
    QVERIFY(writer.SharedWithAnotherWindow(upper) && writer.SharedWithAnotherWindow(lower));
    const int status = writer.OpenStatus("localhost");
    const int statusChannel = writer.Open("localhost", "#Status");
    QVERIFY(writer.Path(status) != writer.Path(statusChannel));
    QVERIFY(!writer.SharedWithAnotherWindow(status) &&
            !writer.SharedWithAnotherWindow(statusChannel));
    // Closing first leaves the file without an open window, so the next one to open it is not
    // sharing.
    writer.Close(statusChannel);
    const int again = writer.Open("localhost", "#STATUS");
    QVERIFY(!writer.SharedWithAnotherWindow(again));
    // Only a file an earlier log of this writer had can hold lines not written yet.
    QVERIFY(writer.WrittenBefore(again) && writer.WrittenBefore(lower));
    // The answer belongs to the moment of opening: upper and statusChannel were the first on their
    // files and stay false, although another window opened the same file later.
    QVERIFY(!writer.WrittenBefore(upper) && !writer.WrittenBefore(status) &&
            !writer.WrittenBefore(statusChannel));
    QCOMPARE(writer.Path(again), writer.Path(statusChannel));
    // Two threads append at once, and the writer writes every few milliseconds meanwhile.
    const auto talk = [&](int handle, char who) {
        for (int i = 0; i < 20000; ++i)
            writer.Append(handle, who + QByteArray(i % 97, who) + QByteArray::number(i), 1);
    };
    std::thread first(talk, upper, 'U');
    std::thread second(talk, lower, 'l');
    first.join();
    second.join();
    writer.Flush();
    // The two speakers may interleave in any way, but each one's own lines must come in order. A
    // counter for each, starting at 0, says which line has to be next.
    QHash<char, int> next;
    for (const QByteArray& line : Conversation(writer.Path(upper))) {
        const char who = line.isEmpty() ? '?' : line[0];
        QVERIFY2(who == 'U' || who == 'l', line.constData());
        const int i = next[who]++;
        QCOMPARE(line, who + QByteArray(i % 97, who) + QByteArray::number(i));
    }
    // The loop proves order and content of what is there; these totals show that nothing is
    // missing at the end.
    QCOMPARE(next['U'], 20000);
    QCOMPARE(next['l'], 20000);
    writer.Close(lower);
    QVERIFY(!writer.SharedWithAnotherWindow(upper));
}

void TestLog::thousandWindows()
{
    QTemporaryDir dir;
    // Counted before the writer exists, so anything it keeps open shows up in the second count.
    const int filesBefore = OpenFileCount();
    {
        LogWriter writer(dir.path(), std::chrono::hours(1));
        QList<int> handles;
        for (int i = 0; i < 1000; ++i)
            handles << writer.Open("localhost", "#canal" + QByteArray::number(i));
        // Going round all windows before returning to the first mixes their lines in the backlog.
        // Window 12 gets 120, 121 and 122, so a line in the wrong file is noticed.
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 1000; ++i)
                writer.Append(handles[i], QByteArray::number(i * 10 + round), 1);
        writer.Flush();
        // After a flush the writer holds no log open. The number of windows is therefore not bound
        // by the limit on open files.
        QCOMPARE(OpenFileCount(), filesBefore);
        // Half the logs are closed here and the rest by the destructor. Both ways must leave
        // exactly one closing marker, as the loop below checks.
        for (int i = 0; i < 1000; i += 2)
            writer.Close(handles[i]);
    }
    for (int i = 0; i < 1000; ++i) {
        const QString path = LogFilePath(dir.path(), "localhost", "#canal" + QByteArray::number(i));
        QCOMPARE(Conversation(path),
                 (Lines{QByteArray::number(i * 10), QByteArray::number(i * 10 + 1),
                        QByteArray::number(i * 10 + 2)}));
        QCOMPARE(ReadFile(path).count("--- Registro cerrado el "), 1);
    }
}

void TestLog::tornLastLineIsEnded()
{
    QTemporaryDir dir;
    const QString path = LogFilePath(dir.path(), "localhost", "#a");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // The second line lacks its newline, as if writing had stopped in the middle of it.
    WriteFile(path, LogLine(kTime, "entera") + LogLine(kTime, "cortad").chopped(1));
    {
        LogWriter writer(dir.path());
        writer.Append(writer.Open("localhost", "#a"), "nueva", kTime.toSecsSinceEpoch());
    }
    // Without a newline put in first, the new opening marker would run on from "cortad" and be
    // read back as part of what was said.
    QCOMPARE(Bytes(ReadLogTail(path, 100).lines), (Lines{"entera", "cortad", "nueva"}));
}

// Windows are listed from the most recently active to the least. The result is in the opposite
// order, with the leading "#" removed.
void TestLog::channelsToEnterAgain_data()
{
    QTest::addColumn<QList<WindowAtEnd>>("windows");
    QTest::addColumn<Lines>("channels");

    using K = WindowKind;
    QTest::newRow("none") << QList<WindowAtEnd>{} << Lines{};
    QTest::newRow("channels, the most recently active joined last")
        << QList<WindowAtEnd>{{K::Channel, "#c"},
                              {K::Status, "#Status"},
                              {K::Channel, "#b"},
                              {K::Private, "ana"},
                              {K::Channel, "#a"}}
        << Lines{"a", "b", "c"};
    QTest::newRow("a status or private window with a channel's caption")
        << QList<WindowAtEnd>{{K::Private, "#priv"}, {K::Status, "#Status"}} << Lines{};
    // The kind of window decides, not its caption: the two captions are equal and one channel
    // comes out.
    QTest::newRow("a channel window captioned #Status")
        << QList<WindowAtEnd>{{K::Channel, "#Status"}, {K::Status, "#Status"}} << Lines{"Status"};
    // Of the three spellings the first in the list, "#Linux", is kept along with its place.
    // Reversed, it comes after "otro".
    QTest::newRow("letter case: once, as the most recently active has it")
        << QList<WindowAtEnd>{{K::Channel, "#Linux"},
                              {K::Channel, "#linux"},
                              {K::Channel, "#LINUX"},
                              {K::Channel, "#otro"}}
        << Lines{"otro", "Linux"};
    QTest::newRow("only ASCII letters fold")
        << QList<WindowAtEnd>{{K::Channel, "#\xc3\x89t\xc3\xa9"},
                              {K::Channel, "#\xc3\xa9t\xc3\xa9"}}
        << Lines{"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"};
    QTest::newRow("bytes of any kind but the forbidden ones")
        << QList<WindowAtEnd>{{K::Channel, "#\xe9t\xe9"}, {K::Channel, "#a:b"}}
        << Lines{"a:b", "\xe9t\xe9"};
    // A blank ends the parameter, a comma separates channels, and CR or LF would end the line and
    // let the rest pass as another command. One bad name is left out without losing the others, as
    // "#ok" shows.
    QTest::newRow("names no JOIN can carry")
        << QList<WindowAtEnd>{{K::Channel, "#"},
                              {K::Channel, "sin"},
                              {K::Channel, ""},
                              {K::Channel, "#a b"},
                              {K::Channel, "#a,b"},
                              {K::Channel, "#a\ab"},
                              {K::Channel, "#a\rb"},
                              {K::Channel, "#a\nb"},
                              {K::Channel, QByteArray("#a\0b", 4)},
                              {K::Channel, "#" + QByteArray(510, 'x')},
                              {K::Channel, "#ok"}}
        << Lines{"ok"};
    // "JOIN #" takes 6 bytes, the name 504 and CR LF 2: 512 together, the most an IRC line may
    // have. One more byte would not fit.
    QTest::newRow("the longest name a line takes")
        << QList<WindowAtEnd>{{K::Channel, "#" + QByteArray(504, 'x')}}
        << Lines{QByteArray(504, 'x')};
}

void TestLog::channelsToEnterAgain()
{
    QFETCH(QList<WindowAtEnd>, windows);
    QTEST(ChannelsToEnterAgain(windows), "channels");
}

// Gives the tests a core application without a display, whose event loop the polling checks and
// processEvents need.
QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
