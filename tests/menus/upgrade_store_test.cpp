/*
 * Exercises the upgrade store: which cards experience makes available, when coins buy one, how the
 * cards are stepped through and how a stat bar shows a purchase. The fixture builds a hidden
 * screen with four cards, and open() stores experience and coins before it shows the screen,
 * because the store reads them as it comes up. Purchases act on the card on show, so tests move
 * with onForward and onBack first. Results are read from the saved settings and from the cards'
 * children.
 */
#include "MenuFixture.h"
#include "menus/DragonUpgradeScript.h"
#include "menus/EnhanceBar.h"
#include "menus/EventsScript.h"
#include "platform/anim/Animator.h"

namespace game::test {
namespace {

class UpgradeStoreTest : public MenuTest {
  public:
    UpgradeStoreTest() { makeStore(); }
    void makeStore() {
        // A test may call this again to get a fresh store; the old screen is destroyed so that two
        // do not react to the same settings.
        if (screen != nullptr)
            t->destroy(*screen);
        screen = &element("UpgradeScreen");
        screen->setActive(false);
        store = &screen->addComponent<DragonUpgradeScript>();
        for (int i = 0; i < 4; ++i) {
            ew::Object& card = element("Card" + std::to_string(i), screen);
            // The order of the children matters: buy() reads child 0 of the card, cost() reads
            // child 0 of that button, and the tests read the lock as child 1.
            ew::Object& b = button("UpgradeButton", &card);
            text("CostText", &b);
            element("XPLock", &card);
            store->UpdateObjects.emplace_back(&card);
        }
        store->CoinText = text("Coins").getComponent<ew::ui::Text>();
        store->XpText = text("XP").getComponent<ew::ui::Text>();
    }
    // Sets experience both on the keeper and in the settings, so the two agree when the screen
    // becomes active.
    void open(int xp, int coins) {
        keeper->currentXP = xp;
        t.settings().setInt("coins", coins);
        t.settings().setInt("XP", xp);
        screen->setActive(true);
        t.step();
    }
    ew::Object& card(int i) { return *store->UpdateObjects[static_cast<std::size_t>(i)]; }
    ew::ui::Button& buy(int i) { return *card(i).child(0).getComponent<ew::ui::Button>(); }
    ew::Object& cost(int i) { return card(i).child(0).child(0); }
    std::string costText(int i) { return cost(i).getComponent<ew::ui::Text>()->text; }
    // Returns the index of the single active card, -1 when none is active and -2 when several are.
    // With cards 0 and 1 active, n goes from -1 to 0 and then to -2, where it stays.
    int shownCard() {
        int n = -1;
        for (int i = 0; i < 4; ++i)
            n = card(i).activeSelf() ? (n == -1 ? i : -2) : n;
        return n;
    }

    ew::Object* screen = nullptr;
    DragonUpgradeScript* store = nullptr;
};

TEST_F(UpgradeStoreTest, ExperienceDecidesWhichCardsAreAvailable) {
    // 150 experience is enough for the first card only. Its button shows although 10 coins do not
    // cover the cost of 50, since availability depends on experience alone.
    open(150, 10);
    EXPECT_EQ(shownCard(), 0);
    EXPECT_TRUE(card(0).child(0).activeSelf());
    EXPECT_FALSE(card(0).child(1).activeSelf());
    EXPECT_EQ(costText(0), "Cost: 50");
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(card(i).child(0).activeSelf()) << i;
        EXPECT_TRUE(card(i).child(1).activeSelf()) << i;
    }
    EXPECT_EQ(store->CoinText->text, "10");
    EXPECT_EQ(store->XpText->text, "150");
}

TEST_F(UpgradeStoreTest, CoinsAgainstTheCost) {
    struct Case {
        int coins;
        bool buttonOnAtStart;
        bool bought;
        int coinsAfter;
    };
    // At equality the button is off, yet the purchase itself accepts the balance.
    const Case cases[] = {{40, false, false, 40}, {50, false, true, 0}, {51, true, true, 1}};
    for (const Case& c : cases) {
        makeStore();
        open(500, c.coins);
        EXPECT_EQ(buy(0).interactable, c.buttonOnAtStart) << c.coins;
        store->UpgradeDragon(0);
        EXPECT_EQ(saved("upgraded0", 0) == 1, c.bought) << c.coins;
        if (!c.bought) {
            EXPECT_FALSE(t.settings().hasKey("upgraded0")) << "a refused purchase writes no key";
        }
        EXPECT_EQ(saved("coins"), c.coinsAfter) << c.coins;
        if (c.bought) {
            EXPECT_FALSE(buy(0).interactable);
            EXPECT_FALSE(cost(0).activeSelf());
            EXPECT_EQ(store->CoinText->text, std::to_string(c.coinsAfter));
        }
        // The purchase is kept in the settings and not in the screen, so it is undone here or the
        // next store would open with the card already bought.
        t.settings().setInt("upgraded0", 0);
        t.step();
    }
}

TEST_F(UpgradeStoreTest, APurchaseIsOneCommit) {
    FileSettings file;
    keeper->currentXP = 500;
    // Goes into the file's own store, whose commits are counted; 51 coins less the cost of 50
    // leave 1.
    file.store->setInt("coins", 51);
    file.store->setInt("XP", 500);
    screen->setActive(true);
    t.step();
    // Drops the commits made by the set-up and by opening the screen.
    file.commits();
    store->UpgradeDragon(0);
    EXPECT_EQ(file.commits(), 1);
    EXPECT_EQ(file.store->getInt("upgraded0"), 1);
    EXPECT_EQ(file.store->getInt("coins"), 1);
}

TEST_F(UpgradeStoreTest, OnlyUpgradeNumbersZeroToThreeBuy) {
    open(500, 500);
    for (int num : {-1, 4, 9}) {
        store->UpgradeDragon(num);
        EXPECT_FALSE(t.settings().hasKey("upgraded0")) << num;
    }
    // Two steps bring card 2 on show. The number 3 only has to lie in the range 0 to 3; card 2 is
    // the one bought, and 500 less its cost of 80 leaves 420.
    store->onForward();
    store->onForward();
    store->UpgradeDragon(3);  // buys the card on show, whatever the number
    EXPECT_EQ(saved("upgraded2"), 1);
    EXPECT_EQ(saved("coins"), 420);
}

TEST_F(UpgradeStoreTest, StepsWrapAroundAndABoughtCardStaysBought) {
    // Stored before the screen opens, so the store must pick up the purchase from the settings.
    t.settings().setInt("upgraded1", 1);
    open(500, 500);
    // Five steps over four cards pass the end once, from 3 to 0, and finish on card 1, the one
    // bought beforehand.
    const int forward[] = {1, 2, 3, 0, 1};
    for (int expected : forward) {
        store->onForward();
        EXPECT_EQ(shownCard(), expected);
        EXPECT_EQ(store->currentindex, expected);
    }
    EXPECT_FALSE(buy(1).interactable) << "bought before: disabled, no cost text";
    EXPECT_FALSE(cost(1).activeSelf());
    store->onBack();
    EXPECT_EQ(shownCard(), 0);
    // Going back from card 0 wraps to the last card, 3.
    store->onBack();
    EXPECT_EQ(shownCard(), 3);
}

TEST_F(UpgradeStoreTest, DisableCardEndsTheCardBeforeAndNothingBeforeTheFirst) {
    // Gives each card an animator, since ending a card switches off its animator as well as the
    // card.
    for (int i = 0; i < 4; ++i)
        card(i).addComponent<ew::Animator>();
    open(500, 500);
    store->disableCard();  // card 0 on show: there is no card before it
    EXPECT_TRUE(card(0).activeSelf());
    EXPECT_TRUE(card(3).activeSelf() == false);
    store->onForward();
    // Two cards are now active with card 1 current; disableCard must end card 0, the one before
    // it, and leave card 1 alone.
    card(0).setActive(true);  // its animation still plays
    store->disableCard();
    EXPECT_FALSE(card(0).activeSelf());
    EXPECT_FALSE(card(0).getComponent<ew::Animator>()->enabled());
    EXPECT_TRUE(card(1).activeSelf());

    // Unlike the store's method, this one ends the card it is attached to, so card 1 goes although
    // it is the current one.
    auto& events = card(1).addComponent<EventsScript>();
    events.disableCard();
    EXPECT_FALSE(card(1).activeSelf());
    EXPECT_FALSE(card(1).getComponent<ew::Animator>()->enabled());
}

TEST_F(UpgradeStoreTest, AnEnhanceBarShowsTheUpgradeOnceTheCardIsBought) {
    ew::Object& green = element("AttackBar", &card(0));
    auto& greenImage = green.addComponent<ew::ui::Image>();
    // The outer image holds the upgraded value, 0.8, and the inner one the present value, 0.5; a
    // purchase copies the outer fill to the inner.
    greenImage.setFillAmount(0.8f);
    ew::Object& red = element("Base", &green);
    auto& redImage = red.addComponent<ew::ui::Image>();
    redImage.setFillAmount(0.5f);
    auto& bar = green.addComponent<EnhanceBar>();
    open(500, 100);
    // Several steps without a purchase must leave the bar as it is.
    t.step(3);
    EXPECT_FALSE(bar.enhanced);
    EXPECT_FLOAT_EQ(redImage.fillAmount(), 0.5f);
    store->UpgradeDragon(0);
    t.step();
    EXPECT_TRUE(bar.enhanced);
    EXPECT_FLOAT_EQ(redImage.fillAmount(), 0.8f);
    // Changes the source after the copy; a bar that copied on every step would drop to 0.3.
    greenImage.setFillAmount(0.3f);
    t.step();
    EXPECT_FLOAT_EQ(redImage.fillAmount(), 0.8f) << "changes at most once";
}

}  // namespace
}  // namespace game::test
