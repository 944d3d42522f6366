// The preferences that decide where the photo library lives and which mode
// the main window opens in. Every call reads the defaults store afresh;
// nothing is kept between calls. Each helper also works over a given
// settings object (tests hand in a temporary one).
#pragma once

#include <array>
#include <optional>

#include <QString>
#include <QStringView>

#include "app/services/AppMode.h"

class QSettings;

namespace Preferences {

// The library folder: the folder remembered as "libraryFolder" when it
// resolves (the stored path under "libraryFolder" is then brought in line
// with it); else that stored path; else `defaultLibrary()`. Never empty.
QString libraryFolder();
QString libraryFolder(QSettings& store);

// "Pictures/Orvane" in the current user's home folder, taken from the user
// database (else from the process's home directory).
QString defaultLibrary();

// The kind of film work the user does most, kept under "workflow".
enum class Workflow { camera, flatbed, lab };
inline constexpr std::array allWorkflows{Workflow::camera, Workflow::flatbed, Workflow::lab};

// "camera", "flatbed", "lab".
QString workflowKey(Workflow workflow);
// The workflow stored under exactly this text; nothing for any other text.
std::optional<Workflow> workflowNamed(QStringView key);
// "Camera Scans", "Flatbed Scans", "Lab Positives": every list of the
// workflows shows these.
QString workflowTitle(Workflow workflow);
// The mode a first launch opens in: Capture for camera scans, else Library.
AppMode startMode(Workflow workflow);

// The stored workflow; camera when nothing or an unknown text is stored.
Workflow workflow();
Workflow workflow(const QSettings& store);

// The mode the window opens in: the stored "lastMode" when it is exactly
// "Library", "Capture" or "Edit"; otherwise (Print, another text, nothing)
// the workflow's start mode. The window never reopens in Print.
AppMode lastMode();
AppMode lastMode(const QSettings& store);

// Stores the mode under "lastMode", Print included.
void setLastMode(AppMode mode);
void setLastMode(AppMode mode, QSettings& store);

}  // namespace Preferences
