/*
 * Supplies the line editor with the concrete classes it works with, so that it needs to know only
 * interfaces and function pointers. InstallLineEditor stores the functions of this unit in global
 * hooks and has to run before anything relies on them. The overview created through the first hook
 * is a ZoomMap behind the LineOverview interface.
 */
#include "shell/LineEditorWiring.h"

#include "editors/line/LineOverview.h"
#include "editors/line/PathEditor.h"
#include "game/commands/LineEditorCommand.h"
#include "game/dialogs/NameInputDialog.h"
#include "game/overview/ZoomMap.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "transport/transit/TransPath.h"

namespace {

// Adapter that owns one ZoomMap and forwards each call to it; the map lives exactly as long as the
// adapter.
class ZoomMapOverview final : public LineOverview {
public:
    // The same rectangle is passed twice, as the map's second argument and again as its last.
    ZoomMapOverview(LPDIRECTDRAWSURFACE target, const RECT* drawing, uint16_t id, Control* parent)
        : map_(new ZoomMap(target, drawing, id, parent, drawing)) {}
    ~ZoomMapOverview() override { delete map_; }

    Control* AsControl() override { return map_; }
    RECT Drawing() const override { return map_->drawing; }
    void SetView(int level, int left, int top) override { map_->SetView(level, left, top); }
    void GetView(int* level, int* left, int* top) const override { map_->GetView(level, left, top); }
    void Render(int full) override { map_->Render(full); }
    // The interface offers only the flags; the map's first two arguments are always null here.
    void DrawLayers(int flags) override { map_->DrawLayers(nullptr, nullptr, flags); }
    void ScreenToCell(int x, int y, int* cx, int* cy) const override { map_->ScreenToCell(x, y, cx, cy); }
    void CellToScreen(int cx, int cy, int* x, int* y) const override { map_->CellToScreen(cx, cy, x, y); }
    float GetScale() const override { return map_->GetScale(); }
    void SetDataView(int mode, int parameter) override { map_->SetDataView(mode, parameter); }
    void UpdateCursor() override { map_->UpdateCursor(); }
    // The interface has no step argument, so zooming in or out this way always passes 1.
    void ZoomIn() override { map_->ZoomIn(1); }
    void ZoomOut() override { map_->ZoomOut(1); }
    void ZoomInAt(int x, int y) override { map_->ZoomInAt(x, y); }
    void ZoomOutAt(int x, int y) override { map_->ZoomOutAt(x, y); }
    void ZoomToFit() override { map_->ZoomToFit(); }

private:
    ZoomMap* map_;
};

// The caller owns the result; deleting it through LineOverview also deletes the map.
LineOverview* NewOverview(LPDIRECTDRAWSURFACE target, const RECT* drawing, uint16_t id, Control* parent) {
    return new ZoomMapOverview(target, drawing, id, parent);
}

void EditName(char* text, uint32_t size, Control* parent) {
    // The dialog gets the caller's buffer together with its size, so text must really have size
    // bytes and outlive Run.
    auto* dialog = new NameInputDialog(text, NameInputDialog::kLineResultId, parent, size, 0);
    dialog->Run();
    delete dialog;
}

// Without the picture the present cursor simply stays.
void RestoreGameCursor() {
    if (InterfacePictures[CursorNormalPicture])
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
}

AppWindow* NewEditor() {
    return new PathEditor;
}

} // namespace

void InstallLineEditor() {
    // The three functions are matched by position, so their order here must follow the structure's
    // members.
    TheLineEditorSeams = {NewOverview, EditName, RestoreGameCursor};
    NewLineEditor = NewEditor;
    TheStationTrackFinder = kStationLayoutTracks;
}
