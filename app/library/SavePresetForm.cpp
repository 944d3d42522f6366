/*
 * Lets the user name a preset and pick its groups, then reports the result by signal and stores
 * nothing. Edits to the name and ticks both lead to refresh, which turns Save on or off through
 * canSave. A click on Save and the Return key meet in commit, which asks canSave again before it
 * emits. Neither saved nor cancelled hides the form from here, so its owner has to close it on
 * both.
 */
#include "app/library/SavePresetForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/PresetNames.h"
#include "app/library/PresetGroupChecklist.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

SavePresetForm::SavePresetForm(QWidget* parent) : QFrame(parent) {
    setObjectName(u"savePresetForm"_s);
    setFixedWidth(formWidth);
    setFrameShape(QFrame::StyledPanel);
    // A child widget leaves its background unpainted unless this is on; without it the Window
    // colour set below would not cover what lies behind the form.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::panel());
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(formPadding, formPadding, formPadding, formPadding);
    column->setSpacing(12);
    column->addWidget(textLabel(u"New Preset"_s, 13, Theme::text(), this, QFont::DemiBold));
    name_ = new QLineEdit(this);
    name_->setObjectName(u"name"_s);
    name_->setPlaceholderText(u"Name"_s);
    name_->setFont(Theme::font(12));
    name_->setFixedWidth(240);
    column->addWidget(name_);
    column->addWidget(textLabel(u"Include"_s, 11, Theme::secondary(), this));
    checklist_ = new PresetGroupChecklist(CorvelCore::defaultPresetGroups(), this);
    column->addWidget(checklist_);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    all_ = new QPushButton(u"All"_s, this);
    all_->setObjectName(u"all"_s);
    none_ = new QPushButton(u"None"_s, this);
    none_->setObjectName(u"none"_s);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setObjectName(u"cancel"_s);
    save_ = new QPushButton(u"Save"_s, this);
    save_->setObjectName(u"save"_s);
    for (QPushButton* small : {all_, none_, cancel_, save_}) {
        small->setFont(Theme::font(11));
        // An auto-default button inside a dialog clicks itself on Return, so Return on a focused
        // Cancel would cancel instead of reaching keyPressEvent and saving.
        small->setAutoDefault(false);
    }
    row->addWidget(all_);
    row->addWidget(none_);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    column->addLayout(row);
    column->addWidget(
        Inspector::noteText(u"A preset never changes a frame's film base, crop, dust spots, eyedropper gray or film type."_s,
                            this));

    connect(all_, &QPushButton::clicked, checklist_, &PresetGroupChecklist::tickAll);
    connect(none_, &QPushButton::clicked, checklist_, &PresetGroupChecklist::tickNone);
    connect(checklist_, &PresetGroupChecklist::changed, this, &SavePresetForm::refresh);
    connect(name_, &QLineEdit::textChanged, this, &SavePresetForm::refresh);
    connect(save_, &QPushButton::clicked, this, &SavePresetForm::commit);
    connect(cancel_, &QPushButton::clicked, this, &SavePresetForm::cancelled);
    // No signal has come yet, so this call puts Save in its first state: disabled, as the name is
    // still empty.
    refresh();
}

bool SavePresetForm::canSave() const { return !blankPresetName(name_->text()) && !checklist_->chosen().empty(); }

void SavePresetForm::refresh() { save_->setEnabled(canSave()); }

void SavePresetForm::commit() {
    // Return calls this directly and the method is public, so the disabled button alone doesn't
    // keep a blank name or an empty choice out.
    if (!canSave())
        return;
    emit saved(name_->text(), checklist_->chosen());
}

// Return reaches the form from the name field (which passes it on) and from
// the checkboxes and buttons: it commits once, wherever the focus is.
void SavePresetForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    // Key_Enter is the one on the keypad. Returning without the base call leaves the event
    // accepted, so the key doesn't go on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    // The base class ignores keys it has no use for, which passes them up to the parent widget.
    QFrame::keyPressEvent(event);
}
