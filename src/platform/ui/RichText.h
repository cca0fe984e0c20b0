#pragma once
// Text with tappable link spans: `Read the <a href="terms">terms</a> first.` A click on a
// span's words raises onLinkClick with the span's name. Line breaks come from '\n' only; each
// line is laid out from measured run widths, so drawing and hit-testing agree. Markup that does
// not parse (an unclosed tag, a nested or unquoted one) shows as written, as plain text.
//
// Widths come from the text measure: the renderer installs one backed by its font; without it
// (headless) an even advance per character stands in.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"

namespace ew::ui {

struct TextRun {
    std::string text;
    std::string link;  // empty for plain text
};

// The runs of a markup text; malformed markup gives one plain run holding the text as written.
std::vector<TextRun> parseLinkMarkup(std::string_view markup);

// Width in reference px of one line of text at fontSize reference px.
using TextMeasure = std::function<float(std::string_view text, float fontSize, bool bold)>;
void setTextMeasure(TextMeasure measure);  // empty: back to the even advance
float measureText(std::string_view text, float fontSize, bool bold);

// One piece of a run on one line, in the element's local space (reference px, origin at its
// rect's top-left corner).
struct RunPiece {
    std::size_t run = 0;
    std::string text;
    Rect rect;
};

class RichText : public Text, public PointerClickHandler {
  public:
    static constexpr float kLineSpacing = 1.25f;  // line height over the font size

    Color linkColor{0.42f, 0.72f, 1.0f, 1};
    UIEvent<const std::string&> onLinkClick;

    // Parses the markup and shows its visible text (Text::text holds it).
    void setMarkup(std::string markup);
    const std::string& markup() const { return markup_; }
    const std::vector<TextRun>& runs() const { return runs_; }

    // The pieces laid out in a rect of `size` by the text's alignment.
    std::vector<RunPiece> layoutPieces(Vec2 size) const;
    // The name of the link under a screen point, if any.
    std::optional<std::string> linkAt(Vec2 screenPx) const;

    void onPointerClick(PointerEventData& data) override;

  private:
    std::string markup_;
    std::vector<TextRun> runs_;
};

}  // namespace ew::ui
