/*
 * Converts panel layouts and named workspaces to and from JSON. Reading a layout is lenient: it
 * starts from a default-built PanelLayout and overwrites just the fields whose stored type fits.
 * Reading a workspace is strict about id and name and gives nothing when either is unusable.
 * Workspace nests the layout's own conversion in both directions, so a field added to PanelLayout
 * must appear in its fromJson and toJson to survive a restart.
 */
#include "app/widgets/PanelLayout.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QMap<QString, bool> PanelLayout::defaultSections() {
    // "conversion.advanced" is a flat key like the others; the dot does not nest it under
    // "conversion".
    return {
        {u"conversion"_s, true}, {u"conversion.advanced"_s, false}, {u"tone"_s, true},   {u"roll"_s, false},
        {u"color"_s, false},     {u"looks"_s, false},               {u"presets"_s, false}, {u"levels"_s, false},
        {u"curves"_s, false},    {u"hsl"_s, false},                 {u"grading"_s, false}, {u"detail"_s, false},
        {u"lens"_s, false},      {u"effects"_s, false},
    };
}

std::optional<PanelLayout> PanelLayout::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    PanelLayout layout;
    // A missing key or a value of another type leaves the field at its default, so an incomplete
    // object still gives a full layout. Numbers are taken as stored, without a range check.
    auto number = [&](const QString& key, double& field) {
        if (const QJsonValue v = object.value(key); v.isDouble())
            field = v.toDouble();
    };
    auto flag = [&](const QString& key, bool& field) {
        if (const QJsonValue v = object.value(key); v.isBool())
            field = v.toBool();
    };
    number(u"sidebarWidth"_s, layout.sidebarWidth);
    number(u"inspectorWidth"_s, layout.inspectorWidth);
    flag(u"showSidebar"_s, layout.showSidebar);
    flag(u"showInspector"_s, layout.showInspector);
    flag(u"showFilmstrip"_s, layout.showFilmstrip);
    // Sections are gathered apart because they count all or none: with {"lens": true, "tone": 1}
    // the number discards lens as well. Hence the clear, which drops what was collected before the
    // bad value.
    QMap<QString, bool> stored;
    if (const QJsonValue v = object.value(u"sections"_s); v.isObject()) {
        const QJsonObject sections = v.toObject();
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            if (!it.value().isBool()) {
                stored.clear();
                break;
            }
            stored.insert(it.key(), it.value().toBool());
        }
    }
    // Stored values are laid over the defaults. A section missing from the data keeps its default,
    // and an unknown key is kept and written out again by toJson.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        layout.sections.insert(it.key(), it.value());
    return layout;
}

QJsonObject PanelLayout::toJson() const {
    QJsonObject open;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        open.insert(it.key(), it.value());
    return {
        {u"sidebarWidth"_s, sidebarWidth},   {u"inspectorWidth"_s, inspectorWidth},
        {u"showSidebar"_s, showSidebar},     {u"showInspector"_s, showInspector},
        {u"showFilmstrip"_s, showFilmstrip}, {u"sections"_s, open},
    };
}

std::optional<Workspace> Workspace::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue name = object.value(u"name"_s);
    // 36 characters is the form without braces, 32 digits and 4 hyphens; fromString would also
    // accept the 38 with braces.
    if (!id.isString() || !name.isString() || id.toString().size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // fromString reports failure with the null id, so the text is compared to tell a written null
    // id from an unreadable one.
    if (uuid.isNull() && id.toString() != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    // An absent layout is not an object and rejects the workspace, while an empty object is
    // accepted and gives the defaults.
    std::optional<PanelLayout> layout = PanelLayout::fromJson(object.value(u"layout"_s));
    if (!layout)
        return std::nullopt;
    return Workspace{uuid, name.toString(), std::move(*layout)};
}

QJsonObject Workspace::toJson() const {
    // The id is written without braces to meet the length check in fromJson; its capitals do not
    // matter when it is read.
    return {
        {u"id"_s, id.toString(QUuid::WithoutBraces).toUpper()},
        {u"name"_s, name},
        {u"layout"_s, layout.toJson()},
    };
}
