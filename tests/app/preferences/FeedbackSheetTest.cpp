// The feedback sheet: the draft across openings, the check boxes a showing
// starts with, the three ways of sending (a local endpoint answering 200 or
// 204, a mail link, the clipboard), closing during a send, and the endpoint
// and mail-link rules.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include "app/editing/EditingSetup.h"
#include "app/preferences/FeedbackSheet.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;
using HandOff = FeedbackSheet::HandOff;

namespace {

// A feedback endpoint on this computer: it keeps each request's body and
// answers with `status`, at once or when told.
class Endpoint : public QObject {
  public:
    // Read when the reply is written, not when the request arrives, so a held request is answered
    // with the value at the time of answer().
    int status = 200;
    bool hold = false;
    QByteArray body;
    // Counts replies already written. received() adds it to the parked sockets, so it stays true
    // after answer() has emptied waiting_.
    int answered = 0;

    // No port is given to listen(), so the system picks a free one and test runs cannot collide;
    // url() reads it back. One newConnection signal can stand for several connections, hence the
    // loop.
    Endpoint() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    // Plain http is accepted by the sheet here only because the host is loopback; see the rows of
    // endpoints_data().
    QString url() const { return u"http://127.0.0.1:%1/feedback"_s.arg(server_.serverPort()); }
    bool received() const { return waiting_.size() + answered > 0; }
    // The list is emptied before the first reply, so each held request is answered once and a
    // second call does nothing.
    void answer() {
        for (QTcpSocket* socket : std::exchange(waiting_, {})) reply(socket);
    }

  private:
    // TCP may deliver a request in pieces, so bytes gather per socket and the method returns until
    // both the header block and the announced body are there. Only then is body set, so a test
    // never sees half a JSON document.
    void read(QTcpSocket* socket) {
        buffers_[socket] += socket->readAll();
        const QByteArray& data = buffers_[socket];
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        // The 15 is the length of "content-length:". For "Content-Length: 42\r" the rest is "
        // 42\r", which trims to 42. Without such a header the length stays 0 and the request
        // counts as complete at the blank line.
        for (const QByteArray& line : data.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 skips the blank line's "\r\n\r\n". With the headers ending at 120 and a length of
        // 42, at least 166 bytes must have arrived.
        if (data.size() < end + 4 + length)
            return;
        body = data.mid(end + 4, length);
        if (hold)
            waiting_.append(socket);
        else
            reply(socket);
    }
    // The empty body and the close tell the client that the response is complete.
    // disconnectFromHost() still writes what is pending before it closes, so the reply is not cut
    // off. One request per connection is therefore enough for buffers_.
    void reply(QTcpSocket* socket) {
        ++answered;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QList<QTcpSocket*> waiting_;
};

// All sheets opened from one setup share its store, which is how a draft left by one sheet reaches
// the next. The setup has a current frame, unlike the bare StoreFixture in
// withoutAFrameThereIsNoSettingsRow().
struct SheetSetup {
    EditingSetup editing{1};
    // Refers into editing, so it must stay declared after it.
    RollStore& store = editing.store;

    // The info map chooses the way of sending: QVFeedbackURL gives a post, QVSupportEmail a mail
    // link, and an empty map the clipboard. The caller owns the sheet and may destroy it early, as
    // closingDuringASend() does.
    std::unique_ptr<FeedbackSheet> open(const QVariantMap& info) {
        auto sheet = std::make_unique<FeedbackSheet>(store, info);
        sheet->show();
        return sheet;
    }
    static void type(FeedbackSheet& sheet, const QString& text) {
        sheet.messageEditor()->setPlainText(text);
    }
};

QPushButton* button(const FeedbackSheet& sheet, const QString& name) { return sheet.findChild<QPushButton*>(name); }

// Returns labels in the fixed order of the names below, not in layout order. Every name is looked
// up and dereferenced, so all five buttons must exist in the sheet even while hidden.
QStringList shownButtons(const FeedbackSheet& sheet) {
    QStringList shown;
    for (const QString& name : {u"copyReportAgain"_s, u"copyAddress"_s, u"cancel"_s, u"send"_s, u"done"_s})
        if (button(sheet, name)->isVisibleTo(&sheet))
            shown << button(sheet, name)->text();
    return shown;
}

}  // namespace

class FeedbackSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // When this check fails, Qt Test runs none of the test functions, so a missing catalogue shows
    // up as one failure here.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void theDraftOutlivesTheSheet() {
        SheetSetup setup;
        auto sheet = setup.open({});
        QVERIFY(!sheet->sendButton()->isEnabled());
        QVERIFY(sheet->settingsBox()->isChecked());
        sheet->kindControl()->setSelection(int(Feedback::Kind::request));
        // Emitted by hand after the selection is set, so that the sheet's handlers run as they
        // would after a click on the control.
        emit sheet->kindControl()->chosen(int(Feedback::Kind::request));
        sheet->areaBox()->setCurrentText(u"Export"_s);
        SheetSetup::type(*sheet, u"Please add a thing"_s);
        sheet->diagnosticsBox()->setChecked(true);
        QVERIFY(sheet->sendButton()->isEnabled());
        // Closes by the keyboard, while later tests call reject() directly; both ways must leave
        // the draft in the store.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QVERIFY(setup.store.feedbackDraft());

        // The first sheet still exists but is hidden. The second one gets the words from the store
        // alone.
        auto again = setup.open({});
        QCOMPARE(again->form().kind, Feedback::Kind::request);
        QCOMPARE(again->areaBox()->currentText(), u"Export"_s);
        QCOMPARE(again->messageEditor()->toPlainText(), u"Please add a thing"_s);
        // Kind, area and message come back, but this box was ticked before closing and is clear
        // again: consent to attach diagnostics is not part of the draft.
        QVERIFY(!again->diagnosticsBox()->isChecked());
        // Not a bug: the frame's settings start unchecked.
        QVERIFY(!again->settingsBox()->isChecked());
        // The row depends on there being a frame and only its tick on the kind. The first showing
        // began as a bug and was ticked; this one begins as a request.
        QVERIFY(again->settingsBox()->isVisibleTo(again.get()));

        // Only spaces: nothing to send, and closing forgets the draft.
        SheetSetup::type(*again, u"  \n "_s);
        QVERIFY(!again->sendButton()->isEnabled());
        again->reject();
        QVERIFY(!setup.store.feedbackDraft());
    }

    void withoutAFrameThereIsNoSettingsRow() {
        StoreFixture fixture;
        FeedbackSheet sheet(fixture.store(), {});
        sheet.show();
        QVERIFY(!sheet.settingsBox()->isVisibleTo(&sheet));
        QVERIFY(!sheet.report().contains(u"Frame: "_s));
    }

    // Follows a whole successful post: sending, thanks, the delayed closing, and a next sheet that
    // starts from the defaults.
    void postedAndTaken() {
        SheetSetup setup;
        Endpoint endpoint;
        const QVariantMap info{{u"QVFeedbackURL"_s, endpoint.url()}};
        auto sheet = setup.open(info);
        QVERIFY(sheet->emailField()->isVisibleTo(sheet.get()));
        QCOMPARE(sheet->sendButton()->text(), u"Send"_s);
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->emailField()->setText(u"me@example.org"_s);
        sheet->send();
        // The event loop has not run since send(), so no answer can have come yet. The QTRY below
        // then runs the loop, which serves both the sheet's request and the endpoint.
        QCOMPARE(sheet->status().value_or(QString()), u"Sending…"_s);
        QTRY_COMPARE(sheet->status().value_or(QString()), u"Thanks, it's sent."_s);
        const QJsonObject posted = QJsonDocument::fromJson(endpoint.body).object();
        QCOMPARE(posted.value(u"message"_s).toString(), u"It broke"_s);
        QCOMPARE(posted.value(u"email"_s).toString(), u"me@example.org"_s);
        // The settings box was never touched. It starts ticked for a bug, so the frame's part is
        // in the posted report.
        QVERIFY(posted.value(u"report"_s).toString().contains(u"Frame: "_s));
        QVERIFY(sheet->isVisible());
        // The thanks stay on screen until the setup's time is moved on by hand, so the test needs
        // no real waiting.
        setup.editing.advance(1000);
        QVERIFY(!sheet->isVisible());
        QVERIFY(!setup.store.feedbackDraft());
        auto next = setup.open(info);
        QCOMPARE(next->form().kind, Feedback::Kind::bug);
        QCOMPARE(next->form().area, u"General"_s);
        QVERIFY(next->form().message.isEmpty());
    }

    void anotherAnswerKeepsEverything() {
        SheetSetup setup;
        Endpoint endpoint;
        // 204 is a success in HTTP, yet the sheet treats it as a failure. A code in the 200 range
        // is not enough to throw the user's words away.
        endpoint.status = 204;
        auto sheet = setup.open({{u"QVFeedbackURL"_s, endpoint.url()}});
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->send();
        QTRY_COMPARE(sheet->status().value_or(QString()), u"Couldn't send. Check your connection and try again."_s);
        QVERIFY(!sheet->sent());
        QCOMPARE(sheet->messageEditor()->toPlainText(), u"It broke"_s);
        sheet->reject();
        QCOMPARE(setup.store.feedbackDraft()->message, u"It broke"_s);
    }

    // The order matters: the request must have arrived, then the sheet closes and is destroyed,
    // and only then comes the answer.
    void closingDuringASend() {
        SheetSetup setup;
        Endpoint endpoint;
        endpoint.hold = true;
        auto sheet = setup.open({{u"QVFeedbackURL"_s, endpoint.url()}});
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->send();
        QTRY_VERIFY(endpoint.received());
        sheet->reject();
        // The outcome is still open at this point, so the draft is kept in case the send fails.
        QVERIFY(setup.store.feedbackDraft());
        // With the sheet gone, the draft can only be cleared by something that outlives it. Code
        // handling the answer must not depend on the sheet.
        sheet.reset();
        endpoint.answer();
        // The report went out: the draft it left behind goes too.
        QTRY_VERIFY(!setup.store.feedbackDraft());
    }

    // https is taken for any host, http only for localhost and 127.0.0.1. Other schemes, text
    // without a scheme and an empty value give no endpoint.
    void endpoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("used");
        QTest::newRow("https") << u"https://example.org/feedback"_s << true;
        QTest::newRow("http elsewhere") << u"http://example.org/feedback"_s << false;
        QTest::newRow("http here") << u"http://localhost:8080/x"_s << true;
        QTest::newRow("http loopback") << u"http://127.0.0.1/x"_s << true;
        QTest::newRow("no url") << u"not a url"_s << false;
        QTest::newRow("ftp") << u"ftp://example.org/x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void endpoints() {
        QFETCH(QString, text);
        QFETCH(bool, used);
        QCOMPARE(FeedbackSheet::endpoint({{u"QVFeedbackURL"_s, text}}).has_value(), used);
    }

    void byMail() {
        SheetSetup setup;
        const QString address = u"help@example.org"_s;
        auto sheet = setup.open({{u"QVSupportEmail"_s, address}});
        QVERIFY(!sheet->emailField()->isVisibleTo(sheet.get()));
        QCOMPARE(sheet->sendButton()->text(), u"Send by Email"_s);
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->send();
        QCOMPARE(sheet->handedOff(), std::optional<HandOff>(HandOff::mailApp));
        // The report goes to the clipboard as well as into the mail body, so it survives a mail
        // app that opens without the text.
        QCOMPARE(QApplication::clipboard()->text(), sheet->report());
        // The scripted opener records links instead of starting a mail app.
        QCOMPARE(setup.editing.fixture.opener.opened.size(), 1);
        const QUrl mail = setup.editing.fixture.opener.opened.front();
        QCOMPARE(mail.scheme(), u"mailto"_s);
        QCOMPARE(mail.path(), address);
        // Spaces and line breaks are percent-encoded in the link, so the values must be fully
        // decoded before they can be compared.
        QCOMPARE(QUrlQuery(mail).queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Orvane bug: General"_s);
        QCOMPARE(QUrlQuery(mail).queryItemValue(u"body"_s, QUrl::FullyDecoded), sheet->report());
        const QString note = sheet->findChild<QLabel*>(u"handOffText"_s)->text();
        QCOMPARE(note.count(address), 2);
        QCOMPARE(shownButtons(*sheet), (QStringList{u"Copy Report Again"_s, u"Copy Address"_s, u"Done"_s}));

        button(*sheet, u"copyAddress"_s)->click();
        // Copying the address replaces the report on the clipboard, which is why the status text
        // points to Copy Report Again.
        QCOMPARE(QApplication::clipboard()->text(), address);
        QCOMPARE(sheet->status().value_or(QString()),
                 address + u" is copied. Copy Report Again puts the report back on the clipboard."_s);
        button(*sheet, u"copyReportAgain"_s)->click();
        QCOMPARE(QApplication::clipboard()->text(), sheet->report());
        QCOMPARE(sheet->status().value_or(QString()), u"The report is copied again."_s);
        button(*sheet, u"done"_s)->click();
        // Handed off is not sent: the words stay.
        QCOMPARE(setup.store.feedbackDraft()->message, u"It broke"_s);
    }

    // Nothing on the desktop takes the mail link: the note says that no
    // email app is set up, and the report is on the clipboard.
    void noMailApp() {
        SheetSetup setup;
        setup.editing.fixture.opener.opens = false;
        const QString address = u"help@example.org"_s;
        auto sheet = setup.open({{u"QVSupportEmail"_s, address}});
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->send();
        // The link is still tried once; the refusal by the opener is what turns the result into
        // noMailApp.
        QCOMPARE(setup.editing.fixture.opener.opened.size(), 1);
        QCOMPARE(sheet->handedOff(), std::optional<HandOff>(HandOff::noMailApp));
        QCOMPARE(QApplication::clipboard()->text(), sheet->report());
        QCOMPARE(sheet->findChild<QLabel*>(u"handOffText"_s)->text(),
                 FeedbackSheet::handOffText(HandOff::noMailApp, address));
        QVERIFY(sheet->findChild<QLabel*>(u"handOffText"_s)->text().startsWith(u"No email app is set up"_s));
    }

    void toTheClipboardOnly() {
        SheetSetup setup;
        auto sheet = setup.open({});
        QCOMPARE(sheet->sendButton()->text(), u"Copy Report"_s);
        SheetSetup::type(*sheet, u"It broke"_s);
        sheet->send();
        QCOMPARE(sheet->handedOff(), std::optional<HandOff>(HandOff::clipboardOnly));
        QCOMPARE(QApplication::clipboard()->text(), sheet->report());
        QVERIFY(setup.editing.fixture.opener.opened.isEmpty());
        // Without an address there is nothing for Copy Address to copy, so the button is hidden.
        QCOMPARE(shownButtons(*sheet), (QStringList{u"Copy Report Again"_s, u"Done"_s}));
        QCOMPARE(FeedbackSheet::handOffText(HandOff::clipboardOnly, QString()),
                 u"The report is copied to the clipboard. Paste it (Ctrl+V) into an email or message to the Orvane "
                 u"team."_s);
    }

    // Works on the static mailLink() alone, without a sheet or store. A mail link is passed to
    // another program, so its encoded size has to stay bounded.
    void aLongCrashReportStaysOutOfTheMail() {
        Feedback::Form form;
        form.message = u"It crashed"_s;
        form.crashReport = Feedback::CrashReport{u"Orvane.crash"_s, QString(150'000, u'x')};
        const QUrl link = FeedbackSheet::mailLink(u"help@example.org"_s, form, u"versions"_s, std::nullopt);
        // A crash report of 150,000 characters would by itself exceed this limit, so the check
        // fails if the text is put in the link.
        QVERIFY(link.toEncoded().size() < 100'000);
        const QString body = QUrlQuery(link).queryItemValue(u"body"_s, QUrl::FullyDecoded);
        QVERIFY(body.endsWith(u"(The crash report is on the clipboard.)"_s));
        QVERIFY(body.startsWith(u"[Bug · General]\n\nIt crashed"_s));

        // The same form with a short crash report: now the text itself ends the body and the
        // clipboard note is gone.
        form.crashReport->text = u"short"_s;
        const QUrl whole = FeedbackSheet::mailLink(u"help@example.org"_s, form, u"versions"_s, std::nullopt);
        QVERIFY(QUrlQuery(whole).queryItemValue(u"body"_s, QUrl::FullyDecoded).endsWith(u":\nshort"_s));
    }

    void attachingAndRemovingACrashReport() {
        SheetSetup setup;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Orvane-1.crash"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("frame 1 in /home/someone/lib.so\n");
        file.close();
        auto sheet = setup.open({});
        // The answer has to be queued before attachCrashReport() opens its panel.
        setup.editing.fixture.dialogs.then(ScriptedDialogs::Answer::files({path}));
        sheet->attachCrashReport();
        QVERIFY(sheet->form().crashReport);
        // The user name in the home path is replaced when the file is attached, so the form, the
        // text shown and the report below all carry the replaced version.
        QCOMPARE(sheet->form().crashReport->text, u"frame 1 in /home/USER/lib.so\n"_s);
        QCOMPARE(sheet->findChild<QPlainTextEdit*>(u"crashReportText"_s)->toPlainText(),
                 sheet->form().crashReport->text);
        // The heading names the file without its folder, which keeps the path of the temporary
        // folder out of the report.
        QVERIFY(sheet->report().endsWith(u"Crash report (Orvane-1.crash):\nframe 1 in /home/USER/lib.so\n"_s));
        const auto panels = setup.editing.fixture.dialogs.askedOf<FilesPanel>();
        QCOMPARE(panels.front().button, u"Attach"_s);
        button(*sheet, u"removeCrashReport"_s)->click();
        QVERIFY(!sheet->form().crashReport);
        QVERIFY(!sheet->report().contains(u"Crash report"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FeedbackSheetTest)
#include "FeedbackSheetTest.moc"
