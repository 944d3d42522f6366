// The capture views over a document store and a capture manager on the
// scripted camera layer: a layout store and defaults of their own, and
// hand-made rolls (a folder each, frames with or without thumbnails) that
// the store lists and shows.
#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureRig.h"
#include "app/capture/CaptureView.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

struct CaptureScene {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    rig::Rig rig;
    CaptureManager& capture = *rig.manager;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};

    CaptureScene() { showPanel(false); }

    void showPanel(bool shown) {
        PanelLayout changed = layout.current();
        changed.showInspector = shown;
        layout.setCurrent(changed);
    }

    // A roll of `frames` frames in a folder of that name; the last frame has
    // a thumbnail when `thumbnail` is set.
    std::shared_ptr<Roll> roll(const QString& name, int frames = 0, bool thumbnail = false) {
        const QString folder = fixture.makeRoll(name, {});
        auto made = std::make_shared<Roll>(folder);
        FrameList list;
        for (int i = 1; i <= frames; ++i)
            list.push_back(std::make_shared<Frame>(folder + QStringLiteral("/%1_%2.tif").arg(name).arg(i, 3, 10, QChar(u'0')),
                                                   i, Frame::defaultSettings(), true));
        if (thumbnail && !list.empty()) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            list.back()->setThumbnail(picture);
        }
        made->setFrames(std::move(list));
        return made;
    }
    // Lists the rolls and shows the first.
    void show(const std::vector<std::shared_ptr<Roll>>& rolls) {
        store.setRolls(rolls);
        store.setRoll(rolls.empty() ? nullptr : rolls.front());
    }
};

// A capture view of the scene, shown as a window of its own.
struct ShownView {
    std::unique_ptr<CaptureView> view;

    explicit ShownView(CaptureScene& scene, QSize size = {1000, 700}) {
        view = std::make_unique<CaptureView>(
            CaptureView::Parts{scene.store, scene.layout, scene.capture, nullptr, {}});
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            rig::settle();
        }
    }
    CaptureView* operator->() const { return view.get(); }
};
