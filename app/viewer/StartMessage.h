// The viewer's message with no roll open: "Start with a roll", or, while the
// roll open last is missing, the notice naming it with "Locate…"; both with
// "Open Folder of Scans…", "New Roll…" and the closing line.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class RollStore;

class StartMessage : public QWidget {
    Q_OBJECT

  public:
    explicit StartMessage(RollStore& store, QWidget* parent = nullptr);

    // Reads the missing last roll again.
    void refresh();

  private:
    RollStore& store_;
    QWidget* start_ = nullptr;
    QWidget* missing_ = nullptr;
    QLabel* missingHeading_ = nullptr;
    QLabel* missingAdvice_ = nullptr;
};
