// SPDX-License-Identifier: GPL-3.0-or-later
// TDXSpriteEngine, TSprite, TImageSprite and the virtual operations in their slot order are kept
// from the original design.
//
// The sprite engine: a tree of sprites under one root, moved, drawn and freed
// in passes once per frame, with a collision sweep for the sprite that asks.
//
// Ownership: every sprite belongs to its parent, and through the root to the
// engine. Make one with CreateSprite<T>(parent, ...); end it with Dead(), which
// only marks it: the next dead pass (TDXSpriteEngine::Dead) frees it.
#pragma once

#include "dxsurface.h"
#include "dxtypes.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dx {

class TSpriteEngine;

/// Base of every sprite. X and Y are the sprite's top-left corner in surface
/// pixels; they are truncated toward zero wherever whole pixels are needed.
class TSprite {
public:
    /// Records the parent; CreateSprite adds the sprite to it. The parent must
    /// belong to a sprite engine (the root or one of its sprites).
    explicit TSprite(TSprite* parent);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    double X = 0;
    double Y = 0;
    /// Depth: lower values are drawn first (further back).
    int Z = 0;
    int Width = 0;
    int Height = 0;
    /// Takes part in collision sweeps.
    bool Collisioned = true;
    bool Visible = true;
    /// Takes part in the move pass.
    bool Moved = true;

    TSprite* Parent() const { return parent_; }
    TSpriteEngine* Engine() const { return engine_; }
    /// Children in creation order.
    const std::vector<std::unique_ptr<TSprite>>& Children() const { return children_; }

    /// Marks the sprite for freeing by the next dead pass. It is still moved
    /// and drawn until then.
    void Dead();
    bool Deaded() const { return dead_; }

    /// Runs DoMove (if Moved) and then moves the children present when the
    /// call began, in creation order. Sprites made during the pass wait for
    /// the next one.
    void Move(int moveCount);

    /// Collision sweep: visits every sprite of the engine in creation order
    /// (depth first) that existed when the sweep began; skips this sprite and
    /// those not Collisioned; for each that TestCollision accepts, calls
    /// DoCollision(other, done). Stops when done is left true, or when this
    /// sprite stops being collidable or is marked dead.
    void Collision();

    // The virtual operations, in their fixed order.

    /// Called by the sweep for each sprite that collides with this one. Set
    /// done to end the sweep.
    virtual void DoCollision(TSprite* sprite, bool& done);
    /// Draws the sprite on the engine's surface.
    virtual void DoDraw();
    /// One frame of motion; moveCount is the timer's LagCount.
    virtual void DoMove(int moveCount);
    /// (trunc X, trunc Y) to that plus (Width, Height).
    virtual TRect GetBoundsRect() const;
    /// Strict overlap of the two bounding rectangles.
    virtual bool TestCollision(TSprite* sprite);

protected:
    /// Back-buffer surface of the engine, or nullptr.
    TDirectDrawSurface* Surface() const;

private:
    friend class TSpriteEngine;
    template <class T, class... Args> friend T* CreateSprite(TSprite* parent, Args&&... args);
    TSprite* Adopt(std::unique_ptr<TSprite> child);
    void SweepFrom(TSprite& node, bool& done, bool& stop);

    TSprite* parent_;
    TSpriteEngine* engine_;
    std::vector<std::unique_ptr<TSprite>> children_;
    std::uint64_t serial_ = 0;
    bool dead_ = false;
};

/// Makes a sprite of type T (constructed with the parent and args), adds it
/// as the last child of parent and returns it. The engine owns it.
template <class T, class... Args> T* CreateSprite(TSprite* parent, Args&&... args) {
    if (parent == nullptr) {
        throw EDXError("CreateSprite: no parent sprite");
    }
    auto sprite = std::make_unique<T>(parent, std::forward<Args>(args)...);
    T* raw = sprite.get();
    parent->Adopt(std::move(sprite));
    return raw;
}

/// A sprite drawn from an image list item, with a simple animation.
///
/// DoMove advances AnimPos by AnimSpeed * moveCount and keeps it in the range
/// AnimStart .. AnimStart + AnimCount (wrapping when AnimLooped, else held at
/// the ends). With the defaults (all 0) every move sets AnimPos to 0.
///
/// DoDraw draws pattern trunc(AnimPos) centred in the sprite's box: at
/// trunc(X) + (Width - pattern width) div 2, and the same for Y (div truncates
/// toward zero). A 5x5 picture in a 24x24 box lands 9 pixels in; with a zero
/// size box it lands 2 pixels up and left of the sprite's point.
class TImageSprite : public TSprite {
public:
    explicit TImageSprite(TSprite* parent) : TSprite(parent) {}

    TPictureCollectionItem* Image = nullptr;
    int AnimCount = 0;
    bool AnimLooped = false;
    double AnimPos = 0;
    double AnimSpeed = 0;
    int AnimStart = 0;

    void DoDraw() override;
    void DoMove(int moveCount) override;
    /// The pattern DoDraw shows: trunc(AnimPos), or -1 when that is no integer.
    int DrawImageIndex() const;
};

/// Many small pictures of one depth as one sprite: each is drawn exactly as a
/// zero-size TImageSprite of the batch's depth at its point would be
/// (pattern 0 centred on the point, only while the point is strictly inside
/// the surface), and in the order such sprites made one after another in the
/// batch's order would be: the last added first, behind the earlier ones.
///
/// It is the cheap form of a swarm (a particle burst's dots): one sprite in
/// the engine's passes instead of one each, and a flat table the owner
/// writes positions into. The batch takes no part in collision sweeps, and
/// its move changes nothing.
class TImageBatch : public TSprite {
public:
    /// Room for capacity pictures is made here, once: adding never moves one.
    TImageBatch(TSprite* parent, int capacity);

    /// Appends a picture at (0, 0) and returns it; the reference stays valid
    /// as long as the batch. Past the capacity it throws EDXError.
    TBatchImage& Add(TPictureCollectionItem* image);
    int Count() const { return count_; }
    TBatchImage& operator[](int i) { return images_[static_cast<std::size_t>(i)]; }
    const TBatchImage& operator[](int i) const { return images_[static_cast<std::size_t>(i)]; }

    void DoDraw() override;
    /// The whole surface (every picture is tested on its own), or empty
    /// without one.
    TRect GetBoundsRect() const override;

private:
    std::unique_ptr<TBatchImage[]> images_;
    int capacity_;
    int count_ = 0;
};

/// The root sprite. It draws nothing itself; its children are the game's sprites.
class TSpriteEngine : public TSprite {
public:
    explicit TSpriteEngine(TDirectDrawSurface* surface);
    ~TSpriteEngine() override;

    TDirectDrawSurface* Surface() const { return surface_; }
    void SetSurface(TDirectDrawSurface* surface) { surface_ = surface; }

    /// Frees every sprite marked dead (with its children).
    void Dead();
    /// Draws every Visible sprite whose bounding rectangle overlaps the surface
    /// (strictly, so a zero-size sprite only while its point is strictly
    /// inside), in ascending Z; within one Z the later-created sprite is drawn
    /// first, behind the earlier ones. Dead sprites not yet freed are drawn too.
    void Draw();
    /// Number of sprites under the root.
    int AllCount() const { return static_cast<int>(drawList_.size()); }
    /// Frees every sprite.
    void Clear();

private:
    friend class TSprite;
    void Registered(TSprite* s);
    void MarkedDead() { ++deadPending_; }

    TDirectDrawSurface* surface_;
    std::uint64_t nextSerial_ = 1;
    std::vector<TSprite*> drawList_;   // every sprite under the root, kept in (Z, serial) order
    std::vector<std::size_t> runEnds_; // the draw's: where each run of one Z ends in drawList_
    int deadPending_ = 0;
};

/// The sprite engine component: a root sprite drawing on a surface, given
/// itself or as the component that owns it (the platform's TDXDraw, or
/// anything else with a Surface()).
class TDXSpriteEngine {
public:
    explicit TDXSpriteEngine(TDirectDrawSurface* surface) : engine_(surface) {}
    explicit TDXSpriteEngine(std::nullptr_t) : engine_(nullptr) {}
    template <class Draw>
    requires requires(Draw& d) {
        { d.Surface() } -> std::same_as<TDirectDrawSurface&>;
    }
    explicit TDXSpriteEngine(Draw* dxdraw)
        : engine_(dxdraw != nullptr ? &dxdraw->Surface() : nullptr) {}
    TDXSpriteEngine(const TDXSpriteEngine&) = delete;
    TDXSpriteEngine& operator=(const TDXSpriteEngine&) = delete;

    /// The root sprite, parent of every sprite of the game.
    TSpriteEngine* Engine() { return &engine_; }
    /// Dead pass: frees the sprites marked dead.
    void Dead() { engine_.Dead(); }
    /// Move pass, in creation order.
    void Move(int moveCount) { engine_.Move(moveCount); }
    /// Draw pass, by depth.
    void Draw() { engine_.Draw(); }

private:
    TSpriteEngine engine_;
};

} // namespace dx
