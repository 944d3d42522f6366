// The Conversion section, first of the Adjust tab: the notice and Update
// button of a frame made with an earlier conversion, what kind of film the
// frame is, where its film base comes from (negatives), how a slide's colour
// is balanced (current conversion only), and the Advanced fold-out. Its
// header carries "Auto Convert", which converts the frame afresh in one undo
// step. Owns no state: rows come and go with the frame's settings, and every
// change goes through the store.
#pragma once

#include <memory>

#include "app/widgets/PanelSection.h"
#include "client/records/Settings.h"

class AdvancedConversion;
class FilmBaseRow;
class Frame;
class LayoutStore;
class PillButton;
class QAbstractButton;
class QLabel;
class RollStore;
class Segmented;

class ConversionSection : public PanelSection {
    Q_OBJECT

  public:
    ConversionSection(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame, bool expanded,
                      QWidget* parent = nullptr);

    PillButton* autoConvertButton() const { return autoConvert_; }
    QWidget* updateNotice() const { return notice_; }
    QLabel* updateText() const { return noticeText_; }
    QAbstractButton* updateButton() const { return update_; }
    QWidget* filmTypeRow() const { return filmTypeRow_; }
    Segmented* filmType() const { return filmType_; }
    QWidget* filmBaseRow() const { return filmBaseRow_; }
    FilmBaseRow* filmBase() const { return filmBase_; }
    QWidget* slideColorRow() const { return slideColorRow_; }
    Segmented* slideColor() const { return slideColor_; }
    QLabel* neutralNote() const { return neutralNote_; }
    AdvancedConversion* advanced() const { return advanced_; }

    // Which rows a frame's settings show.
    static bool showsUpdateNotice(const CorvelCore::ConversionSettings& settings);
    static bool showsFilmBase(const CorvelCore::ConversionSettings& settings);
    static bool showsSlideColor(const CorvelCore::ConversionSettings& settings);

    static QString autoConvertHelp();

  private:
    ConversionSection(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame, bool expanded,
                      PillButton* autoConvert, QWidget* parent);
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    PillButton* autoConvert_;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QAbstractButton* update_ = nullptr;
    QWidget* filmTypeRow_ = nullptr;
    Segmented* filmType_ = nullptr;
    QWidget* filmBaseRow_ = nullptr;
    FilmBaseRow* filmBase_ = nullptr;
    QWidget* slideColorRow_ = nullptr;
    Segmented* slideColor_ = nullptr;
    QLabel* neutralNote_ = nullptr;
    AdvancedConversion* advanced_ = nullptr;
};
