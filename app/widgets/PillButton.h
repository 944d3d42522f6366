// The compact rounded text button of the side panels, with an optional
// symbol before its title: plain (on the raised ground) or prominent (on the
// accent). Disabled, the whole button, ground included, is drawn at 0.4 and
// takes no clicks.
#pragma once

#include <optional>

#include <QAbstractButton>

class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    PillButton(const QString& title, const std::optional<QString>& systemImage = std::nullopt, bool prominent = false,
               QWidget* parent = nullptr);

    std::optional<QString> systemImage() const { return systemImage_; }
    bool prominent() const { return prominent_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> systemImage_;
    bool prominent_;
};
