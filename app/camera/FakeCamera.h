// A stand-in camera for developer runs on machines without one (CI): in
// developer mode, `CORVEL_FAKE_CAMERA=<script>` puts the capture manager in
// one fixed state instead of looking for USB cameras. The scripts:
//
//     searching      no camera, as when none is attached
//     reading        a camera "Fake" that cannot be fired, 37 % of its card read
//     z9             a "NIKON Z 9" on its PTP link whose live view gives no frame
//     live           the same with a 1024 × 683 live frame and a focus area
//     notAuthorized  access to cameras refused
//
// "<script>:<name>" gives the camera another name; any other script is taken
// as searching. Nothing is ever sent to a device: the manager's camera layer
// is one that sees no camera.
#pragma once

#include <optional>

#include <QProcessEnvironment>
#include <QString>

class CaptureManager;

class FakeCamera {
  public:
    // The script the environment asks for; none outside developer mode or
    // without the variable.
    static std::optional<QString> script(const QProcessEnvironment& env);

    // Sets up the manager for the script; before the manager starts.
    static void install(CaptureManager& manager, const QString& script);

    // The size of the live frame of "live".
    static constexpr int liveWidth = 1024;
    static constexpr int liveHeight = 683;
};
