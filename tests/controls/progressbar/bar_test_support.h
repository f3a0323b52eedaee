#pragma once

#include <QCoreApplication>
#include <QResizeEvent>
#include <memory>

#include "controls/progressbar/bar_colors.h"
#include "controls/progressbar/xp_progressbar.h"
#include "platform/color_value.h"

namespace bar_test {

// The main window's bar: 281 x 25 pixels in its blue.
constexpr int kWidth = 281;
constexpr int kHeight = 25;
constexpr std::uint32_t kBlue = 0xA85E33;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Sizes the control as the host does: a new extent, then the resize event.
inline void Resize(XP_ProgressBar& bar, int width, int height) {
    bar.resize(width, height);
    QResizeEvent event(QSize(width, height), QSize());
    QCoreApplication::sendEvent(&bar, &event);
}

inline std::unique_ptr<XP_ProgressBar> MakeBar(int scrolling = 0, int width = kWidth,
                                               int height = kHeight) {
    auto bar = std::make_unique<XP_ProgressBar>();
    Resize(*bar, width, height);
    bar->setColor(kBlue);
    bar->setScrolling(scrolling);
    return bar;
}

inline std::uint32_t Pixel(const XP_ProgressBar& bar, int x, int y) {
    return bar.WindowSurface().Pixel(x, y);
}

inline std::uint32_t L(int amount) {
    return platform::LightenTowardWhite(kBlue, amount);
}
inline std::uint32_t D(int weight) {
    return xp_progressbar::BlendColors(kBlue, kBlack, weight);
}

}  // namespace bar_test
