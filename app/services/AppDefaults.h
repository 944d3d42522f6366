// The application's one defaults store.
//
// Every persisted preference, window state, remembered folder and the
// catalogue's device identifier live in `AppDefaults::store()`; nothing opens
// a settings file of its own. A developer run with its own catalogue folder
// (developer mode with `CORVEL_CATALOG_DIR`) gets a suite of its own, named
// after that folder, and leaves the user's preferences untouched.
//
// A suite is one INI file, "<config>/Orvane/<suite>.conf", where <config> is
// the user's configuration folder (XDG_CONFIG_HOME, normally ~/.config) and
// the standard suite is named after the application's identifier.
#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;
class QSettings;

namespace AppDefaults {

// The store, opened at the first call and kept for the process. A QSettings
// object is not shared between threads: use it on the main thread, and open
// a QSettings of your own on `storeFile()` elsewhere.
QSettings& store();

// The store's file, fixed at the first call (from any thread).
QString storeFile();

// The suite the store uses under an environment: the application identifier,
// or in a developer run with its own catalogue folder `developerSuite()` of
// that folder.
QString suiteName(const QProcessEnvironment& env);

// The application identifier, ".test-" and the 64-bit FNV-1a hash, in
// lower-case hexadecimal without leading zeros, of the folder's absolute
// path with "." and ".." components and redundant separators removed (a
// relative folder is taken from the current directory). Every spelling of one
// folder gives one suite.
QString developerSuite(const QString& catalogDir);

// The file of a suite inside a configuration folder.
QString suiteFile(const QString& suite, const QString& configDir);

// Typed reads that hold after a restart, when the INI file gives bools back as
// "true"/"false" strings and a one-element list as a plain string.
bool boolValue(const QSettings& settings, const QString& key, bool fallback);
QStringList stringList(const QSettings& settings, const QString& key);

}  // namespace AppDefaults
