/*
 * Checks link markup from parsing to clicks, and the card row that glides to whichever card is
 * active. The markup is first split into runs of plain and linked text; RichText then shows the
 * joined words and traces a tapped point back to a link by measuring the text. The measure set
 * with setTextMeasure is shared by all texts, so tests that depend on it set it first. The card
 * row tests switch cards on and off, step frames and read the offsets.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CardRow.h"
#include "platform/ui/RichText.h"

namespace ew::ui::test {
namespace {

// --- Link markup ---

struct MarkupCase {
    // An empty link in a run marks plain words.
    const char* markup;
    std::vector<TextRun> runs;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it, the case would be shown as raw bytes. It has to stay in the namespace of MarkupCase.
void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << '"' << c.markup << '"';
}

class LinkMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(LinkMarkupTest, ParsesRunsOrShowsBrokenMarkupAsWritten) {
    const MarkupCase& c = GetParam();
    const std::vector<TextRun> runs = parseLinkMarkup(c.markup);
    // Stops on a different count, because the loop uses one index for both vectors.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << c.markup << " run " << i;
        EXPECT_EQ(runs[i].link, c.runs[i].link) << c.markup << " run " << i;
    }
}

// A new run starts wherever plain text and link change over, and two links side by side have no
// empty run between them. One broken tag turns the whole text into a single plain run, so good
// links are not kept from half-valid markup.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkMarkupTest,
    ::testing::Values(
        MarkupCase{"", {}}, MarkupCase{"plain", {{"plain", ""}}},
        MarkupCase{"Read <a href=\"terms\">the terms</a> and <a href=\"privacy\">policy</a>.",
                   {{"Read ", ""},
                    {"the terms", "terms"},
                    {" and ", ""},
                    {"policy", "privacy"},
                    {".", ""}}},
        MarkupCase{"<a href=\"a\">x</a><a href=\"b\">y</a>", {{"x", "a"}, {"y", "b"}}},
        MarkupCase{"1 < 2 and 3 > 2", {{"1 < 2 and 3 > 2", ""}}},
        // Broken: the whole text shows as written.
        MarkupCase{"see <a href=\"t\">terms", {{"see <a href=\"t\">terms", ""}}},
        MarkupCase{"see <a href=t>terms</a>", {{"see <a href=t>terms</a>", ""}}},
        MarkupCase{"<a href=\"\">empty</a>", {{"<a href=\"\">empty</a>", ""}}},
        MarkupCase{"<a href=\"o\"><a href=\"i\">in</a></a>",
                   {{"<a href=\"o\"><a href=\"i\">in</a></a>", ""}}},
        MarkupCase{"stray</a> close", {{"stray</a> close", ""}}}));

// --- Clicks on link spans ---

class RichTextTest : public UiTest {
  public:
    RichTextTest() {
        setTextMeasure({});  // the even advance: 0.55 * size per character
        UIRect& r = box(canvas.object(), "Terms", {100, 100, 600, 100});
        text = &r.object().addComponent<RichText>();
        // At size 20 each character is 0.55 * 20 = 11 px wide, the step that charAt counts in.
        text->fontSize = 20;
        text->alignment = TextAlignment::UpperLeft;
        text->onLinkClick.addListener([this](const std::string& name) { clicked.push_back(name); });
    }
    // The screen point of character `column` (centre) on line `line`.
    Vec2 charAt(int column, int line = 0) const {
        // For example, charAt(6, 1) is (100 + 6.5 * 11, 100 + 1.5 * 25) = (171.5, 137.5). This
        // holds only for upper-left text at size 20 with the even measure.
        return {100 + (static_cast<float>(column) + 0.5f) * 11.0f,
                100 + (static_cast<float>(line) + 0.5f) * 25.0f};
    }
    RichText* text = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(RichTextTest, AClickOnASpanReportsItsNameAndPlainWordsReportNothing) {
    // "Terms" takes columns 4 to 8 of the first line and "Policy" columns 4 to 9 of the second.
    // Column 12 lies past the nine characters of the first line and must not run on into the next.
    text->setMarkup("Our <a href=\"terms\">Terms</a>\nand <a href=\"privacy\">Policy</a>");
    EXPECT_EQ(text->text, "Our Terms\nand Policy");
    tap(charAt(1));     // "Our"
    tap(charAt(5));     // "Terms"
    tap(charAt(6, 1));  // "Policy" on the second line
    tap(charAt(12));    // past the end of the first line
    EXPECT_EQ(clicked, (std::vector<std::string>{"terms", "privacy"}));
}

TEST_F(RichTextTest, CentredLinesAreHitWhereTheyAreDrawn) {
    text->alignment = TextAlignment::MiddleCenter;
    text->setMarkup("<a href=\"x\">abcd</a>");
    // 4 characters of 11 px, centred in 600 x 100: x 278..322, y 37.5..62.5 inside the box.
    EXPECT_EQ(text->linkAt({100 + 300, 150}), std::optional<std::string>("x"));
    // Both misses are inside the element's box: x 270 is 8 px left of the text, and y 30 is 7.5 px
    // above the line.
    EXPECT_EQ(text->linkAt({100 + 270, 150}), std::nullopt);
    EXPECT_EQ(text->linkAt({100 + 300, 100 + 30}), std::nullopt);
}

TEST_F(RichTextTest, BrokenMarkupIsPlainTextThatClicksNowhere) {
    text->setMarkup("<a href=\"terms\">Terms");
    EXPECT_EQ(text->text, "<a href=\"terms\">Terms");
    // Column 3 falls in the tag as written and column 18 in the word "Terms"; neither may act as a
    // link.
    tap(charAt(3));
    tap(charAt(18));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(RichTextTest, AnInstalledMeasureDecidesTheWidths) {
    // Every character is now 30 px wide whatever the font size, so "c" covers 60..90: 75 hits it
    // and 45 is on "b".
    setTextMeasure([](std::string_view s, float, bool) { return 30.0f * s.size(); });
    text->setMarkup("ab<a href=\"l\">c</a>");
    EXPECT_EQ(text->linkAt({100 + 75, 110}), std::optional<std::string>("l"));
    EXPECT_EQ(text->linkAt({100 + 45, 110}), std::nullopt);
    // The measure outlives the test, so it is put back for tests that do not set one.
    setTextMeasure({});
}

// --- Card row ---

class CardRowTest : public UiTest {
  public:
    CardRowTest() {
        UIRect& r = box(canvas.object(), "Row", {0, 0, 1280, 400});
        row = &r.object().addComponent<CardRow>();
        row->pitch = 500;
        // Only the first card starts active. The step afterwards lets the row place its cards
        // before a test reads them.
        for (int i = 0; i < 3; ++i) {
            cards.push_back(&makeElement(r.object(), "Card" + std::to_string(i), {}));
            cards.back()->object().setActive(i == 0);
        }
        step();
    }
    CardRow* row = nullptr;
    std::vector<UIRect*> cards;
};

TEST_F(CardRowTest, GlidesToTheActiveCardInRealTime) {
    EXPECT_FLOAT_EQ(cards[0]->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(cards[1]->anchoredPosition.x, 500);
    cards[0]->object().setActive(false);
    cards[2]->object().setActive(true);
    engine.setTimeScale(0);  // the menus of a paused game still move
    step();
    // The target is minus the active card's index times the pitch, -2 * 500. After one frame the
    // offset has to lie strictly between start and target, which shows a glide and not a jump.
    EXPECT_FLOAT_EQ(row->targetOffset(), -1000);
    EXPECT_LT(row->offset(), 0);
    EXPECT_GT(row->offset(), -1000);
    step(60);
    EXPECT_FLOAT_EQ(row->offset(), -1000);
    EXPECT_FLOAT_EQ(cards[2]->anchoredPosition.x, 0) << "the card on show sits at the centre";
}

TEST_F(CardRowTest, WithNoCardOnShowItStaysWhereItWas) {
    cards[0]->object().setActive(false);
    cards[1]->object().setActive(true);
    // Goes to the target of -500 at once, so the frames after the last card is switched off start
    // from a settled row.
    row->snap();
    cards[1]->object().setActive(false);
    step(30);
    EXPECT_FLOAT_EQ(row->offset(), -500);
}

}  // namespace
}  // namespace ew::ui::test
