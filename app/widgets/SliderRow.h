// A labelled slider with its value, the row every adjustment panel is made
// of: the label, the track (a centre mark for ranges around zero, an
// optional colour gradient) and the value text.
//
// The row shows the value its owner gives it (`setValue`, reports nothing).
// While the user drags, `valueChanged` carries every change; `committed`
// follows once when the drag ends, and once after a double click on the
// value text has put the default value back. The mouse wheel moves the
// slider only while it has keyboard focus; otherwise it scrolls the panel.
#pragma once

#include <optional>

#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>

class DoubleSlider;
class SliderTrack;

class SliderRow : public QWidget {
    Q_OBJECT

public:
    struct Spec {
        QString label;
        float lower = 0.0F;  // must not exceed `upper`
        float upper = 1.0F;
        float step = 1.0F;   // kept for the owner; the slider moves freely
        QString format;      // printf style, one floating-point conversion
        std::optional<QList<QColor>> gradient;  // the track's colours, leading to trailing
        float defaultValue = 0.0F;
    };

    // A row up to 100 from `lower` in whole numbers, signed when it can go
    // below zero (lens corrections, effects).
    static Spec wholeUpTo100(const QString& label, float lower, float defaultValue) {
        return {.label = label, .lower = lower, .upper = 100, .step = 1,
                .format = lower < 0 ? QStringLiteral("%+.0f") : QStringLiteral("%.0f"), .gradient = std::nullopt,
                .defaultValue = defaultValue};
    }

    // A 0…100 row shown in whole numbers (feather, opacity, sensitivity).
    static Spec wholePercent(const QString& label, float defaultValue) {
        return {.label = label, .lower = 0, .upper = 100, .step = 1, .format = QStringLiteral("%.0f"),
                .gradient = std::nullopt, .defaultValue = defaultValue};
    }

    explicit SliderRow(Spec spec, QWidget* parent = nullptr);

    const Spec& spec() const { return spec_; }
    float value() const { return value_; }
    // Shows a value of the owner's; reports nothing.
    void setValue(float value);

    // The value text: `format` applied to the value, zero (either sign)
    // printed as positive zero. A format that is not one floating-point
    // conversion prints the value with "%g".
    static QString formatValue(const QString& format, float value);

    // How a label shows in `width` pixels: shrunk as far as 80 % of its
    // size to fit whole, and only then cut short with "…".
    struct LabelFit {
        double scale = 1.0;
        QString text;
    };
    static LabelFit fitLabel(const QString& text, const QFont& font, int width);

    // The three parts, for their owners' tests.
    QLabel* labelPart() const { return label_; }
    DoubleSlider* slider() const { return slider_; }
    QLabel* valuePart() const { return valueText_; }
    // Whether the track draws the centre mark.
    bool hasCentreMark() const;

signals:
    void valueChanged(float value);
    void committed();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue();
    void resetToDefault();
    void updateColours();

    Spec spec_;
    float value_ = 0.0F;
    QLabel* label_;
    SliderTrack* track_;
    DoubleSlider* slider_;
    QLabel* valueText_;
};
