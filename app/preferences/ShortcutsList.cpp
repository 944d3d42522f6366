/*
 * Shows the shortcut table as a searchable list: a search field, scrolling sections and a note
 * below them. A change of the search text runs rebuild, which asks Shortcuts::grouped for the
 * matching sections and replaces the whole scrolled content; setQuery takes the same path through
 * the field. The field itself holds the search text, and query reads it from there. Object names
 * carry the entry ids and group names, so a row or section can be found by them.
 */
#include "app/preferences/ShortcutsList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The style hint asks Qt for another fixed-width font when this family is not installed.
QFont monospaced(int pixels, QFont::Weight weight) {
    QFont font(u"DejaVu Sans Mono"_s);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Wrapping text that asks for no width of its own: its height comes from
// the width the row gives it, never from a guessed narrow one.
class WrappingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Zero width lets the layout narrow the label as far as it needs, instead of widening the row
    // for a long text.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QSize sizeHint() const override { return {fontMetrics().averageCharWidth() * 20, fontMetrics().height()}; }
};

QLabel* wrapping(const QString& text, int pixels, const QColor& colour, QWidget* parent) {
    auto* label = new WrappingLabel(text, parent);
    label->setFont(Theme::font(pixels));
    setTextColour(label, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // This policy replaces the label's own, so the flag has to be set on it; without it the layout
    // would not ask for the height at the given width, and wrapped lines could be cut off.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// One row: the keys in a fixed column, the action with its note beside.
QWidget* row(const ShortcutEntry& entry, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(u"row:"_s + entry.id);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* keys = new QLabel(entry.keys, line);
    keys->setObjectName(u"keys:"_s + entry.id);
    // Plain text keeps a character such as < in the keys from being read as markup.
    keys->setTextFormat(Qt::PlainText);
    keys->setFont(monospaced(12, QFont::Medium));
    setTextColour(keys, Theme::text());
    // The same width in every row lines up the actions. This label does not wrap, so the column
    // has to fit the longest keys text.
    keys->setFixedWidth(ShortcutsList::keyColumnWidth);
    keys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(keys, 0, Qt::AlignTop);

    auto* texts = new QWidget(line);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    QLabel* action = wrapping(entry.action, 12, Theme::text(), texts);
    action->setObjectName(u"action:"_s + entry.id);
    column->addWidget(action);
    if (entry.when) {
        QLabel* when = wrapping(*entry.when, 10, Theme::secondary(), texts);
        when->setObjectName(u"when:"_s + entry.id);
        column->addWidget(when);
    }
    layout->addWidget(texts, 1, Qt::AlignTop);
    return line;
}

}  // namespace

QLabel* shortcutNote(const QString& text, QWidget* parent) {
    return wrapping(text, 10, Theme::secondary(), parent);
}

ShortcutsList::ShortcutsList(QWidget* parent) : ShortcutsList(Shortcuts::table(), parent) {}

ShortcutsList::ShortcutsList(const Shortcuts::Table& table, QWidget* parent) : QWidget(parent), table_(table) {
    setObjectName(u"shortcutsList"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    search_ = new QLineEdit(this);
    search_->setObjectName(u"shortcutSearch"_s);
    search_->setAccessibleName(u"Search shortcuts"_s);
    search_->setPlaceholderText(u"Search: an action, a key or a tool"_s);
    search_->setFont(Theme::font(12));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &ShortcutsList::rebuild);
    column->addWidget(search_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"shortcutScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    QLabel* note = shortcutNote(u"Plain keys (no Ctrl) work when you're not typing in a field."_s, this);
    note->setObjectName(u"plainKeysNote"_s);
    column->addWidget(note);
    // The first fill comes last because rebuild reads search_ and puts its content into scroll_.
    rebuild();
}

QString ShortcutsList::query() const {
    return search_->text();
}

// QLineEdit emits textChanged only when the text differs, so setting the current text again
// rebuilds nothing.
void ShortcutsList::setQuery(const QString& text) {
    search_->setText(text);
}

void ShortcutsList::rebuild() {
    // A new content widget each time: the old one goes with its rows.
    content_ = new QWidget;
    content_->setObjectName(u"shortcutRows"_s);
    content_->setAutoFillBackground(false);
    sections_ = new QVBoxLayout(content_);
    sections_->setContentsMargins(0, 4, 0, 4);
    sections_->setSpacing(16);

    // The message below quotes the text as typed, while grouped trims its own copy before
    // matching.
    const QString text = search_->text();
    const std::vector<Shortcuts::Section> found = Shortcuts::grouped(table_, text);
    if (found.empty()) {
        QLabel* none = shortcutNote(u"No shortcut matches \u201c"_s + text + u"\u201d."_s, content_);
        none->setObjectName(u"noMatch"_s);
        sections_->addWidget(none);
    }
    for (const Shortcuts::Section& section : found) {
        auto* box = new QWidget(content_);
        box->setObjectName(u"section:"_s + section.group);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        QLabel* title = textLabel(section.group, 13, Theme::text(), box, QFont::DemiBold);
        title->setTextFormat(Qt::PlainText);
        lines->addWidget(title);
        for (const ShortcutEntry& entry : section.items)
            lines->addWidget(row(entry, box));
        sections_->addWidget(box);
    }
    // Takes up the spare height, so that a few sections stay at the top instead of spreading out.
    sections_->addStretch(1);
    // Set only now because QScrollArea needs the layout in place first. Until this call the
    // content has no parent; from here on the scroll area owns it.
    scroll_->setWidget(content_);  // deletes the previous content
}
