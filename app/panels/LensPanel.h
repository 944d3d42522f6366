// The lens corrections of a frame and the roll's flat field. The five
// sliders change only this frame; the flat-field menu belongs to the roll:
// choosing, making, renaming or removing a calibration goes through the
// store's roll-wide operations, and the panel never writes the frame's
// calibration id itself.
//
// The flat field is in one of three states: in use (the frame names a stored
// calibration), missing (it names an id the store doesn't know, e.g. one
// removed while another roll used it) or none.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "client/records/Catalog.h"

class Frame;
class QLabel;
class QMenu;
class QToolButton;
class RollStore;
class SettingRow;

class LensPanel : public QWidget {
    Q_OBJECT

  public:
    enum class State { inUse, missing, none };

    LensPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    // The stored calibration the frame names, if any.
    std::optional<CorvelCore::Calibration> current() const;
    State state() const;
    bool measuring() const { return measuring_; }

    // The menu button's title and the caption under it, as shown now.
    QString title() const;
    QString caption() const;
    // The caption of a calibration in use: "{camera} · evens out up to 0.50
    // stop · whole roll", or without a camera "Evens out up to …".
    static QString inUseCaption(const CorvelCore::Calibration& calibration);

    // Asks for a blank shot and makes a calibration of it for the roll; a
    // refused shot is shown in the alert "Couldn't use that shot" (or, when
    // the panel has gone meanwhile, announced).
    void choose();
    // Asks for a new name of the calibration in use.
    void rename();
    // Asks before removing the calibration in use.
    void remove();

    QToolButton* flatFieldButton() const { return button_; }
    QMenu* flatFieldMenu() const { return menu_; }
    QLabel* captionLabel() const { return caption_; }
    QLabel* warningIcon() const { return warningIcon_; }
    // "Vignetting", "Midpoint", "Distortion", "Red / Cyan", "Blue / Yellow".
    const std::array<SettingRow*, 5>& rows() const { return rows_; }

  private:
    void sync();
    void buildMenu();
    void measured(std::optional<QString> problem);

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    bool measuring_ = false;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* warningIcon_ = nullptr;
    QLabel* caption_ = nullptr;
    std::array<SettingRow*, 5> rows_{};
};
