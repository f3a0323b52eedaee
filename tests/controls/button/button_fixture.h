#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <memory>
#include <set>
#include <utility>

#include "controls/button/button.h"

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
        const QRgb rgb = button_->SurfaceImage().pixel(x, y);
        return static_cast<std::uint32_t>(qRed(rgb)) |
               (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
               (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
    }

    // The button's local point in the coordinates of its window.
    QPoint InWindow(QPoint local) const { return local + QPoint(kLeft, kTop); }

    std::unique_ptr<QWidget> window_;
    Button* button_ = nullptr;
};

// The looks a style is drawn in, brought about the way a user would.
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

// The surface as drawn in look; the button is returned to its idle state after.
// inside and outside are points of the button's window.
inline QImage CaptureLook(Button& button, Look look, QPoint inside, QPoint outside) {
    QWindow* window = button.window()->windowHandle();
    QImage image;
    switch (look) {
        case Look::Up:
            image = button.SurfaceImage();
            break;
        case Look::Hovered:
            QTest::mouseMove(window, inside);
            image = button.SurfaceImage();
            QTest::mouseMove(window, outside);
            break;
        case Look::Down:
            QTest::mouseMove(window, inside);
            QTest::mousePress(window, Qt::LeftButton, {}, inside);
            image = button.SurfaceImage();
            QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
            QTest::mouseMove(window, outside);
            break;
        case Look::Focused: {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(&button, &in);
            image = button.SurfaceImage();
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(&button, &out);
            break;
        }
        case Look::Disabled:
            button.setEnabled(false);
            image = button.SurfaceImage();
            button.setEnabled(true);
            break;
    }
    return image.copy();
}

inline std::uint32_t PixelOf(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return static_cast<std::uint32_t>(qRed(rgb)) | (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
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
