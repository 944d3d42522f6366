// One collapsible section of the sidebar: a header row (a toggle showing a
// chevron and the title, a flexible space, the caller's accessories) over a
// body that shows while the section is open.
//
// The open state is a Boolean in the defaults store under the section's key,
// true when nothing is stored; only a click on the toggle changes it, and
// the change is written at once.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QSettings;
class QVBoxLayout;

class SidebarSection : public QWidget {
    Q_OBJECT

  public:
    // The header's toggle: the chevron (turned down while open) and the
    // title; its whole rectangle takes clicks.
    class Toggle : public QAbstractButton {
      public:
        Toggle(const QString& title, QWidget* parent);
        void setOpen(bool open);
        bool isOpen() const { return open_; }
        QSize sizeHint() const override;

      protected:
        void paintEvent(QPaintEvent* event) override;

      private:
        bool open_ = true;
    };

    // `space` is the room above the header.
    SidebarSection(const QString& title, QString key, QSettings& defaults, int space, QWidget* parent = nullptr);

    static bool readOpen(const QSettings& defaults, const QString& key);

    bool isOpen() const { return toggle_->isOpen(); }
    const QString& key() const { return key_; }
    Toggle* toggle() const { return toggle_; }
    // Adds an accessory at the header's trailing end.
    void addAccessory(QWidget* accessory);
    // The rows under the header, shown while open.
    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

  signals:
    void openChanged(bool open);

  private:
    void flip();

    QString key_;
    QSettings& defaults_;
    Toggle* toggle_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};
