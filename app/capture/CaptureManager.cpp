/*
 * Keeps the camera state, telling listeners of real changes alone, and answers whether the camera
 * can be fired now.
 */
#include "app/capture/CaptureManager.h"

CaptureManager::CaptureManager(QObject* parent) : QObject(parent) {}

void CaptureManager::setState(const CameraState& state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

bool CaptureManager::canCapture() const {
    return state_.kind == CameraState::Kind::connected && state_.canTrigger;
}

void CaptureManager::capture() {}
