// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-sheets: shows every pattern of every sprite sheet, labelled with
// its index, on the game's own drawing surface. Esc closes; Alt+Enter
// switches between window and full screen as the game does.
#include "dxclass.h"
#include "dxdraws.h"
#include "sheets.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace dx;

namespace {

// Dark enough to show every key colour as a hole, light enough to see black art.
constexpr TColor Backdrop = RGB(72, 80, 96);
constexpr int Margin = 8;
// Column kept free at the left for the sheet titles, so the first cell of each row starts at x = 8
// + 44 = 52.
constexpr int HeadingWidth = 44;
constexpr int Gap = 6;
constexpr int LabelHeight = 12;

// The constructor only wires handlers: FormCreate fills the three lists, and each timer tick then
// repaints the whole picture through Sheet, Flow and Label. No layout is kept between ticks.
class TSheetsForm : public TDXForm {
public:
    TSheetsForm() {
        SetCaption("Pellory sheets");
        OnCreate = [this] { FormCreate(); };
        OnKeyDown = [this](Word& key, TShiftState shift) { FormKeyDown(key, shift); };
        DXTimer.OnTimer = [this](int lagCount) { DXTimerTimer(lagCount); };
        DXDraw.OnInitializing = [this] {
            if (DXDraw.Options.Contains(doFullScreen)) {
                SetBorderStyle(bsNone);
                DXDraw.SetCursor(crNone);
            }
        };
        // The timer is tied to the drawing surface, switched on once it is initialized and off
        // when it is finalized, so ticks do not draw while ToggleFullScreen rebuilds it.
        DXDraw.OnInitialize = [this] { DXTimer.SetEnabled(true); };
        DXDraw.OnFinalize = [this] { DXTimer.SetEnabled(false); };
    }

    // Declared before the lists, which take its address; members are destroyed in reverse order,
    // so DXDraw outlives them and the timer.
    TDXDraw DXDraw{this};
    TDXImageList BSpr{&DXDraw};
    TDXImageList PSpr{&DXDraw};
    TDXImageList TSpr{&DXDraw};
    TDXTimer DXTimer{this};

private:
    void FormCreate() {
        pellory::LoadBSpr(BSpr);
        pellory::LoadPSpr(PSpr);
        pellory::LoadTSpr(TSpr);
    }

    void FormKeyDown(Word& key, TShiftState shift) {
        if (key == 27) {
            Close();
        } else if (key == 13 && shift.Contains(ssAlt)) {
            ToggleFullScreen();
        }
    }

    // The surface is finalized first and initialized last, so the border, cursor and doFullScreen
    // change while it is down. The option still holds the old mode when it is tested.
    void ToggleFullScreen() {
        DXDraw.Finalize();
        if (DXDraw.Options.Contains(doFullScreen)) {
            RestoreWindow();
            DXDraw.SetCursor(crDefault);
            SetBorderStyle(bsSizeable);
            DXDraw.Options -= doFullScreen;
        } else {
            StoreWindow();
            DXDraw.SetCursor(crNone);
            SetBorderStyle(bsNone);
            DXDraw.Options += doFullScreen;
        }
        DXDraw.Initialize();
    }

    // Lays out cells left to right, wrapping to a new row at the right edge.
    struct Flow {
        int x = Margin + HeadingWidth;
        int y = Margin;
        int rowHeight = 0;
        // Returns the cell's corner in cx, cy and advances. A 32 by 76 cell placed first lands at
        // (52, 8) and moves x to 90; a following NewRow sets y to 8 + 76 + 6 = 90. The second
        // condition keeps a cell too wide for any row from wrapping when it is already at the
        // row's start.
        void Place(int w, int h, int& cx, int& cy) {
            if (x + w > TDXDraw::DisplayWidth - Margin && x > Margin + HeadingWidth) {
                NewRow();
            }
            cx = x;
            cy = y;
            x += w + Gap;
            rowHeight = std::max(rowHeight, h);
        }
        void NewRow() {
            y += rowHeight + Gap;
            x = Margin + HeadingWidth;
            rowHeight = 0;
        }
    };

    void Label(int x, int y, const std::string& text, int size, TColor colour) {
        TCanvas& canvas = DXDraw.Surface().Canvas();
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = colour;
        canvas.Font.Size = size;
        canvas.Font.Style = TFontStyles{};
        canvas.TextOut(x, y, text);
    }

    // The flow is shared by reference, so each sheet continues below the one before; the closing
    // NewRow ends a partly filled row.
    void Sheet(Flow& flow, const char* title, TDXImageList& list) {
        Label(Margin, flow.y, title, 9, clWhite);
        for (int i = 0; i < list.Items.Count(); ++i) {
            TPictureCollectionItem& item = list.Items[i];
            const int patterns = item.PatternCount();
            for (int n = 0; n < patterns; ++n) {
                // Items with several patterns are labelled item.pattern, such as 0.3; single ones
                // show just the item index.
                const std::string label =
                    patterns > 1 ? std::to_string(i) + "." + std::to_string(n) : std::to_string(i);
                int labelW = 0;
                int labelH = 0;
                DXDraw.Surface().Canvas().TextExtent(label, labelW, labelH);
                // Narrow pictures take their label's width, so neighbouring labels do not overlap.
                const int w = std::max(item.Width(), labelW);
                int x = 0;
                int y = 0;
                flow.Place(w, item.Height() + LabelHeight, x, y);
                item.Draw(DXDraw.Surface(), x, y, n);
                Label(x, y + item.Height(), label, 7, clYellow);
            }
        }
        flow.NewRow();
    }

    void DXTimerTimer(int) {
        if (!DXDraw.CanDraw()) {
            return;
        }
        DXDraw.Surface().Fill(TDirectDrawSurface::ColorMatch(Backdrop));
        Flow flow;
        Sheet(flow, "BSpr", BSpr);
        Sheet(flow, "PSpr", PSpr);
        Sheet(flow, "TSpr", TSpr);
        Label(TDXDraw::DisplayWidth - 70, TDXDraw::DisplayHeight - 16,
              "FPS: " + std::to_string(DXTimer.FrameRate()), 8, clWhite);
        // Comes after the last text and before the flip, so the canvas no longer holds the surface
        // when it is presented.
        DXDraw.Surface().Canvas().Release();
        DXDraw.Flip();
    }
};

} // namespace

int main() {
    try {
        TApplication app;
        app.Title = "Pellory sheets";
        app.CreateForm<TSheetsForm>();
        app.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellory-sheets: %s\n", e.what());
        return 1;
    }
    return 0;
}
