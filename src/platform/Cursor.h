// The game cursor. Least body until the cursor and tooltip land: it only keeps the position.
#pragma once

class Cursor {
public:
    void SetPos(int x, int y) {
        x_ = x;
        y_ = y;
    }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    int x_ = 0;
    int y_ = 0;
};

extern Cursor TheCursor;
