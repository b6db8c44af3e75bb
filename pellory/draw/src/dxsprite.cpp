// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxsprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dx {

namespace {

// a + b for a within +-2^30, held to the int range.
inline int SaturatedAdd(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    return s > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : s < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                 : static_cast<int>(s);
}

// (trunc X, trunc Y) to that plus (Width, Height).
inline TRect BoundsOf(const TSprite& s) {
    const int left = PixelOf(s.X);
    const int top = PixelOf(s.Y);
    return {left, top, SaturatedAdd(left, s.Width), SaturatedAdd(top, s.Height)};
}

} // namespace

// ---------------------------------------------------------------------------
// TSprite

TSprite::TSprite(TSprite* parent)
    : parent_(parent), engine_(parent != nullptr ? parent->engine_ : nullptr) {}

TSprite::~TSprite() = default;

TSprite* TSprite::Adopt(std::unique_ptr<TSprite> child) {
    if (engine_ == nullptr) {
        throw EDXError("CreateSprite: the parent belongs to no sprite engine");
    }
    TSprite* raw = child.get();
    raw->parent_ = this;
    raw->engine_ = engine_;
    children_.push_back(std::move(child));
    engine_->Registered(raw);
    return raw;
}

void TSprite::Dead() {
    // The root cannot die: it is the engine itself.
    if (dead_ || engine_ == nullptr || engine_ == this) {
        return;
    }
    dead_ = true;
    engine_->MarkedDead();
}

void TSprite::Move(int moveCount) {
    if (Moved) {
        DoMove(moveCount);
    }
    // Sprites made during this pass (a burst's dots) first move next frame.
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count; ++i) {
        children_[i]->Move(moveCount);
    }
}

void TSprite::Collision() {
    if (engine_ == nullptr) {
        return;
    }
    bool done = false;
    bool stop = false;
    SweepFrom(*engine_, done, stop);
}

void TSprite::SweepFrom(TSprite& node, bool& done, bool& stop) {
    const std::size_t count = node.children_.size();
    for (std::size_t i = 0; i < count && !stop; ++i) {
        if (!Collisioned || dead_) {
            stop = true;
            return;
        }
        TSprite* other = node.children_[i].get();
        if (other != this && other->Collisioned && TestCollision(other)) {
            DoCollision(other, done);
            if (done) {
                stop = true;
                return;
            }
        }
        if (!other->children_.empty()) {
            SweepFrom(*other, done, stop);
        }
    }
}

void TSprite::DoCollision(TSprite*, bool&) {}

void TSprite::DoDraw() {}

void TSprite::DoMove(int) {}

TRect TSprite::GetBoundsRect() const {
    return BoundsOf(*this);
}

bool TSprite::TestCollision(TSprite* sprite) {
    return OverlapRect(GetBoundsRect(), sprite->GetBoundsRect());
}

TDirectDrawSurface* TSprite::Surface() const {
    return engine_ != nullptr ? engine_->Surface() : nullptr;
}

// ---------------------------------------------------------------------------
// TImageSprite

void TImageSprite::DoMove(int moveCount) {
    AnimPos += AnimSpeed * moveCount;
    const double start = AnimStart;
    const double end = start + AnimCount;
    if (AnimLooped) {
        if (AnimCount > 0) {
            double offset = std::fmod(AnimPos - start, static_cast<double>(AnimCount));
            if (offset < 0) {
                offset += AnimCount;
            }
            AnimPos = start + offset;
        } else {
            AnimPos = start;
        }
    } else {
        // Held at the last pattern, then at the first: with no patterns
        // counted (the defaults) this lands on AnimStart.
        if (AnimPos >= end) {
            AnimPos = end - 1;
        }
        if (AnimPos < start) {
            AnimPos = start;
        }
    }
}

int TImageSprite::DrawImageIndex() const {
    if (!(AnimPos > -1e9 && AnimPos < 1e9)) {
        return -1;
    }
    return static_cast<int>(AnimPos);
}

void TImageSprite::DoDraw() {
    TDirectDrawSurface* surface = Surface();
    if (Image == nullptr || surface == nullptr) {
        return;
    }
    // Centred in the box with truncating division: a 5x5 picture sits 9
    // pixels into a 24x24 box, or 2 pixels up-left of a zero-size sprite.
    const TRect box = GetBoundsRect();
    const int x = box.Left + (Width - Image->Width()) / 2;
    const int y = box.Top + (Height - Image->Height()) / 2;
    Image->Draw(*surface, x, y, DrawImageIndex());
}

// ---------------------------------------------------------------------------
// TImageBatch

TImageBatch::TImageBatch(TSprite* parent, int capacity)
    : TSprite(parent),
      images_(std::make_unique<TBatchImage[]>(static_cast<std::size_t>(std::max(capacity, 0)))),
      capacity_(std::max(capacity, 0)) {
    Collisioned = false;
}

TBatchImage& TImageBatch::Add(TPictureCollectionItem* image) {
    if (count_ >= capacity_) {
        throw EDXError("TImageBatch: no room for another picture");
    }
    TBatchImage& added = images_[static_cast<std::size_t>(count_++)];
    added.Image = image;
    return added;
}

TRect TImageBatch::GetBoundsRect() const {
    const TDirectDrawSurface* surface = Surface();
    return surface != nullptr ? surface->ClientRect() : TRect{};
}

void TImageBatch::DoDraw() {
    if (TDirectDrawSurface* surface = Surface()) {
        DrawCentredOnPoints(*surface, {images_.get(), static_cast<std::size_t>(count_)});
    }
}

// ---------------------------------------------------------------------------
// TSpriteEngine

TSpriteEngine::TSpriteEngine(TDirectDrawSurface* surface) : TSprite(nullptr), surface_(surface) {
    // The root is its own engine, so children reach the engine through it.
    TSprite::engine_ = this;
}

TSpriteEngine::~TSpriteEngine() {
    Clear();
}

void TSpriteEngine::Registered(TSprite* s) {
    s->serial_ = nextSerial_++;
    drawList_.push_back(s);
}

void TSpriteEngine::Clear() {
    drawList_.clear();
    // Destroyed one by one from the back, so a sprite's destructor never sees
    // a half-destroyed list.
    while (!children_.empty()) {
        children_.pop_back();
    }
    deadPending_ = 0;
}

void TSpriteEngine::Dead() {
    if (deadPending_ == 0) {
        return;
    }
    // Everything below a dead sprite goes with it: mark it first, so the draw
    // list drops it as well.
    std::vector<std::pair<TSprite*, bool>> stack{{this, false}};
    while (!stack.empty()) {
        const auto [s, parentDead] = stack.back();
        stack.pop_back();
        for (auto& c : s->children_) {
            c->dead_ = c->dead_ || parentDead;
            stack.emplace_back(c.get(), c->dead_);
        }
    }
    std::erase_if(drawList_, [](TSprite* s) { return s->dead_; });
    deadPending_ = 0;

    std::vector<TSprite*> living{this};
    std::vector<std::unique_ptr<TSprite>> freed;
    while (!living.empty()) {
        TSprite* s = living.back();
        living.pop_back();
        std::erase_if(s->children_, [&](std::unique_ptr<TSprite>& c) {
            if (c->dead_) {
                freed.push_back(std::move(c));
                return true;
            }
            return false;
        });
        for (auto& c : s->children_) {
            living.push_back(c.get());
        }
    }
    // Destroyed only once the tree is consistent again.
    freed.clear();
}

void TSpriteEngine::Draw() {
    if (surface_ == nullptr) {
        return;
    }
    // Keep the list in (Z, creation) order. It is nearly sorted from the last
    // frame (new sprites at the end, depths rarely change), so an insertion
    // sort costs little more than one pass.
    auto before = [](const TSprite* a, const TSprite* b) {
        return a->Z < b->Z || (a->Z == b->Z && a->serial_ < b->serial_);
    };
    // Where each run of equal Z ends is noted on the way, so the draw needs no
    // second look at every sprite's depth (the busy frame's sprites are more
    // than the cache holds).
    const std::size_t count = drawList_.size();
    runEnds_.clear();
    bool reordered = false;
    for (std::size_t i = 1; i < count; ++i) {
        TSprite* s = drawList_[i];
        if (!before(s, drawList_[i - 1])) {
            if (s->Z != drawList_[i - 1]->Z) {
                runEnds_.push_back(i);
            }
            continue;
        }
        reordered = true;
        std::size_t j = i;
        while (j > 0 && before(s, drawList_[j - 1])) {
            drawList_[j] = drawList_[j - 1];
            --j;
        }
        drawList_[j] = s;
    }
    if (reordered) {
        runEnds_.clear();
        for (std::size_t i = 1; i < count; ++i) {
            if (drawList_[i]->Z != drawList_[i - 1]->Z) {
                runEnds_.push_back(i);
            }
        }
    }
    runEnds_.push_back(count);
    // Within one depth the sprite created later is drawn first, behind the
    // earlier ones: each run of equal Z is walked from its end.
    const TRect screen = surface_->ClientRect();
    std::size_t first = 0;
    for (const std::size_t end : runEnds_) {
        for (std::size_t i = end; i-- > first;) {
            TSprite* s = drawList_[i];
            if (!s->Visible) {
                continue;
            }
            if (OverlapRect(s->GetBoundsRect(), screen)) {
                s->DoDraw();
            }
        }
        first = end;
    }
}

} // namespace dx
