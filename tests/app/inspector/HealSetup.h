// The inspector on its Heal tab over a roll of tiny scans, with the specks
// the first frame's dust search finds, and the parts of the tab.
#pragma once

#include <QListView>
#include <QTest>
#include <vector>

#include "InspectorSetup.h"
#include "app/inspector/BrushSettings.h"
#include "app/inspector/DustPanel.h"
#include "app/inspector/LikelyDust.h"
#include "app/inspector/SpotEditor.h"
#include "app/inspector/SpotList.h"
#include "app/inspector/SpotListModel.h"
#include "app/widgets/SliderRow.h"

// `count` specks spread over the scan, strongest first.
inline std::vector<CorvelCore::DustCandidate> specks(int count) {
    std::vector<CorvelCore::DustCandidate> found;
    for (int i = 0; i < count; ++i)
        found.push_back(CorvelCore::DustCandidate{0.03F + 0.047F * static_cast<float>(i % 20),
                                                  0.03F + 0.047F * static_cast<float>(i / 20 % 20), 0.004F,
                                                  2.0F - static_cast<float>(i) / 1000, std::nullopt});
    return found;
}

struct HealSetup : InspectorSetup {
    explicit HealSetup(std::vector<CorvelCore::DustCandidate> found = {}, int frames = 2) : InspectorSetup(frames) {
        editing.fixture.engine.setDust(editing.frame(0)->file(), std::move(found));
        store.setInspectorTab(3);
        settle(0);
    }
    DustPanel* panel() const { return view->findChild<DustPanel*>(); }
    LikelyDust* likely() const { return panel()->likelyDust(); }
    SpotList* list() const { return panel()->spotList(); }
    void find() {
        store.findDust();
        editing.fixture.jobs.waitForIdle();
    }
    // Lets the waits fall due and their work end.
    void settle(int ms) {
        editing.advance(ms);
        editing.fixture.jobs.waitForIdle();
    }
    // The frame's spots, made as one step of their own.
    void spots(std::vector<CorvelCore::Spot> made) {
        change([&made](CorvelCore::ConversionSettings& s) { s.spots = made; });
    }
    // Opens the roll again on scans of this size.
    void scanSize(std::uint32_t width, std::uint32_t height) {
        editing.fixture.engine.setDefaultScan(FakeImageEngine::ScanSpec{.width = width, .height = height});
        editing.open();
        store.setInspectorTab(3);
        settle(0);
    }
};

inline CorvelCore::Spot heal(float x, float y, float radius) {
    return CorvelCore::Spot{.x = x, .y = y, .radius = radius, .source = std::nullopt, .fill = true};
}

inline CorvelCore::Spot clone(float x, float y, float radius) {
    return CorvelCore::Spot{.x = x, .y = y, .radius = radius, .source = CorvelCore::Point{x + 0.1F, y}, .fill = false};
}
