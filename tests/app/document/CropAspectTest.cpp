// An aspect asked in crop mode: Free lets go of the shape it kept, leaving
// the box where it stood, and the thumbnail follows the crop while crop
// mode still shows the picture uncropped.
#include <cmath>

#include <QTest>

#include "app/services/Library.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::CropRect;

namespace {

bool boxNear(float a, float b) {
    return std::abs(a - b) < 1e-4f;
}

bool boxNear(const CropRect& a, const CropRect& b) {
    return boxNear(a.x0, b.x0) && boxNear(a.y0, b.y0) && boxNear(a.x1, b.x1) && boxNear(a.y1, b.y1);
}

QString boxText(const CropRect& r) {
    return u"(%1, %2, %3, %4)"_s.arg(r.x0).arg(r.y0).arg(r.x1).arg(r.y1);
}

// A catalogue roll of two 600 x 400 scans, shown at its first frame in
// crop mode.
struct CropSetup {
    StoreFixture fixture;
    RollStore& store = fixture.store();

    CropSetup() {
        store.openFolder(fixture.makeRoll(u"crop"_s, {u"f1.tif"_s, u"f2.tif"_s}));
        fixture.jobs.waitForIdle();
        store.setInspectorTab(2);
        fixture.jobs.waitForIdle();
    }
    std::shared_ptr<Frame> frame(int at) const { return store.roll()->frames()[static_cast<std::size_t>(at)]; }
};

}  // namespace

class CropAspectTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Free after a square: no crop ratio any more, the box kept as the
    // square placed it; straightening and Apply Crop force no shape after.
    void freeLetsGoOfTheShape() {
        CropSetup setup;
        QVERIFY(setup.store.cropMode());
        setup.store.applyAspect(CropAspect::square);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(setup.frame(0)->settings().cropRatio.has_value());
        const CropRect square = setup.store.cropBox();

        setup.store.applyAspect(CropAspect::free);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.store.cropAspect(), CropAspect::free);
        QCOMPARE(setup.frame(0)->settings().cropRatio, std::nullopt);
        QVERIFY(setup.frame(0)->settings().crop.has_value());
        QVERIFY2(boxNear(setup.store.cropBox(), square), qPrintable(boxText(setup.store.cropBox())));

        setup.store.setStraighten(3);
        QCOMPARE(setup.frame(0)->settings().cropRatio, std::nullopt);
        setup.store.applyCrop();
        QCOMPARE(setup.frame(1)->settings().cropRatio, std::nullopt);
        QCOMPARE(setup.frame(1)->settings().crop, setup.frame(0)->settings().crop);
    }

    // A square asked in crop mode: the filmstrip's thumbnail turns square at
    // once and reaches the cache, as a render outside crop mode would.
    void theThumbnailFollowsAnAspectInCropMode() {
        CropSetup setup;
        const std::shared_ptr<Frame> first = setup.frame(0);
        QCOMPARE(first->thumbnail().width() * 2, first->thumbnail().height() * 3);
        setup.store.applyAspect(CropAspect::square);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(setup.store.cropMode());
        QVERIFY(!first->thumbnail().isNull());
        QCOMPARE(first->thumbnail().width(), first->thumbnail().height());

        setup.fixture.clock.advance(1000);
        setup.fixture.jobs.waitForIdle();
        const std::optional<ThumbnailCache::Thumbnail> cached = ThumbnailCache::load(
            first->catalogID().value(), ThumbnailCache::key(first->file(), first->settings(), true));
        QVERIFY(cached.has_value());
        QCOMPARE(cached->image.width(), cached->image.height());
    }
};

#include "support/TestMain.h"
TEST_MAIN(CropAspectTest)
#include "CropAspectTest.moc"
