// What a store under test is made with: a manual clock, and stand-ins for
// the engine, the dialogs and the desktop that fail loudly when the store
// reaches for them (nothing it does here needs them).
#pragma once

#include <stdexcept>

#include "app/document/StoreServices.h"
#include "app/services/Dialogs.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Opener.h"
#include "support/ManualClock.h"

class UnusedEngine final : public ImageEngine {
  public:
    std::shared_ptr<const OpenedScan> open(const QString&, bool) const override {
        throw std::logic_error("the store opened a scan");
    }
};

class UnusedDialogs final : public Dialogs {
  public:
    std::optional<QString> chooseFolder(const FolderPanel&) override { throw std::logic_error("a folder panel"); }
    std::optional<QString> chooseNewFolder(const NewFolderPanel&) override {
        throw std::logic_error("a new-folder panel");
    }
    void alert(const AlertText&) override { throw std::logic_error("an alert"); }
};

class UnusedOpener final : public Opener {
  public:
    void open(const QUrl&) override { throw std::logic_error("an address opened"); }
    void reveal(const QStringList&) override { throw std::logic_error("files revealed"); }
};

struct TestServices {
    ManualClock clock;
    UnusedEngine engine;
    UnusedDialogs dialogs;
    UnusedOpener opener;
    // The store starts no background work yet, so no lanes are made: the
    // reference points at storage nothing ever uses. The real lanes come
    // with the test doubles of the engine and the dialogs.
    alignas(Jobs) unsigned char jobsStorage[sizeof(Jobs)]{};

    StoreServices services() {
        return StoreServices{engine, clock, *reinterpret_cast<Jobs*>(jobsStorage), dialogs, opener};
    }
};
