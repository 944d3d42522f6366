// The Tone section: exposure, contrast, highlights, shadows, whites and
// blacks of the frame, one slider row each, and the Auto button in the
// header that asks the store to propose all six. Owns no state: it shows the
// frame's settings and writes through the store's settings update.
#pragma once

#include <array>
#include <memory>

#include "app/widgets/PanelSection.h"
#include "client/records/Settings.h"

class Frame;
class PillButton;
class RollStore;
class SettingRow;

class ToneSection : public PanelSection {
    Q_OBJECT

  public:
    ToneSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent = nullptr);

    // The rows in order: Exposure, Contrast, Highlights, Shadows, Whites,
    // Blacks.
    const std::array<SettingRow*, 6>& rows() const { return rows_; }
    PillButton* autoButton() const { return auto_; }

    // The help texts that follow the film type and process version.
    static QString contrastHelp(const CorvelCore::ConversionSettings& settings);
    static QString blacksHelp(const CorvelCore::ConversionSettings& settings);
    static QString autoHelp();

  private:
    ToneSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, PillButton* autoButton, QWidget* body,
                QWidget* parent);
    void sync();
    void syncAuto();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    PillButton* auto_;
    std::array<SettingRow*, 6> rows_{};
};
