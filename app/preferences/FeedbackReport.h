// A feedback report: what the user chose and typed, the versions line that
// every report carries, the computer's details when the user allows them,
// the current frame's settings and an attached crash report with the user's
// name taken out and its length capped. It leaves the application as plain
// text (mail and clipboard) and as a JSON object (posted). No image data is
// ever part of it.
#pragma once

#include <expected>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Feedback {

enum class Kind { bug, request, question };

// "Bug", "Request", "Question".
QString kindText(Kind kind);
// The kind of a stored text; a bug for anything else.
Kind kindNamed(const QString& text);
// The eight areas the area picker offers, in order.
const QStringList& areas();

struct CrashReport {
    QString name;  // the file's name, the login name made "USER"
    QString text;  // redacted and capped
};

struct Form {
    Kind kind = Kind::bug;
    QString area = QStringLiteral("General");
    QString message;
    QString email;
    bool includeDiagnostics = false;
    bool includeSettings = false;
    std::optional<CrashReport> crashReport;
};

// "Orvane 1.2 (345) · Linux Debian GNU/Linux 12 (bookworm)": the system is
// always named as Linux, then by its own product name.
QString versionsLine(const QVariantMap& info);
// The system as the versions line names it: the distribution's own name
// (`product`), with "Linux " before it when it doesn't say Linux itself, or
// "Linux " and the kernel's version when there is no name.
QString systemName(const QString& product, const QString& kernel);
// The computer's model, processor maker and graphics: "Vendor Product
// (GenuineIntel) · <graphics>".
QString computerDetails();
// The versions line, then " · " and the details when given.
QString diagnosticsLine(const QVariantMap& info, const std::optional<QString>& details);

// Home-folder names in paths made "USER": every folder right under /Users
// or /home, plain or with escaped slashes, and the user's own home folder
// wherever it lies (`home`; empty: none).
QString redacted(const QString& text, const QString& home);
// At most 200,000 user-perceived characters; a longer text is cut there and
// ends in "\n… (cut short)".
QString capped(const QString& text);
// The largest crash report file read, in bytes.
constexpr qint64 largestCrashFile = 4 * 1024 * 1024;
// Reads, redacts and caps the crash report at `path`; the status sentence
// when it can't be read. `login` is made "USER" in the file's name.
std::expected<CrashReport, QString> readCrashReport(const QString& path, const QString& login, const QString& home);

// "Frame: <file name>\nSettings: <settings JSON>".
QString frameBlock(const QString& fileName, const QString& settingsJson);

// The plain-text report: heading, message, reply address, diagnostics, the
// frame block and the crash report, those present, a blank line apart.
QString reportText(const Form& form, const QString& diagnostics, const std::optional<QString>& frame);
// The posted object, compact: kind, category, message, email, diagnostics,
// crashReport and report, all strings.
QByteArray reportJson(const Form& form, const QString& diagnostics, const QString& report);
// "Orvane bug: Export".
QString subject(const Form& form);

}  // namespace Feedback
