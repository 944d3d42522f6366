/*
 * Ties a slider to a binding, writing on valueChanged and reading in sync.
 */
#include "app/inspector/SettingRow.h"

#include <QSignalBlocker>

SettingRow::SettingRow(Spec spec, Inspector::Binding<float> binding, const QString& help, QWidget* parent)
    : SliderRow(std::move(spec), parent), binding_(std::move(binding)) {
    setToolTip(help);
    connect(this, &SliderRow::valueChanged, this, [this](float value) { binding_.write(value); });
    sync();
}

void SettingRow::sync() {
    // Keeps valueChanged silent, so showing a stored value can't write it back.
    const QSignalBlocker blocker(this);
    setValue(binding_.read());
}
