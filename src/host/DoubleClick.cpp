/*
 * Turns a quick second left press near the first into a double-click message, remembering the last
 * unpaired press between calls.
 */
#include "host/DoubleClick.h"

#include <cstdlib>

namespace host {

void DoubleClick::Apply(MSG& msg) {
    switch (msg.message) {
    case WM_LBUTTONDOWN: {
        int x = LOWORD(msg.lParam), y = HIWORD(msg.lParam);
        // The unsigned difference stays right when the millisecond clock wraps. Exactly 500 ms or
        // 2 pixels still counts.
        if (armed_ && msg.time - time_ <= kTimeMs && std::abs(x - x_) <= kSlop && std::abs(y - y_) <= kSlop) {
            msg.message = WM_LBUTTONDBLCLK;
            armed_ = false;
        } else {
            armed_ = true;
            time_ = msg.time;
            x_ = x;
            y_ = y;
        }
        break;
    }
    case WM_RBUTTONDOWN:
        armed_ = false; // another button in between breaks the pair
        break;
    default:
        break;
    }
}

} // namespace host
