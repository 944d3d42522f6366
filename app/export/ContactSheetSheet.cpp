/*
 * Runs the contact-sheet dialog around one value, options_, and the page shown, page_. A change in
 * the form copies the options, alters one field and goes through setOptions, which redraws the
 * preview, stores the options and brings the controls in line. updatePreview works out pages_,
 * which refresh and save read, so it has to run before them after a change. Saving passes from
 * save to the store and comes back through a callback to finishSave, with working_ holding the
 * dialog open in between. The store's signals lead to refresh, which sets texts and enabled states
 * from the current state.
 */
#include "app/export/ContactSheetSheet.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetPage.h"
#include "app/export/ContactSheetWriter.h"
#include "app/services/Dialogs.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/SmallButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using namespace ContactSheet;

namespace {

// The heading's mark: a grid of three by two frames in the accent colour.
QPixmap gridMark(int pixels, qreal ratio) {
    // The bitmap has pixels times ratio dots a side, 48 for 24 at a ratio of 2. The ratio is set
    // before the painter starts, so the drawing below stays in logical units.
    QPixmap pixmap(QSize(pixels, pixels) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(), 1.6));
    // For 24 pixels a cell is 6.67 wide and 5.33 high; two rows take 10.67, so the grid starts
    // 6.67 from the top and sits centred. Each frame is drawn one unit inside its cell.
    const double cell = (pixels - 4) / 3.0;
    const double top = (pixels - 2 * cell * 0.8) / 2;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRoundedRect(QRectF(2 + column * cell + 1, top + row * cell * 0.8 + 1, cell - 2, cell * 0.8 - 2),
                                    1.5, 1.5);
    return pixmap;
}

QToolButton* plainButton(const QString& symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Theme::text()));
    button->setToolTip(help);
    // The button shows only an icon, so the help text also serves as the name a screen reader
    // speaks.
    button->setAccessibleName(help);
    return button;
}

}  // namespace

// The order matters: build creates the widgets that refresh writes to without null checks, so it
// comes before the connections and before the problem is cleared, which may already signal.
// updatePreview precedes refresh because the page text and the arrows need pages_. The store, the
// settings and the dialogs are held by reference and must outlive the sheet.
ContactSheetSheet::ContactSheetSheet(RollStore& store, QSettings& defaults, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), store_(store), defaults_(defaults), dialogs_(dialogs), options_(saved(defaults)) {
    setObjectName(u"sheet:Contact Sheet"_s);
    setWindowTitle(u"Export Contact Sheet"_s);
    build();
    connect(&store_, &RollStore::contactSheetProblemChanged, this, &ContactSheetSheet::refresh);
    connect(&store_, &RollStore::contactSheetProgressChanged, this, &ContactSheetSheet::refresh);
    connect(&store_, &RollStore::rollChanged, this, &ContactSheetSheet::refresh);
    connect(&store_, &RollStore::selectionChanged, this, &ContactSheetSheet::refresh);
    // On appearing: an old problem goes, the first page is drawn.
    if (store_.contactSheetProblem())
        store_.setContactSheetProblem(std::nullopt);
    updatePreview();
    refresh();
}

Options ContactSheetSheet::saved(const QSettings& defaults) {
    const QString key = storageKey.toString();
    // A missing key is passed on as no text at all, which keeps it apart from a key that holds an
    // empty text.
    if (!defaults.contains(key))
        return decode(std::nullopt);
    return decode(defaults.value(key).toString());
}

int ContactSheetSheet::frameCount() const {
    // One selected frame does not count as a choice: with 36 frames in the roll, a selection of 1
    // gives 36 and a selection of 2 gives 2.
    if (store_.selection().size() >= 2)
        return int(store_.selection().size());
    const std::shared_ptr<Roll> roll = store_.roll();
    return roll ? int(roll->frames().size()) : 0;
}

// Creates the widgets and their connections once and leaves the values that change to refresh. The
// handlers never alter options_ themselves; they hand a changed copy to setOptions, which compares
// it with the old one.
void ContactSheetSheet::build() {
    // 840 points of content inside the padding.
    setFixedWidth(sheetWidth + 2 * padding);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(padding, padding, padding, padding);
    whole->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    whole->addLayout(top);

    // The form column.
    auto* form = new QWidget(this);
    form->setObjectName(u"form"_s);
    form->setFixedWidth(formWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    {
        auto* heading = new QHBoxLayout;
        heading->setSpacing(12);
        auto* mark = new QLabel(form);
        mark->setPixmap(gridMark(24, devicePixelRatioF()));
        heading->addWidget(mark);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(u"Contact Sheet"_s, 18, Theme::text(), form, QFont::DemiBold));
        intro_ = textLabel(QString(), 12, Theme::secondary(), form);
        intro_->setObjectName(u"intro"_s);
        intro_->setWordWrap(true);
        texts->addWidget(intro_);
        heading->addLayout(texts, 1);
        column->addLayout(heading);
    }
    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    paper_ = new QComboBox(form);
    paper_->setObjectName(u"paper"_s);
    // Items are added in the order of allPapers, because the handler below turns an index back
    // into a paper through that same array.
    for (Paper paper : allPapers)
        paper_->addItem(paperName(paper));
    // activated fires only when the user picks an item, so refresh can set the index without
    // coming back here.
    connect(paper_, &QComboBox::activated, this, [this](int index) {
        Options changed = options_;
        changed.paper = allPapers[std::size_t(std::clamp(index, 0, int(allPapers.size()) - 1))];
        setOptions(changed);
    });
    fields->addRow(u"Paper"_s, paper_);
    orientation_ = new Segmented({{false, u"Portrait"_s}, {true, u"Landscape"_s}}, {}, form);
    orientation_->setObjectName(u"orientation"_s);
    connect(orientation_, &Segmented::chosen, this, [this](const QVariant& value) {
        Options changed = options_;
        changed.landscape = value.toBool();
        setOptions(changed);
    });
    fields->addRow(u"Orientation"_s, orientation_);
    {
        auto* stepper = new QHBoxLayout;
        columnsLabel_ = new QLabel(form);
        columnsLabel_->setObjectName(u"columnsLabel"_s);
        stepper->addWidget(columnsLabel_, 1);
        fewerColumns_ = new QToolButton(form);
        fewerColumns_->setObjectName(u"fewerColumns"_s);
        fewerColumns_->setText(u"\u2212"_s);
        moreColumns_ = new QToolButton(form);
        moreColumns_->setObjectName(u"moreColumns"_s);
        moreColumns_->setText(u"+"_s);
        stepper->addWidget(fewerColumns_);
        stepper->addWidget(moreColumns_);
        const auto step = [this](int by) {
            Options changed = options_;
            // The limits 2 and 8 are repeated in refresh, which disables the buttons there. A step
            // beyond them clamps to the present value and changes nothing: 8 plus 1 stays 8.
            changed.columns = std::clamp<std::int64_t>(options_.columns + by, 2, 8);
            if (changed != options_)
                setOptions(changed);
        };
        // The lambda is captured by copy, since the local one is gone when build returns.
        connect(fewerColumns_, &QToolButton::clicked, this, [step] { step(-1); });
        connect(moreColumns_, &QToolButton::clicked, this, [step] { step(1); });
        fields->addRow(stepper);
    }
    background_ = new Segmented({{false, u"White"_s}, {true, u"Black"_s}}, {}, form);
    background_->setObjectName(u"background"_s);
    connect(background_, &Segmented::chosen, this, [this](const QVariant& value) {
        Options changed = options_;
        changed.dark = value.toBool();
        setOptions(changed);
    });
    fields->addRow(u"Background"_s, background_);
    // Makes a check box bound to one boolean of the options through a member pointer. It also adds
    // the form row, so the order of the calls below is the order of the rows.
    const auto toggle = [this, form, fields](const QString& name, const QString& text, bool Options::* field) {
        auto* box = new QCheckBox(text, form);
        box->setObjectName(name);
        // clicked, unlike toggled, stays silent when refresh calls setChecked, so setting the
        // boxes from the options starts no new change.
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
            Options changed = options_;
            changed.*field = on;
            setOptions(changed);
        });
        fields->addRow(box);
        return box;
    };
    header_ = toggle(u"header"_s, u"Header with stock and roll name"_s, &Options::showHeader);
    ratings_ = toggle(u"ratings"_s, u"Stars and labels in captions"_s, &Options::showRatings);
    fileNames_ = toggle(u"fileNames"_s, u"File names in captions"_s, &Options::showFileNames);
    format_ = new Segmented({{int(Format::pdf), u"PDF"_s}, {int(Format::jpeg), u"JPEG"_s}}, {}, form);
    format_->setObjectName(u"format"_s);
    format_->setToolTip(u"PDF keeps every page in one file, ready to print. JPEG saves one image per page, into a "
                        u"folder you choose."_s);
    connect(format_, &Segmented::chosen, this, [this](const QVariant& value) {
        Options changed = options_;
        // Any value other than JPEG's falls back to PDF.
        changed.format = value.toInt() == int(Format::jpeg) ? Format::jpeg : Format::pdf;
        setOptions(changed);
    });
    fields->addRow(u"Format"_s, format_);
    column->addLayout(fields);
    problemRow_ = new QWidget(form);
    problemRow_->setObjectName(u"problemRow"_s);
    {
        auto* line = new QHBoxLayout(problemRow_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* icon = new QLabel(problemRow_);
        icon->setPixmap(Symbols::pixmap(u"exclamationmark.triangle", 11, Theme::warn(), devicePixelRatioF()));
        line->addWidget(icon, 0, Qt::AlignTop);
        problemText_ = textLabel(QString(), 11, Theme::warn(), problemRow_);
        problemText_->setObjectName(u"problem"_s);
        problemText_->setWordWrap(true);
        line->addWidget(problemText_, 1);
    }
    column->addWidget(problemRow_);
    column->addStretch(1);
    top->addWidget(form, 0, Qt::AlignTop);

    // The preview column.
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(8);
    auto* box = new QFrame(this);
    box->setObjectName(u"previewBox"_s);
    box->setFixedSize(previewBox);
    // The selector names the box itself, so the background and rounded corners do not pass on to
    // the label inside.
    box->setStyleSheet(u"QFrame#previewBox { background: %1; border-radius: 4px; }"_s.arg(Theme::raised().name()));
    auto* inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(10, 10, 10, 10);
    previewImage_ = new QLabel(box);
    previewImage_->setObjectName(u"preview"_s);
    previewImage_->setAlignment(Qt::AlignCenter);
    auto* shadow = new QGraphicsDropShadowEffect(previewImage_);
    shadow->setColor(QColor(0, 0, 0, int(0.4 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    previewImage_->setGraphicsEffect(shadow);
    inBox->addWidget(previewImage_);
    previewColumn->addWidget(box, 0, Qt::AlignHCenter);
    auto* navigation = new QHBoxLayout;
    navigation->addStretch(1);
    previous_ = plainButton(u"chevron.left"_s, u"Previous page"_s, this);
    previous_->setObjectName(u"previousPage"_s);
    // The handler does no range check; refresh disables the arrows on the first and last page.
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    navigation->addWidget(previous_);
    pageText_ = textLabel(QString(), 11, Theme::secondary(), this);
    pageText_->setObjectName(u"pageText"_s);
    navigation->addWidget(pageText_);
    next_ = plainButton(u"chevron.right"_s, u"Next page"_s, this);
    next_->setObjectName(u"nextPage"_s);
    connect(next_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    navigation->addWidget(next_);
    navigation->addStretch(1);
    previewColumn->addLayout(navigation);
    auto* note = textLabel(u"Preview from thumbnails; the saved sheet is rendered at 300 dpi."_s, 10,
                           Theme::secondary(), this);
    note->setAlignment(Qt::AlignHCenter);
    previewColumn->addWidget(note);
    previewColumn->addStretch(1);
    top->addLayout(previewColumn, 1);

    // The button row.
    auto* buttons = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"progress"_s);
    progress_->setFixedWidth(140);
    progress_->setTextVisible(false);
    QPalette tint = progress_->palette();
    tint.setColor(QPalette::Highlight, Theme::accent());
    progress_->setPalette(tint);
    buttons->addWidget(progress_);
    progressText_ = textLabel(QString(), 11, Theme::secondary(), this);
    progressText_->setObjectName(u"progressText"_s);
    buttons->addWidget(progressText_);
    stop_ = new SmallButton(u"Stop"_s, this);
    stop_->setObjectName(u"stop"_s);
    // Push buttons in a dialog are auto-default and would take over Enter when focused. Turning
    // this off here and on Cancel leaves Enter to Save.
    stop_->setAutoDefault(false);
    stop_->setToolTip(u"Stops writing the contact sheet; nothing is saved"_s);
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, [this] {
        // The flag is set before the store is told to cancel, so finishSave finds it however soon
        // the save's callback comes.
        stopped_ = true;
        store_.cancelContactSheet();
        refresh();
    });
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setObjectName(u"cancel"_s);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ContactSheetSheet::reject);
    buttons->addWidget(cancel_);
    save_ = new QPushButton(u"Save\u2026"_s, this);
    save_->setObjectName(u"save"_s);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &ContactSheetSheet::save);
    buttons->addWidget(save_);
    whole->addLayout(buttons);
}

// An equal value returns at once, which spares a redraw and a write to the settings. Otherwise the
// page goes back to the first, since the new layout may cut the frames into other pages, and
// refresh comes last because it shows the pages_ that updatePreview has just set.
void ContactSheetSheet::setOptions(const Options& options) {
    if (options == options_)
        return;
    options_ = options;
    page_ = 0;
    updatePreview();
    defaults_.setValue(storageKey.toString(), encode(options_));
    refresh();
}

// Expects a page counted from 0 and not below it; a page past the end is brought back by
// updatePreview.
void ContactSheetSheet::showPage(int page) {
    if (page == page_)
        return;
    page_ = page;
    updatePreview();
    refresh();
}

// Draws the shown page into preview_ and puts a scaled copy into the label, setting pages_ on the
// way. Without a source from the store it returns early, and the former preview and page count
// stay.
void ContactSheetSheet::updatePreview() {
    const std::optional<RollStore::ContactSheetSource> source = store_.contactSheetSource();
    if (!source)
        return;
    const Layout layout(options_);
    const auto count = source->items.size();
    const std::int64_t perPage = layout.framesPerPage();
    // The qualification is needed: inside the class, plain pages would find the member function of
    // that name.
    const auto cut = ContactSheet::pages(count, perPage);
    // With no frames there is still one page, drawn without cells, so the page text reads 1 of 1
    // and the clamp below has a valid range.
    const int total = std::max<int>(int(cut.size()), 1);
    const int shown = std::clamp(page_, 0, total - 1);
    std::vector<Cell> cells;
    if (!cut.empty()) {
        // Each pair is a half-open range: for (30, 36) the items 30 to 35 are drawn. The cells
        // point into source, which therefore has to live until draw is done. A frame without a
        // thumbnail gets a null picture and shows only its caption and mark.
        for (std::size_t i = cut[std::size_t(shown)].first; i < cut[std::size_t(shown)].second; ++i)
            cells.push_back({&source->items[i], i < source->thumbnails.size() ? DisplayImage::forView(source->thumbnails[i]) : QImage()});
    }
    // The scale lets draw work in page points: a page of 600 by 800 gives 1.067 and a bitmap of
    // 640 by 853 pixels.
    const double scale = previewWidth / layout.pageWidth;
    QImage image(previewWidth, int(layout.pageHeight * scale), QImage::Format_RGB32);
    if (!image.isNull()) {
        // This only tags the image as sRGB and converts no pixels.
        image.setColorSpace(QColorSpace::SRgb);
        QPainter painter(&image);
        painter.scale(scale, scale);
        draw(painter, cells, layout, options_, source->title,
             pageSubtitle(source->subtitle, std::size_t(shown) + 1, std::size_t(total)));
    }
    preview_ = image;
    if (preview_.isNull()) {
        previewImage_->clear();
    } else {
        const qreal ratio = devicePixelRatioF();
        // The box less its margin of 10 on each side leaves 320 by 400. A bitmap of 640 by 853 is
        // then shown at 300 by 400, with as many more device pixels as the ratio asks for.
        const QSize room = previewBox - QSize(20, 20);
        QPixmap pixmap = QPixmap::fromImage(
            preview_.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        previewImage_->setPixmap(pixmap);
    }
    pages_ = total;
    // When fewer pages are left than page_ assumed, it moves to the last one and draws again. With
    // page_ at 4 and 3 pages it becomes 2. pages_ is at least 1, so the second pass ends the
    // recursion unless the store's frames change in between.
    if (page_ >= pages_) {
        page_ = pages_ - 1;
        updatePreview();
    }
}

// Sets each control from the options, the store and the page state, whatever has changed, so
// callers need not say what did. It does not redraw the preview.
void ContactSheetSheet::refresh() {
    const int frames = frameCount();
    intro_->setText(u"Lay out "_s + QString::number(frames) +
                    u" frames on pages \u2014 print the PDF from your PDF viewer."_s);
    // The paper's enum value is used as the index, so it has to match the paper's position in
    // allPapers.
    paper_->setCurrentIndex(int(options_.paper));
    orientation_->setSelection(options_.landscape);
    columnsLabel_->setText(u"Columns: "_s + QString::number(options_.columns));
    fewerColumns_->setEnabled(options_.columns > 2);
    moreColumns_->setEnabled(options_.columns < 8);
    background_->setSelection(options_.dark);
    header_->setChecked(options_.showHeader);
    ratings_->setChecked(options_.showRatings);
    fileNames_->setChecked(options_.showFileNames);
    format_->setSelection(int(options_.format));

    const std::optional<QString>& problem = store_.contactSheetProblem();
    problemRow_->setVisible(problem.has_value());
    problemText_->setText(problem.value_or(QString()));

    pageText_->setText(u"Page "_s + QString::number(page_ + 1) + u" of "_s + QString::number(pages_));
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ < pages_ - 1);

    const std::optional<Progress>& running = store_.contactSheetProgress();
    progress_->setVisible(running.has_value());
    progressText_->setVisible(running.has_value());
    if (running) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 counts as 1.
        // The value is clamped because QProgressBar ignores one outside its range.
        progress_->setRange(0, std::max(running->total, 1));
        progress_->setValue(std::clamp(running->done, 0, std::max(running->total, 1)));
        progressText_->setText(u"Rendering "_s + QString::number(running->done) + u"/"_s +
                               QString::number(running->total) +
                               (running->waitingForMemory ? u" \u2014 waiting for memory"_s : QString()));
    }
    stop_->setVisible(running.has_value());
    stop_->setEnabled(!store_.contactSheetStopped());
    cancel_->setEnabled(!working_);
    // Nothing to lay out is nothing to save: the writer would refuse it.
    save_->setEnabled(!working_ && store_.roll() != nullptr && !running && frames > 0);
}

// Escape and the window's close button arrive here as well, so disabling Cancel alone would not
// keep the sheet open during a save.
void ContactSheetSheet::reject() {
    if (working_)
        return;
    QDialog::reject();
}

void ContactSheetSheet::save() {
    // The button's state, last set by refresh, is the one test of whether saving is allowed.
    if (!save_->isEnabled())
        return;
    const std::shared_ptr<Roll> roll = store_.roll();
    const QString rollFolder = roll ? roll->folder() : QString();
    // The roll's own title comes first, then its folder's name: a folder Rome 12 without a title
    // gives "Rome 12 contact sheet".
    const QString name = (roll ? roll->customTitle().value_or(QFileInfo(rollFolder).fileName()) : u"Roll"_s) +
                         u" contact sheet"_s;
    QString destination;
    // Only JPEG with several pages needs a folder, as it writes a file per page; a single JPEG
    // page is saved under a chosen name like a PDF.
    if (options_.format == Format::jpeg && pages_ > 1) {
        const QString count = QString::number(pages_);
        const std::optional<QString> folder = dialogs_.chooseFolder(FolderPanel{
            .message = u"Choose a folder for the "_s + count + u" pages (\u201c"_s + name + u"-1.jpg\u201d and on)."_s,
            .directory = rollFolder,
            .button = u"Save "_s + count + u" Pages Here"_s,
        });
        if (!folder || folder->isEmpty())
            return;
        // The page count goes along because the base name has to serve all the numbered files, not
        // just the first.
        destination = freeBase(QDir(*folder).filePath(name), pages_);
    } else {
        const bool jpeg = options_.format == Format::jpeg;
        const std::optional<QString> file = dialogs_.chooseSaveFile(SavePanel{
            .title = u"Export Contact Sheet"_s,
            .directory = roll ? QDir(rollFolder).filePath(u"Exports"_s) : QString(),
            .proposedName = name,
            .nameFilters = {jpeg ? u"JPEG (*.jpg *.jpeg)"_s : u"PDF (*.pdf)"_s},
            .button = {},
            .suffix = jpeg ? u"jpg"_s : u"pdf"_s,
        });
        if (!file || file->isEmpty())
            return;
        destination = *file;
    }
    // The state changes only now, so backing out of a panel above leaves the sheet as it was. It
    // must be set before the export starts, or a callback that came at once would have its reset
    // of working_ overwritten.
    working_ = true;
    stopped_ = false;
    refresh();
    // The sheet may be destroyed while the store is still writing; the QPointer then turns null
    // and the callback does nothing.
    QPointer<ContactSheetSheet> self(this);
    store_.exportContactSheet(toMaker(options_), destination, true, [self](const QStringList&) {
        ContactSheetSheet* sheet = self.data();
        if (sheet == nullptr)
            return;
        sheet->finishSave();
    });
}

void ContactSheetSheet::finishSave() {
    working_ = false;
    refresh();
    // A failed save leaves the sheet open with the store's problem line, a
    // stopped one as it was before saving.
    if (!store_.contactSheetProblem() && !std::exchange(stopped_, false))
        accept();
}

namespace {
// Bundles the getter, setter and change signal of one store flag, so that the menu action and
// follow work on the same flag.
constexpr SheetFlag contactSheetFlag{&RollStore::showContactSheet, &RollStore::setShowContactSheet,
                                     &RollStore::showContactSheetChanged};
}  // namespace

QAction* ContactSheetSheet::makeAction(RollStore& store, QObject* parent) {
    return sheetAction(store, parent, u"Export Contact Sheet\u2026"_s, u"exportContactSheet"_s,
                       u"exportContactSheet", contactSheetFlag);
}

// The lambda keeps references to the store and the settings, so both must live as long as a sheet
// can still be asked for. Each presentation makes a new sheet, which reads the stored options
// afresh and has the window as its parent.
void ContactSheetSheet::follow(RollStore& store, QSettings& defaults, QWidget* window, Dialogs* dialogs) {
    if (dialogs == nullptr)
        dialogs = &store.services().dialogs;
    presentWhileSet(store, window, contactSheetFlag, [&store, &defaults, window, dialogs] {
        return new ContactSheetSheet(store, defaults, *dialogs, window);
    });
}
