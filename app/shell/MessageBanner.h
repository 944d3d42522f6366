// A message across the window below the top bar: a warning mark, the
// sentence, one button that acts on it and one that hides it, on the
// panel's colour tinted with the warning colour, a hairline along its
// bottom. Its parts are named after the banner's object name `name`:
// "<name>Text", "<name>Reveal" and "<name>Hide".
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

class MessageBanner : public QFrame {
    Q_OBJECT

  public:
    MessageBanner(const QString& name, QWidget* parent);

    QLabel* text() const { return text_; }
    QPushButton* action() const { return action_; }
    QToolButton* hideButton() const { return hide_; }

  private:
    QLabel* text_ = nullptr;
    QPushButton* action_ = nullptr;
    QToolButton* hide_ = nullptr;
};
