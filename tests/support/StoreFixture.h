// A document store as the tests use it: a temporary developer-mode catalogue
// (which also gives the process its own defaults suite), the fake engine,
// real background lanes, scripted dialogs, a recording opener and a manual
// clock; and roll folders of tiny TIFF scans to open.
//
// The catalogue is the process's one catalogue: it is opened at the first
// use of `Library::catalog()`, so every fixture of a test program shares the
// same temporary catalogue folder, made before the first fixture's store.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/document/RollStore.h"
#include "app/document/StoreServices.h"
#include "app/services/Jobs.h"
#include "support/FakeImageEngine.h"
#include "support/ManualClock.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedDialogs.h"

class StoreFixture {
  public:
    // Points the process at the shared temporary catalogue folder (developer
    // mode) unless it already is; makes no store yet.
    StoreFixture();
    // Lets running work finish, then drops the store before its services.
    ~StoreFixture();
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    ManualClock clock;
    FakeImageEngine engine;
    Jobs jobs;
    ScriptedDialogs dialogs;
    RecordingOpener opener;

    StoreServices services();
    // The store, made on first use.
    RollStore& store();

    // A folder `name` under this fixture's own temporary folder holding the
    // named files: tiny TIFFs for scan names, empty files otherwise; names
    // may contain subfolders ("a/b/x.tif"). Returns the folder's path.
    QString makeRoll(const QString& name, const QStringList& files);
    // A path under this fixture's temporary folder.
    QString path(const QString& relative) const;

    // Writes a valid 8-bit RGB TIFF of the given size.
    static bool writeTinyTiff(const QString& path, int width = 4, int height = 3);
    // The shared catalogue folder of this process.
    static QString catalogFolder();

  private:
    QTemporaryDir dir_;
    std::unique_ptr<RollStore> store_;
};
