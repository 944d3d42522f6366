/*
 * Puts a capture manager into one fixed state without any camera hardware. script() reads the
 * requested state from the environment, and install() swaps in a camera layer that finds nothing,
 * then sets the manager's state directly through its setters. An unknown script gets the empty
 * camera layer and no state change.
 */
#include "app/camera/FakeCamera.h"

#include <QColor>
#include <QImage>

#include "app/camera/CaptureManager.h"
#include "app/services/Dev.h"

using namespace Qt::StringLiterals;

namespace {

// A camera layer that never sees a camera.
class NoCameras final : public CameraBackend {
  public:
    // Looking for cameras succeeds with an empty list, whereas the calls that need a camera fail
    // as `gone`.
    CameraResult<std::vector<CameraDevice>> devices() override { return std::vector<CameraDevice>{}; }
    CameraResult<SessionAbilities> open(const CameraDevice&) override { return std::unexpected(gone()); }
    void close() override {}
    CameraResult<std::vector<CardFile>> listCard(const std::function<void(int)>&) override {
        return std::unexpected(gone());
    }
    CameraResult<void> download(const CardFile&, const QString&) override { return std::unexpected(gone()); }
    CameraResult<void> trigger() override { return std::unexpected(gone()); }
    CameraResult<std::vector<CardFile>> addedFiles(int) override { return std::vector<CardFile>{}; }
    PtpTransport* ptpTransport() override { return nullptr; }
    void setCancelCheck(std::function<bool()>) override {}

  private:
    static CameraFailure gone() { return {CameraFailure::Kind::gone, u"no camera"_s}; }
};

}  // namespace

std::optional<QString> FakeCamera::script(const QProcessEnvironment& env) {
    // In developer mode a variable that is set but empty still counts as a script; only a missing
    // one gives none.
    if (!Dev::enabledIn(env) || !env.contains(u"CORVEL_FAKE_CAMERA"_s))
        return std::nullopt;
    return env.value(u"CORVEL_FAKE_CAMERA"_s);
}

void FakeCamera::install(CaptureManager& manager, const QString& script) {
    manager.parts_.backend = std::make_unique<NoCameras>();
    const qsizetype colon = script.indexOf(u':');
    // `z9:Studio` has its colon at 2, giving the kind `z9` and the name `Studio`. Without a colon
    // indexOf() gives -1, for which left() returns the whole script, and the name stays unset so
    // that the defaults below apply.
    const QString kind = script.left(colon);
    const std::optional<QString> name = colon < 0 ? std::nullopt : std::optional(script.mid(colon + 1));
    using Kind = CaptureManager::CameraState::Kind;
    if (kind == u"notAuthorized") {
        manager.setState({Kind::notAuthorized, {}, false});
    } else if (kind == u"reading") {
        manager.setState({Kind::connected, name.value_or(u"Fake"_s), false});
        manager.setReadingCard(37);
    } else if (kind == u"z9" || kind == u"live") {
        manager.setState({Kind::connected, name.value_or(u"NIKON Z 9"_s), true});
        manager.setHasLink(true);
        manager.setIsZ9(true);
        if (kind == u"live") {
            QImage frame(liveWidth, liveHeight, QImage::Format_RGB32);
            frame.fill(QColor(96, 96, 96));
            manager.setLiveFrame(frame);
            manager.setLiveFocus(QRectF(0.25, 0.25, 0.125, 0.25));
        }
    }
}
