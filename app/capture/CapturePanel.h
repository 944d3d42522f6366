// The right-hand panel of Capture mode: the camera and what it can do, where
// new frames go and what they are called, how a tethered shot is stored, the
// watched folder, the last capture message and the Capture Frame button.
//
// It holds no capture logic: it reads the capture manager and the document
// store and every control calls one of their operations. Its three sections
// (keys "camera", "settings", "watch") start open and keep what the user
// folded only for as long as the panel exists; the capture view makes a new
// panel each time it shows one.
//
// The parts carry object names for the lessons and for tests: "cameraDot"
// (property "dotColour"), "cameraLabel", "cameraDetail", "tryAgain",
// "liveViewButton", "intoName", "newRoll", "otherRoll", "otherRollText",
// "captureHere", "nextFile", "saveToRow", "saveToFixed", "saveToPicker",
// "continueLook", "showNewest", "watchFolderName", "chooseWatch",
// "watchForScans", "arrivedBox", "arrivedText", "importArrived",
// "ignoreArrived", "captureStatus", "showInFileManager", "captureFrame".
#pragma once

#include <optional>

#include <QColor>
#include <QHash>
#include <QString>
#include <QWidget>

#include "app/camera/CaptureManager.h"

class LayoutStore;
class PanelSection;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RollStore;

class CapturePanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int panelWidth = 320;

    // The status row of a camera state: its dot and its label.
    struct CameraRow {
        QColor dot;
        QString label;
        friend bool operator==(const CameraRow&, const CameraRow&) = default;
    };
    static CameraRow cameraRow(const CaptureManager::CameraState& state);
    // The line under it; the card's reading comes first.
    static QString cameraDetail(const CaptureManager::CameraState& state, std::optional<int> readingCard);
    // The note of the scans that arrived while the application was closed.
    static QString arrivedText(int count);
    // The Capture Frame button's symbol and text.
    static std::pair<QString, QString> captureLabel(const CaptureManager& capture);

    CapturePanel(RollStore& store, LayoutStore& layout, CaptureManager& capture, QWidget* parent = nullptr);

    // A section by key, and whether it is open (a key never folded is).
    PanelSection* section(const QString& key) const;
    bool isOpen(const QString& key) const;
    // The next file's name as shown.
    QString nextName() const { return nextName_; }

  private:
    void refresh();
    void setOpen(const QString& key, bool open);
    void chooseWatch();
    void watchToggled(bool on);
    void pinCaptureRoll();

    RollStore& store_;
    LayoutStore& layout_;
    CaptureManager& capture_;
    QHash<QString, bool> open_;
    QHash<QString, PanelSection*> sections_;
    // The next name and the key it was worked out for.
    QString nextName_;
    std::optional<QString> nextKey_;

    QWidget* dot_ = nullptr;
    QLabel* cameraLabel_ = nullptr;
    QLabel* cameraDetail_ = nullptr;
    QWidget* privacyRow_ = nullptr;
    QPushButton* liveView_ = nullptr;
    QLabel* into_ = nullptr;
    QPushButton* newRoll_ = nullptr;
    QWidget* otherRoll_ = nullptr;
    QLabel* otherRollText_ = nullptr;
    QPushButton* captureHere_ = nullptr;
    QLabel* nextFile_ = nullptr;
    QLabel* saveToFixed_ = nullptr;
    QComboBox* saveToPicker_ = nullptr;
    QCheckBox* continueLook_ = nullptr;
    QCheckBox* showNewest_ = nullptr;
    QLabel* watchName_ = nullptr;
    QCheckBox* watchBox_ = nullptr;
    QWidget* arrivedBox_ = nullptr;
    QLabel* arrivedText_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QAbstractButton* captureFrame_ = nullptr;
};
