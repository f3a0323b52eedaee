#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <memory>
#include <set>
#include <utility>

#include "controls/button/button.h"
#include "platform/color_value.h"

// The looks a style is drawn in.
enum class Look { Up, Hovered, Down, Focused, Disabled };

inline const char* LookName(Look look) {
    switch (look) {
        case Look::Up:
            return "up";
        case Look::Hovered:
            return "hovered";
        case Look::Down:
            return "down";
        case Look::Focused:
            return "focused";
        case Look::Disabled:
            return "disabled";
    }
    return "?";
}

// A button of the main window's size on a plain parent window, shown off
// screen, with the settings the main window stores for its buttons unless a
// test changes them.
class ButtonFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 25;
    static constexpr int kLeft = 20;
    static constexpr int kTop = 10;

    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->setGeometry(100, 100, 200, 100);
        button_ = new Button(window_.get());
        button_->setGeometry(kLeft, kTop, kWidth, kHeight);
        button_->setCaption(QStringLiteral("Convert"));
        button_->setColorScheme(1);
        button_->setShowFocusRect(true);
        button_->setUseMaskColor(true);
        button_->setMaskColor(0xC0C0C0);
        button_->setEnabled(true);
        button_->setButtonType(Button::TypeEtched);
        window_->show();
    }

    void TearDown() override { window_.reset(); }

    std::uint32_t PixelAt(int x, int y) const {
        return platform::FromQRgb(button_->SurfaceImage().pixel(x, y));
    }

    // What the button draws in look, from its current state, without a pointer.
    QImage RenderedAs(Look look) const;

    // The button's local point in the coordinates of its window.
    QPoint InWindow(QPoint local) const { return local + QPoint(kLeft, kTop); }

    std::unique_ptr<QWidget> window_;
    Button* button_ = nullptr;
};

// base in look: hovered, pressed under the pointer (so also hovered), focused
// or disabled. The custom scheme's hover colours are not applied here.
inline ButtonLook InLook(ButtonLook base, Look look) {
    switch (look) {
        case Look::Up:
            break;
        case Look::Hovered:
            base.hovering = true;
            break;
        case Look::Down:
            base.hovering = true;
            base.state = Button::StateDown;
            break;
        case Look::Focused:
            base.hasFocus = true;
            break;
        case Look::Disabled:
            base.enabled = false;
            break;
    }
    return base;
}

// What the button draws for look, on a surface of its own.
inline QImage Rendered(const ButtonLook& look) {
    platform::RasterSurface surface(look.width, look.height, 0);
    RenderButton(surface, look);
    return surface.Image();
}

// The fixture's button in style as a plain look, made without a widget: the
// main window's size, caption and settings in the system scheme.
inline ButtonLook FixtureLook(int style, int width = 90, int height = 25) {
    ButtonLook look;
    look.width = width;
    look.height = height;
    look.buttonType = style;
    buttoncolors::ColorInputs colors;
    colors.ButtonType = style;
    colors.MaskColor = 0xC0C0C0;
    look.colors = buttoncolors::ComputeColors(colors);
    look.showFocusRect = true;
    look.useMaskColor = true;
    look.caption = QStringLiteral("Convert");
    look.font = platform::ControlFont();
    look.captionRect =
        PlaceButtonCaption(width, height, look.caption, look.font, Button::PictureLeft, {}, {});
    look.focusRect = ButtonFocusRect(style, width, height);
    return look;
}

inline QImage ButtonFixture::RenderedAs(Look look) const {
    return Rendered(InLook(button_->Look(Button::StateUp), look));
}

inline QImage RenderedLook(int style, Look look) {
    return Rendered(InLook(FixtureLook(style), look));
}

inline std::uint32_t PixelOf(const QImage& image, int x, int y) {
    return platform::FromQRgb(image.pixel(x, y));
}

// The points of rect (button coordinates) drawn in color.
inline std::set<std::pair<int, int>> PointsOf(const QImage& image, std::uint32_t color,
                                              const QRect& rect) {
    std::set<std::pair<int, int>> points;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                PixelOf(image, x, y) == color) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

inline std::set<std::pair<int, int>> Shifted(const std::set<std::pair<int, int>>& points, int dx,
                                             int dy) {
    std::set<std::pair<int, int>> moved;
    for (const auto& [x, y] : points) {
        moved.insert({x + dx, y + dy});
    }
    return moved;
}
