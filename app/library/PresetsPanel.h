// The inspector's "Presets" section: one row per preset that applies it when
// clicked (to every selected frame when several are selected), a "+" that
// opens the save form under itself, a "More" menu to import preset files,
// and on every row a context menu to apply, update, rename, export or
// delete the preset. The list is the store's `presets`; the panel keeps
// only the form it shows. Opening the section goes through
// `expandRequested`, as with every section.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/widgets/PanelSection.h"
#include "client/records/Looks.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class RollStore;
class SavePresetForm;

// A preset's row: its symbol and name over a rounded highlight while the
// pointer is over it (raised) or it is pressed (accent at 25 %).
class PresetRow : public QAbstractButton {
    Q_OBJECT

  public:
    PresetRow(const CorvelCore::Preset& preset, QWidget* parent = nullptr);

    const CorvelCore::Preset& preset() const { return preset_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    CorvelCore::Preset preset_;
    bool hover_ = false;
};

class PresetsPanel : public PanelSection {
    Q_OBJECT

  public:
    PresetsPanel(RollStore& store, bool expanded, QWidget* parent = nullptr);

    // "Click to apply it to this frame, or to every selected frame. Sets
    // Tone, Color. Right-click to update, rename, export or delete it."
    static QString rowHelp(const CorvelCore::Preset& preset);
    // The name a preset is offered for export under: "/" made "-", then
    // ".orvpreset".
    static QString exportName(const CorvelCore::Preset& preset);
    // The import alert for the files that failed: message and informative
    // text.
    static std::pair<QString, QString> importFailure(const QStringList& failedNames);

    QToolButton* newButton() const { return new_; }
    QToolButton* moreButton() const { return more_; }
    // The save form while it is shown; null otherwise.
    SavePresetForm* saveForm() const;
    // The rows in list order.
    QList<PresetRow*> rows() const;
    // The note shown without presets, and the line about selected frames;
    // null while not shown.
    QLabel* emptyNote() const { return emptyNote_; }
    QLabel* selectedLine() const { return selectedLine_; }

    // The row's context menu (owned by the caller).
    QMenu* rowMenu(const CorvelCore::Preset& preset, QWidget* parent = nullptr);

    // The panel's actions.
    void showSaveForm();
    void importPresets();
    void exportPreset(const CorvelCore::Preset& preset);
    void renamePreset(const CorvelCore::Preset& preset);
    void deletePreset(const CorvelCore::Preset& preset);

  private:
    PresetsPanel(RollStore& store, bool expanded, QWidget* accessory, QWidget* body, QWidget* parent);
    void rebuild();
    void closeSaveForm();
    // Where the save form of `size` goes, in screen coordinates.
    QPoint saveFormPlace(const QSize& size) const;

    RollStore& store_;
    QToolButton* new_ = nullptr;
    QToolButton* more_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    QLabel* selectedLine_ = nullptr;
    QPointer<SavePresetForm> form_;
};
