// List boxes: rows of text with one selected row, an attached scroll bar, and notices to the parent
// for clicks (10001) and double clicks (10002). ListBox holds the rows and the logic; its looks paint.
#pragma once

#include "platform/memory/IntSlot.h"
#include "platform/memory/StringSlot.h"
#include "ui/Control.h"

#include <cstdint>

class ScrollBar;

class ListBox : public Control {
public:
    static constexpr uint16_t kScrollBarId = 1201;
    static constexpr LPARAM kSelectCode = 10001;
    static constexpr LPARAM kDoubleClickCode = 10002;

    ListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rowHeight, int32_t maxLength,
            uint16_t id, Control* parent);
    ~ListBox() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void SetRect(const RECT* r) override;

    virtual void BeforeDraw(HDC) {}
    virtual void AfterDraw(HDC) {}
    virtual void DrawItem(HDC, int32_t, const char*, const RECT*, int) {}

    // A row longer than the longest row text is cut to it.
    int32_t AddString(const char* text, int redraw);
    int32_t AddStringf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void InsertString(const char* text, int32_t index, int redraw);
    void DeleteString(int32_t index, int redraw);
    // Negative: the selected row. The caller keeps index within the rows.
    char* GetString(int32_t index);
    void ResetContent();
    int32_t GetCount() const { return rows.count; }
    int32_t FindString(const char* text) const;
    int SetCurSel(int32_t index);
    void SetString(int32_t keyOffset, int32_t swapOffset);
    int32_t RowFromPoint(int32_t x, int32_t y);
    int UpdateSelection(WPARAM keys);
    void ClearSelection();
    void ScrollBy(int32_t delta);

    // The top row that keeps `selected` in view with `visible` rows of `count` shown.
    static int32_t TopRowFor(int32_t top, int32_t selected, int32_t count, int32_t visible);

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnLButtonDblClk(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM code) override;
    int OnKillFocus() override { return 0; }

    StringSlot rows;
    ScrollBar* scrollBar = nullptr;
    int32_t visibleRows = 0;
    int32_t rowHeight = 20;
    int32_t maxLength = 0;
    int32_t topRow = 0;
    int32_t selectedRow = 0;
    int32_t textOffset = 0;
    int32_t frameHooks = 1;
    int32_t pressed = 0;
    int32_t needsDC = 0;
    IntSlot* multiSelection = nullptr;

protected:
    // Places the scroll bar at the list's right edge.
    void PlaceScrollBar();
    void UpdateScrollBar();
    void PaintRows(int32_t first, int32_t last);
};

// Text rows with the grey arrow scroll bar; the row height follows the font.
class TextListBox : public ListBox {
public:
    TextListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t maxLength, uint16_t id,
                Control* parent);
    ~TextListBox() override;
    void SetFont(HFONT f) override;
    void DrawItem(HDC dc, int32_t row, const char* text, const RECT* r, int selected) override;

    HBRUSH normalBrush = nullptr;
    HBRUSH selectedBrush = nullptr;
};

// Text rows with a scroll bar drawn from a skin picture.
class SkinnedListBox : public ListBox {
public:
    SkinnedListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rowHeight,
                   int32_t maxLength, LPDIRECTDRAWSURFACE skin, const int32_t* style, uint16_t id,
                   Control* parent);
    ~SkinnedListBox() override;
    void DrawItem(HDC dc, int32_t row, const char* text, const RECT* r, int selected) override;

    HBRUSH normalBrush = nullptr;
    HBRUSH selectedBrush = nullptr;
};

// The painter TextListBox and SkinnedListBox share.
void DrawTextRow(Control* list, HDC dc, const char* text, const RECT* r, int selected, HBRUSH normal,
                 HBRUSH chosen);
