// SPDX-License-Identifier: GPL-3.0-or-later
// TDXTimer, TDXForm, TApplication, LagCount and OnTimer are names kept from the original design.
//
// The frame timer (TDXTimer), the form that owns the game window (TDXForm) and
// the application shell (TApplication): event loop, idle ticks, error box.
//
// A game derives its window from TDXForm and declares its components as
// members, each constructed with the form as owner:
//
//     class TForm1 : public dx::TDXForm {
//     public:
//         TForm1();                      // wires the handlers below
//         dx::TDXDraw DXDraw{this};
//         dx::TDXImageList BSpr{&DXDraw};
//         dx::TDXSpriteEngine DXSpriteEngine{&DXDraw};
//         dx::TDXTimer DXTimer{this};
//         dx::TDXInput DXInput{this};
//         void FormCreate();
//         void FormKeyDown(dx::Word& key, dx::TShiftState shift);
//         void DXTimerTimer(int lagCount);
//     };
//     TForm1::TForm1() {
//         OnCreate = [this] { FormCreate(); };
//         OnKeyDown = [this](dx::Word& k, dx::TShiftState s) { FormKeyDown(k, s); };
//         DXTimer.OnTimer = [this](int lag) { DXTimerTimer(lag); };
//     }
//     int main() { dx::TApplication app; app.CreateForm<TForm1>(); app.Run(); }
//
// Headless (SDL_VIDEODRIVER=dummy) a test constructs the form itself, calls
// FormCreate, DXDraw.Initialize() and then runs frames by calling the timer
// handler directly (or DXTimer.Tick() with a TManualClock set on the timer).
#pragma once

#include "dxclock.h"
#include "dxforminput.h"
#include "dxsdl.h"
#include "dxtypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace dx {

class TDXDraw;
class TDXForm;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl };
using TShiftState = TSet<TShiftStateItem, 3>;

/// Idle-driven frame timer. While Enabled (and, with ActiveOnly, while its
/// form has the focus) the event loop ticks it whenever no event is waiting,
/// at most once per 1/60 s (see TFramePacer).
class TDXTimer {
public:
    explicit TDXTimer(TDXForm* owner = nullptr);
    ~TDXTimer();
    TDXTimer(const TDXTimer&) = delete;
    TDXTimer& operator=(const TDXTimer&) = delete;

    /// Called on every tick with LagCount: whole milliseconds since the
    /// previous tick (or since the timer was enabled or focus came back), at least 1.
    std::function<void(int lagCount)> OnTimer;
    bool ActiveOnly = true;
    /// Kept for the form description; ticks are idle-driven, so 0 is the only use.
    int Interval = 0;

    bool Enabled() const { return enabled_; }
    /// Enabling starts LagCount afresh from now.
    void SetEnabled(bool on);

    /// Frames per second measured over the last window of at least 1000 ms,
    /// rounded half to even; 0 until the first window has closed. The first
    /// window opens on the first tick; each counts the ticks after its start.
    int FrameRate() const { return frameRate_; }

    /// Time source of ticks and pacing; SystemClock() by default.
    void SetClock(TClock& clock);
    TClock& Clock() const { return *clock_; }
    TFramePacer& Pacer() { return pacer_; }
    const TFramePacer& Pacer() const { return pacer_; }

    /// True when the event loop should tick this timer (enabled and active).
    bool Running() const;
    /// One tick now: measures the lag and the frame rate, then calls OnTimer.
    /// No pacing; runs even if not Running(), so tests can drive it.
    void Tick();
    /// The event loop's tick: waits for the pacer, then Tick(), if Running().
    void DoIdle();
    /// Focus came back to the form (or the timer was enabled): LagCount counts
    /// from now; the frame-rate count is not touched.
    void Activated();

private:
    TDXForm* owner_;
    TClock* clock_;
    TFramePacer pacer_;
    bool enabled_ = true;
    int frameRate_ = 0;
    TClock::Duration lastTick_{};
    TClock::Duration rateStart_{};
    int rateFrames_ = 0;
    bool rateStarted_ = false;
    bool started_ = false;
};

/// Border of the form's window.
enum TBorderStyle { bsNone, bsSizeable };

/// Where the form's window stands: position of its client area on the desktop,
/// client size, border.
struct TFormPlacement {
    int Left = 0;
    int Top = 0;
    int ClientWidth = 640;
    int ClientHeight = 480;
    TBorderStyle BorderStyle = bsSizeable;
    bool operator==(const TFormPlacement&) const = default;
};

/// The game window. The SDL window is made on first need (Handle(), Show(),
/// or a surface's Initialize) and starts at the stored placement.
class TDXForm {
public:
    TDXForm();
    virtual ~TDXForm();
    TDXForm(const TDXForm&) = delete;
    TDXForm& operator=(const TDXForm&) = delete;

    /// The form's creation event; TApplication::CreateForm calls it once.
    std::function<void()> OnCreate;
    /// Key-down event: a Windows virtual-key code (Esc 27, Enter 13) and the
    /// modifiers held. Key repeats arrive as further key-downs.
    std::function<void(Word& key, TShiftState shift)> OnKeyDown;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    const TFormPlacement& Placement() const { return placement_; }
    void SetBounds(int left, int top, int clientWidth, int clientHeight);
    TBorderStyle BorderStyle() const { return placement_.BorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    /// Remembers the window's current placement (before going full screen).
    void StoreWindow();
    /// Puts the window back where StoreWindow found it.
    void RestoreWindow();
    /// Moves the window to Placement() (a surface does this on leaving full screen).
    void ApplyPlacement();

    /// Shows the window and makes every AutoInitialize surface of the form.
    /// A surface that cannot be made raises its error; the window stays open.
    void Show();
    /// Ends the form: the event loop stops.
    void Close() { closed_ = true; }
    bool Closed() const { return closed_; }
    /// Whether the window has the input focus: false until the window system
    /// first gives it (on the headless drivers, which give none, from Show()).
    bool Active() const { return active_; }

    /// The SDL window, made (hidden) on first call. Raises EDXError if SDL
    /// cannot make it.
    SDL_Window* Handle();
    bool HandleAllocated() const { return window_ != nullptr; }
    unsigned WindowID() const;

    /// Handles an event meant for this form: focus, exposure, resizing, close,
    /// key-down, device arrival. Exceptions of handlers pass through.
    void HandleEvent(const SDL_Event& e);

    /// Ticks every running timer of the form (with pacing). Returns false if
    /// none was running.
    bool Idle();
    /// Time until a running timer is due (zero or less: now), or nothing when
    /// no timer runs and the loop may wait for events.
    std::optional<TClock::Duration> IdleWait() const;

    /// Fires OnFinalize of every made surface (the loop calls it on close,
    /// while the components still exist).
    void FinalizeSurfaces();

    const std::vector<TDXDraw*>& Draws() const { return draws_; }

    /// Input components register here for key and device events and the
    /// focus going; each leaves before it goes.
    void AddInputListener(TFormInputListener* listener);
    void RemoveInputListener(TFormInputListener* listener);

private:
    friend class TDXDraw;
    friend class TDXTimer;
    template <class T> static void Unregister(std::vector<T*>& v, T* p) { std::erase(v, p); }
    void SetActive(bool active);
    void DoKeyDown(const SDL_Event& e);

    std::string caption_;
    TFormPlacement placement_{223, 197, 640, 480, bsSizeable};
    TFormPlacement stored_{};
    bool hasStored_ = false;
    TSdlPtr<SDL_Window> window_;
    bool videoInit_ = false;
    bool closed_ = false;
    bool active_ = false;
    bool shown_ = false;
    std::vector<TDXDraw*> draws_;
    std::vector<TDXTimer*> timers_;
    std::vector<TFormInputListener*> inputs_;
};

/// The application: SDL and font start-up, the main form, the event loop with
/// idle ticks, and the error box every raised error goes to.
class TApplication {
public:
    /// Starts SDL (video, events, joystick). Raises EDXError if SDL cannot start.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    /// Title of error boxes.
    std::string Title = "Error";

    /// Shows an error message. Replace it to capture messages (tests); by
    /// default a modal SDL message box over the main form.
    std::function<void(const std::string& message)> ErrorBox;

    /// Makes the main form, sets *reference (if given) and then calls the
    /// form's OnCreate; an error raised there is shown and the form is kept.
    template <class T, class... Args> T& CreateForm(T** reference = nullptr, Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        forms_.push_back(std::move(form));
        if (reference != nullptr) {
            *reference = raw;
        }
        if (raw->OnCreate) {
            Guard([&] { raw->OnCreate(); });
        }
        return *raw;
    }
    TDXForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    /// Shows the main form and runs the loop until it closes, then finalizes
    /// its surfaces.
    void Run();
    /// Runs the loop for a form not made by CreateForm.
    void Run(TDXForm& form);

    /// Handles every waiting event for form. Returns false once the form is closed.
    bool ProcessMessages(TDXForm& form);
    /// One idle step for form: ticks its due timers (errors shown).
    void Idle(TDXForm& form);

    /// Runs f; an exception it raises goes to the error box. Returns false if
    /// one was raised.
    template <class F> bool Guard(F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ShowError(e.what());
        } catch (...) {
            ShowError("Unknown error");
        }
        return false;
    }
    void ShowError(const std::string& message);

private:
    void Dispatch(TDXForm& form, const SDL_Event& e);
    std::vector<std::unique_ptr<TDXForm>> forms_;
    TDXForm* running_ = nullptr;
    bool ttf_ = false;
};

} // namespace dx
