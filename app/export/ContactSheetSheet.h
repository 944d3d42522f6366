// The sheet in which the user lays out and saves a contact sheet of the
// open roll, or of the selected frames when two or more are selected: the
// eight options on the left, a live preview of one page drawn from the
// frames' thumbnails on the right with page navigation, and along the
// bottom the progress of a running save, Cancel and Save….
//
// The options are written back as JSON under "contactSheet.options" after
// every change and read once when the sheet is made. Saving asks for a file
// (or, for JPEG pages that need more than one page, a folder) and hands the
// work to the store, whose maker renders and writes the files; the sheet
// closes when that succeeded and otherwise stays open with the store's
// problem line. While a save runs neither Cancel nor Escape closes it; Stop
// beside its progress ends it at once (its scans stop opening, even one
// waiting for memory, and nothing is written) and leaves the sheet open. The
// progress says when the save's scans wait for memory.
#pragma once

#include <QDialog>
#include <QImage>

#include "app/export/ContactSheetOptions.h"

class Dialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSettings;
class QToolButton;
class RollStore;
class Segmented;

class ContactSheetSheet : public QDialog {
    Q_OBJECT

  public:
    // The content's width, inside the padding.
    static constexpr int sheetWidth = 840;
    static constexpr int padding = 22;
    static constexpr int formWidth = 480;
    static constexpr QSize previewBox{340, 420};
    // The preview bitmap's width in pixels (two a point on screen).
    static constexpr int previewWidth = 640;

    ContactSheetSheet(RollStore& store, QSettings& defaults, Dialogs& dialogs, QWidget* parent = nullptr);

    // The options kept in `defaults`: the defaults unless the stored text
    // reads back in full.
    static ContactSheet::Options saved(const QSettings& defaults);

    // "Export Contact Sheet…" with Ctrl+Shift+P: asks the store for the sheet.
    static QAction* makeAction(RollStore& store, QObject* parent);
    // Presents a sheet over `window` while the store's `showContactSheet` is
    // set and clears the flag when the sheet closes in any way. Without
    // `dialogs` the sheet asks through the store's.
    static void follow(RollStore& store, QSettings& defaults, QWidget* window, Dialogs* dialogs = nullptr);

    const ContactSheet::Options& options() const { return options_; }
    // Changes the options as the form does: back to page 1, a new preview,
    // the options stored.
    void setOptions(const ContactSheet::Options& options);
    int page() const { return page_; }
    int pages() const { return pages_; }
    const QImage& preview() const { return preview_; }
    bool working() const { return working_; }
    // The selected frames when two or more are, else the roll's; 0 without
    // a roll.
    int frameCount() const;

    // Escape and Cancel: nothing while a save runs.
    void reject() override;

  private:
    void build();
    void showPage(int page);
    void updatePreview();
    // Texts and enabled states that follow the store and the options.
    void refresh();
    void save();
    void finishSave();

    RollStore& store_;
    QSettings& defaults_;
    Dialogs& dialogs_;
    ContactSheet::Options options_;
    bool working_ = false;
    // Stop was clicked during the save that runs.
    bool stopped_ = false;
    int page_ = 0;
    int pages_ = 1;
    QImage preview_;

    QLabel* intro_ = nullptr;
    QComboBox* paper_ = nullptr;
    Segmented* orientation_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    QToolButton* fewerColumns_ = nullptr;
    QToolButton* moreColumns_ = nullptr;
    Segmented* background_ = nullptr;
    QCheckBox* header_ = nullptr;
    QCheckBox* ratings_ = nullptr;
    QCheckBox* fileNames_ = nullptr;
    Segmented* format_ = nullptr;
    QWidget* problemRow_ = nullptr;
    QLabel* problemText_ = nullptr;
    QLabel* previewImage_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* pageText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
