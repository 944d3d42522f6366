#include "app/library/PresetsPanel.h"

#include <algorithm>

#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/library/PresetGroupText.h"
#include "app/library/SavePresetForm.h"
#include "app/services/Dialogs.h"
#include "app/widgets/HeaderButton.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Preset;

namespace {

constexpr int presetSymbolSize = 10;
constexpr int rowGap = 8;
constexpr int padX = 6;
constexpr int padY = 5;

QString quoted(const QString& text) { return u"“"_s + text + u"”"_s; }

}  // namespace

// ---- PresetRow ----------------------------------------------------------

PresetRow::PresetRow(const Preset& preset, QWidget* parent) : QAbstractButton(parent), preset_(preset) {
    setObjectName(u"presetRow"_s);
    setText(QString::fromStdString(preset.name));
    setAccessibleName(text());
    setFont(Theme::font(12));
    setToolTip(PresetsPanel::rowHelp(preset));
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PresetRow::sizeHint() const {
    const QFontMetrics metrics(font());
    return {padX * 2 + presetSymbolSize + rowGap + metrics.horizontalAdvance(text()), padY * 2 + metrics.height()};
}

QSize PresetRow::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {padX * 2 + presetSymbolSize + rowGap, padY * 2 + metrics.height()};
}

void PresetRow::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PresetRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PresetRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    if (isDown()) {
        fill = Theme::accent();
        fill.setAlphaF(0.25f);
    } else if (hover_) {
        fill = Theme::raised();
    }
    if (fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, fill);
    }
    const QRectF mark(padX, (height() - presetSymbolSize) / 2.0, presetSymbolSize, presetSymbolSize);
    painter.drawPixmap(mark.toRect(),
                       Symbols::pixmap(u"slider.horizontal.3", presetSymbolSize, Theme::secondary(), devicePixelRatioF()));
    const int textLeft = padX + presetSymbolSize + rowGap;
    const QRect textBox(textLeft, 0, width() - textLeft - padX, height());
    painter.setPen(Theme::text());
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

// ---- PresetsPanel -------------------------------------------------------

PresetsPanel::PresetsPanel(RollStore& store, bool expanded, QWidget* parent)
    : PresetsPanel(store, expanded, new QWidget, new QWidget, parent) {}

PresetsPanel::PresetsPanel(RollStore& store, bool expanded, QWidget* accessory, QWidget* body, QWidget* parent)
    : PanelSection(u"Presets"_s, expanded, accessory, body, parent), store_(store) {
    auto* header = new QHBoxLayout(accessory);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    new_ = headerButton(u"plus", u"newPreset"_s,
                        u"Saves this frame's look as a preset, with the parts you choose, to use on other frames and "
                        u"rolls."_s,
                        accessory);
    new_->setAccessibleName(u"New preset"_s);
    connect(new_, &QToolButton::clicked, this, &PresetsPanel::showSaveForm);
    header->addWidget(new_, 0, Qt::AlignVCenter);

    more_ = headerButton(u"ellipsis.circle", u"morePresets"_s, u"Import presets from .orvpreset files."_s, accessory);
    more_->setAccessibleName(u"More"_s);
    more_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more_);
    QAction* import = menu->addAction(u"Import Preset…"_s);
    import->setObjectName(u"importPreset"_s);
    connect(import, &QAction::triggered, this, &PresetsPanel::importPresets);
    more_->setMenu(menu);
    more_->setFixedSize(more_->sizeHint());
    header->addWidget(more_, 0, Qt::AlignVCenter);

    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);

    connect(&store_, &RollStore::presetsChanged, this, &PresetsPanel::rebuild);
    connect(&store_, &RollStore::selectionChanged, this, &PresetsPanel::rebuild);
    connect(&store_, &RollStore::rollChanged, this, &PresetsPanel::rebuild);
    rebuild();
}

QString PresetsPanel::rowHelp(const Preset& preset) {
    return u"Click to apply it to this frame, or to every selected frame. Sets "_s +
           PresetGroupText::labels(preset.groups) + u". Right-click to update, rename, export or delete it."_s;
}

QString PresetsPanel::exportName(const Preset& preset) {
    return QString::fromStdString(preset.name).replace(u'/', u'-') + u".orvpreset"_s;
}

std::pair<QString, QString> PresetsPanel::importFailure(const QStringList& failedNames) {
    const QString advice =
        u"Choose a .orvpreset file exported from Orvane. A preset from a newer version of Orvane opens once Orvane "
        u"is updated (Help › Check for Updates…)."_s;
    if (failedNames.size() == 1)
        return {quoted(failedNames.front()) + u" isn't a preset Orvane can read"_s, advice};
    return {QString::number(failedNames.size()) + u" of the files aren't presets Orvane can read"_s,
            failedNames.join(u", "_s) + u"\n\n"_s + advice};
}

SavePresetForm* PresetsPanel::saveForm() const { return form_.data(); }

QList<PresetRow*> PresetsPanel::rows() const {
    QList<PresetRow*> found;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* row = qobject_cast<PresetRow*>(list_->itemAt(i)->widget()))
            found.append(row);
    return found;
}

void PresetsPanel::rebuild() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    emptyNote_ = nullptr;
    selectedLine_ = nullptr;
    QWidget* body = content();
    const std::vector<Preset>& presets = store_.presets();
    if (presets.empty()) {
        emptyNote_ = Inspector::noteText(u"Save a frame's look with + to use it on other frames and rolls."_s, body);
        emptyNote_->setObjectName(u"emptyNote"_s);
        list_->addWidget(emptyNote_);
    }
    for (const Preset& preset : presets) {
        auto* row = new PresetRow(preset, body);
        connect(row, &QAbstractButton::clicked, this, [this, preset] { store_.applyPreset(preset); });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, preset](const QPoint& at) {
            QMenu* menu = rowMenu(preset, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        list_->addWidget(row);
    }
    const std::size_t selected = store_.selectedFrames().size();
    if (selected > 1 && !presets.empty()) {
        selectedLine_ = new QLabel(u"Applies to the "_s + QString::number(selected) + u" selected frames."_s, body);
        selectedLine_->setObjectName(u"selectedLine"_s);
        selectedLine_->setFont(Theme::font(10));
        QPalette palette = selectedLine_->palette();
        palette.setColor(QPalette::WindowText, Theme::secondary());
        selectedLine_->setPalette(palette);
        selectedLine_->setContentsMargins(0, 4, 0, 0);
        list_->addWidget(selectedLine_);
    }
}

QMenu* PresetsPanel::rowMenu(const Preset& preset, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"presetMenu"_s);
    connect(menu->addAction(u"Apply"_s), &QAction::triggered, this, [this, preset] { store_.applyPreset(preset); });
    connect(menu->addAction(u"Update with Current Settings"_s), &QAction::triggered, this,
            [this, preset] { store_.updatePreset(preset); });
    connect(menu->addAction(u"Rename…"_s), &QAction::triggered, this, [this, preset] { renamePreset(preset); });
    connect(menu->addAction(u"Export…"_s), &QAction::triggered, this, [this, preset] { exportPreset(preset); });
    menu->addSeparator();
    connect(menu->addAction(u"Delete…"_s), &QAction::triggered, this, [this, preset] { deletePreset(preset); });
    return menu;
}

void PresetsPanel::showSaveForm() {
    closeSaveForm();
    auto* form = new SavePresetForm(this);
    // Without a frame: it goes exactly where it is placed.
    form->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form_ = form;
    connect(form, &SavePresetForm::saved, this, [this](const QString& name, const std::vector<CorvelCore::PresetGroup>& groups) {
        store_.savePreset(name, groups);
        closeSaveForm();
        if (!expanded())
            emit expandRequested(true);
    });
    connect(form, &SavePresetForm::cancelled, this, &PresetsPanel::closeSaveForm);
    form->adjustSize();
    form->move(saveFormPlace(form->size()));
    form->show();
    form->nameField()->setFocus(Qt::PopupFocusReason);
}

QPoint PresetsPanel::saveFormPlace(const QSize& size) const {
    // Under "+" where the window has room; otherwise moved left, and above
    // "+" when the window ends below it, so that it stays inside the window.
    const QRect inside = window()->geometry();
    const QPoint plusTop = new_->mapToGlobal(QPoint(0, 0));
    QPoint at(plusTop.x(), plusTop.y() + new_->height());
    at.setX(std::max(inside.left(), std::min(at.x(), inside.left() + inside.width() - size.width())));
    if (at.y() + size.height() > inside.top() + inside.height()) {
        const int above = plusTop.y() - size.height();
        at.setY(above >= inside.top() ? above
                                      : std::max(inside.top(), inside.top() + inside.height() - size.height()));
    }
    return at;
}

void PresetsPanel::closeSaveForm() {
    if (form_)
        form_->close();
    form_ = nullptr;
}

void PresetsPanel::importPresets() {
    FilesPanel panel;
    panel.message = u"Choose .orvpreset files"_s;
    // The preset files the store takes, then JSON.
    QStringList patterns;
    for (const QString& extension : RollStore::presetExtensions())
        patterns << u"*."_s + extension;
    patterns << u"*.json"_s;
    panel.nameFilters = QStringList{u"Presets ("_s + patterns.join(u' ') + u")"_s};
    panel.several = true;
    const QStringList files = store_.services().dialogs.chooseFiles(panel);
    if (files.isEmpty())
        return;
    QStringList failed;
    for (const QString& file : files)
        if (!store_.importPreset(file))
            failed << QFileInfo(file).fileName();
    if (!expanded())
        emit expandRequested(true);
    if (failed.isEmpty())
        return;
    const auto [message, informative] = importFailure(failed);
    store_.services().dialogs.alert({message, informative});
}

void PresetsPanel::exportPreset(const Preset& preset) {
    SavePanel panel;
    panel.title = u"Export Preset"_s;
    panel.proposedName = exportName(preset);
    const std::optional<QString> path = store_.services().dialogs.chooseSaveFile(panel);
    if (path)
        store_.exportPreset(preset, *path);
}

void PresetsPanel::renamePreset(const Preset& preset) {
    TextPrompt prompt;
    prompt.title = u"Rename Preset"_s;
    prompt.message = u"Name"_s;
    prompt.text = QString::fromStdString(preset.name);
    prompt.button = u"Rename"_s;
    if (const std::optional<QString> name = store_.services().dialogs.prompt(prompt))
        store_.renamePreset(preset, *name);
}

void PresetsPanel::deletePreset(const Preset& preset) {
    Question question;
    question.message = u"Delete the preset "_s + quoted(QString::fromStdString(preset.name)) + u"?"_s;
    question.informative = u"Frames it was applied to keep their settings."_s;
    question.buttons = QStringList{u"Delete"_s, u"Cancel"_s};
    question.defaultButton = 0;
    question.cancelButton = 1;
    if (store_.services().dialogs.ask(question) == 0)
        store_.removePreset(preset);
}
