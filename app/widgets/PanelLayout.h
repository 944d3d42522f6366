// The main window's panel layout and a named, saved copy of it, with their
// JSON forms.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUuid>

struct PanelLayout {
    double sidebarWidth = 230;
    double inspectorWidth = 320;
    bool showSidebar = true;
    bool showInspector = true;
    bool showFilmstrip = true;
    QMap<QString, bool> sections = defaultSections();  // inspector section key → open

    // The inspector's fourteen sections with "conversion" and "tone" open.
    static QMap<QString, bool> defaultSections();

    // Reads a layout from a JSON object: a missing or mistyped member takes
    // its standard value, "sections" overlays the default sections (keys the
    // defaults lack are kept). Nothing when the value is not an object.
    static std::optional<PanelLayout> fromJson(const QJsonValue& json);
    // All six members.
    QJsonObject toJson() const;

    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

struct Workspace {
    QUuid id;
    QString name;
    PanelLayout layout;

    // Needs "id" (the 36-character form), "name" and "layout", each well
    // formed; nothing otherwise.
    static std::optional<Workspace> fromJson(const QJsonValue& json);
    // "id" in upper-case hexadecimal with hyphens.
    QJsonObject toJson() const;

    friend bool operator==(const Workspace&, const Workspace&) = default;
};
