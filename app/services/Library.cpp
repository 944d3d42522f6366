#include "app/services/Library.h"

#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QThread>
#include <QUuid>

#include "app/services/AppFolders.h"
#include "app/services/AppDefaults.h"
#include "app/services/Dev.h"
#include "app/services/EarlierCatalog.h"
#include "app/services/ErrorText.h"
#include "app/services/MainThread.h"
#include "app/services/Timing.h"
#include "app/services/Trouble.h"
#include "app/services/UserHome.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(catalogLog, "orvane.catalog")

namespace Library {

namespace {

const QString catalogName = u"Corvel Pro.catalog"_s;
// Sentences kept for a `failed` hook not installed yet; more are only logged.
constexpr std::size_t keptLimit = 32;

struct Opened {
    std::shared_ptr<const CorvelCore::Catalog> catalog;
    std::optional<QString> openError;
    // Another program's lock kept the catalogue from opening.
    bool held = false;
    bool newer = false;
    std::optional<QString> copyProblem;
};

std::optional<QString> copyEarlierCatalogIfNeeded() {
    if (Dev::catalogDir())
        return std::nullopt;
    const QString earlier = earlierFolder();
    const std::expected<bool, QString> copied = EarlierCatalog::copyIfNeeded(folder(), earlier);
    if (!copied)
        return u"Your earlier catalog ("_s + earlier + u") couldn't be copied: "_s + copied.error();
    if (*copied)
        Timing::line(QString(u"copied the earlier build's catalog from "_s + earlier));
    return std::nullopt;
}

// Whether opening was tried: closing opens nothing.
bool openingTried = false;

const QString lastIdentityKey = u"catalogIdentity"_s;

// Remembers the identity of the catalogue opened here, for a later run that
// another program keeps from opening it.
void rememberIdentity(const CorvelCore::Catalog& catalog) {
    try {
        const QString identity = QString::fromStdString(catalog.identity());
        QSettings& store = AppDefaults::store();
        if (identity.isEmpty() || store.value(lastIdentityKey).toString() == identity)
            return;
        store.setValue(lastIdentityKey, identity);
        store.sync();
    } catch (const std::exception& error) {
        qCWarning(catalogLog).noquote() << "The catalog's identity couldn't be read:" << describe(error);
    }
}

// Opens the catalogue file as it is.
Opened openFile() {
    Opened opened;
    const std::string path = QFile::encodeName(catalogFile()).toStdString();
    try {
        opened.catalog = std::make_shared<const CorvelCore::Catalog>(
            CorvelCore::Catalog::open(path, deviceID().toStdString()));
        rememberIdentity(*opened.catalog);
    } catch (const std::exception& error) {
        if (CorvelCore::catalogIsFromNewerVersion(path)) {
            opened.newer = true;
            opened.openError = u"it was made by a newer version of Orvane; update Orvane to open it"_s;
        } else {
            opened.openError = ErrorText::clause(error);
            opened.held = Trouble::catalogHeld(error);
        }
        qCWarning(catalogLog).noquote() << "The catalog couldn't open:" << describe(error);
    }
    return opened;
}

Opened openCatalog() {
    openingTried = true;
    std::optional<QString> copyProblem = copyEarlierCatalogIfNeeded();
    Opened opened = openFile();
    opened.copyProblem = std::move(copyProblem);
    return opened;
}

// Opened at the first call; `close` lets go of the catalogue.
Opened& opened() {
    static Opened once = openCatalog();
    return once;
}

// Closed for good as the application quits: never opened again.
bool closed = false;

// Each hook is called through a reference of its own, so that it may replace
// itself while it runs and keeps its state from one call to the next.
template <typename Hook>
using Held = std::shared_ptr<Hook>;

template <typename Hook>
Held<Hook> hold(Hook hook) {
    return hook ? std::make_shared<Hook>(std::move(hook)) : nullptr;
}

struct Hooks {
    Held<FailedHook> failed;
    Held<ChangedHook> changed;
    Held<AdoptHook> adopt;
    Held<FingerprintHook> fingerprint;
    std::vector<QString> kept;
};

Hooks& hooks() {
    static Hooks installed;
    return installed;
}

QString reason() {
    return openError().value_or(u"unknown reason"_s);
}

}  // namespace

QString folder() {
    return AppFolders::developerFolder().value_or(AppFolders::userDataFolder() + u"/Catalog"_s);
}

QString catalogFile() {
    return folder() + u'/' + catalogName;
}

QString backupsFolder() {
    return folder() + u"/Backups"_s;
}

QString earlierFolder() {
    return QDir::cleanPath(UserHome::real() + u"/.local/share/Corvel Pro"_s);
}

const CorvelCore::Catalog* catalog() {
    return opened().catalog.get();
}

std::shared_ptr<const CorvelCore::Catalog> sharedCatalog() {
    return opened().catalog;
}

void close() {
    assertMainThread();
    closed = true;
    if (!openingTried)
        return;
    // Closed now, also while background work still holds the object (a
    // quit that didn't wait for it): its statement is interrupted, and its
    // later calls fail. The log is folded in and goes with the connection.
    if (const std::shared_ptr<const CorvelCore::Catalog>& open = opened().catalog) {
        try {
            open->close();
        } catch (const std::exception& error) {
            qCWarning(catalogLog).noquote() << "The catalog couldn't be closed:" << describe(error);
        }
    }
    opened().catalog.reset();
}

const CorvelCore::Catalog* openAgainIfHeld() {
    assertMainThread();
    Opened& current = opened();
    if (current.catalog || !current.held || closed)
        return current.catalog.get();
    Opened again = openFile();
    // An earlier build's catalogue was looked for at the first opening.
    again.copyProblem = current.copyProblem;
    current = std::move(again);
    if (current.catalog)
        Timing::line(u"the catalog opened once another program let go of it"_s);
    return current.catalog.get();
}

bool heldAtOpening() {
    return opened().held;
}

std::optional<QString> openError() {
    return opened().openError;
}

bool newerCatalog() {
    return opened().newer;
}

std::optional<QString> copyProblem() {
    return opened().copyProblem;
}

std::optional<QString> openProblem() {
    if (catalog() != nullptr)
        return std::nullopt;
    if (newerCatalog())
        return u"Your catalog was made by a newer version of Orvane, so this version can't open it. It hasn't been "
               u"changed: your rolls, edits, ratings and tags are all still in it. Update Orvane (Orvane \u203A Check "
               u"for Updates\u2026, or download the newest version from the Orvane website) and they'll all be back. "
               u"Until then, nothing you change here can be kept."_s;
    const QString why = reason();
    // Only held: Orvane opens it as soon as that program lets go, and keeps
    // the edits made meanwhile.
    if (opened().held && !closed)
        return u"The catalog can't open yet: "_s + why +
               u". Quit that program: Orvane keeps your edits meanwhile, and opens the catalog and saves them as "
               u"soon as it is free."_s;
    QString sentence = u"The catalog couldn't open, so edits can't be kept: "_s + why;
    if (!why.endsWith(u'.'))
        sentence += u'.';
    if (Trouble::diskFull(why))
        sentence += u" The disk it's on is full: free some space, then quit and reopen Orvane."_s;
    else
        sentence += u" Quit and reopen Orvane; if it still won't open, use Help \u203A Send Feedback and say what this "
                    u"message says."_s;
    return sentence;
}

std::optional<QString> lastIdentity() {
    const QVariant stored = AppDefaults::store().value(lastIdentityKey);
    if (!stored.isValid() || stored.toString().isEmpty())
        return std::nullopt;
    return stored.toString();
}

QString deviceID() {
    QSettings& store = AppDefaults::store();
    const QString key = u"deviceID"_s;
    const QVariant stored = store.value(key);
    if (stored.isValid())
        return stored.toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    store.setValue(key, made);
    store.sync();
    return made;
}

void setFailed(FailedHook hook) {
    assertMainThread();
    hooks().failed = hold(std::move(hook));
    if (!hooks().failed)
        return;
    // The hook may replace itself or report again while it runs.
    const std::vector<QString> kept = std::exchange(hooks().kept, {});
    for (const QString& sentence : kept) {
        if (const Held<FailedHook> failed = hooks().failed)
            (*failed)(sentence);
    }
}

void setChanged(ChangedHook hook) {
    assertMainThread();
    hooks().changed = hold(std::move(hook));
}

void setAdopt(AdoptHook hook) {
    assertMainThread();
    hooks().adopt = hold(std::move(hook));
}

void setFingerprint(FingerprintHook hook) {
    assertMainThread();
    hooks().fingerprint = hold(std::move(hook));
}

void reportFailure(const QString& sentence) {
    assertMainThread();
    qCWarning(catalogLog).noquote() << sentence;
    if (const Held<FailedHook> failed = hooks().failed)
        (*failed)(sentence);
    else if (hooks().kept.size() < keptLimit)
        hooks().kept.push_back(sentence);
}

void notifyChanged() {
    if (const Held<ChangedHook> changed = hooks().changed)
        (*changed)();
}

void askToAdopt(Frame& frame) {
    if (const Held<AdoptHook> adopt = hooks().adopt)
        (*adopt)(frame);
}

void requestFingerprints() {
    if (const Held<FingerprintHook> fingerprint = hooks().fingerprint)
        (*fingerprint)();
}

QString writeAdvice(const std::exception& error) {
    if (Trouble::diskFull(error))
        return u"The disk the catalog is on is full. Free some space on it, then make the change again."_s;
    // Only a change whose result is needed at once can't wait for the lock.
    if (Trouble::catalogHeld(error))
        return u"This change can't wait for that program: quit it, then do it again. Your edits are kept meanwhile."_s;
    return u"Make the change again; if it keeps happening, quit and reopen Orvane, or use Help \u203A Send "
           u"Feedback."_s;
}

QString describe(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const CorvelCore::CorvelError*>(&error))
        return QString::fromStdString(engine->errorDescription());
    return QString::fromLocal8Bit(error.what());
}

namespace detail {

void reportNotOpen(const QString& what) {
    reportFailure(u"Couldn't "_s + what + u": the catalog isn't open ("_s + reason() + u")."_s);
}

void reportWriteFailure(const QString& what, const std::exception& error) {
    Timing::line(what + u" failed: "_s + describe(error));
    reportFailure(u"Couldn't "_s + what + u": "_s + ErrorText::plain(error) + u' ' + writeAdvice(error));
}

}  // namespace detail

}  // namespace Library
