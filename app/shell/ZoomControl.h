// The top bar's zoom presets in Edit: "Fit", "100%" and "200%", then, while
// the viewer is at another factor, that factor as a percentage. The presets
// act only while there is a current frame; the preset matching the store's
// zoom (within 0.005) is lit. A click sets the store's zoom.
#pragma once

#include <array>
#include <optional>

#include <QAbstractButton>
#include <QMetaObject>
#include <QWidget>

class QLabel;
class RollStore;

class ZoomControl : public QWidget {
    Q_OBJECT

public:
    struct Preset {
        std::optional<double> factor;  // none: fit
        const char16_t* label;
    };
    static constexpr std::array<Preset, 3> presets{{{std::nullopt, u"Fit"}, {1.0, u"100%"}, {2.0, u"200%"}}};

    explicit ZoomControl(RollStore& store, QWidget* parent = nullptr);
    ~ZoomControl() override;

    // Whether a preset is lit for the store's zoom.
    static bool lit(const Preset& preset, std::optional<double> zoom, bool hasFrame);
    // The percentage shown beside the presets: the zoom times 100 rounded
    // (halves away from zero) with "%", when there is a frame and the zoom
    // is away from both 1 and 2. Nothing for a zoom that is not a finite
    // number below a million.
    static std::optional<QString> percent(std::optional<double> zoom, bool hasFrame);

    QList<QAbstractButton*> presetButtons() const { return buttons_; }
    QLabel* percentLabel() const { return percent_; }

    // Reads the store's zoom and current frame again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followRoll();

    RollStore& store_;
    QList<QAbstractButton*> buttons_;
    QLabel* percent_ = nullptr;
    QMetaObject::Connection rollFrames_;
};
