/*
 * Turns a filled-in form into the text and the JSON that leave the application, and prepares a
 * crash file for attaching. The file is read, checked as UTF-8, redacted and then capped before it
 * enters the form. The caller builds the diagnostics line and the frame block; reportText() joins
 * them with the form, and reportJson() takes that finished text as one of its fields, so the plain
 * report comes first. The form's include switches aren't read here: the caller honours them by
 * what it passes in.
 */
#include "app/preferences/FeedbackReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTextBoundaryFinder>

#include "app/services/AppConfig.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// Counted in user-perceived characters, so an emoji made of several code points uses up one.
constexpr qsizetype largestReport = 200'000;

// The first line of a small system file, trimmed; empty when unreadable.
QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

// The processor's maker as the kernel reports it ("GenuineIntel",
// "AuthenticAMD", …); empty when it doesn't.
QString processorVendor() {
    QFile file(u"/proc/cpuinfo"_s);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (int lines = 0; lines < 200 && !file.atEnd(); ++lines) {
        const QString line = QString::fromUtf8(file.readLine(4096));
        if (line.startsWith(u"vendor_id"_s) || line.startsWith(u"CPU implementer"_s))
            return line.section(u':', 1).trimmed();
    }
    return {};
}

// `prefix` as a pattern whose slashes may each come escaped.
QString slashes(QStringView path) {
    // Each part is escaped, so a dot in a folder name matches only a dot. The root has no parts
    // and gives an empty pattern.
    QString pattern;
    for (const QString& part : path.toString().split(u'/', Qt::SkipEmptyParts))
        pattern += uR"((?:\\)?/)"_s + QRegularExpression::escape(part);
    return pattern;
}

// The first group of the pattern is the path in front of the name: \1 puts it back, and whatever
// matched after it becomes USER.
QString replaced(QString text, const QString& pattern) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return text;
    return text.replace(expression, u"\\1USER"_s);
}

}  // namespace

namespace Feedback {

QString kindText(Kind kind) {
    switch (kind) {
        case Kind::bug:
            return u"Bug"_s;
        case Kind::request:
            return u"Request"_s;
        case Kind::question:
            return u"Question"_s;
    }
    return {};
}

Kind kindNamed(const QString& text) {
    for (Kind kind : {Kind::bug, Kind::request, Kind::question})
        if (kindText(kind) == text)
            return kind;
    return Kind::bug;
}

const QStringList& areas() {
    static const QStringList names{u"General"_s,           u"Conversion Quality"_s, u"Camera Compatibility"_s,
                                   u"Capture / Tethering"_s, u"Editing"_s,          u"Library / Catalog"_s,
                                   u"Export"_s,            u"Performance"_s};
    return names;
}

QString systemName(const QString& product, const QString& kernel) {
    if (product.isEmpty())
        return u"Linux "_s + kernel;
    // "Debian GNU/Linux 12 (bookworm)" says Linux itself; "Ubuntu 24.04 LTS" doesn't.
    if (product.contains(u"Linux"_s, Qt::CaseInsensitive))
        return product;
    return u"Linux "_s + product;
}

QString versionsLine(const QVariantMap& info) {
    return u"Orvane "_s + AppConfig::string(u"CFBundleShortVersionString", info) + u" ("_s +
           AppConfig::string(u"CFBundleVersion", info) + u") · "_s +
           systemName(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

QString computerDetails() {
    QStringList model;
    // An unreadable or empty file adds no part, so a vendor without a product name stands alone
    // with no stray space.
    for (const QString& part : {firstLine(u"/sys/devices/virtual/dmi/id/sys_vendor"_s),
                                firstLine(u"/sys/devices/virtual/dmi/id/product_name"_s)})
        if (!part.isEmpty())
            model << part;
    const std::optional<std::string> gpu = CorvelCore::gpuName();
    const QString graphics = gpu ? QString::fromStdString(*gpu) : u"no GPU (CPU rendering)"_s;
    return model.join(u' ') + u" ("_s + processorVendor() + u") · "_s + graphics;
}

QString diagnosticsLine(const QVariantMap& info, const std::optional<QString>& details) {
    const QString versions = versionsLine(info);
    return details ? versions + u" · "_s + *details : versions;
}

QString redacted(const QString& text, const QString& home) {
    // This pass needs no knowledge of the user: "/home/me/a.tif" becomes "/home/USER/a.tif". The
    // name ends at a slash, a backslash, white space or a quote.
    QString result = replaced(text, uR"(((?:\\)?/(?:Users|home)(?:\\)?/)[^/\\\s"']+)"_s);
    const QString clean = QDir::cleanPath(home);
    const qsizetype cut = clean.lastIndexOf(u'/');
    // An empty home has no slash and the root has no name after its slash; both skip the second
    // pass.
    if (cut >= 0 && cut + 1 < clean.size()) {
        const QString parent = clean.left(cut);
        const QString name = clean.mid(cut + 1);
        // With the home "/srv/people/me" this finds "/srv/people/me/x". It leaves
        // "/srv/people/meg" alone, since the name must end there, and "/mnt/srv/people/me" too,
        // since the match mustn't begin in the middle of a longer path.
        const QString pattern = uR"x((?<![\w.-])()x"_s + slashes(parent) + uR"x((?:\\)?/))x"_s +
                                QRegularExpression::escape(name) + uR"x((?![^/\\\s"']))x"_s;
        result = replaced(result, pattern);
    }
    return result;
}

QString capped(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1) {
        // A text of exactly 200,000 characters reaches the limit with end equal to its size and is
        // returned whole; with one more it is cut. Cutting at a grapheme boundary keeps surrogate
        // pairs and combining marks together.
        if (++characters == largestReport) {
            const qsizetype end = finder.position();
            if (end < text.size())
                return text.left(end) + u"\n… (cut short)"_s;
            break;
        }
    }
    return text;
}

std::expected<CrashReport, QString> readCrashReport(const QString& path, const QString& login, const QString& home) {
    auto failure = [](const QString& why) {
        return std::unexpected(u"That report couldn't be read ("_s + why +
                               u"). Choose another, or describe what happened above."_s);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    QByteArray bytes = file.read(largestCrashFile);
    if (file.error() != QFileDevice::NoError)
        return failure(file.errorString());
    // A file cut at the limit may end inside a character: drop that part.
    if (!file.atEnd()) {
        // Steps back over at most three continuation bytes to the lead byte, which tells the
        // character's length. If "…" (E2 80 A6) is cut after 80, lead stands on E2, which needs 3
        // bytes where 2 are left, so both go. A complete last character stays.
        qsizetype lead = bytes.size() - 1;
        while (lead > 0 && bytes.size() - lead < 4 && (uchar(bytes[lead]) & 0xC0) == 0x80) --lead;
        const uchar first = uchar(bytes[lead]);
        const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead + length > bytes.size())
            bytes.truncate(lead);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are decoded when the result becomes a QString, so hasError() has nothing to tell
    // before this line.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return failure(u"it isn't UTF-8 text"_s);
    QString name = QFileInfo(path).fileName();
    // The check matters: replacing an empty string would put USER around every character of the
    // name.
    if (!login.isEmpty())
        name.replace(login, u"USER"_s);
    // Redacting comes before capping, because a cap in the middle of a home path would leave part
    // of the name that the pattern no longer recognises.
    return CrashReport{name, capped(redacted(text, home))};
}

QString frameBlock(const QString& fileName, const QString& settingsJson) {
    return u"Frame: "_s + fileName + u"\nSettings: "_s + settingsJson;
}

QString reportText(const Form& form, const QString& diagnostics, const std::optional<QString>& frame) {
    QStringList blocks{u"["_s + kindText(form.kind) + u" · "_s + form.area + u"]"_s, form.message};
    if (!form.email.isEmpty())
        blocks << u"Reply to: "_s + form.email;
    blocks << diagnostics;
    if (frame)
        blocks << *frame;
    if (form.crashReport)
        blocks << u"Crash report ("_s + form.crashReport->name + u"):\n"_s + form.crashReport->text;
    return blocks.join(u"\n\n"_s);
}

QByteArray reportJson(const Form& form, const QString& diagnostics, const QString& report) {
    // Without an email or a crash report the key stays, with an empty string. The frame's settings
    // have no key of their own and travel only inside report.
    const QJsonObject object{
        {u"kind"_s, kindText(form.kind)},
        {u"category"_s, form.area},
        {u"message"_s, form.message},
        {u"email"_s, form.email},
        {u"diagnostics"_s, diagnostics},
        {u"crashReport"_s, form.crashReport ? form.crashReport->text : QString()},
        {u"report"_s, report},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString subject(const Form& form) { return u"Orvane "_s + kindText(form.kind).toLower() + u": "_s + form.area; }

}  // namespace Feedback
