// What the document store hands the contact-sheet maker: one item per
// frame, the heading, the sheet's options, where to write it and the flag
// that cancels it. The maker renders the pictures in the background, reports
// (done, total) from any thread as items finish and, back on the GUI thread,
// the written files or the error's description. Once `stop` is raised the
// scans being opened end at once (waiting for memory or decoding), no
// further one is opened and nothing is written.
#pragma once

#include <expected>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "app/services/StopFlag.h"
#include "client/records/Analysis.h"
#include "client/records/Settings.h"

struct ContactSheetItem {
    QString url;
    int number = 0;
    QString name;
    int rating = 0;
    std::optional<QString> label;
    CorvelCore::ConversionSettings settings;
    std::optional<CorvelCore::Analysis> analysis;
};

// The sheet's choices, passed through unchanged.
struct ContactSheetOptions {
    enum class Format { pdf, jpeg };
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    int columns = 5;
    bool dark = false;
    bool header = true;
    bool ratings = true;
    bool fileNames = true;
    Format format = Format::pdf;
    friend bool operator==(const ContactSheetOptions&, const ContactSheetOptions&) = default;
};

class ContactSheetMaker {
  public:
    using Progress = std::function<void(int done, int total)>;
    using Done = std::function<void(std::expected<QStringList, QString> written)>;

    virtual ~ContactSheetMaker() = default;
    virtual void make(std::vector<ContactSheetItem> items, const QString& title, const QString& subtitle,
                      const ContactSheetOptions& options, const QString& to, const StopFlag& stop,
                      Progress progress, Done done) = 0;
};
