// The "Advanced" fold-out at the foot of the Conversion section: how a
// colour negative's balance is found, how far auto exposure pulls the frame
// toward middle gray, how much may clip to black and to white, and how much
// of the frame's edge is left out when measuring. Which rows exist follows
// the film type; the header says "Changed" while any value differs from the
// defaults, and the foot's Reset puts them back in one step.
//
// Its open state is the layout's section key "conversion.advanced"; every
// value is read from the frame and written through the store's settings
// update.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "client/records/Settings.h"

class Frame;
class LayoutStore;
class QAbstractButton;
class QComboBox;
class QLabel;
class RollStore;
class SettingRow;

class AdvancedConversion : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* sectionKey = "conversion.advanced";

    AdvancedConversion(RollStore& store, LayoutStore& layout, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    bool open() const;
    QAbstractButton* header() const { return header_; }
    QLabel* changedBadge() const { return badge_; }
    QWidget* body() const { return body_; }
    QWidget* methodRow() const { return methodRow_; }
    QLabel* method() const { return method_; }
    QWidget* balanceRow() const { return balanceRow_; }
    QComboBox* balance() const { return balance_; }
    SettingRow* autoExposure() const { return autoExposure_; }
    SettingRow* shadowClip() const { return shadowClip_; }
    SettingRow* highlightClip() const { return highlightClip_; }
    SettingRow* borderBuffer() const { return borderBuffer_; }
    QLabel* footNote() const { return footNote_; }
    QAbstractButton* resetButton() const { return reset_; }

    // Auto exposure as shown while the frame stores none.
    static float standardAutoExposure(CorvelCore::FilmType type);
    // The settings after the foot's Reset: the defaults' auto exposure,
    // clip percentiles and analysis margin, and for a colour negative its
    // balance.
    static CorvelCore::ConversionSettings reset(CorvelCore::ConversionSettings settings);

    static QString headerHelp(CorvelCore::FilmType type);
    static QString methodHelp(CorvelCore::FilmType type);
    static QString footText(CorvelCore::FilmType type);
    static QString shadowClipHelp(std::uint32_t processVersion);

  private:
    void sync();
    void syncOpen();
    void makeAutoExposure();

    RollStore& store_;
    LayoutStore& layout_;
    std::shared_ptr<Frame> frame_;
    QAbstractButton* header_ = nullptr;
    QLabel* chevron_ = nullptr;
    QLabel* badge_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* methodRow_ = nullptr;
    QLabel* method_ = nullptr;
    QWidget* balanceRow_ = nullptr;
    QComboBox* balance_ = nullptr;
    SettingRow* autoExposure_ = nullptr;
    bool autoExposureMono_ = false;
    SettingRow* shadowClip_ = nullptr;
    SettingRow* highlightClip_ = nullptr;
    SettingRow* borderBuffer_ = nullptr;
    QLabel* footNote_ = nullptr;
    QAbstractButton* reset_ = nullptr;
};
