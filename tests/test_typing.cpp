// What the user types and pastes, and where the keyboard goes: pasted texts of several lines in
// the input field and in "Enviar Comando", the focus after each way a window comes up, a
// private message arriving while the user types, and captions shown exactly.
#include "support/AppTest.h"
#include "support/WindowContents.h"

#include "protocol/UserInput.h"

#include "area/WindowArea.h"
#include <QRegularExpression>
#include <QClipboard>
#include <QProxyStyle>
#include <QStyleOptionTitleBar>
#include <QToolButton>

namespace {

// Puts text on the clipboard and presses Ctrl+V in field, as a user pastes.
void Paste(QLineEdit* field, const QString& text)
{
    // The clipboard is shared by the whole session, so its earlier content is lost.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// A style that keeps the text it was last asked to paint in a title bar.
class TitleRecorder : public QProxyStyle {
public:
    // The override is const, as in QStyle, which is why painted has to be mutable.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        // The cast yields null for an option of another type, so both the control and the option
        // are checked before the text is read. Painting then goes on as usual in the proxied
        // style.
        if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
            control == CC_TitleBar && bar)
            painted = bar->text;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable QString painted;
};

// The text the window's title bar shows.
QString PaintedTitle(SubWindow* window)
{
    TitleRecorder recorder;
    // setStyle does not take ownership. The recorder lives on this function's stack, so the window
    // must let go of it before the return, or it would go on painting with a destroyed style.
    window->setStyle(&recorder);
    // grab() paints the window into a pixmap before it returns, so the title is recorded without
    // waiting for a repaint on screen.
    window->grab();
    window->setStyle(nullptr);
    return recorder.painted;
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row. They must be slots of
// this class to be found, hence the two forwarding methods. Rows therefore do not inherit windows
// or waiting lines from each other.
class TestTyping : public QObject, protected AppTest {
    Q_OBJECT
private slots:
    void init() { AppTest::init(); }
    void cleanup() { AppTest::cleanup(); }

    void typedLines_data();
    void typedLines();
    void fitsInLine_data();
    void fitsInLine();
    void keyboardOnOpening_data();
    void keyboardOnOpening();

    void pasteInInputField_data();
    void pasteInInputField();
    void captionWithLineBreakSendsNothing();
    void pasteInSendCommand_data();
    void pasteInSendCommand();
    void commandTooLongForALineIsRefused();

    void bigPasteAsksFirst_data();
    void bigPasteAsksFirst();
    void oneLineInManyPiecesAsksFirst();
    void escapeDropsTheWindowsWaitingLines();
    void linesOfAClosedWindowStillGo();
    void connectionEndDropsWaitingLines();
    void serverEndTellsHowManyLinesDidNotGo();
    void linesAfterTheServerEndedAreNotShownAsSent_data();
    void linesAfterTheServerEndedAreNotShownAsSent();
    void escapeCountsTheLinesTyped();

    void focusOnOpening_data();
    void focusOnOpening();
    void focusOnActivating_data();
    void focusOnActivating();
    void tabVisitsTheWindowsPartsInOrder_data();
    void tabVisitsTheWindowsPartsInOrder();
    void privateMessageWhileNotTyping();
    void privateMessageWhileTyping();
    void clickIntoInactiveConversationKeepsTheKeyboard();
    void restoredWindowGivesTheFieldBack_data();
    void restoredWindowGivesTheFieldBack();
    void findInMinimizedWindowRestoresIt();

    void captionShownExactly_data();
    void captionShownExactly();

    void echoShowsTheConfirmedNick_data();
    void echoShowsTheConfirmedNick();
    void upAndDownBringBackTheLinesSent();
    void tabCompletesTheChannelsNicks();
    void tabInPrivateWindowCompletesItsNick();

private:
    // Joins name's channel through the chooser; its window.
    TForm2* join(const QString& name);
    // Connects and joins name's channel; its window, once its input field has the keyboard.
    // What the client sent until then is forgotten.
    TForm2* joinedChannel(const QString& name);
    // Pastes lines into field and presses Enter, answering the question before a big paste
    // with answer; the question's text, empty when none was asked.
    QString pasteAndEnter(QLineEdit* field, const QStringList& lines,
                          QMessageBox::StandardButton answer = QMessageBox::Yes);
    // A private message from nick, handled by the client when this returns.
    ConversationWindow* receivePrivate(const QByteArray& nick, const QByteArray& text);
    // Null when no widget of the application has the keyboard. Tests that pass the result to
    // keyClick first check or wait for the widget they expect.
    QWidget* focused() { return QApplication::focusWidget(); }
};

// The name comes without its "#", which is added when the window is looked up. Returns null when
// the frame does not become active again, or when no channel window with that caption exists.
TForm2* TestTyping::join(const QString& name)
{
    // Arranged before the trigger, because the chooser is modal and the trigger does not return
    // until it has closed.
    AnswerChooserWith(name);
    frame().EntrarenCanal1->trigger();
    // The window system gives the frame the keyboard back once the chooser has closed.
    frame().activateWindow();
    if (!QTest::qWaitForWindowActive(&frame()))
        return nullptr;
    const QList<ConversationWindow*> found = app_->windows("#" + name.toUtf8());
    return found.isEmpty() ? nullptr : qobject_cast<TForm2*>(found.constFirst());
}

TForm2* TestTyping::joinedChannel(const QString& name)
{
    if (!connectClient() || !QTest::qWaitForWindowActive(&frame()))
        return nullptr;
    TForm2* channel = join(name);
    // The order matters: wait for the field, then sync, then clear. The sync makes sure that what
    // the client sent while joining has already arrived; cleared earlier, a late JOIN would be
    // taken for the test's own traffic.
    if (!channel || !QTest::qWaitFor([&] { return focused() == channel->Edit1; }) ||
        !server_->sync())
        return nullptr;
    server_->received.clear();
    return channel;
}

QString TestTyping::pasteAndEnter(QLineEdit* field, const QStringList& lines,
                                  QMessageBox::StandardButton answer)
{
    Paste(field, lines.join('\n'));
    // Shared with the pending answer, so the record stays valid however long the handler is kept.
    auto asked = std::make_shared<Asked>();
    AnswerQuestion(answer, asked);
    // The question is modal, so this call returns after it has been answered. The text is then
    // ready to read without another wait.
    QTest::keyClick(field, Qt::Key_Return);
    // A short paste asks nothing, and its answer would otherwise stay pending and take the next
    // box the test opens, such as the message about a closed connection.
    CancelPendingAnswers();
    return asked->text;
}

// Lines "linea 1" to "linea count".
QStringList Numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("linea %1").arg(i));
    return lines;
}

// The PRIVMSG lines to target of each text, as sent.
QByteArray Messages(const QByteArray& target, const QStringList& texts)
{
    QByteArray sent;
    for (const QString& text : texts)
        sent += "PRIVMSG " + target + " :" + text.toUtf8() + "\r\n";
    return sent;
}

// The nick is also the caption by which the window is found. Returns null if the client does not
// answer the sync or has no such window.
ConversationWindow* TestTyping::receivePrivate(const QByteArray& nick, const QByteArray& text)
{
    server_->send(":" + nick + "!" + nick + "@pc PRIVMSG pepe :" + text + "\r\n");
    // The client handles what it receives in order, so once it has answered the sync it has
    // handled the message before it as well.
    if (!server_->sync())
        return nullptr;
    const QList<ConversationWindow*> found = app_->windows(nick);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// ---- the decisions ----

void TestTyping::typedLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");

    using Lines = QList<QByteArray>;
    QTest::newRow("one line") << QByteArray("hola") << Lines{"hola"};
    // An empty text counts as one empty line, so Enter on an empty field still means something. A
    // text made of breaks alone, further down, gives no line at all.
    QTest::newRow("empty text is one empty line") << QByteArray("") << Lines{""};
    QTest::newRow("blanks kept") << QByteArray("  hola  ") << Lines{"  hola  "};
    QTest::newRow("CR LF") << QByteArray("hola\r\nQUIT :adios") << Lines{"hola", "QUIT :adios"};
    QTest::newRow("CR") << QByteArray("uno\rdos") << Lines{"uno", "dos"};
    QTest::newRow("LF") << QByteArray("uno\ndos") << Lines{"uno", "dos"};
    QTest::newRow("LF CR is two breaks, the empty line skipped")
        << QByteArray("uno\n\rdos") << Lines{"uno", "dos"};
    QTest::newRow("empty lines skipped")
        << QByteArray("\r\nuno\n\n\r\r\ndos\r\n") << Lines{"uno", "dos"};
    QTest::newRow("only breaks") << QByteArray("\r\n\n") << Lines{};
    // The length is given because the constructor would otherwise stop at the NUL and test just
    // "a".
    QTest::newRow("NUL dropped") << QByteArray("a\0b", 3) << Lines{"ab"};
    QTest::newRow("only NUL") << QByteArray("\0", 1) << Lines{""};
    // Between the two CR LF pairs there is one NUL. Once dropped it leaves an empty line, which is
    // skipped like any other, so "a" and "b" remain.
    QTest::newRow("NUL beside breaks") << QByteArray("a\0\r\n\0\r\nb", 8) << Lines{"a", "b"};
    QTest::newRow("blank line kept") << QByteArray("uno\n \ndos") << Lines{"uno", " ", "dos"};
}

void TestTyping::fitsInLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fits");
    // Concerns characters and not length: CR, LF and NUL cannot stand inside an IRC line. The
    // empty text fits.
    QTest::newRow("name") << QByteArray("#linux") << true;
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("CR") << QByteArray("a\rb") << false;
    QTest::newRow("LF") << QByteArray("a\nb") << false;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
}

void TestTyping::fitsInLine()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, fits);
    QCOMPARE(FitsInLine(text), fits);
}

void TestTyping::typedLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(TypedLines(text), lines);
}

void TestTyping::keyboardOnOpening_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("hasInputField");
    QTest::addColumn<KeyboardTarget>("target");

    // A window the user opens takes the keyboard even while a line waits to be finished. A
    // received message takes it just when nobody is typing.
    QTest::newRow("user opens") << Opener::User << false << true << KeyboardTarget::InputField;
    QTest::newRow("user opens while a line waits")
        << Opener::User << true << true << KeyboardTarget::InputField;
    // The status window has no input field, so its conversation gets the keyboard.
    QTest::newRow("user opens the status window")
        << Opener::User << false << false << KeyboardTarget::Conversation;
    QTest::newRow("message, nobody typing")
        << Opener::ReceivedMessage << false << true << KeyboardTarget::InputField;
    QTest::newRow("message while typing")
        << Opener::ReceivedMessage << true << true << KeyboardTarget::Unchanged;
}

void TestTyping::keyboardOnOpening()
{
    QFETCH(Opener, opener);
    QFETCH(bool, typing);
    QFETCH(bool, hasInputField);
    QFETCH(KeyboardTarget, target);
    QCOMPARE(KeyboardOnOpening(opener, typing, hasInputField), target);
}

// ---- pasted texts ----

void TestTyping::pasteInInputField_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("echo");

    QTest::newRow("one line") << "hola" << QByteArray("PRIVMSG #linux :hola\r\n")
                              << QStringList{"<pepe> hola"};
    // Matches the empty row of typedLines_data: one empty line is sent as an empty message.
    QTest::newRow("nothing pasted, Enter on the empty field")
        << "" << QByteArray("PRIVMSG #linux :\r\n") << QStringList{"<pepe> "};
    // The second line looks like a command but must go out as text to the channel. Sent raw, it
    // would end the connection.
    QTest::newRow("a command on the second line")
        << "hola\r\nQUIT :adios"
        << QByteArray("PRIVMSG #linux :hola\r\nPRIVMSG #linux :QUIT :adios\r\n")
        << QStringList{"<pepe> hola", "<pepe> QUIT :adios"};
    QTest::newRow("CR, LF and empty lines")
        << "uno\r\rdos\n\ntres\n"
        << QByteArray("PRIVMSG #linux :uno\r\nPRIVMSG #linux :dos\r\nPRIVMSG #linux :tres\r\n")
        << QStringList{"<pepe> uno", "<pepe> dos", "<pepe> tres"};
    QTest::newRow("only line breaks") << "\r\n\r\n" << QByteArray() << QStringList{};
    // The echo has two blanks after the nick: one separates it from the text, the other is the
    // pasted line's own leading blank.
    QTest::newRow("blanks and UTF-8 kept")
        << QString::fromUtf8(" canción \nadiós")
        << QByteArray("PRIVMSG #linux : canci\xc3\xb3n \r\nPRIVMSG #linux :adi\xc3\xb3s\r\n")
        << QStringList{QString::fromUtf8("<pepe>  canción "), QString::fromUtf8("<pepe> adiós")};
    QTest::newRow("NUL dropped") << QStringLiteral("a") + QChar(0) + "b"
                                 << QByteArray("PRIVMSG #linux :ab\r\n")
                                 << QStringList{"<pepe> ab"};
}

void TestTyping::pasteInInputField()
{
    QFETCH(QString, pasted);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, echo);
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);

    // Skipped for the empty row, which tests Enter on an untouched field.
    if (!pasted.isEmpty())
        Paste(channel->Edit1, pasted);
    // The field has to hold the text unchanged, breaks and NUL included. Splitting it is left to
    // Enter.
    QCOMPARE(channel->Edit1->text(), pasted);
    QTest::keyClick(channel->Edit1, Qt::Key_Return);

    QCOMPARE(channel->Edit1->text(), QString());
    // Each line is echoed once it is sent, at the client's pace.
    QVERIFY(server_->waitForSent(sent));
    QCOMPARE(Shown(channel), echo);
    // The connection being still up shows that the pasted QUIT had no effect on the server.
    QVERIFY(server_->peer && !server_->clientClosed);
}

void TestTyping::captionWithLineBreakSendsNothing()
{
    QVERIFY(connectClient());
    // Only a server can send such a name; the lone LF stays inside the received line.
    auto* peer = qobject_cast<TForm4*>(receivePrivate("a\nb", "hola"));
    QVERIFY(peer);
    server_->received.clear();
    // The caption is the message's target. With a line break in it, "PRIVMSG a" and "b :QUIT"
    // would reach the server as two lines, so nothing may be sent.
    typeAndEnter(peer, "QUIT");
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
    // The refused line stays in the field and gets no echo, so the user does not lose it or take
    // it for sent.
    QCOMPARE(peer->Edit1->text(), QStringLiteral("QUIT"));
    QCOMPARE(peer->Memo1->Text(), QByteArray("<a\nb> hola\r\n"));
}

void TestTyping::pasteInSendCommand_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("one command, exactly as typed")
        << " MODE pepe +i " << QByteArray(" MODE pepe +i \r\n");
    QTest::newRow("registration in one go")
        << "NICK pepe\r\nUSER pepe 0 * :Pepe Perez"
        << QByteArray("NICK pepe\r\nUSER pepe 0 * :Pepe Perez\r\n");
    QTest::newRow("CR, LF and empty lines") << "\nJOIN #linux\r\rQUIT\n"
                                            << QByteArray("JOIN #linux\r\nQUIT\r\n");
    QTest::newRow("only line breaks") << "\r\n\n" << QByteArray();
    // Unlike the input field, where an empty text is an empty message, an empty command sends
    // nothing.
    QTest::newRow("nothing") << "" << QByteArray();
    QTest::newRow("NUL dropped") << QStringLiteral("PRIVMSG ana :a") + QChar(0) + "b"
                                 << QByteArray("PRIVMSG ana :ab\r\n");
    QTest::newRow("only NUL") << QString(QChar(0)) << QByteArray();
    // More than five commands are asked for first (answered yes here); each line may be as
    // long as the box's field allows, whatever the whole text's length.
    const QString longest = "PRIVMSG #canal :" + QString(239, u'ñ');
    // Eight messages of 35 characters, a JOIN of 11 and eight breaks of 2 make 307 characters,
    // more than a single line of the field may have. The limit must apply to each line and not to
    // the whole.
    QStringList nine;
    for (int i = 1; i <= 8; ++i)
        nine.append(QStringLiteral("PRIVMSG #canal :mensaje %1 del texto").arg(i));
    nine.append("JOIN #linux");
    QTest::newRow("nine commands, longer together than a field") << nine.join("\r\n")
        << (nine.join("\r\n") + "\r\n").toUtf8();
    QTest::newRow("each line up to the field's limit") << longest + "\n" + longest
        << (longest + "\r\n" + longest + "\r\n").toUtf8();
}

void TestTyping::pasteInSendCommand()
{
    QFETCH(QString, pasted);
    QFETCH(QByteArray, sent);
    QVERIFY(connectClient());

    QString inField;
    auto asked = std::make_shared<Asked>();
    // Runs inside the command box, while the trigger below is still waiting for it to close.
    AnswerNextModal([&](QWidget* box) {
        auto* field = box->findChild<QLineEdit*>();
        if (field && !pasted.isEmpty())
            Paste(field, pasted);
        // The placeholder text makes a box without a field fail the comparison with pasted, the
        // empty row included.
        inField = field ? field->text() : QStringLiteral("<no field>");
        static_cast<QDialog*>(box)->accept();
        // Arranged after the box has been accepted, because the question comes up next. Arranged
        // earlier, two answers would be waiting for the first box.
        AnswerQuestion(QMessageBox::Yes, asked);
    });
    frame().EnviarMensaje1->trigger();
    CancelPendingAnswers();

    QCOMPARE(inField, pasted);
    // Each command sent ends in CR LF, so counting them gives the number the question must name.
    // Nine commands are asked for; five or fewer go straight away.
    const qsizetype commands = sent.count("\r\n");
    QCOMPARE(asked->asked, commands > 5);
    if (asked->asked)
        QVERIFY2(asked->text.startsWith(QStringLiteral("¿Enviar %1 comandos al servidor?")
                                            .arg(commands)),
                 qPrintable(asked->text));
    QVERIFY(server_->waitForSent(sent));
    // The status window shows each command as a command is shown: its line without CR LF.
    QCOMPARE(statusText().left(sent.size()), sent);
    QVERIFY(server_->peer && !server_->clientClosed);
}

void TestTyping::commandTooLongForALineIsRefused()
{
    QVERIFY(connectClient());
    QVERIFY(server_->sync());
    server_->received.clear();
    // 255 characters, 753 bytes: the field takes it, one IRC line cannot.
    const QString command = "PRIVMSG #a :" + QString(243, u'€');
    QString refusal;
    AnswerNextModal([&](QWidget* box) {
        // The first line would fit by itself. It is there to show that all lines are checked
        // before any is sent: one line too long holds back the whole paste.
        Paste(box->findChild<QLineEdit*>(), "JOIN #a\n" + command);
        static_cast<QDialog*>(box)->accept();
        AnswerMessageBox(&refusal);
    });
    frame().EnviarMensaje1->trigger();
    CancelPendingAnswers();
    // The prefix is 12 bytes and each of the 243 euro signs takes 3, so 12 + 729 = 741. The limit
    // of 510 is the 512 bytes of an IRC line less its CR LF.
    QCOMPARE(refusal, QStringLiteral("El comando tiene 741 bytes y una línea de IRC admite "
                                      "como mucho 510: no se ha enviado nada."));
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
    QVERIFY(!statusText().contains("JOIN #a"));
}

// ---- pacing seen from the conversation ----

void TestTyping::bigPasteAsksFirst_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("yes");
    // The two counts sit on either side of the limit: five lines go at once, six are asked about
    // first.
    QTest::newRow("five lines go without a question") << 5 << true;
    QTest::newRow("six lines, yes: all go") << 6 << true;
    QTest::newRow("six lines, no: nothing goes, the text stays") << 6 << false;
}

void TestTyping::bigPasteAsksFirst()
{
    QFETCH(int, lines);
    QFETCH(bool, yes);
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    const QStringList texts = Numbered(lines);

    const QString question =
        pasteAndEnter(channel->Edit1, texts, yes ? QMessageBox::Yes : QMessageBox::No);
    if (lines <= 5)
        QCOMPARE(question, QString());
    else
        QVERIFY2(question.startsWith(QStringLiteral("¿Enviar 6 líneas a #linux?\nSe envían poco "
                                                    "a poco")),
                 qPrintable(question));
    // A refusal must leave things as they were: the same text in the field, nothing echoed,
    // nothing sent and nothing waiting to be sent later.
    if (!yes) {
        QCOMPARE(channel->Edit1->text(), texts.join('\n'));
        QVERIFY(server_->sync());
        QTest::qWait(2500); // longer than the pace's step: nothing was queued either
        QCOMPARE(server_->receivedBeforeSync(), QByteArray());
        QCOMPARE(Shown(channel), QStringList());
        return;
    }
    QCOMPARE(channel->Edit1->text(), QString());
    // The lines go out at the client's pace, so this waits for the complete text in the right
    // order. Each line then has its own echo, with the last line at the end.
    QVERIFY(server_->waitForSent(Messages("#linux", texts)));
    QCOMPARE(Shown(channel).size(), lines);
    QCOMPARE(Shown(channel).constLast(), "<pepe> " + texts.constLast());
}

void TestTyping::echoShowsTheConfirmedNick_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("echo");
    // The empty identity sends nothing, so the client still has just the nick from its settings.
    QTest::newRow("before the welcome: the settings' nick")
        << QByteArray() << QStringLiteral("<pepe> hola");
    // A server may welcome the client under another nick than the one it asked for. From then on
    // the echo has to show the server's version.
    QTest::newRow("welcome under another nick")
        << QByteArray(":srv 001 pepe_ :Bienvenido\r\n") << QStringLiteral("<pepe_> hola");
    // The change counts because its prefix names the client's own current nick, pepe. The same
    // line from another user must not alter the echo.
    QTest::newRow("the user's own NICK")
        << QByteArray(":srv 001 pepe :Bienvenido\r\n:pepe!juan@pc NICK :pepito\r\n")
        << QStringLiteral("<pepito> hola");
}

void TestTyping::echoShowsTheConfirmedNick()
{
    QFETCH(QByteArray, identity);
    QFETCH(QString, echo);
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    server_->send(identity);
    QVERIFY(server_->sync());
    channel->Edit1->setText("hola");
    QTest::keyClick(channel->Edit1, Qt::Key_Return);
    QVERIFY(server_->waitForSent("PRIVMSG #linux :hola\r\n"));
    QCOMPARE(Shown(channel).constLast(), echo);
}

void TestTyping::oneLineInManyPiecesAsksFirst()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    // About 3,000 bytes: more than five lines of IRC, as long to send as a big paste.
    const QString text = QStringLiteral("palabra ").repeated(375);
    const QString question = pasteAndEnter(channel->Edit1, {text}, QMessageBox::No);
    const QRegularExpressionMatch asked =
        QRegularExpression("^¿Enviar (\\d+) líneas a #linux\\?").match(question);
    // The question counts the lines as they would be sent, so the exact number depends on where
    // the text is cut. The test asks just for more than five.
    QVERIFY2(asked.hasMatch() && asked.captured(1).toInt() > 5, qPrintable(question));
    QCOMPARE(channel->Edit1->text(), text);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
}

void TestTyping::escapeDropsTheWindowsWaitingLines()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    const QStringList texts = Numbered(9);
    pasteAndEnter(channel->Edit1, texts);
    QTest::keyClick(channel->Edit1, Qt::Key_Escape);

    // Some went at once; the rest were dropped, and the conversation says how many.
    const QStringList shown = Shown(channel);
    QVERIFY(!shown.isEmpty());
    // Each line sent left one echo and the last entry is the notice, so the rest are the lines
    // that went. With 4 gone, the notice must speak of 5.
    const qsizetype gone = shown.size() - 1;
    QVERIFY2(gone >= 1 && gone <= 4, qPrintable(shown.join(" | ")));
    QCOMPARE(shown.constLast(), QStringLiteral("***No se han enviado %1 líneas").arg(9 - gone));
    QVERIFY(server_->sync());
    QTest::qWait(3000);
    // What reached the server must be exactly the first lines, in order and without gaps. The 3
    // seconds before it would have let a forgotten waiting line go out.
    QCOMPARE(server_->receivedBeforeSync(), Messages("#linux", texts.mid(0, gone)));
    QCOMPARE(Shown(channel), shown);

    // With nothing waiting, Escape says nothing.
    QTest::keyClick(channel->Edit1, Qt::Key_Escape);
    QCOMPARE(Shown(channel), shown);
}

void TestTyping::linesOfAClosedWindowStillGo()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    // The pointer becomes null when the window is destroyed, which is how the test knows that
    // closing really deleted it.
    QPointer<ConversationWindow> peer = receivePrivate("ana", "hola");
    QVERIFY(peer);
    QVERIFY(server_->sync());
    server_->received.clear();
    const QStringList texts = Numbered(7);
    // Seven lines are more than go at once, so some are still waiting when the window closes.
    pasteAndEnter(static_cast<TForm4*>(peer.data())->Edit1, texts);
    // Closed while lines wait: they go all the same, their echoes with the window.
    peer->close();
    QVERIFY(QTest::qWaitFor([&] { return peer.isNull(); }));
    // Waiting lines must not depend on the window that typed them. An echo that reached for the
    // deleted window would crash here.
    QVERIFY(server_->waitForSent(Messages("ana", texts)));
    QVERIFY(server_->peer && !server_->clientClosed);
}

void TestTyping::connectionEndDropsWaitingLines()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    pasteAndEnter(channel->Edit1, Numbered(8));
    // Arranged after the paste, whose own question would otherwise be the first box to come up.
    QString told;
    AnswerMessageBox(&told);
    frame().Desconectar1->trigger();
    QVERIFY(server_->waitForClientClosed());
    // The QUIT comes last: no waiting line may follow it out.
    QVERIFY(server_->received.endsWith("QUIT\r\n"));
    // The lines that had to wait are not lost without a word.
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
    QVERIFY2(told.startsWith(QStringLiteral("Se ha cerrado la conexión con el servidor.\n\n")) &&
                 told.endsWith(QStringLiteral(" líneas no se enviaron.")),
             qPrintable(told));

    // Nothing of the last connection reaches the next one.
    QVERIFY(connectClient());
    // The new connection starts from an empty record. If lines from the last one were still
    // queued, 3 seconds would be enough for one of them to appear.
    server_->received.clear();
    QTest::qWait(3000);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray());
}

void TestTyping::serverEndTellsHowManyLinesDidNotGo()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    pasteAndEnter(channel->Edit1, Numbered(8));
    QString told;
    AnswerMessageBox(&told);
    server_->closePeer();
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));

    const QRegularExpressionMatch unsent =
        QRegularExpression("\\n\\n(\\d+) líneas no se enviaron\\.$").match(told);
    QVERIFY2(unsent.hasMatch(), qPrintable(told));
    // Lines that arrived and lines reported as unsent may not add up to more than 8, since no line
    // can be both. The sum may fall short of 8, because a line handed to the connection can be
    // lost on its way.
    const int arrived = static_cast<int>(server_->received.count("PRIVMSG #linux :"));
    QVERIFY2(unsent.captured(1).toInt() >= 1 && unsent.captured(1).toInt() + arrived <= 8,
             qPrintable(told + QString(" (%1 arrived)").arg(arrived)));
    QVERIFY(frame().Conectar1->isEnabled());
}

void TestTyping::linesAfterTheServerEndedAreNotShownAsSent_data()
{
    QTest::addColumn<QByteArray>("farewell");
    // The end is seen once the farewell was read, after the lines were handed over.
    QTest::newRow("a farewell not read yet") << QByteArray(":irc NOTICE pepe :Adios\r\n");
    // The first line's sending finds the end, and reports it at once.
    QTest::newRow("nothing left to read") << QByteArray();
}

void TestTyping::linesAfterTheServerEndedAreNotShownAsSent()
{
    QFETCH(QByteArray, farewell);
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    // The server closes; the client has run no event loop since when Enter is pressed.
    if (!farewell.isEmpty())
        server_->send(farewell);
    server_->closePeer();
    // qSleep blocks without running events, unlike qWait, so the close reaches the machine while
    // the client still believes it is connected.
    QTest::qSleep(100);
    // Three lines stay under the limit for a question, so Enter leads straight to sending.
    pasteAndEnter(channel->Edit1, {"uno", "dos", "tres"});
    QString told;
    AnswerMessageBox(&told);

    // An echo stands for a line that was sent. None of the three was, so the conversation stays
    // empty and the message counts all three, the first included.
    QCOMPARE(Shown(channel), QStringList());
    QVERIFY(QTest::qWaitFor([&] { return !told.isEmpty(); }));
    QVERIFY2(told.endsWith(QStringLiteral("\n\n3 líneas no se enviaron.")), qPrintable(told));
    QVERIFY(!server_->received.contains("PRIVMSG"));
}

void TestTyping::escapeCountsTheLinesTyped()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    // About 3,000 bytes, sent in several pieces, then a short line: two lines typed.
    const QString question =
        pasteAndEnter(channel->Edit1, {QStringLiteral("palabra ").repeated(375), "hola"});
    const QRegularExpressionMatch asked =
        QRegularExpression("^¿Enviar (\\d+) líneas a #linux\\?").match(question);
    QVERIFY2(asked.hasMatch(), qPrintable(question));
    QTest::keyClick(channel->Edit1, Qt::Key_Escape);

    // The notice counts the lines typed, and the pieces that did not go.
    const QStringList shown = Shown(channel);
    const QRegularExpressionMatch told =
        QRegularExpression("^\\*\\*\\*No se han enviado 2 líneas \\((\\d+) partes\\)$")
            .match(shown.value(shown.size() - 1));
    QVERIFY2(told.hasMatch(), qPrintable(shown.join(" | ")));
    const qsizetype gone = shown.size() - 1;
    // Each piece that went has its own echo. If the question said 8 and 4 went, the notice must
    // read 2 lines and 4 parts. The long line counts as unsent although some of its pieces
    // arrived.
    QCOMPARE(told.captured(1).toInt() + gone, asked.captured(1).toInt());
}

// ---- where the keyboard goes ----

void TestTyping::focusOnOpening_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("connecting: the status window's conversation") << "connect";
    QTest::newRow("joining through the chooser") << "join";
    QTest::newRow("double-click on a nick") << "double-click";
    QTest::newRow("message while nobody types") << "message";
}

void TestTyping::focusOnOpening()
{
    QFETCH(QString, how);
    if (how == "connect") {
        QVERIFY(connectClient());
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        QTRY_COMPARE(focused(), status()->Memo1);
        return;
    }
    TForm2* channel = joinedChannel("linux"); // the keyboard in its input field
    QVERIFY(channel);
    // joinedChannel has already waited for the new window's field to take the keyboard, so nothing
    // is left to check.
    if (how == "join")
        return;

    ConversationWindow* opened = nullptr;
    if (how == "message") {
        opened = receivePrivate("ana", "hola");
    } else {
        server_->send(":irc 353 pepe = #linux :pepe luis\r\n");
        QVERIFY(server_->sync());
        // The names reply lists pepe first and luis second, so luis is in row 1.
        const QModelIndex luis = channel->ListBox1->model()->index(1, 0);
        // The list may not be laid out yet. Without a valid rectangle the click would miss the
        // item.
        QTRY_VERIFY(channel->ListBox1->visualRect(luis).isValid());
        channel->ListBox1->setCurrentIndex(luis);
        const QPoint at = channel->ListBox1->visualRect(luis).center();
        QTest::mouseClick(channel->ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(channel->ListBox1->viewport(), Qt::LeftButton, {}, at);
        // Looked up without waiting: the double-click has to open the window by itself, with no
        // reply from the server.
        const QList<ConversationWindow*> found = app_->windows("luis");
        opened = found.isEmpty() ? nullptr : found.constFirst();
    }
    QVERIFY(opened);
    QTRY_COMPARE(focused(), opened->InputField());
    QCOMPARE(frame().ClientArea->activeSubWindow(), opened);
}

void TestTyping::focusOnActivating_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click on the window") << "click";
    QTest::newRow("the window list") << "list";
    QTest::newRow("Ctrl+Tab") << "ctrl-tab";
}

void TestTyping::focusOnActivating()
{
    QFETCH(QString, how);
    TForm2* first = joinedChannel("uno");
    QVERIFY(first);
    // The user last left the first window with its conversation focused.
    QTest::mouseClick(first->Memo1, Qt::LeftButton);
    QTRY_COMPARE(focused(), first->Memo1);
    TForm2* second = join("dos");
    QVERIFY(second);
    QTRY_COMPARE(focused(), second->Edit1);

    if (how == "click")
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 8));
    else if (how == "list")
        frame().ClientArea->setActiveSubWindow(first);
    else
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);

    QTRY_COMPARE(frame().ClientArea->activeSubWindow(), first);
    QTRY_COMPARE(focused(), first->Edit1);
    // Position 0 is the active window, so the order used for window switching has followed along.
    QCOMPARE(frame().MDIChildren(0), first);
}

void TestTyping::tabVisitsTheWindowsPartsInOrder_data()
{
    QTest::addColumn<bool>("channel");
    QTest::newRow("private window") << false;
    QTest::newRow("channel window") << true;
}

void TestTyping::tabVisitsTheWindowsPartsInOrder()
{
    QFETCH(bool, channel);
    TForm2* joined = joinedChannel("linux");
    QVERIFY(joined);
    ConversationWindow* window = joined;
    // The order expected is conversation, nick list in a channel, input field, button. The field
    // is empty, so Tab finds no nick to complete there and moves on.
    std::vector<QWidget*> parts{joined->Memo1, joined->ListBox1};
    if (!channel) {
        auto* ana = qobject_cast<TForm4*>(receivePrivate("ana", "hola"));
        QVERIFY(ana);
        window = ana;
        parts = {ana->Memo1};
    }
    QTRY_VERIFY(window->InputField() && focused() == window->InputField());
    parts.push_back(window->InputField());
    parts.push_back(channel ? joined->SpeedButton1 : qobject_cast<TForm4*>(window)->SpeedButton1);
    // From the conversation, Tab goes through the window's parts in order and back round.
    parts.front()->setFocus(Qt::OtherFocusReason);
    // The remainder wraps the last step round to the first part. With the three parts of a private
    // window, the expected positions are 1, 2 and 0.
    for (size_t i = 1; i <= parts.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), parts[i % parts.size()]);
    }
}

void TestTyping::clickIntoInactiveConversationKeepsTheKeyboard()
{
    TForm2* first = joinedChannel("uno");
    QVERIFY(first);
    server_->send(":ana!ana@pc PRIVMSG #uno :texto para copiar\r\n");
    QVERIFY(server_->sync());
    TForm2* second = join("dos");
    QVERIFY(second);
    QTRY_COMPARE(focused(), second->Edit1);

    // A click into the conversation of the inactive window, then select all and copy.
    QTest::mouseClick(first->Memo1, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(frame().ClientArea->activeSubWindow(), first);
    // Delivers focus changes that were put off until after the click. A delayed move to the input
    // field would show in the next comparison, which therefore does not retry.
    QCoreApplication::sendPostedEvents();
    // A click into the text is meant for the text, unlike a click on the title bar, which gives
    // the input field the keyboard. Otherwise select all and copy would act on the field.
    QCOMPARE(focused(), first->Memo1);
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(QGuiApplication::clipboard()->text().contains("texto para copiar"),
             qPrintable(QGuiApplication::clipboard()->text()));
}

void TestTyping::restoredWindowGivesTheFieldBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("activated by its title bar") << "click";
    QTest::newRow("activated by Ctrl+Tab") << "ctrl-tab";
}

void TestTyping::restoredWindowGivesTheFieldBack()
{
    QFETCH(QString, how);
    TForm2* first = joinedChannel("uno");
    QVERIFY(first);
    TForm2* second = join("dos");
    QVERIFY(second);
    QTRY_COMPARE(focused(), second->Edit1);
    // Typing in the second window, the user minimizes it, goes to the first and comes back.
    QTest::keyClicks(second->Edit1, "hola");
    second->showMinimized();
    frame().ClientArea->setActiveSubWindow(first);
    QTRY_COMPARE(focused(), first->Edit1);
    if (how == "click")
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 3, 6));
    else
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(frame().ClientArea->activeSubWindow(), second);
    // Activating a minimized window does not restore it. The keyboard has to come back when the
    // window is restored with Ctrl+F5.
    QVERIFY(second->isMinimized());
    QCoreApplication::sendPostedEvents();

    QTest::keyClick(focused(), Qt::Key_F5, Qt::ControlModifier);
    QVERIFY(!second->isMinimized());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(focused(), second->Edit1);
    QTest::keyClicks(focused(), " mundo");
    // Also shows that the caret returned to the end with nothing selected; a selected "hola" would
    // have been replaced by the typed text.
    QCOMPARE(second->Edit1->text(), QStringLiteral("hola mundo"));
}

void TestTyping::findInMinimizedWindowRestoresIt()
{
    TForm2* channel = joinedChannel("uno");
    QVERIFY(channel);
    channel->showMinimized();
    // A minimized window has no visible part to hold the keyboard, so the window itself has it and
    // must handle Ctrl+F.
    QCOMPARE(focused(), channel);
    QTest::keyClick(focused(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!channel->isMinimized());
    // The find field shows, with the keyboard.
    auto* find = qobject_cast<QLineEdit*>(focused());
    QVERIFY(find && find->isVisible());
    // The find field belongs to the conversation, which tells it apart from the input field, also
    // a QLineEdit.
    QVERIFY(channel->Memo1->isAncestorOf(find));
}

void TestTyping::upAndDownBringBackTheLinesSent()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    QLineEdit* field = channel->Edit1;
    QTest::keyClicks(field, "hola");
    QTest::keyClick(field, Qt::Key_Return);
    Paste(field, "uno\ndos"); // each line of a paste is one line sent
    QTest::keyClick(field, Qt::Key_Return);
    // An unfinished line, which going back through the history must keep.
    QTest::keyClicks(field, "borr");

    QStringList seen;
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down,
                              Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(field, key);
        seen.append(field->text());
    }
    // The lines sent were hola, uno and dos. Up walks back from the newest and stops at the
    // oldest; Down returns and ends at the unfinished "borr". One key more at either end changes
    // nothing.
    QCOMPARE(seen, (QStringList{"dos", "uno", "hola", "hola", "uno", "dos", "borr", "borr"}));

    // A recalled line edited and sent goes as edited, and is the newest line after.
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClicks(field, "!");
    QTest::keyClick(field, Qt::Key_Return);
    // The fifth line of the connection waits its turn after the first burst.
    QVERIFY(QTest::qWaitFor(
        [&] { return server_->received.endsWith("PRIVMSG #linux :dos!\r\n"); }, 10000));
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->text(), QString("dos!"));
    QCOMPARE(focused(), field);
}

void TestTyping::tabCompletesTheChannelsNicks()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    // Three of the four begin with "an" when case is ignored, one of them written with a capital.
    for (const QByteArray nick : {"ana", "Andres", "bea", "anibal"})
        server_->send(":" + nick + "!u@h JOIN #linux\r\n");
    server_->send(":anibal!u@h PRIVMSG #linux :hola\r\n");
    QVERIFY(server_->sync());
    QLineEdit* field = channel->Edit1;

    QTest::keyClicks(field, "AN");
    QTest::keyClick(field, Qt::Key_Tab); // the most recent speaker first
    // At the start of the line the nick is followed by a colon and a blank, as when addressing
    // someone. anibal comes first because he spoke last.
    QCOMPARE(field->text(), QString("anibal: "));
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->text(), QString("ana: "));
    // Steps back to the match before, so Tab and Shift+Tab move through the same list.
    QTest::keyClick(field, Qt::Key_Backtab);
    QCOMPARE(field->text(), QString("anibal: "));
    QTest::keyClicks(field, "y b");
    QTest::keyClick(field, Qt::Key_Tab);
    // Typing ended the earlier round, so this Tab completes the word at the caret. In the middle
    // of a line the nick gets no colon.
    QCOMPARE(field->text(), QString("anibal: y bea"));
    QCOMPARE(field->cursorPosition(), field->text().size());
    QCOMPARE(focused(), field);

    // With no match before the caret, Tab moves the keyboard on as before.
    QTest::keyClicks(field, " zz");
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->text(), QString("anibal: y bea zz"));
    // Without a match, Tab must not be swallowed, or the keyboard could not leave a field with
    // text in it.
    QVERIFY(focused() != field);
}

void TestTyping::tabInPrivateWindowCompletesItsNick()
{
    QVERIFY(connectClient());
    auto* peer = qobject_cast<TForm4*>(receivePrivate("Mariano", "hola"));
    QVERIFY(peer);
    QTRY_COMPARE(focused(), peer->Edit1);
    QTest::keyClicks(peer->Edit1, "gracias ma");
    QTest::keyClick(peer->Edit1, Qt::Key_Tab);
    // A private window has no nick list, so the other person's nick is the one to complete. "ma"
    // is replaced by the nick in its own spelling.
    QCOMPARE(peer->Edit1->text(), QString("gracias Mariano"));
    QCOMPARE(focused(), peer->Edit1);
}

void TestTyping::privateMessageWhileNotTyping()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);

    auto* peer = qobject_cast<TForm4*>(receivePrivate("ana", "hola"));
    QVERIFY(peer);
    QTRY_COMPARE(focused(), peer->Edit1);
    // The user answers at once.
    QTest::keyClicks(focused(), "que tal");
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(server_->sync());
    // The answer goes to ana and not to the channel that had the keyboard before the message came.
    QCOMPARE(server_->receivedBeforeSync(), QByteArray("PRIVMSG ana :que tal\r\n"));
    QCOMPARE(Shown(peer), (QStringList{"<ana> hola", "<pepe> que tal"}));
}

void TestTyping::privateMessageWhileTyping()
{
    TForm2* channel = joinedChannel("linux");
    QVERIFY(channel);
    QTest::keyClicks(focused(), "hola a");

    auto* peer = qobject_cast<TForm4*>(receivePrivate("ana", "hola pepe"));
    QVERIFY(peer);
    // Behind the window of the line being typed, which stays active, in front, with the
    // keyboard; Ctrl+Tab goes to the new one next, and its mark tells it is there.
    const QList<SubWindow*> stacked = frame().ClientArea->subWindowList(WindowArea::StackingOrder);
    // In stacking order the topmost window comes last, so the new window has to be directly below
    // the channel.
    QCOMPARE(stacked.mid(stacked.size() - 2), (QList<SubWindow*>{peer, channel}));
    QCOMPARE(frame().ClientArea->activeSubWindow(), channel);
    QCOMPARE(frame().MDIChildren(1), peer);
    QVERIFY(peer->isVisible());
    QCOMPARE(peer->Mark(), ActivityMark::ForUser);
    QCOMPARE(Shown(peer), QStringList{"<ana> hola pepe"});
    // Gives a delayed change of focus the time to happen, since one would carry the rest of the
    // line into the wrong window.
    QTest::qWait(50);
    QCOMPARE(focused(), channel->Edit1);
    QCOMPARE(channel->Edit1->text(), QStringLiteral("hola a"));

    QTest::keyClicks(focused(), " todos");
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(server_->sync());
    QCOMPARE(server_->receivedBeforeSync(), QByteArray("PRIVMSG #linux :hola a todos\r\n"));
    QCOMPARE(peer->Edit1->text(), QString());
    QCOMPARE(Shown(peer), QStringList{"<ana> hola pepe"});

    // Choosing the new window gives it the keyboard.
    QTest::mouseClick(peer, Qt::LeftButton, {}, QPoint(peer->width() / 2, 8));
    QTRY_COMPARE(focused(), peer->Edit1);
}

// ---- captions ----

void TestTyping::captionShownExactly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("caption");
    // Qt treats "[*]" in a window title as the place of the modified mark and does not show it.
    // IRC names may contain it, so a caption set without care would lose these characters.
    QTest::newRow("channel") << "join" << QByteArray("#a[*]b");
    QTest::newRow("channel, two markers") << "join" << QByteArray("#[*][*]x[*]");
    QTest::newRow("private window") << "message" << QByteArray("ana[*]");
    QTest::newRow("renamed private window") << "nick" << QByteArray("[*]ana");
}

void TestTyping::captionShownExactly()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, caption);
    QVERIFY(connectClient());
    ConversationWindow* window = nullptr;
    if (how == "join") {
        // Drops the "#", which join puts back when it looks for the window.
        window = join(QString::fromUtf8(caption.mid(1)));
    } else if (how == "message") {
        window = receivePrivate(caption, "hola");
    } else {
        QVERIFY(receivePrivate("ana", "hola"));
        server_->send(":ana!ana@pc NICK :" + caption + "\r\n");
        QVERIFY(server_->sync());
        // The window is found under its new caption, so the rename itself is checked along with
        // the way it is painted.
        const QList<ConversationWindow*> found = app_->windows(caption);
        window = found.isEmpty() ? nullptr : found.constFirst();
    }
    QVERIFY(window);
    // Compares what is painted and not windowTitle(), which may hold the caption in another form
    // than the one the user sees.
    QCOMPARE(PaintedTitle(window), QString::fromUtf8(caption));
    // A screen reader hears the caption as it is too.
    QCOMPARE(window->accessibleName(), QString::fromUtf8(caption));
    QCOMPARE(window->Conversation()->accessibleName(),
             "Conversación " + QString::fromUtf8(caption));
}

int main(int argc, char** argv)
{
    return RunAppTests<TestTyping>(argc, argv);
}

#include "test_typing.moc"
