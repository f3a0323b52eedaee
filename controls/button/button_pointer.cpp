// The pointer shape shown over the control, from the host's pointer codes.
#include "controls/button/button.h"

namespace {

struct PointerShape {
    int code;
    Qt::CursorShape shape;
};

constexpr PointerShape kPointerShapes[] = {
    {1, Qt::ArrowCursor},    {2, Qt::CrossCursor},      {3, Qt::IBeamCursor},
    {4, Qt::ArrowCursor},    {5, Qt::SizeAllCursor},    {6, Qt::SizeBDiagCursor},
    {7, Qt::SizeVerCursor},  {8, Qt::SizeFDiagCursor},  {9, Qt::SizeHorCursor},
    {10, Qt::UpArrowCursor}, {11, Qt::WaitCursor},      {12, Qt::ForbiddenCursor},
    {13, Qt::BusyCursor},    {14, Qt::WhatsThisCursor}, {15, Qt::SizeAllCursor},
};

}  // namespace

// For the custom code the hand flag wins over a supplied icon, and with neither the widget returns
// to its inherited cursor. Other codes are looked up in the table, and a code with no entry also
// returns to the inherited cursor. Call this after changing mousePointer_, mouseIcon_ or
// handImage_, since it reads all three.
void Button::ApplyPointerShape() {
    if (mousePointer_ == kPointerCustom) {
        if (handImage_) {
            setCursor(Qt::PointingHandCursor);
        } else if (!mouseIcon_.isNull()) {
            setCursor(QCursor(mouseIcon_));
        } else {
            unsetCursor();
        }
        return;
    }
    for (const PointerShape& entry : kPointerShapes) {
        if (entry.code == mousePointer_) {
            setCursor(entry.shape);
            return;
        }
    }
    unsetCursor();
}
