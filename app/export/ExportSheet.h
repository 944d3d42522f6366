// The sheet in which the user turns converted frames into files: a form of
// choices (preset, frames, format, colour space, size, naming, destination)
// beside a summary of what will be written, with a size estimate and an
// example file name. Export hands one request to the store, which writes in
// the background, and closes the sheet; the sheet writes no files and never
// asks the engine anything.
//
// The choices outlive the sheet in the defaults store (`ExportChoices`); the
// frames choice and the destination belong to one opening.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "app/document/StoreTypes.h"
#include "app/export/ExportPresets.h"
#include "client/records/Analysis.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QWidget;
class RollStore;

class ExportSheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int sheetWidth = 700;
    static constexpr int formWidth = 400;
    static constexpr int summaryWidth = 230;

    // The sheet for the store's open roll, its choices kept in `defaults`:
    // the destination starts at the store's default export folder and the
    // frames choice follows the selection and the last export.
    ExportSheet(RollStore& store, QSettings& defaults, QWidget* parent = nullptr);

    // "~81 MB per file": the size of one file written from a scan of `info`
    // (a margin taken for the crop, never enlarged); empty without `info`.
    static QString estimate(const std::optional<CorvelCore::ScanInfo>& info, std::int64_t format,
                            std::int64_t size);

    // The frames choices the Frames control offers, in order.
    std::vector<ExportFrames> offered() const;
    // "This frame", "Selected (3)", "Shown by filter (2)", "Whole roll (12)".
    QString label(ExportFrames frames) const;
    // How many frames the frames choice stands for.
    int targetCount() const;
    // The current frame's output file name, or empty.
    QString exampleName() const;

    ExportFrames frames() const { return frames_; }
    const std::optional<QString>& folder() const { return folder_; }
    ExportChoices& choices() { return choices_; }

    // Asks the user for the destination; a cancel changes nothing.
    void choose();
    // Hands the request to the store and closes; nothing while Export is
    // disabled.
    void startExport();

    // "Export…" with Ctrl+Shift+E: asks the store for the sheet.
    static QAction* makeAction(RollStore& store, QObject* parent);
    // Presents a sheet over `window` while the store's `showExport` is set
    // and clears the flag when the sheet closes in any way.
    static void follow(RollStore& store, QSettings& defaults, QWidget* window);

  private:
    void build();
    QWidget* buildForm();
    QWidget* buildSummary();
    // Redraws everything from the store and the choices.
    void refresh();
    void fillFrames();
    bool exportEnabled() const;
    // Redraws when the open roll's frames change.
    void followRoll();

    RollStore& store_;
    ExportChoices choices_;
    ExportFrames frames_ = ExportFrames::current;
    std::optional<QString> folder_;
    QMetaObject::Connection rollFrames_;

    QComboBox* preset_ = nullptr;
    QLabel* presetDescription_ = nullptr;
    QComboBox* framesBox_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* space_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* naming_ = nullptr;
    QLabel* destination_ = nullptr;
    QWidget* warning_ = nullptr;
    QLabel* countTitle_ = nullptr;
    QLabel* rollTitle_ = nullptr;
    QLabel* formatTitle_ = nullptr;
    QLabel* spaceName_ = nullptr;
    QLabel* sizeTitle_ = nullptr;
    QLabel* estimate_ = nullptr;
    QLabel* example_ = nullptr;
    QLabel* saveTo_ = nullptr;
    QCheckBox* openFolder_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* export_ = nullptr;
};
