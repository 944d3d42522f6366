/*
 * Shows the feedback form and sends the report one of three ways: posted to a configured endpoint,
 * handed to the mail app, or just copied. The controls write into form_, and sync() derives what
 * is visible, enabled and labelled from form_, status_ and handedOff_, so a handler changes those
 * and then calls it. A posted report is answered later, possibly after the sheet has gone, so that
 * request belongs to the window or the application and reaches the sheet through a guarded
 * pointer. Closing passes through done(), which keeps unsent text as a draft in the store for the
 * next sheet.
 */
#include "app/preferences/FeedbackSheet.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/preferences/CrashReports.h"
#include "app/services/AppConfig.h"
#include "app/services/Clock.h"
#include "app/services/Dialogs.h"
#include "app/services/Opener.h"
#include "app/services/UserHome.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using Feedback::Kind;

namespace {

// Measured in bytes of the encoded link, where one character may take several: "é" becomes %C3%A9,
// six bytes.
constexpr qsizetype largestMailLink = 100'000;
const QString failedSend = u"Couldn't send. Check your connection and try again."_s;

QString loginName() {
    // The account database comes first, as USER is only an environment variable and may say
    // something else. The name is copied out at once, because getpwuid() may reuse its storage on
    // the next call.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString supportAddress(const QVariantMap& info) { return AppConfig::string(u"QVSupportEmail", info); }

QString placeholderFor(Kind kind) {
    switch (kind) {
        case Kind::bug:
            return u"What happened, and what did you expect? Steps to make it happen again help a lot."_s;
        case Kind::request:
            return u"What would you like Orvane to do?"_s;
        case Kind::question:
            return u"What would you like to know?"_s;
    }
    return {};
}

// A text area on the window colour with a thin outline, as the message and
// the crash report are shown.
void boxed(QPlainTextEdit* editor) {
    editor->setFrameShape(QFrame::NoFrame);
    editor->setStyleSheet(u"QPlainTextEdit{background:%1;border:1px solid %2;border-radius:6px;padding:6px;}"_s.arg(
        Theme::window().name(QColor::HexArgb), Theme::stroke().name(QColor::HexArgb)));
}

// The note after a hand-off: accent at 12 % behind a clipboard symbol and
// the text.
class HandOffNote : public QWidget {
  public:
    // label is the sheet's own pointer, passed by reference and filled in here, so the sheet can
    // set the text later without knowing the note's layout. The label is a child of the note and
    // lives as long as it does.
    explicit HandOffNote(QLabel*& label, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(8);
        row->addWidget(symbolLabel(u"doc.on.clipboard", 14, Theme::accent(), this), 0, Qt::AlignTop);
        label = textLabel(QString(), 12, Theme::text(), this);
        label->setObjectName(u"handOffText"_s);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 1);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::accent();
        fill.setAlphaF(0.12F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

}  // namespace

// The draft is restored before the controls are made, so they start with its values. sync() comes
// last because it touches widgets from the whole layout and needs them to exist.
FeedbackSheet::FeedbackSheet(RollStore& store, QVariantMap info, QWidget* parent)
    : QDialog(parent), store_(store), info_(std::move(info)) {
    setObjectName(u"feedbackSheet"_s);
    setWindowTitle(u"Send Feedback"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(520);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);

    // A draft holds only the kind, area, message and email. An attached crash report and the two
    // checkboxes start afresh with each sheet.
    if (const std::optional<FeedbackDraft>& draft = store_.feedbackDraft()) {
        form_.kind = Feedback::kindNamed(draft->kind);
        form_.area = draft->area;
        form_.message = draft->message;
        form_.email = draft->email;
    }
    // Worked out once, here: choosing another kind later leaves the tick as it is.
    form_.includeSettings = store_.frame() != nullptr && form_.kind == Kind::bug;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->addWidget(textLabel(u"Send Feedback"_s, 18, Theme::text(), this, QFont::DemiBold));
    QLabel* intro = textLabel(u"Report a bug or ask for something you'd like. Your photos are never attached. The "
                              u"Orvane and system versions are included."_s,
                              12, Theme::secondary(), this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    QList<Segmented::Option> kinds;
    // The options carry the enum's integers, and the handler below casts them back unchecked, so
    // an option must not have a value outside Kind.
    for (Kind kind : {Kind::bug, Kind::request, Kind::question}) kinds.append({int(kind), Feedback::kindText(kind)});
    kind_ = new Segmented(kinds, int(form_.kind), this);
    kind_->setObjectName(u"feedbackKind"_s);
    connect(kind_, &Segmented::chosen, this, [this](const QVariant& value) {
        form_.kind = static_cast<Kind>(value.toInt());
        sync();
    });
    column->addWidget(kind_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto label = [this](const QString& text) {
        QLabel* part = textLabel(text, 13, Theme::text(), this);
        part->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return part;
    };
    grid->addWidget(label(u"Area"_s), 0, 0);
    area_ = new QComboBox(this);
    area_->setObjectName(u"feedbackArea"_s);
    area_->setFont(Theme::font(13));
    area_->addItems(Feedback::areas());
    // A draft may name an area that isn't in the list. Without an entry of its own,
    // setCurrentText() would find nothing and the box would show the first area while the form
    // held another.
    if (!Feedback::areas().contains(form_.area))
        area_->addItem(form_.area);
    area_->setCurrentText(form_.area);
    // Connected only now: filling the box makes the first area current, and an earlier connection
    // would let that overwrite the restored one.
    connect(area_, &QComboBox::currentTextChanged, this, [this](const QString& area) { form_.area = area; });
    grid->addWidget(area_, 0, 1, Qt::AlignLeft);

    QLabel* emailLabel = label(u"Your email"_s);
    emailLabel->setObjectName(u"emailLabel"_s);
    grid->addWidget(emailLabel, 1, 0);
    email_ = new QLineEdit(form_.email, this);
    email_->setObjectName(u"feedbackEmail"_s);
    email_->setFont(Theme::font(13));
    email_->setPlaceholderText(u"Optional, if you'd like a reply"_s);
    email_->setToolTip(u"Only used to reply to this report. Leave it empty if you don't need an answer."_s);
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& text) { form_.email = text; });
    grid->addWidget(email_, 1, 1);

    diagnostics_ = new QCheckBox(u"Include my computer's model, processor and graphics"_s, this);
    diagnostics_->setObjectName(u"includeDiagnostics"_s);
    diagnostics_->setFont(Theme::font(13));
    diagnostics_->setToolTip(u"Orvane's version and the system's version are always in the report: they say "
                             u"nothing about you. This adds your computer's model, its processor and its graphics "
                             u"processor. Nothing else."_s);
    connect(diagnostics_, &QCheckBox::toggled, this, [this](bool on) { form_.includeDiagnostics = on; });
    grid->addWidget(diagnostics_, 2, 1);

    settings_ = new QCheckBox(u"Include this frame's file name and edit settings (not the photo)"_s, this);
    settings_->setObjectName(u"includeSettings"_s);
    settings_->setFont(Theme::font(13));
    settings_->setChecked(form_.includeSettings);
    settings_->setToolTip(u"Adds the file name and the frame's settings as text, so the look can be reproduced. The "
                          u"photo itself is never sent."_s);
    connect(settings_, &QCheckBox::toggled, this, [this](bool on) { form_.includeSettings = on; });
    grid->addWidget(settings_, 3, 1);

    crashRow_ = new QWidget(this);
    auto* crashLine = new QHBoxLayout(crashRow_);
    crashLine->setContentsMargins(0, 0, 0, 0);
    crashLine->setSpacing(8);
    auto* attach = new QPushButton(u"Attach Crash Report…"_s, crashRow_);
    attach->setObjectName(u"attachCrashReport"_s);
    attach->setToolTip(u"If Orvane quit unexpectedly: choose its report (named “Orvane…”). You see what it says "
                       u"before it's sent."_s);
    connect(attach, &QPushButton::clicked, this, &FeedbackSheet::attachCrashReport);
    crashLine->addWidget(attach);
    crashName_ = new ElidedLabel(QString(), Qt::ElideMiddle, crashRow_);
    crashName_->setObjectName(u"crashReportName"_s);
    crashName_->setFont(Theme::font(11));
    setTextColour(crashName_, Theme::secondary());
    crashLine->addWidget(crashName_, 1);
    removeCrash_ = new QPushButton(u"Remove"_s, crashRow_);
    removeCrash_->setObjectName(u"removeCrashReport"_s);
    removeCrash_->setFlat(true);
    removeCrash_->setFont(Theme::font(11));
    removeCrash_->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    setTextColour(removeCrash_, Theme::accent());
    connect(removeCrash_, &QPushButton::clicked, this, [this] {
        form_.crashReport.reset();
        sync();
    });
    crashLine->addWidget(removeCrash_);
    grid->addWidget(crashRow_, 4, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    message_ = new QPlainTextEdit(form_.message, this);
    message_->setObjectName(u"feedbackMessage"_s);
    message_->setFont(Theme::font(13));
    message_->setFixedHeight(150);
    // Tab moves to the next control instead of typing a tab into the message.
    message_->setTabChangesFocus(true);
    boxed(message_);
    // Send is enabled only while the message has text, so sync() runs at every change of it. Work
    // added to sync() is repeated that often.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        form_.message = message_->toPlainText();
        sync();
    });
    column->addWidget(message_);

    crashPreview_ = new QWidget(this);
    auto* previewColumn = new QVBoxLayout(crashPreview_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(4);
    previewColumn->addWidget(textLabel(u"The crash report as it will be sent (your user name is replaced with "
                                       u"“USER”):"_s,
                                       10, Theme::secondary(), crashPreview_));
    crashText_ = new QPlainTextEdit(crashPreview_);
    crashText_->setObjectName(u"crashReportText"_s);
    crashText_->setReadOnly(true);
    crashText_->setFixedHeight(110);
    crashText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    crashText_->setFont(mono);
    boxed(crashText_);
    previewColumn->addWidget(crashText_);
    column->addWidget(crashPreview_);

    statusLine_ = textLabel(QString(), 11, Theme::secondary(), this);
    statusLine_->setObjectName(u"feedbackStatus"_s);
    statusLine_->setWordWrap(true);
    column->addWidget(statusLine_);

    handOffNote_ = new HandOffNote(handOffLabel_, this);
    handOffNote_->setObjectName(u"handOffNote"_s);
    column->addWidget(handOffNote_);

    auto* buttons = new QHBoxLayout;
    copyAgain_ = new QPushButton(u"Copy Report Again"_s, this);
    copyAgain_->setObjectName(u"copyReportAgain"_s);
    copyAgain_->setToolTip(u"Copies the report again, to paste into an email or message."_s);
    connect(copyAgain_, &QPushButton::clicked, this, &FeedbackSheet::copyReport);
    buttons->addWidget(copyAgain_);
    copyAddress_ = new QPushButton(u"Copy Address"_s, this);
    copyAddress_->setObjectName(u"copyAddress"_s);
    copyAddress_->setToolTip(u"Copies "_s + supportAddress(info_) + u", to paste into your email's To field."_s);
    connect(copyAddress_, &QPushButton::clicked, this, &FeedbackSheet::copyAddress);
    buttons->addWidget(copyAddress_);
    buttons->addStretch(1);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setObjectName(u"cancel"_s);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    send_ = new QPushButton(this);
    send_->setObjectName(u"send"_s);
    connect(send_, &QPushButton::clicked, this, &FeedbackSheet::send);
    buttons->addWidget(send_);
    done_ = new QPushButton(u"Done"_s, this);
    done_->setObjectName(u"done"_s);
    done_->setToolTip(u"Closes this window. What you wrote stays here until you quit Orvane, in case no email went "
                      u"out."_s);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    column->addLayout(buttons);

    sync();
    message_->setFocus();
}

// No result means there is nowhere to post to, and the sheet falls back to mail or the clipboard.
// An address that is malformed, lacks a host or uses an unaccepted scheme counts as none instead
// of showing an error.
std::optional<QUrl> FeedbackSheet::endpoint(const QVariantMap& info) {
    const QString text = AppConfig::string(u"QVFeedbackURL", info);
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == u"https"_s)
        return url;
    // Plain http would carry the address and the crash report in the clear:
    // only to this computer.
    const QHostAddress host(url.host());
    // A host name isn't a numeric address and gives a null QHostAddress, so localhost is compared
    // by name; numeric hosts go through isLoopback().
    if (url.scheme() == u"http"_s && (url.host() == u"localhost"_s || (!host.isNull() && host.isLoopback())))
        return url;
    return std::nullopt;
}

QUrl FeedbackSheet::mailLink(const QString& address, const Feedback::Form& form, const QString& diagnostics,
                             const std::optional<QString>& frame) {
    auto link = [&](const QString& body) {
        QUrl url;
        url.setScheme(u"mailto"_s);
        url.setPath(address);
        QUrlQuery query;
        // QUrlQuery takes its items already percent-encoded. Encoding them first keeps an & or #
        // in the message from being read as part of the link: "a&b" goes in as a%26b.
        query.addQueryItem(u"subject"_s, QString::fromUtf8(QUrl::toPercentEncoding(Feedback::subject(form))));
        query.addQueryItem(u"body"_s, QString::fromUtf8(QUrl::toPercentEncoding(body)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        return url;
    };
    QUrl url = link(Feedback::reportText(form, diagnostics, frame));
    // A link over the limit loses only the crash report, and its text then points to the
    // clipboard, so the caller must have copied the full report before opening it. Without a crash
    // report there is nothing to drop, and the link is returned at whatever length it has.
    if (url.toEncoded().size() <= largestMailLink || !form.crashReport)
        return url;
    Feedback::Form shorter = form;
    shorter.crashReport.reset();
    return link(Feedback::reportText(shorter, diagnostics, frame) + u"\n\n(The crash report is on the clipboard.)"_s);
}

QString FeedbackSheet::handOffText(HandOff handOff, const QString& address) {
    const QString to = address.isEmpty() ? u"us"_s : address;
    switch (handOff) {
        case HandOff::mailApp:
            return u"Your email app should now show a new email to "_s + to +
                   u" with the report in it: check it and send it from there. The report is also copied to the "
                   u"clipboard. If no email appears (for example, if you use webmail in a browser), write a new "
                   u"email to "_s +
                   to + u" and paste the report into it (Ctrl+V)."_s;
        case HandOff::noMailApp:
            return u"No email app is set up on this computer, so the report is copied to the clipboard instead. "
                   u"Write a new email to "_s +
                   to + u" (Gmail, iCloud or any other) and paste the report into it (Ctrl+V)."_s;
        case HandOff::clipboardOnly:
            return u"The report is copied to the clipboard. Paste it (Ctrl+V) into an email or message to the Orvane "
                   u"team."_s;
    }
    return {};
}

QString FeedbackSheet::diagnosticsText() const {
    // computerDetails() is called only with the box ticked; otherwise the details aren't even
    // collected.
    return Feedback::diagnosticsLine(
        info_, form_.includeDiagnostics ? std::optional<QString>(Feedback::computerDetails()) : std::nullopt);
}

std::optional<QString> FeedbackSheet::frameText() const {
    const std::shared_ptr<Frame> frame = store_.frame();
    // The frame is checked again because it may have gone since the box was ticked: the checkbox
    // is hidden then, but form_ still says true.
    if (!form_.includeSettings || !frame)
        return std::nullopt;
    return Feedback::frameBlock(frame->fileName(),
                                QString::fromStdString(CorvelCore::settingsToJson(frame->settings())));
}

QString FeedbackSheet::report() const { return Feedback::reportText(form_, diagnosticsText(), frameText()); }

void FeedbackSheet::setStatus(std::optional<QString> status) {
    status_ = std::move(status);
    sync();
}

// Brings the sheet in line with its state in one of two stages: Cancel and Send before a hand-off,
// Done and the copy buttons after it. A posted report leaves handedOff_ empty, so the sheet stays
// in the first stage until it closes.
void FeedbackSheet::sync() {
    const bool hasEndpoint = endpoint(info_).has_value();
    const QString address = supportAddress(info_);
    email_->setVisible(hasEndpoint);
    // The label is looked up by its object name, so the name given in the constructor must stay
    // the same; the lookup would otherwise yield null.
    findChild<QLabel*>(u"emailLabel"_s)->setVisible(hasEndpoint);
    settings_->setVisible(store_.frame() != nullptr);

    crashName_->setVisible(form_.crashReport.has_value());
    removeCrash_->setVisible(form_.crashReport.has_value());
    crashPreview_->setVisible(form_.crashReport.has_value());
    if (form_.crashReport) {
        // The cast holds because the constructor makes crashName_ an ElidedLabel.
        static_cast<ElidedLabel*>(crashName_)->setFullText(form_.crashReport->name);
        // Setting the text again would throw away the preview's scroll position and selection, and
        // sync() runs while the user types the message.
        if (crashText_->toPlainText() != form_.crashReport->text)
            crashText_->setPlainText(form_.crashReport->text);
    }
    message_->setPlaceholderText(placeholderFor(form_.kind));

    statusLine_->setText(status_.value_or(QString()));
    statusLine_->setVisible(status_.has_value());
    handOffNote_->setVisible(handedOff_.has_value());
    if (handedOff_)
        handOffLabel_->setText(handOffText(*handedOff_, address));

    const bool after = handedOff_.has_value();
    copyAgain_->setVisible(after);
    copyAddress_->setVisible(after && !address.isEmpty());
    cancel_->setVisible(!after);
    send_->setVisible(!after);
    done_->setVisible(after);
    // The same order of choice as in send(): endpoint, then support address, then clipboard. The
    // button promises what send() will do, so the two have to change together.
    if (hasEndpoint) {
        send_->setText(u"Send"_s);
        send_->setToolTip(u"Sends the report to the Orvane team."_s);
    } else if (!address.isEmpty()) {
        send_->setText(u"Send by Email"_s);
        send_->setToolTip(u"Opens an email to Orvane's support address with the report, and copies it too in case "
                          u"no mail app is set up."_s);
    } else {
        send_->setText(u"Copy Report"_s);
        send_->setToolTip(u"Copies the report, to paste into an email or message."_s);
    }
    send_->setEnabled(!form_.message.trimmed().isEmpty());
    // Enter presses the default button, so the role moves from Send to Done at the hand-off, along
    // with their visibility.
    send_->setDefault(!after);
    done_->setDefault(after);
    // The width is fixed, so this changes only the height as rows, preview and notes come and go.
    adjustSize();
}

// Without an endpoint the hand-off is finished when this returns. With one, the request is only
// started here and its outcome arrives in the finished handler.
void FeedbackSheet::send() {
    if (form_.message.trimmed().isEmpty())
        return;
    const std::optional<QUrl> target = endpoint(info_);
    if (!target) {
        const QString text = report();
        // The full report is copied before the link is tried: mailLink() may leave the crash
        // report out and refer to the clipboard, and if no app takes the link, this copy is what
        // the user pastes.
        QApplication::clipboard()->setText(text);
        // Cleared directly rather than through setStatus(), so the sheet is synced once, after
        // handedOff_ is set.
        status_.reset();
        const QString address = supportAddress(info_);
        if (address.isEmpty()) {
            handedOff_ = HandOff::clipboardOnly;
        } else {
            const QUrl link = mailLink(address, form_, diagnosticsText(), frameText());
            // No email app took the link: the note says so.
            const bool taken = link.isValid() && store_.services().opener.open(link);
            handedOff_ = taken ? HandOff::mailApp : HandOff::noMailApp;
        }
        sync();
        return;
    }

    QNetworkRequest request(*target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    // After 60 seconds without data moving, Qt ends the request with an error, which the handler
    // shows as a failed send.
    request.setTransferTimeout(60'000);
    const QString text = report();
    const QByteArray body = Feedback::reportJson(form_, diagnosticsText(), text);
    // The send outlives the sheet: closing it does not cancel the request.
    QObject* owner = parentWidget() ? static_cast<QObject*>(parentWidget()) : static_cast<QObject*>(qApp);
    // The manager is also the context of the connection below, so the handler still runs after the
    // sheet has been deleted. With the sheet as context it would be dropped, and the draft would
    // stay although the report had gone out.
    auto* network = new QNetworkAccessManager(owner);
    QNetworkReply* reply = network->post(request, body);
    setStatus(u"Sending…"_s);
    // A copy of what was posted, because the form can still be edited while the request runs.
    const FeedbackDraft sending{Feedback::kindText(form_.kind), form_.area, form_.message, form_.email};
    // The handler must reach the sheet only through guard, which turns null when the sheet is
    // deleted. The store is captured by reference and has to outlive the request.
    connect(reply, &QNetworkReply::finished, network,
            [reply, network, guard = QPointer<FeedbackSheet>(this), &store = store_, sending] {
                const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Only status 200 counts as sent: a 204 is no network error, yet it ends as a
                // failed send.
                const bool taken = reply->error() == QNetworkReply::NoError && code == 200;
                // Both are deleted later, not here: the reply is still emitting its signal, and
                // this handler hangs on the manager.
                reply->deleteLater();
                network->deleteLater();
                FeedbackSheet* sheet = guard.data();
                if (!sheet) {
                    // Closed meanwhile: what it kept as a draft has gone out.
                    const std::optional<FeedbackDraft>& draft = store.feedbackDraft();
                    // The draft may have been rewritten since the post, so it is dropped only when
                    // all four parts equal what was sent.
                    if (taken && draft && draft->kind == sending.kind && draft->area == sending.area &&
                        draft->message == sending.message && draft->email == sending.email)
                        store.setFeedbackDraft(std::nullopt);
                    return;
                }
                if (!taken) {
                    sheet->setStatus(failedSend);
                    return;
                }
                // Has to be set before the sheet closes: done() reads it to drop the draft instead
                // of keeping text that has gone out.
                sheet->sent_ = true;
                sheet->setStatus(u"Thanks, it's sent."_s);
                // The thanks stay readable for a second. The user may close the sheet within that
                // time, so guard is checked again.
                store.services().clock.schedule(std::chrono::seconds(1), [guard] {
                    if (FeedbackSheet* still = guard.data())
                        still->accept();
                });
            });
}

void FeedbackSheet::copyReport() {
    // The report is built anew from form_, so changes made after the hand-off are in this copy.
    QApplication::clipboard()->setText(report());
    setStatus(u"The report is copied again."_s);
}

void FeedbackSheet::copyAddress() {
    const QString address = supportAddress(info_);
    QApplication::clipboard()->setText(address);
    // The address has just replaced the report on the clipboard, so the status says how to get the
    // report back.
    setStatus(address + u" is copied. Copy Report Again puts the report back on the clipboard."_s);
}

void FeedbackSheet::attachCrashReport() {
    FilesPanel panel;
    panel.message = u"Choose Orvane's crash report (its name starts with “Orvane”)"_s;
    panel.directory = CrashReports::folder();
    panel.nameFilters = QStringList{u"Crash reports (*.crash *.ips)"_s};
    panel.button = u"Attach"_s;
    const QStringList files = store_.services().dialogs.chooseFiles(panel);
    // Nothing chosen: a report attached earlier stays attached.
    if (files.isEmpty())
        return;
    std::expected<Feedback::CrashReport, QString> read =
        Feedback::readCrashReport(files.front(), loginName(), UserHome::real());
    // A failed read shows the reason and leaves form_ alone, so an earlier attachment survives it.
    if (!read) {
        setStatus(read.error());
        return;
    }
    form_.crashReport = std::move(*read);
    sync();
}

// Both accept() and reject() end here, so the draft is settled whichever way the sheet closes.
// After a hand-off sent_ is still false and the text is kept, as nothing tells whether the email
// went out; a blank message clears the draft.
void FeedbackSheet::done(int result) {
    if (sent_ || form_.message.trimmed().isEmpty())
        store_.setFeedbackDraft(std::nullopt);
    else
        store_.setFeedbackDraft(FeedbackDraft{Feedback::kindText(form_.kind), form_.area, form_.message, form_.email});
    QDialog::done(result);
}

namespace {
// The getter, the setter and the change signal must belong to the same flag of the store.
constexpr SheetFlag feedbackFlag{&RollStore::showFeedback, &RollStore::setShowFeedback,
                                 &RollStore::showFeedbackChanged};
}  // namespace

void FeedbackSheet::follow(RollStore& store, QWidget* window) {
    // Each call of the factory makes a new sheet, so text typed in an earlier one comes back only
    // through the store's draft. The window becomes the parent, and with that the owner of a post
    // still running after the sheet closes.
    presentWhileSet(store, window, feedbackFlag,
                    [&store, window] { return new FeedbackSheet(store, AppConfig::infoList(), window); });
}
