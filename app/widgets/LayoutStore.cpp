/*
 * Holds the current panel layout and the saved workspaces, and mirrors both to QSettings as
 * compact JSON. The constructor reads them through small helpers that turn absent or malformed
 * data into nothing, so a bad entry falls back and does not stop the start. Later changes alter
 * the member first, then signal, then write through save or saveWorkspaces, where persist_ is
 * checked. The prompt methods only ask; the change itself is left to saveWorkspace and
 * removeWorkspace.
 */
#include "app/widgets/LayoutStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include "app/services/Dialogs.h"

using namespace Qt::StringLiterals;

namespace {

const QString layoutKey = u"layout"_s;
const QString workspacesKey = u"workspaces"_s;

// A data value stored under the key; nothing for an absent key or a value of
// another type.
std::optional<QByteArray> dataValue(const QSettings& defaults, const QString& key) {
    // The type is checked before converting, because toByteArray would also turn a string or a
    // number into bytes.
    const QVariant value = defaults.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// A Boolean stored under the key, also as an INI file gives it back after a
// restart ("true" or "false"); nothing for anything else.
std::optional<bool> boolValue(const QSettings& defaults, const QString& key) {
    // toBool on the variant would read many other strings as true, so the two accepted spellings
    // are compared exactly.
    const QVariant value = defaults.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == u"true")
            return true;
        if (value.toString() == u"false")
            return false;
    }
    return std::nullopt;
}

// Missing data, a parse error and a document that is neither object nor array all give the same
// empty result, so callers have one failure to handle.
std::optional<QJsonValue> json(const std::optional<QByteArray>& data) {
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return std::nullopt;
}

}  // namespace

// Members are set directly and no signal is sent, as nobody can be connected yet. persist_ affects
// writing alone; reading goes ahead either way.
LayoutStore::LayoutStore(QSettings& defaults, const QStringList& arguments, Dialogs& dialogs, QObject* parent)
    : QObject(parent), defaults_(defaults), dialogs_(dialogs), persist_(!arguments.contains(u"--screenshot"_s)) {
    // The older keys are consulted whenever "layout" gives no usable object, not only when it is
    // absent. They are looked up just for sections current_ already holds, "tone" under
    // "section.tone", and a section without a readable Boolean keeps its value.
    const std::optional<QJsonValue> layout = json(dataValue(defaults_, layoutKey));
    if (std::optional<PanelLayout> stored = layout ? PanelLayout::fromJson(*layout) : std::nullopt) {
        current_ = std::move(*stored);
    } else {
        // The older form: one Boolean a section.
        for (auto it = current_.sections.begin(); it != current_.sections.end(); ++it)
            if (const std::optional<bool> open = boolValue(defaults_, u"section."_s + it.key()))
                it.value() = *open;
    }
    // A workspace that cannot be read is dropped alone: the others stay, and
    // the next save of the list keeps them.
    if (const std::optional<QJsonValue> list = json(dataValue(defaults_, workspacesKey)); list && list->isArray())
        for (const QJsonValue element : list->toArray())
            if (std::optional<Workspace> workspace = Workspace::fromJson(element))
                workspaces_.append(std::move(*workspace));
}

// The comparison stops needless writes, and also ends a loop in which an observer hands back the
// layout it has just been told of.
void LayoutStore::setCurrent(const PanelLayout& layout) {
    if (layout == current_)
        return;
    // save writes current_ and not the parameter, so if an observer changes the layout during the
    // signal, the newer one is what gets stored.
    current_ = layout;
    emit currentChanged();
    save();
}

void LayoutStore::assign(const PanelLayout& layout) {
    current_ = layout;
    emit currentChanged();
    save();
}

void LayoutStore::setSection(const QString& key, bool open) {
    const auto found = current_.sections.constFind(key);
    // This is decided before the insert, which overwrites the old value and may invalidate the
    // iterator. A key not seen before counts as changed even when it is set to false.
    const bool changed = found == current_.sections.constEnd() || found.value() != open;
    current_.sections.insert(key, open);
    emit currentChanged();
    if (changed)
        save();
}

QString LayoutStore::trimmedName(const QString& name) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && blank(name[start]))
        ++start;
    // The end never passes start, so a name made only of blanks gives an empty string.
    while (end > start && blank(name[end - 1]))
        --end;
    return name.mid(start, end - start);
}

// The pointer leads into workspaces_ and holds only until that list changes. The name must already
// be trimmed, as only capitals are ignored here.
Workspace* LayoutStore::named(const QString& trimmed) {
    for (Workspace& workspace : workspaces_)
        if (workspace.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return &workspace;
    return nullptr;
}

void LayoutStore::saveWorkspace(const QString& name) {
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return;
    // Only the layout is replaced: saving "color" over "Color" keeps the old spelling and id.
    if (Workspace* existing = named(trimmed))
        existing->layout = current_;
    else
        workspaces_.append(Workspace{QUuid::createUuid(), trimmed, current_});
    emit workspacesChanged();
    saveWorkspaces();
}

void LayoutStore::removeWorkspace(const Workspace& workspace) {
    workspaces_.removeIf([&](const Workspace& w) { return w.id == workspace.id; });
    emit workspacesChanged();
    saveWorkspaces();
}

void LayoutStore::promptToSave() {
    const std::optional<QString> answer = dialogs_.prompt({
        .title = u"Save Workspace"_s,
        .message = u"Saves which panels are shown, their widths and the open inspector sections."_s,
        .text = {},
        .button = u"Save"_s,
        .placeholder = u"Name, e.g. Color work"_s,
    });
    // No answer means the prompt was dismissed. A blank one goes on to saveWorkspace, which trims
    // again and saves nothing for it.
    if (!answer)
        return;
    const QString trimmed = trimmedName(*answer);
    // The search uses the same trimming and matching as saveWorkspace, so the question appears for
    // exactly the name that would be overwritten.
    if (const Workspace* existing = named(trimmed)) {
        const std::optional<int> replace = dialogs_.ask({
            .message = u"Replace the workspace “"_s + existing->name + u"”?"_s,
            .informative = u"It will open the panels as they are now."_s,
            .buttons = {u"Replace"_s, u"Cancel"_s},
            .defaultButton = 0,
            .cancelButton = 1,
            .style = Question::Style::warning,
        });
        // An empty optional is unequal to 0, so closing the question without a choice counts as
        // Cancel.
        if (replace != 0)
            return;
    }
    // The name is looked up afresh in there, so no pointer into the list is relied on after the
    // dialog.
    saveWorkspace(trimmed);
}

void LayoutStore::promptToRemove(const Workspace& workspace) {
    const std::optional<int> answer = dialogs_.ask({
        .message = u"Delete the workspace “"_s + workspace.name + u"”?"_s,
        .informative = u"Only the saved layout goes. The panels on screen stay as they are."_s,
        .buttons = {u"Delete"_s, u"Cancel"_s},
        .defaultButton = 0,
        .cancelButton = 1,
        .style = Question::Style::critical,
        .destructiveButton = 0,
    });
    // Button 0 is Delete; Cancel and a dismissed question both leave the list alone.
    if (answer == 0)
        removeWorkspace(workspace);
}

void LayoutStore::save() {
    if (!persist_)
        return;
    // toJson gives a QByteArray, the one type dataValue accepts. Stored as a string, the layout
    // would be passed over at the next start.
    defaults_.setValue(layoutKey, QJsonDocument(current_.toJson()).toJson(QJsonDocument::Compact));
}

void LayoutStore::saveWorkspaces() {
    if (!persist_)
        return;
    // The whole list is rewritten each time, so entries that could not be read at the start
    // disappear from the store here.
    QJsonArray list;
    for (const Workspace& workspace : workspaces_)
        list.append(workspace.toJson());
    defaults_.setValue(workspacesKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
}
