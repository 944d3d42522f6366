/*
 * Stores imported Looks as one JSON file each in a single folder, and reads, adds, exports and
 * deletes them there. importedFiles() is the base: loading, replacing and removing all go through
 * it, so they agree on the ids it hands out. Nothing is cached, so each call sees the folder as it
 * is then. importLook() takes the Looks already known from its caller and returns the result
 * without changing that list; adding it there is left to the caller.
 */
#include "app/document/LookLibrary.h"

#include <algorithm>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include "app/document/ExportNames.h"
#include "app/document/TextFiles.h"
#include "app/services/AppFolders.h"
#include "app/services/Trouble.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Look;

namespace LookLibrary {

namespace {

// Limits the base name alone, in UTF-8 bytes. A number and the extension come on top: " 2.orvlook"
// brings 200 bytes to 210.
constexpr qsizetype largestNameBytes = 200;

std::string newImportedID() {
    return "imported." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::set<std::string> builtinIDs() {
    std::set<std::string> ids;
    for (const Look& look : CorvelCore::builtinLooks())
        ids.insert(look.id);
    return ids;
}

QString quoted(const QString& text) { return u"“"_s + text + u"”"_s; }

// The names of the folder's entries, lower-cased: file systems that ignore
// case would see a clash where a plain comparison sees none.
QSet<QString> takenNames(const QString& folder) {
    QSet<QString> taken;
    // Folders, hidden and system entries count too, since any of them can clash with a new file's
    // name.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(name.toLower());
    return taken;
}

// Keeps whole characters while the UTF-8 form is at most `bytes` long.
QString capped(const QString& text, qsizetype bytes) {
    if (text.toUtf8().size() <= bytes)
        return text;
    QString kept;
    qsizetype used = 0;
    // Goes by code points, so a surrogate pair is never split. With a limit of 200 and 198 bytes
    // used, a three-byte character ends the loop and 198 bytes are kept.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const qsizetype size = one.toUtf8().size();
        if (used + size > bytes)
            break;
        kept += one;
        used += size;
    }
    return kept;
}

}  // namespace

// Lower case and without the dot, as importedFiles() compares them. Both are read, but
// importLook() writes only the first.
const QStringList& extensions() {
    static const QStringList known{u"orvlook"_s, u"corvellook"_s};
    return known;
}

QString folder() {
    if (const std::optional<QString> developer = AppFolders::developerFolder())
        return *developer + u"/Looks"_s;
    return AppFolders::userDataFolder() + u"/Looks"_s;
}

std::vector<File> importedFiles() {
    const QDir dir(folder());
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (extensions().contains(QFileInfo(name).suffix().toLower()))
            names << name;
    // A fixed order makes id clashes below come out the same way at each read of an unchanged
    // folder.
    std::sort(names.begin(), names.end());

    std::set<std::string> taken = builtinIDs();
    std::vector<File> files;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const std::optional<std::string> text = TextFiles::readUtf8(path);
        // A file that can't be read or parsed is passed over and stays on disk.
        if (!text)
            continue;
        std::optional<Look> look = CorvelCore::lookFromJson(*text);
        if (!look)
            continue;
        // Makes ids unique among built-in and imported Looks. If three files carry the id "a",
        // they get "a", "imported.a" and "imported.a.2". The new id lives in memory only; the file
        // keeps its own.
        if (taken.contains(look->id)) {
            const std::string base = "imported." + look->id;
            std::string id = base;
            for (int n = 2; taken.contains(id); ++n)
                id = base + "." + std::to_string(n);
            look->id = id;
        }
        // Must come before the move below, which empties the Look.
        taken.insert(look->id);
        files.push_back(File{path, std::move(*look)});
    }
    return files;
}

std::vector<Look> loadImported() {
    std::vector<Look> looks;
    for (File& file : importedFiles())
        looks.push_back(std::move(file.look));
    // Looks with equal names keep their file name order. The comparison is by bytes, so capitals
    // sort before small letters.
    std::stable_sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.name < b.name; });
    return looks;
}

// Compares settings only: the same Look under another id or name counts as the same.
bool sameLook(const Look& a, const Look& b) {
    Look left = a;
    Look right = b;
    left.id.clear();
    left.name.clear();
    right.id.clear();
    right.name.clear();
    return left == right;
}

QString fileBaseName(const QString& name) {
    // The export's rule gives "Roll" for a name with nothing safe in it; an
    // appended character tells that case from a Look really named so.
    if (fileNameSafe(name + u'_') == u"_")
        return u"Look"_s;
    const QString safe = capped(fileNameSafe(name), largestNameBytes);
    return safe.isEmpty() ? u"Look"_s : safe;
}

// Absent when the file can't be read or parsed, with no dialog shown. Otherwise the result is a
// Look known already, or one added, possibly in place of an imported Look with the same id.
std::optional<Imported> importLook(const QString& file, const std::vector<Look>& known, Dialogs& dialogs,
                                   const Writer& write) {
    const std::optional<std::string> text = TextFiles::readUtf8(file);
    if (!text)
        return std::nullopt;
    std::optional<Look> parsed = CorvelCore::lookFromJson(*text);
    if (!parsed)
        return std::nullopt;
    Look look = std::move(*parsed);
    if (look.id.empty())
        look.id = newImportedID();

    // Ends before anything is written, and returns the known Look with its own id and name.
    for (const Look& other : known)
        if (sameLook(other, look))
            return Imported{Imported::Kind::already, other};

    const std::set<std::string> builtin = builtinIDs();
    std::optional<Look> replaced;
    // Only an imported Look can be replaced. One that arrives with a built-in id gets a new id
    // below and stands beside the built-in.
    for (const Look& other : known)
        if (other.id == look.id && !builtin.contains(other.id)) {
            replaced = other;
            break;
        }
    if (builtin.contains(look.id))
        look.id = newImportedID();

    // A name another Look has (case ignored) gets " 2", " 3" … until it is
    // free.
    QStringList others;
    // The replaced Look's name is left out, so its new version can keep that name. With "Warm" and
    // "Warm 2" known, an unrelated "warm" becomes "warm 3".
    for (const Look& other : known)
        if (!replaced || other.id != replaced->id)
            others << QString::fromStdString(other.name).toLower();
    const QString parsedName = QString::fromStdString(look.name);
    QString name = parsedName;
    for (int n = 2; others.contains(name.toLower()); ++n)
        name = parsedName + u' ' + QString::number(n);
    look.name = name.toStdString();

    // The files of the Look being replaced; one of their names may be taken
    // again, since the new file is written over it atomically.
    QStringList replacedPaths;
    if (replaced)
        for (const File& old : importedFiles())
            if (old.look.id == replaced->id)
                replacedPaths << old.path;

    const QString dir = folder();
    const QSet<QString> taken = takenNames(dir);
    // A replaced file's name is free only when spelled exactly alike. If the old file is
    // "Warm.orvlook", "warm.orvlook" counts as taken and the new file becomes "warm 2.orvlook".
    auto freeName = [&](const QString& candidate) {
        const QString path = QDir(dir).filePath(candidate);
        return !taken.contains(candidate.toLower()) || replacedPaths.contains(path);
    };
    const QString base = fileBaseName(name);
    QString fileName = base + u".orvlook"_s;
    for (int n = 2; !freeName(fileName); ++n)
        fileName = base + u' ' + QString::number(n) + u".orvlook"_s;
    const QString path = QDir(dir).filePath(fileName);

    std::optional<QString> error;
    if (!QDir().mkpath(dir))
        error = u"The folder “%1” couldn't be made."_s.arg(QDir::toNativeSeparators(dir));
    else {
        // Written after the id and name are settled, so the file carries the final ones.
        const QByteArray bytes = QByteArray::fromStdString(CorvelCore::lookToJson(look));
        error = write ? write(path, bytes) : TextFiles::writeAtomically(path, bytes);
    }
    // The Look is still returned as added, and the replaced Look's files are left alone.
    if (error) {
        Trouble::alertWriteFailed(dialogs, quoted(name) + u" can be used now, but couldn't be kept for next time"_s,
                                  *error, dir);
    } else {
        // Old files go only once the new one is written. The one at the new path is skipped, as it
        // now holds the new Look.
        for (const QString& old : replacedPaths)
            if (old != path)
                QFile::remove(old);
    }
    return Imported{Imported::Kind::added, std::move(look)};
}

void removeFile(const Look& look) {
    // Matches the ids importedFiles() gives, which may differ from the id inside the file.
    for (const File& file : importedFiles())
        if (file.look.id == look.id)
            QFile::remove(file.path);
}

void exportLook(const Look& look, const QString& path, Dialogs& dialogs) {
    const QByteArray bytes = QByteArray::fromStdString(CorvelCore::lookToJson(look));
    // The Look goes out with its id and name, so importing it again while it is known finds it
    // unchanged.
    if (const std::optional<QString> error = TextFiles::writeAtomically(path, bytes))
        Trouble::alertWriteFailed(dialogs,
                                  u"The Look "_s + quoted(QString::fromStdString(look.name)) + u" couldn't be saved"_s,
                                  *error, QFileInfo(path).absolutePath());
}

}  // namespace LookLibrary
