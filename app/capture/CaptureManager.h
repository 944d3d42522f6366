// The tethered-capture and watch-folder controller: the connected camera's
// state and firing it. The document store makes one and keeps it for life.
#pragma once

#include <QObject>
#include <QString>

class CaptureManager : public QObject {
    Q_OBJECT

  public:
    // The camera connection: a camera (its name, and whether the computer can
    // fire it), none found yet, or access to cameras refused.
    struct CameraState {
        enum class Kind { connected, searching, notAuthorized };
        Kind kind = Kind::searching;
        QString name;
        bool canTrigger = false;
        friend bool operator==(const CameraState&, const CameraState&) = default;
    };

    // No camera, no watched folder; starts no session and no watch.
    explicit CaptureManager(QObject* parent = nullptr);

    const CameraState& state() const { return state_; }
    void setState(const CameraState& state);

    // The camera can be fired now.
    bool canCapture() const;

    // Fires the connected camera; the picture arrives later.
    void capture();

  signals:
    void stateChanged();

  private:
    CameraState state_;
};
