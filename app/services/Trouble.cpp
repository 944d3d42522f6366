/*
 * Sorts error texts and error objects into a few causes and turns each cause into a sentence for
 * the user. The public text tests lower-case their input once and pass it to the helpers ending in
 * Lower, which expect lower-case text. The overloads for error objects try the number or kind
 * first where there is one and fall back to the text. Where several causes could match, the order
 * of the tests decides the answer, so a new phrase belongs where its cause should win.
 */
#include "app/services/Trouble.h"

#include <array>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "app/services/Dialogs.h"
#include "client/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// "os error N" with N as a whole number: "os error 13" is not error 130 and
// "os error 1" is neither 10 nor 13.
bool hasOsError(QStringView lower, int number) {
    // Keeps the trailing space, so digits must follow the phrase directly.
    constexpr QStringView prefix = u"os error ";
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lower.indexOf(prefix, from);
        if (at < 0)
            return false;
        const qsizetype digits = at + prefix.size();
        qsizetype end = digits;
        while (end < lower.size() && lower.at(end) >= u'0' && lower.at(end) <= u'9')
            ++end;
        // No digits after the phrase: nothing to compare, go on to the next occurrence.
        if (end > digits) {
            bool ok = false;
            // A number too large for an int gives 0 with `ok` false, so it matches nothing.
            if (lower.sliced(digits, end - digits).toInt(&ok) == number && ok)
                return true;
        }
        // One text can name several errors: looking for 28 in "os error 5, os error 28" rejects
        // the 5, resumes behind the first phrase and finds the 28.
        from = digits;
    }
}

bool containsAny(QStringView lower, std::initializer_list<QStringView> phrases) {
    for (const QStringView phrase : phrases)
        if (lower.contains(phrase))
            return true;
    return false;
}

// Expects lower-case text. The number also catches a message whose wording is none of these
// phrases.
bool diskFullLower(QStringView lower) {
    return lower.contains(u"no space left") || hasOsError(lower, 28) ||
           containsAny(lower, {u"disk is full", u"out of space", u"not enough space"});
}

bool readOnlyLower(QStringView lower) {
    return lower.contains(u"read-only") || hasOsError(lower, 30);
}

// A read-only disk counts as refused too, so a caller that tells the two apart must ask
// `readOnlyLower` first.
bool notAllowedLower(QStringView lower) {
    return containsAny(lower, {u"permission", u"not permitted"}) || hasOsError(lower, 1) ||
           hasOsError(lower, 13) || readOnlyLower(lower);
}

bool unsupportedLower(QStringView lower) {
    return containsAny(lower, {u"isn't a camera raw file", u"can't read"});
}

QString folderName(const QString& folder) {
    // Cleaning drops a trailing slash, so "/scans/roll1/" gives "roll1"; the root "/" leaves an
    // empty name and is returned as the path itself.
    const QString path = QDir::cleanPath(folder);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = slash < 0 ? path : path.sliced(slash + 1);
    return name.isEmpty() ? path : name;
}

}  // namespace

namespace Trouble {

bool diskFull(QStringView text) {
    return diskFullLower(text.toString().toLower());
}

bool catalogHeld(const std::exception& error) {
    const auto* engine = dynamic_cast<const CorvelCore::CorvelError*>(&error);
    return engine != nullptr && engine->kind() == CorvelCore::CorvelError::Kind::CatalogBusy;
}

bool diskFull(const std::error_code& error) {
    // Comparing with the portable condition also matches a system-category code that maps to it.
    if (error == std::errc::no_space_on_device)
        return true;
    return diskFull(QString::fromStdString(error.message()));
}

bool diskFull(const std::exception& error) {
    // An engine error is judged by its message alone; `what()` is not consulted for it.
    if (const auto* engine = dynamic_cast<const CorvelCore::CorvelError*>(&error))
        return diskFull(QString::fromStdString(engine->message()));
    // A system error that doesn't match here still goes on to the test of its `what()` text below.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error); system != nullptr && diskFull(system->code()))
        return true;
    return diskFull(QString::fromLocal8Bit(error.what()));
}

bool notAllowed(QStringView text) {
    return notAllowedLower(text.toString().toLower());
}

QString plainWriteError(const QString& text) {
    const QString lower = text.toLower();
    if (diskFullLower(lower))
        return QStringLiteral("The disk is full.");
    // Must come before the permission test, which is true for read-only texts as well and would
    // hide this answer.
    if (readOnlyLower(lower))
        return QStringLiteral("The disk is read-only.");
    if (notAllowedLower(lower))
        return QStringLiteral("No permission to write here.");
    return text;
}

bool folderClosed(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs volume {};
    // When the volume can't be asked, the ownership test below still decides.
    if (::statvfs(path.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return true;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    // The owner's folder never counts as closed, whatever its mode bits say.
    if (info.st_uid == ::geteuid())
        return false;
    // For another user's folder, mode 0755 has neither write bit and is closed; 0775 has the
    // group's bit and is not, without asking whether the process is in that group.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString writeAdvice(const QStringList& texts, const QString& folder) {
    // A pass of its own over all texts, so a full disk anywhere in the list wins over a refusal
    // that stands earlier.
    for (const QString& text : texts)
        if (diskFull(text))
            return QStringLiteral(
                "The disk is full. Free some space on it, or choose a folder on another disk, and try again.");
    for (const QString& text : texts) {
        if (!notAllowed(text))
            continue;
        const QString name = folderName(folder);
        // The first refused text settles the advice; the folder itself then tells which of the two
        // sentences fits.
        if (folderClosed(folder))
            return u"You can't write in \u201c"_s + name +
                   u"\u201d: it belongs to another user of this computer or is on a read-only disk. "
                   u"Choose another folder, such as Pictures or Desktop, and try again."_s;
        return u"Orvane isn't allowed to write in \u201c"_s + name +
               u"\u201d. Choose another folder, or choose this one again to allow it, and try again."_s;
    }
    return QStringLiteral("Choose another folder, or make sure the disk has free space, and try again.");
}

void alertWriteFailed(Dialogs& dialogs, const QString& message, const QString& errorText, const QString& folder) {
    dialogs.alert({message, errorText + u' ' + writeAdvice({errorText}, folder)});
}

bool unsupported(QStringView text) {
    return unsupportedLower(text.toString().toLower());
}

std::optional<QString> unreadableAdvice(QStringView text) {
    const QString lower = text.toString().toLower();
    // The first rule that matches wins, so a text with both "missing" and "damaged" gets the
    // advice about drives and moved files.
    if (lower.contains(u"dng can't be opened yet"))
        return QStringLiteral("Open the original RAW files instead, or save a 16-bit TIFF from the app that made "
                              "this DNG and open that.");
    if (unsupportedLower(lower))
        return QStringLiteral("If it opens in other apps, it may come from a camera newer than this version of "
                              "Orvane: save it as a 16-bit TIFF in your camera maker's software and open that, and "
                              "tell us the camera's make and model with Send Feedback. If it doesn't, the copy is "
                              "damaged: copy it again from the card or scanner.");
    if (lower.contains(u"missing"))
        return QStringLiteral(
            "If it's on an external drive or a card, connect it. If it was moved or renamed, open its new folder.");
    if (lower.contains(u"too large"))
        return QStringLiteral(
            "Close other apps to free memory and open it again, or save a smaller copy and open that.");
    if (containsAny(lower, {u"empty", u"0 bytes", u"incomplete", u"damaged"}))
        return QStringLiteral(
            "The copy didn't finish or was damaged: copy it again from the card or scanner, then open it.");
    return std::nullopt;
}

}  // namespace Trouble
