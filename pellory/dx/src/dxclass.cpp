// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxclass.h"

#include "dxdraws.h"
#include "dxinput.h"
#include "sdl_ptrs.h"

#include "error_box_signals.h"
#include "x_errors.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dx {

using std::chrono::milliseconds;

namespace {

std::int64_t WholeMs(TClock::Duration d) {
    return std::chrono::duration_cast<milliseconds>(d).count();
}

// frames * 1000 / elapsedMs rounded to the nearest integer, halves to even,
// in exact integer arithmetic.
int RoundedRate(std::int64_t frames, std::int64_t elapsedMs) {
    const std::int64_t n = frames * 1000;
    std::int64_t q = n / elapsedMs;
    const std::int64_t twice = 2 * (n % elapsedMs);
    if (twice > elapsedMs || (twice == elapsedMs && (q % 2) != 0)) {
        ++q;
    }
    return static_cast<int>(std::min<std::int64_t>(q, INT_MAX));
}

} // namespace

// ---------------------------------------------------------------------------
// TDXTimer

TDXTimer::TDXTimer(TDXForm* owner) : owner_(owner), clock_(&SystemClock()), pacer_(SystemClock()) {
    lastTick_ = clock_->Now();
    if (owner_ != nullptr) {
        owner_->timers_.push_back(this);
    }
}

TDXTimer::~TDXTimer() {
    if (owner_ != nullptr) {
        TDXForm::Unregister(owner_->timers_, this);
    }
}

void TDXTimer::SetEnabled(bool on) {
    if (on && !enabled_) {
        Activated();
    }
    enabled_ = on;
}

void TDXTimer::SetClock(TClock& clock) {
    clock_ = &clock;
    pacer_.SetClock(clock);
    lastTick_ = clock_->Now();
    rateStarted_ = false;
    rateFrames_ = 0;
}

bool TDXTimer::Running() const {
    return enabled_ && (!ActiveOnly || owner_ == nullptr || owner_->Active());
}

void TDXTimer::Activated() {
    // Time spent paused or switching is no frame time for LagCount, which
    // counts from here. The frame-rate count runs on: its window closes after
    // a second as usual, the pause included, so the rate shown after a pause
    // or a switch is that of the frames actually drawn in the window.
    lastTick_ = clock_->Now();
    pacer_.Reset();
}

void TDXTimer::Tick() {
    const TClock::Duration now = clock_->Now();
    const std::int64_t lag = std::clamp<std::int64_t>(WholeMs(now - lastTick_), 1, INT_MAX);
    lastTick_ = now;
    // The first window opens on the first frame, not when the timer was made:
    // loading the pictures and the map and waiting for the first focus are no
    // frame time. Each window counts the frames after its opening one.
    if (!rateStarted_) {
        rateStarted_ = true;
        rateStart_ = now;
        rateFrames_ = 0;
    } else {
        ++rateFrames_;
    }
    const std::int64_t elapsed = WholeMs(now - rateStart_);
    if (elapsed >= 1000) {
        frameRate_ = RoundedRate(rateFrames_, elapsed);
        rateFrames_ = 0;
        rateStart_ = now;
    }
    if (OnTimer) {
        OnTimer(static_cast<int>(lag));
    }
}

void TDXTimer::DoIdle() {
    if (!Running()) {
        return;
    }
    pacer_.Wait();
    Tick();
}

// ---------------------------------------------------------------------------
// TDXForm

TDXForm::TDXForm() = default;

TDXForm::~TDXForm() {
    // Before the video subsystem it belongs to goes.
    window_.reset();
    if (videoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

SDL_Window* TDXForm::Handle() {
    if (window_ != nullptr) {
        return window_.get();
    }
    if (!videoInit_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw EDXError(SDL_GetError());
        }
        videoInit_ = true;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (placement_.BorderStyle == bsSizeable) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    window_ = Checked(SDL_CreateWindow(caption_.c_str(), placement_.Left, placement_.Top,
                                       placement_.ClientWidth, placement_.ClientHeight, flags));
    return window_.get();
}

unsigned TDXForm::WindowID() const {
    return window_ != nullptr ? SDL_GetWindowID(window_.get()) : 0;
}

void TDXForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_.get(), caption_.c_str());
    }
}

void TDXForm::SetBounds(int left, int top, int clientWidth, int clientHeight) {
    placement_.Left = left;
    placement_.Top = top;
    placement_.ClientWidth = clientWidth;
    placement_.ClientHeight = clientHeight;
    ApplyPlacement();
}

void TDXForm::SetBorderStyle(TBorderStyle style) {
    placement_.BorderStyle = style;
    if (window_ != nullptr) {
        SDL_SetWindowBordered(window_.get(), style == bsNone ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(window_.get(), style == bsSizeable ? SDL_TRUE : SDL_FALSE);
    }
}

void TDXForm::StoreWindow() {
    stored_ = placement_;
    if (window_ != nullptr && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) == 0) {
        SDL_GetWindowPosition(window_.get(), &stored_.Left, &stored_.Top);
        SDL_GetWindowSize(window_.get(), &stored_.ClientWidth, &stored_.ClientHeight);
    }
    hasStored_ = true;
}

void TDXForm::RestoreWindow() {
    if (!hasStored_) {
        return;
    }
    placement_ = stored_;
    ApplyPlacement();
}

void TDXForm::ApplyPlacement() {
    // In full screen the placement waits for the return to the window.
    if (window_ == nullptr || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) {
        return;
    }
    // Only what differs: on X11 each of these waits for the window manager
    // to answer, a move of a shown window up to a tenth of a second, and the
    // window is usually where it should be already (it is made there).
    SDL_Window* w = window_.get();
    const bool bordered = (SDL_GetWindowFlags(w) & SDL_WINDOW_BORDERLESS) == 0;
    const bool resizable = (SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE) != 0;
    const bool sizeable = placement_.BorderStyle == bsSizeable;
    if (bordered != sizeable || resizable != sizeable) {
        SetBorderStyle(placement_.BorderStyle);
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(w, &width, &height);
    if (width != placement_.ClientWidth || height != placement_.ClientHeight) {
        SDL_SetWindowSize(w, placement_.ClientWidth, placement_.ClientHeight);
    }
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(w, &left, &top);
    if (left != placement_.Left || top != placement_.Top) {
        SDL_SetWindowPosition(w, placement_.Left, placement_.Top);
    }
}

void TDXForm::Show() {
    Handle();
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    shown_ = true;
    // The headless drivers have no focus to give, ever: a shown window there
    // counts as the active one, or nothing would run at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr &&
        (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        SetActive(true);
    }
    for (TDXDraw* draw : std::vector<TDXDraw*>(draws_)) {
        if (draw->AutoInitialize && !draw->Initialized()) {
            draw->Initialize();
        }
    }
}

void TDXForm::AddInputListener(TFormInputListener* listener) {
    if (listener != nullptr &&
        std::find(inputs_.begin(), inputs_.end(), listener) == inputs_.end()) {
        inputs_.push_back(listener);
    }
}

void TDXForm::RemoveInputListener(TFormInputListener* listener) {
    Unregister(inputs_, listener);
}

void TDXForm::SetActive(bool active) {
    if (active && !active_) {
        for (TDXTimer* t : timers_) {
            t->Activated();
        }
    }
    active_ = active;
}

void TDXForm::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Close();
        break;
    case SDL_WINDOWEVENT:
        if (window_ == nullptr || e.window.windowID != SDL_GetWindowID(window_.get())) {
            break;
        }
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActive(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetActive(false);
            for (TFormInputListener* input : std::vector<TFormInputListener*>(inputs_)) {
                input->FocusLost();
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Close();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) == 0) {
                SDL_GetWindowPosition(window_.get(), &placement_.Left, &placement_.Top);
                SDL_GetWindowSize(window_.get(), &placement_.ClientWidth, &placement_.ClientHeight);
            }
            if (e.window.event != SDL_WINDOWEVENT_MOVED) {
                for (TDXDraw* draw : draws_) {
                    draw->Repaint();
                }
            }
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        for (TFormInputListener* input : std::vector<TFormInputListener*>(inputs_)) {
            input->InputEvent(e);
        }
        if (e.type == SDL_KEYDOWN) {
            DoKeyDown(e);
        }
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
        for (TFormInputListener* input : std::vector<TFormInputListener*>(inputs_)) {
            input->InputEvent(e);
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        for (TDXDraw* draw : draws_) {
            draw->SurfaceLost();
        }
        break;
    default:
        break;
    }
}

void TDXForm::DoKeyDown(const SDL_Event& e) {
    const int code = KeyEventToVirtualKey(e.key.keysym.scancode, e.key.keysym.sym);
    if (code == 0) {
        return;
    }
    TShiftState shift;
    if ((e.key.keysym.mod & KMOD_SHIFT) != 0) {
        shift += ssShift;
    }
    if ((e.key.keysym.mod & KMOD_ALT) != 0) {
        shift += ssAlt;
    }
    if ((e.key.keysym.mod & KMOD_CTRL) != 0) {
        shift += ssCtrl;
    }
    Word key = static_cast<Word>(code);
    if (OnKeyDown) {
        OnKeyDown(key, shift);
    }
}

bool TDXForm::Idle() {
    bool any = false;
    for (TDXTimer* t : std::vector<TDXTimer*>(timers_)) {
        if (t->Running()) {
            any = true;
            t->DoIdle();
        }
    }
    return any;
}

std::optional<TClock::Duration> TDXForm::IdleWait() const {
    std::optional<TClock::Duration> wait;
    for (const TDXTimer* t : timers_) {
        if (t->Running()) {
            const TClock::Duration d = t->Pacer().TimeUntilDue();
            wait = wait ? std::min(*wait, d) : d;
        }
    }
    return wait;
}

void TDXForm::FinalizeSurfaces() {
    for (TDXDraw* draw : std::vector<TDXDraw*>(draws_)) {
        draw->Finalize();
    }
}

// ---------------------------------------------------------------------------
// TApplication

namespace {
constexpr Uint32 AppSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;

// Without a display SDL falls back on a video driver that draws nowhere:
// the game would run unseen until killed. A driver without a screen plays
// only when asked for by name (SDL_VIDEODRIVER: the tests, the headless runs).
void RefuseToPlayWithoutADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr ||
        (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) {
        return;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && SDL_strcasestr(asked, driver) != nullptr) {
        return;
    }
    SDL_QuitSubSystem(AppSubsystems);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string where;
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
        where = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        where = "none could be opened (DISPLAY=" + std::string(display ? display : "") +
                ", WAYLAND_DISPLAY=" + std::string(wayland ? wayland : "") + ")";
    }
    throw EDXError("it needs a display to show its window, and " + where);
}

} // namespace

TApplication::TApplication() {
    if (SDL_InitSubSystem(AppSubsystems) != 0) {
        throw EDXError(SDL_GetError());
    }
    RefuseToPlayWithoutADisplay();
    KeepWakeupsToGoneWindowsHarmless();
    // Keys are read as keys; no text input or on-screen keyboard.
    SDL_StopTextInput();
    ErrorBox = [this](const std::string& message) {
        SDL_Window* parent = nullptr;
        if (running_ != nullptr && running_->HandleAllocated()) {
            parent = running_->Handle();
        }
        const TErrorBoxScope quitSignalsEndTheGame;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), message.c_str(),
                                     parent) != 0) {
            std::fprintf(stderr, "%s: %s\n", Title.c_str(), message.c_str());
        }
    };
}

TApplication::~TApplication() {
    forms_.clear();
    SDL_QuitSubSystem(AppSubsystems);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

void TApplication::ShowError(const std::string& message) {
    if (ErrorBox) {
        ErrorBox(message);
    }
}

void TApplication::Dispatch(TDXForm& form, const SDL_Event& e) {
    Guard([&] { form.HandleEvent(e); });
}

bool TApplication::ProcessMessages(TDXForm& form) {
    SDL_Event e;
    while (!form.Closed() && SDL_PollEvent(&e) != 0) {
        Dispatch(form, e);
    }
    return !form.Closed();
}

void TApplication::Idle(TDXForm& form) {
    Guard([&] { form.Idle(); });
}

void TApplication::Run() {
    if (TDXForm* form = MainForm()) {
        Run(*form);
    }
}

void TApplication::Run(TDXForm& form) {
    running_ = &form;
    Guard([&] { form.Show(); });
    while (ProcessMessages(form)) {
        const std::optional<TClock::Duration> wait = form.IdleWait();
        SDL_Event e;
        if (!wait) {
            // Nothing to tick (paused or no surface): sleep until something happens.
            if (SDL_WaitEvent(&e) != 0) {
                Dispatch(form, e);
            }
            continue;
        }
        // Stay responsive while the next frame is not due: wait for events up
        // to a millisecond before the deadline, the pacer sleeps the rest.
        const std::int64_t ms = WholeMs(*wait) - 1;
        if (ms > 0 &&
            SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::int64_t>(ms, 1000)))) {
            Dispatch(form, e);
            continue;
        }
        Idle(form);
    }
    Guard([&] { form.FinalizeSurfaces(); });
    running_ = nullptr;
}

} // namespace dx
