#include "app/document/FrameSaver.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPointer>

#include "app/document/Frame.h"
#include "app/services/ErrorText.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

using CorvelCore::EditMark;

// What one save writes.
struct Change {
    QString id;
    QString fileName;
    std::optional<std::string> settingsJson;
    int rating = 0;
    std::optional<QString> label;
    EditMark mark = EditMark::keep;
};

// A save that failed, with the frame when it is still there.
struct Failed {
    QPointer<Frame> frame;
    Change change;
    bool writingMark = false;
};

std::vector<Failed>& failedSaves() {
    static std::vector<Failed> saves;
    return saves;
}

std::vector<Failed>::iterator failedSaveOf(const QString& id) {
    return std::ranges::find_if(failedSaves(), [&](const Failed& failed) { return failed.change.id == id; });
}

Change changeOf(const Frame& frame, const QString& id, bool writingMark) {
    Change change;
    change.id = id;
    change.fileName = frame.fileName();
    // Settings never confirmed (or unreadable by this version) go back as
    // they were read.
    change.settingsJson = frame.settingsConfirmed() ? std::optional(CorvelCore::settingsToJson(frame.settings()))
                                                    : frame.unreadSettingsJson();
    change.rating = frame.rating();
    if (frame.label())
        change.label = colorLabelName(*frame.label());
    change.mark = frame.userEdited() ? EditMark::edited : writingMark ? EditMark::unedited : EditMark::keep;
    return change;
}

bool write(const CorvelCore::Catalog& catalog, const Change& change) {
    try {
        catalog.saveImage(change.id.toStdString(), change.settingsJson, change.rating,
                          change.label ? std::optional(change.label->toStdString()) : std::nullopt, change.mark);
        Timing::line(QString(u"saved "_s + change.fileName));
        return true;
    } catch (const std::exception& error) {
        Timing::line(QString(u"save failed: "_s + describe(error)));
        reportFailure(u"Your change to \u201C"_s + change.fileName + u"\u201D couldn't be saved in the catalog: "_s +
                      ErrorText::plain(error) + u' ' + writeAdvice(error));
        return false;
    }
}

void rememberFailed(Frame& frame, const Change& change, bool writingMark) {
    static const bool savedAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { saveUnsaved(); });
        return true;
    }();
    (void)savedAtQuit;
    const auto earlier = failedSaveOf(change.id);
    if (earlier != failedSaves().end())
        *earlier = {&frame, change, writingMark};
    else
        failedSaves().push_back({&frame, change, writingMark});
}

// Writes the failed saves again, each frame with its state of now.
void retryFailed(const CorvelCore::Catalog& catalog) {
    std::vector<Failed> waiting = std::exchange(failedSaves(), {});
    for (Failed& failed : waiting) {
        Frame* frame = failed.frame.data();
        if (frame != nullptr && frame->catalogID() == failed.change.id)
            failed.change = changeOf(*frame, failed.change.id, failed.writingMark);
        if (write(catalog, failed.change)) {
            if (frame != nullptr)
                frame->setUnsaved(false);
        } else if (failedSaveOf(failed.change.id) == failedSaves().end()) {
            failedSaves().push_back(failed);
        }
    }
}

}  // namespace

void save(Frame& frame, bool writingMark) {
    if (!frame.catalogID())
        askToAdopt(frame);
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr) {
        frame.setUnsaved(true);
        reportFailure(u"The catalog isn't open ("_s + openError().value_or(u"unknown reason"_s) +
                      u"), so edits can't be kept."_s);
        return;
    }
    const std::optional<QString> id = frame.catalogID();
    if (!id) {
        frame.setUnsaved(true);
        reportFailure(u"Changes to \u201C"_s + frame.fileName() +
                      u"\u201D can't be saved: its roll couldn't be read from the catalog. "_s +
                      u"Quit and reopen Orvane; if it keeps happening, use Help \u203A Send Feedback."_s);
        return;
    }

    // An undo back to the unedited state whose save failed still owes the
    // catalogue its mark.
    const auto earlier = failedSaveOf(*id);
    const bool mark = writingMark || (earlier != failedSaves().end() && earlier->writingMark);
    const Change change = changeOf(frame, *id, mark);
    if (write(*open, change)) {
        frame.setUnsaved(false);
        if (const auto done = failedSaveOf(*id); done != failedSaves().end())
            failedSaves().erase(done);
        // The catalogue takes writes again: the saves that failed before.
        if (!failedSaves().empty())
            retryFailed(*open);
    } else {
        frame.setUnsaved(true);
        rememberFailed(frame, change, mark);
    }
    notifyChanged();
}

void saveUnsaved() {
    if (failedSaves().empty())
        return;
    if (const CorvelCore::Catalog* open = catalog())
        retryFailed(*open);
}

int unsavedCount() {
    return static_cast<int>(failedSaves().size());
}

}  // namespace Library
