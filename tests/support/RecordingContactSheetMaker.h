// A contact-sheet maker for tests: it records each request and keeps its
// callbacks, so that the test reports progress and ends the sheet when it
// wants to.
#pragma once

#include <expected>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/document/ContactSheetMaker.h"

class RecordingContactSheetMaker final : public ContactSheetMaker {
  public:
    struct Request {
        std::vector<ContactSheetItem> items;
        QString title;
        QString subtitle;
        ContactSheetOptions options;
        QString to;
        StopFlag stop;
        Progress progress;
        Done done;
    };
    std::vector<Request> requests;

    void make(std::vector<ContactSheetItem> items, const QString& title, const QString& subtitle,
              const ContactSheetOptions& options, const QString& to, const StopFlag& stop, Progress progress,
              Done done) override {
        requests.push_back(
            {std::move(items), title, subtitle, options, to, stop, std::move(progress), std::move(done)});
    }

    // The newest request ends with these files or this description.
    void finish(QStringList written) { requests.back().done(std::move(written)); }
    void fail(const QString& description) { requests.back().done(std::unexpected(description)); }
};
