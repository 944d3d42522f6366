// The application's one owner of the catalogue.
//
// `Library` decides where the catalogue lives, opens the one `Catalog` of the
// process at the first call of `catalog()` (bringing over an earlier build's
// catalogue first when needed), keeps this computer's identifier, words an
// open failure for the catalogue-problem banner, and runs every catalogue
// change through `write`, which names the change and reports a failure as
// one sentence. Frame saving, backups and legacy sidecars are further members
// of the namespace (FrameSaver.h, Backups.h, LegacySidecars.h).
//
// Library reports to the document model only through four hooks, each
// optional and read when it is called. Every failure sentence is logged; one
// that arrives while no `failed` hook is installed is kept and handed to the
// hook when it is installed.
//
// Everything here belongs to the main thread; only the `Catalog` object may
// be used elsewhere (`sharedCatalog()`).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <QString>

#include "client/Catalog.h"

class Frame;

namespace Library {

// The catalogue folder: in developer mode with `CORVEL_CATALOG_DIR`, that
// folder; else "Corvel Pro/Catalog" in the user's data folder (XDG data).
// Computed at each call.
QString folder();
// `folder()` + "Corvel Pro.catalog".
QString catalogFile();
// `folder()` + "Backups".
QString backupsFolder();
// Where an earlier build kept its data: "Corvel Pro" in the default data
// folder (".local/share") of the real user's home. It differs from the
// current data folder when the application runs with a data folder of its
// own (a sandbox, XDG_DATA_HOME).
QString earlierFolder();

// The open catalogue, or null when it could not be opened. The first call
// copies an earlier build's catalogue when needed and opens the catalogue;
// opening is tried again only through `openAgainIfHeld`.
const CorvelCore::Catalog* catalog();
// When another program's lock kept the catalogue from opening, tries to
// open it again (as long as that program holds it, each try holds the
// caller for the catalogue's short wait). The open catalogue, or null.
const CorvelCore::Catalog* openAgainIfHeld();
// Another program's lock kept the catalogue from opening (this far).
bool heldAtOpening();
// The same object, to be held by work off the main thread.
std::shared_ptr<const CorvelCore::Catalog> sharedCatalog();
// Quitting, once nothing that writes to the catalogue is left: lets go of
// it, so that its file is closed (the log folded in) before the process
// lets a later launch in. `catalog()` is null from then on; opening is not
// tried again.
void close();

// Why opening failed, as a clause for the user's sentences (after a colon
// or in parentheses): no capital at its start, no full stop at its end.
std::optional<QString> openError();
// Opening failed because a newer version of Orvane made the catalogue.
bool newerCatalog();
// Why copying the earlier build's catalogue failed.
std::optional<QString> copyProblem();
// The catalogue-problem banner's sentence; absent while the catalogue is open.
std::optional<QString> openProblem();

// This computer's identifier, made once and kept under "deviceID".
QString deviceID();
// The identity of the catalogue last opened here, kept under
// "catalogIdentity" each time one opens: the catalogue that changes made
// while another program keeps it from opening are made to.
std::optional<QString> lastIdentity();

// ---- Hooks ---------------------------------------------------------------

using FailedHook = std::function<void(const QString& sentence)>;
using ChangedHook = std::function<void()>;
using AdoptHook = std::function<void(Frame& frame)>;
using FingerprintHook = std::function<void()>;

// Installing a `failed` hook first hands it every sentence kept while none
// was installed, oldest first.
void setFailed(FailedHook hook);
void setChanged(ChangedHook hook);
void setAdopt(AdoptHook hook);
void setFingerprint(FingerprintHook hook);

// For the members of Library: a failure sentence for the user (logged, then
// handed to the hook or kept for it), and the other hooks, skipped when
// absent.
void reportFailure(const QString& sentence);
void notifyChanged();
void askToAdopt(Frame& frame);
// For the roll loader, after a roll's files were reconciled.
void requestFingerprints();

// ---- Guarded writes ------------------------------------------------------

// What a write whose body gives no value returns on success.
using Done = std::monostate;

namespace detail {
void reportNotOpen(const QString& what);
void reportWriteFailure(const QString& what, const std::exception& error);
}  // namespace detail

// Runs one catalogue change. `what` names it as it reads after "Couldn't "
// ("remove the flat field"). The body's result, or absent when there is no
// catalogue or the body threw; a failure reaches the `failed` hook as
// "Couldn't <what>: <cause> <advice>". Never throws.
template <typename Body>
auto write(const QString& what, Body&& body) {
    using Result = std::invoke_result_t<Body&, const CorvelCore::Catalog&>;
    using Value = std::conditional_t<std::is_void_v<Result>, Done, Result>;
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr) {
        detail::reportNotOpen(what);
        return std::optional<Value>();
    }
    try {
        if constexpr (std::is_void_v<Result>) {
            body(*open);
            return std::optional<Value>(Done{});
        } else {
            return std::optional<Value>(body(*open));
        }
    } catch (const std::exception& error) {
        detail::reportWriteFailure(what, error);
        return std::optional<Value>();
    }
}

// The advice that ends a failed change's sentence: the disk-full advice when
// the error says the disk is full, the advice to quit the program that holds
// the catalogue when another program's lock refused it (a change that can't
// wait, as those of `change` in FrameSaver.h do), else the retry advice.
QString writeAdvice(const std::exception& error);
// The error as the timing log writes it.
QString describe(const std::exception& error);

}  // namespace Library
