/*
 * Makes a command-line path absolute in two steps: a leading tilde is expanded, then what is still
 * relative is put behind the current folder. The overload that takes an environment only finds the
 * home and current folders and passes them to the other, which does the work. The user database is
 * asked for "~user", and for the process's own user when HOME gives nothing.
 */
#include "app/scripted/CommandPath.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

// The home folder the user database gives for a user name; empty when the
// name is unknown.
QString homeOfUser(const QString& name) {
    const QByteArray user = name.toLocal8Bit();
    passwd entry{};
    passwd* found = nullptr;
    // The strings that entry points to lie in this buffer, so the folder is copied into a QString
    // before returning.
    std::vector<char> buffer(16384);
    // An unknown user is not an error to getpwnam_r: it returns 0 and leaves found null, so both
    // are tested.
    if (getpwnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QString::fromLocal8Bit(found->pw_dir);
}

QString homeOfProcessUser() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // Falls back to the root folder, so the caller gets an absolute home in any case.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return QDir::rootPath();
    return QString::fromLocal8Bit(found->pw_dir);
}

// The text with a leading tilde replaced by the home folder it names.
QString expandTilde(const QString& text, const QString& home) {
    if (!text.startsWith(u'~'))
        return text;
    const qsizetype slash = text.indexOf(u'/');
    // For "~ann/rolls" the slash is at 4, which gives the user "ann" and the rest "/rolls". "~"
    // and "~/rolls" give an empty user, which means the home passed in.
    const QString user = text.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : text.mid(slash);
    if (user.isEmpty())
        return home + rest;
    const QString userHome = homeOfUser(user);
    if (userHome.isEmpty())
        return text;
    return userHome + rest;
}

}  // namespace

namespace CommandPath {

QString absolute(const QString& text, const QString& home, const QString& current) {
    const QString expanded = expandTilde(text, home);
    if (QDir::isAbsolutePath(expanded))
        return QDir::cleanPath(expanded);
    // With the current folder "/data/rolls", "../scans" becomes "/data/scans".
    return QDir::cleanPath(current + u'/' + expanded);
}

QString absolute(const QString& text, const QProcessEnvironment& env) {
    QString home = env.value(u"HOME"_s);
    if (home.isEmpty())
        home = homeOfProcessUser();
    return absolute(text, home, QDir::currentPath());
}

}  // namespace CommandPath
