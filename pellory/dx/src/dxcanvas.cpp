// SPDX-License-Identifier: GPL-3.0-or-later
// The text painter on SDL_ttf: finding the fonts, rendering lines (kept
// between frames) and putting them on a surface of the drawing layer.
#include "dxdraws.h"
#include "sdl_ptrs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace dx {

namespace {

namespace fs = std::filesystem;

// The screen's resolution the text sizes are given for.
constexpr unsigned TextDpi = 96;
// Rendered lines kept between frames: the text display changes once a second,
// and a screen of labels stays well below this.
constexpr std::size_t TextCacheSize = 128;

// Takes the error_code form, so a missing path or an unreadable folder counts as "no file" instead
// of throwing. Symbolic links are followed, so a link to a font file is accepted.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Looks for a file of that name below dir, a few folders deep at most.
fs::path FindBelow(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return {};
    }
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    // A failed step sets ec and ends the walk, which then yields the empty path, the same answer
    // as for a name that was not found.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in dir have depth 0, so dir/a/b/c/d/x.ttf (depth 4) can still match,
        // while anything at depth 5 is passed over and not entered.
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().filename() == name && IsFile(it->path())) {
            return it->path();
        }
    }
    return {};
}

// Two passes: all faces in the known folders, then all faces below the roots. A Liberation font in
// a known folder therefore wins over a DejaVu font that lies only in ~/.fonts. The bold file is
// looked for only beside the regular one, and Bold stays empty if it isn't there.
TFontFiles LocateFonts() {
    std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) {
        roots.emplace_back(fs::path(home) / ".local/share/fonts");
        roots.emplace_back(fs::path(home) / ".fonts");
    }
    // Faces in order of preference; the first one found decides the pair.
    const std::pair<const char*, const char*> faces[] = {
        {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
        {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"},
        {"FreeSans.ttf", "FreeSansBold.ttf"},
        {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
    };
    // The usual places first, so the common case needs no folder walk.
    const char* knownDirs[] = {
#ifdef PQ_FONT_DIR
        PQ_FONT_DIR,
#endif
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/dejavu",
        "/usr/share/fonts/TTF",
        "/usr/share/fonts/dejavu-sans-fonts",
        "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/truetype/freefont",
    };
    for (const auto& [regular, bold] : faces) {
        for (const char* dir : knownDirs) {
            const fs::path r = fs::path(dir) / regular;
            if (IsFile(r)) {
                const fs::path b = fs::path(dir) / bold;
                return {r.string(), IsFile(b) ? b.string() : std::string()};
            }
        }
    }
    for (const auto& [regular, bold] : faces) {
        for (const auto& root : roots) {
            const fs::path r = FindBelow(root, regular);
            if (!r.empty()) {
                const fs::path b = r.parent_path() / bold;
                return {r.string(), IsFile(b) ? b.string() : std::string()};
            }
        }
    }
    return {};
}

} // namespace

const TFontFiles& FindFontFiles() {
    // The search runs once, on the first call, and its result lasts for the rest of the program;
    // fonts installed meanwhile are not noticed.
    static const TFontFiles files = LocateFonts();
    return files;
}

namespace {

// Measuring and drawing both go through RenderCached, so a line measured and then drawn with the
// same font and colour is rendered once. Fonts are opened on demand by FontFor.
class TTtfTextPainter final : public TTextPainter {
public:
    TTtfTextPainter() = default;
    // A copy would call TTF_Quit a second time for a single TTF_Init.
    TTtfTextPainter(const TTtfTextPainter&) = delete;
    TTtfTextPainter& operator=(const TTtfTextPainter&) = delete;
    ~TTtfTextPainter() override {
        // Fonts and rendered lines go before the font library they came from.
        texts_.clear();
        fonts_.clear();
        if (ttfInit_) {
            TTF_Quit();
        }
    }

    void TextOut(TDirectDrawSurface& target, int x, int y, std::string_view text,
                 const TBrush& brush, const TFont& font) override;
    void TextExtent(std::string_view text, const TFont& font, int& width, int& height) override;

private:
    TTF_Font* FontFor(int size, bool bold);
    SDL_Surface* RenderCached(std::string_view text, const TFont& font);

    bool ttfInit_ = false;
    bool fontMissingReported_ = false;
    struct FontEntry {
        int size;
        // The weight asked for, not whether a bold file was found; otherwise a request without a
        // bold face would miss its entry each time.
        bool bold;
        FontPtr font;
    };
    // Entries stay until the painter is destroyed, so a TTF_Font pointer handed out by FontFor
    // remains good that long.
    std::vector<FontEntry> fonts_;
    struct TextEntry {
        std::string text;
        int size;
        TFontStyles style;
        TColor color;
        SurfacePtr surface;
        std::uint64_t lastUse;
    };
    std::vector<TextEntry> texts_;
    std::uint64_t useCounter_ = 0;
};

TTF_Font* TTtfTextPainter::FontFor(int size, bool bold) {
    for (auto& f : fonts_) {
        if (f.size == size && f.bold == bold) {
            return f.font.get();
        }
    }
    if (!ttfInit_) {
        if (TTF_Init() != 0) {
            throw EDXError(std::string("Cannot start the font library: ") + TTF_GetError());
        }
        ttfInit_ = true;
    }
    const TFontFiles& files = FindFontFiles();
    if (files.Regular.empty()) {
        return nullptr;
    }
    const bool boldFile = bold && !files.Bold.empty();
    // Sizes are points: at 96 dpi, size 12 gives 12 * 96 / 72 = 16 pixels. Zero and negative sizes
    // open as 1, but are stored under the size asked for.
    FontPtr font = Checked(TTF_OpenFontDPI(boldFile ? files.Bold.c_str() : files.Regular.c_str(),
                                           std::max(size, 1), TextDpi, TextDpi),
                           "Cannot open font");
    if (bold && !boldFile) {
        // No bold face installed: let the renderer embolden the regular one.
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    fonts_.push_back({size, bold, std::move(font)});
    return fonts_.back().font.get();
}

// The surface returned belongs to the cache. Use it before the next call, which may evict it.
SDL_Surface* TTtfTextPainter::RenderCached(std::string_view text, const TFont& Font) {
    ++useCounter_;
    for (auto& t : texts_) {
        if (t.size == Font.Size && t.style == Font.Style && t.color == Font.Color &&
            t.text == text) {
            t.lastUse = useCounter_;
            return t.surface.get();
        }
    }
    TTF_Font* font = FontFor(Font.Size, Font.Style.Contains(fsBold));
    if (font == nullptr) {
        // The first attempt without a font throws, so the user hears of it once; later ones return
        // null and the text is silently left out.
        if (fontMissingReported_) {
            return nullptr;
        }
        fontMissingReported_ = true;
        throw EDXError("No TrueType font found (install fonts-dejavu-core)");
    }
    // One opened font serves all italic, underlined and struck-out variants, so whatever the
    // previous line set is dropped here. The bold bit is kept, since FontFor may have set it to
    // embolden a regular face.
    int style = TTF_GetFontStyle(font) & TTF_STYLE_BOLD;
    if (Font.Style.Contains(fsItalic)) {
        style |= TTF_STYLE_ITALIC;
    }
    if (Font.Style.Contains(fsUnderline)) {
        style |= TTF_STYLE_UNDERLINE;
    }
    if (Font.Style.Contains(fsStrikeOut)) {
        style |= TTF_STYLE_STRIKETHROUGH;
    }
    // Setting a style makes SDL_ttf discard its rendered glyphs, even when nothing changes.
    if (TTF_GetFontStyle(font) != style) {
        TTF_SetFontStyle(font, style);
    }
    // A string_view need not end in a NUL, which the renderer requires; the copy also becomes the
    // cache key.
    const std::string line(text);
    const SDL_Color color{static_cast<Uint8>(GetRValue(Font.Color)),
                          static_cast<Uint8>(GetGValue(Font.Color)),
                          static_cast<Uint8>(GetBValue(Font.Color)), 255};
    SurfacePtr rendered =
        Checked(TTF_RenderUTF8_Blended(font, line.c_str(), color), "Cannot draw text");
    // Runs after rendering, so a failed render costs no entry, and before the insertion, so the
    // cache never exceeds 128 lines.
    if (texts_.size() >= TextCacheSize) {
        auto oldest = std::min_element(texts_.begin(), texts_.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        texts_.erase(oldest);
    }
    texts_.push_back({line, Font.Size, Font.Style, Font.Color, std::move(rendered), useCounter_});
    return texts_.back().surface.get();
}

void TTtfTextPainter::TextExtent(std::string_view text, const TFont& font, int& width,
                                 int& height) {
    // Without a font, width and height keep the caller's values.
    if (SDL_Surface* s = RenderCached(text, font)) {
        width = s->w;
        height = s->h;
    }
}

void TTtfTextPainter::TextOut(TDirectDrawSurface& target, int x, int y, std::string_view text,
                              const TBrush& brush, const TFont& font) {
    SDL_Surface* s = RenderCached(text, font);
    if (s == nullptr) {
        return;
    }
    // SDL's blit on the surface's own pixels, wherever they are just now.
    const SurfacePtr onto =
        Checked(SDL_CreateRGBSurfaceWithFormatFrom(target.Pixels(), target.Width(), target.Height(),
                                                   16, target.Pitch(), SDL_PIXELFORMAT_RGB565),
                "Cannot draw text");
    SDL_Rect box{x, y, s->w, s->h};
    // The fill has to come before the text, and also before the blit writes its clipped rectangle
    // back into box. With other brush styles the existing picture shows through behind the
    // letters.
    if (brush.Style == bsSolid) {
        SDL_FillRect(onto.get(), &box, ColorTo565(brush.Color));
    }
    SDL_BlitSurface(s, nullptr, onto.get(), &box);
}

} // namespace

std::unique_ptr<TTextPainter> MakeTextPainter() {
    // Cheap to make: the font library starts with the first line rendered, so a failure to start
    // it surfaces there.
    return std::make_unique<TTtfTextPainter>();
}

} // namespace dx
