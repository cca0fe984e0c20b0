/*
 * Parses link markup into runs, lays the runs out as positioned pieces and finds the link under a
 * click. setMarkup stores the runs and joins their text; layoutPieces splits them at line breaks,
 * measures them and aligns each line; linkAt maps a screen point into the same space and tests it
 * against those pieces. Measuring goes through one shared function slot, so replacing it affects
 * every later layout.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIRect.h"

namespace ew::ui {

namespace {

constexpr std::string_view kOpen = "<a href=\"";
constexpr std::string_view kOpenEnd = "\">";
constexpr std::string_view kClose = "</a>";
constexpr float kEvenAdvance = 0.55f;  // of the font size, per character

// A local static is built on first use, so the measure can be installed during another file's
// static initialisation.
TextMeasure& measureSlot() {
    static TextMeasure measure;
    return measure;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// é counts once.
std::size_t codepoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Parses strictly; nullopt on anything that is not well-formed link markup.
std::optional<std::vector<TextRun>> parseStrict(std::string_view s) {
    std::vector<TextRun> runs;
    std::size_t at = 0;
    // Empty text succeeds without adding a run, so markup that starts with a link or has two links
    // side by side yields no blank runs.
    auto plain = [&runs](std::string_view text) {
        if (text.empty())
            return true;
        // A tag fragment in plain text is a broken tag, not literal text.
        if (text.find("<a") != std::string_view::npos ||
            text.find(kClose) != std::string_view::npos)
            return false;
        runs.push_back({std::string(text), {}});
        return true;
    };
    // Each pass takes the plain text before the next link, then the link, and moves past its
    // closing tag. `Read <a href="terms">this</a>` gives "Read " with no link, then "this" with
    // link "terms".
    while (at < s.size()) {
        const std::size_t open = s.find(kOpen, at);
        if (open == std::string_view::npos) {
            if (!plain(s.substr(at)))
                return std::nullopt;
            break;
        }
        if (!plain(s.substr(at, open - at)))
            return std::nullopt;
        const std::size_t nameStart = open + kOpen.size();
        const std::size_t nameEnd = s.find(kOpenEnd, nameStart);
        if (nameEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = s.substr(nameStart, nameEnd - nameStart);
        // This also catches a missing closing quote: the search for the tag's end then runs on
        // into a later tag, and the name picks up a forbidden character.
        if (name.empty() || name.find_first_of("\"<>") != std::string_view::npos)
            return std::nullopt;
        const std::size_t textStart = nameEnd + kOpenEnd.size();
        const std::size_t close = s.find(kClose, textStart);
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view text = s.substr(textStart, close - textStart);
        if (text.find('<') != std::string_view::npos)
            return std::nullopt;  // nested or stray tag inside a link
        runs.push_back({std::string(text), std::string(name)});
        at = close + kClose.size();
    }
    return runs;
}

}  // namespace

std::vector<TextRun> parseLinkMarkup(std::string_view markup) {
    if (auto runs = parseStrict(markup))
        return std::move(*runs);
    if (markup.empty())
        return {};
    return {TextRun{std::string(markup), {}}};
}

void setTextMeasure(TextMeasure measure) {
    measureSlot() = std::move(measure);
}

float measureText(std::string_view text, float fontSize, bool bold) {
    // An empty std::function tests false and falls through to the even advance: 10 characters at
    // size 20 measure 10 * 20 * 0.55 = 110.
    if (const TextMeasure& m = measureSlot())
        return m(text, fontSize, bold);
    return static_cast<float>(codepoints(text)) * fontSize * kEvenAdvance;
}

void RichText::setMarkup(std::string markup) {
    markup_ = std::move(markup);
    // Layout and hit-testing read runs_, not text, so the two are replaced together here.
    runs_ = parseLinkMarkup(markup_);
    text.clear();
    for (const TextRun& r : runs_)
        text += r.text;
}

std::vector<RunPiece> RichText::layoutPieces(Vec2 size) const {
    // Split the runs into lines.
    std::vector<std::vector<RunPiece>> lines(1);
    // A run may span several lines. Its pieces all carry the run's index, through which linkAt
    // gets back to the link name.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        std::string_view rest = runs_[i].text;
        while (true) {
            const std::size_t nl = rest.find('\n');
            // When there is no line break, nl is npos and substr takes the whole rest.
            const std::string_view part = rest.substr(0, nl);
            if (!part.empty()) {
                const float w = measureText(part, fontSize, bold);
                // Only the width is known yet; position and height are filled in once the line's
                // full width and the number of lines are.
                lines.back().push_back({i, std::string(part), Rect(0, 0, w, 0)});
            }
            if (nl == std::string_view::npos)
                break;
            // Lines are added even when they stay empty, so "a\n\nb" makes three and the blank one
            // keeps its height.
            lines.emplace_back();
            rest = rest.substr(nl + 1);
        }
    }
    const float lineHeight = fontSize * kLineSpacing;
    // At font size 20 a line is 25 high and three make 75. In a rect 100 high, middle alignment
    // starts at 12.5 and lower at 25; a block taller than the rect starts above its top edge.
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float y = 0;
    switch (alignment) {
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight:
            y = (size.y - blockHeight) * 0.5f;
            break;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight:
            y = size.y - blockHeight;
            break;
        default:
            break;
    }
    std::vector<RunPiece> out;
    for (auto& line : lines) {
        // The pieces' widths are summed first because centre and right alignment place the line as
        // a whole, across run boundaries.
        float width = 0;
        for (const RunPiece& p : line)
            width += p.rect.width;
        float x = 0;
        switch (alignment) {
            case TextAlignment::UpperCenter:
            case TextAlignment::MiddleCenter:
            case TextAlignment::LowerCenter:
                x = (size.x - width) * 0.5f;
                break;
            case TextAlignment::UpperRight:
            case TextAlignment::MiddleRight:
            case TextAlignment::LowerRight:
                x = size.x - width;
                break;
            default:
                break;
        }
        for (RunPiece& p : line) {
            p.rect = Rect(x, y, p.rect.width, lineHeight);
            // The next piece starts where this one ends, so neighbouring runs touch without a gap.
            x += p.rect.width;
            out.push_back(std::move(p));
        }
        y += lineHeight;
    }
    return out;
}

std::optional<std::string> RichText::linkAt(Vec2 screenPx) const {
    const UIRect* r = rect();
    if (r == nullptr)
        return std::nullopt;
    const Layout l = r->layout();
    const ScreenMapping& m = l.toScreen;
    // A zero scale has no inverse, and the mapping below divides by it. With scale 2, offset 10
    // and local x 20, screen x 110 becomes (110 - 10) / 2 - 20 = 30.
    if (m.scale.x == 0 || m.scale.y == 0)
        return std::nullopt;
    // Into the element's space, origin at the rect's top-left.
    const Vec2 local{(screenPx.x - m.offset.x) / m.scale.x - l.local.x,
                     (screenPx.y - m.offset.y) / m.scale.y - l.local.y};
    for (const RunPiece& p : layoutPieces(l.local.size())) {
        // Plain pieces are passed over, and a link broken across lines answers on each of its
        // pieces.
        if (!runs_[p.run].link.empty() && p.rect.contains(local))
            return runs_[p.run].link;
    }
    return std::nullopt;
}

void RichText::onPointerClick(PointerEventData& data) {
    // The event system stores the release position before sending the click, so the link is looked
    // up where the finger left. linkAt returns a copy of the name, so a listener may call
    // setMarkup without changing the string it was given.
    if (auto link = linkAt(data.position))
        onLinkClick.invoke(*link);
}

}  // namespace ew::ui
