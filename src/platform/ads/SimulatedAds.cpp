/*
 * Simulates an ad provider on a clock that only pump() moves. A request sets a timer with after();
 * when it is due, its function decides the outcome and hands the game's callback to post(), and
 * pump() delivers it as its last step. A loaded ad waits in loadedAds_ until show() turns it into
 * the single session_, which pump() advances and endSession() ends, either for a scripted viewer
 * or through closeFullScreen(). Banners stay in banners_ until destroyed, and late timers look
 * them up again by id. The settings come from JSON text that parseSimConfig() checks.
 */
#include "platform/ads/SimulatedAds.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ew::ads {

namespace {

using nlohmann::json;

[[noreturn]] void fail(std::string_view source, std::string_view entry, std::string_view why) {
    throw SimConfigError(std::string(source) + ": " + std::string(entry) + ": " + std::string(why));
}

// Both limits are allowed values. The type check must come first, because get<double>() on a
// string would throw the JSON library's own exception instead of a SimConfigError.
double number(const json& v, std::string_view source, std::string_view key, double lo, double hi) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
        v.get<double>() > hi) {
        std::ostringstream why;
        why << "must be a number from " << lo << " to " << hi;
        fail(source, key, why.str());
    }
    return v.get<double>();
}

constexpr double kMaxSeconds = 3600;

}  // namespace

// Starts from the defaults, so an absent key keeps its default value, while a list that is given
// replaces the default list: "adapters": [] leaves no adapter at all. The first bad entry throws,
// so a caller never gets a half-read configuration.
SimConfig parseSimConfig(std::string_view text, std::string_view source) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // Not only syntax: a number too large for a double (1e3000) is an out_of_range.
        fail(source, "json", e.what());
    }
    if (!doc.is_object())
        fail(source, "json", "must be an object");
    SimConfig c;
    for (const auto& [key, v] : doc.items()) {
        if (key == "init_seconds") {
            c.initSeconds = number(v, source, key, 0, kMaxSeconds);
        } else if (key == "load_seconds") {
            c.loadSeconds = number(v, source, key, 0, kMaxSeconds);
        } else if (key == "fill_rate") {
            c.fillRate = number(v, source, key, 0, 1);
        } else if (key == "seed") {
            // The parser marks only whole numbers without a minus sign as unsigned, so -1 and 2.0
            // both fail here instead of being converted.
            if (!v.is_number_unsigned())
                fail(source, key, "must be a whole number of 0 or more");
            c.seed = v.get<std::uint64_t>();
        } else if (key == "failing_ids") {
            if (!v.is_array())
                fail(source, key, "must be a list of ids");
            c.failingIds.clear();
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The error names the element: for ["a", 3] the entry is failing_ids[1].
                if (!v[i].is_string())
                    fail(source, key + "[" + std::to_string(i) + "]", "must be a string");
                c.failingIds.push_back(v[i].get<std::string>());
            }
        } else if (key == "adapters") {
            if (!v.is_array())
                fail(source, key, "must be a list of {\"name\", \"ready\"}");
            c.adapters.clear();
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::string entry = key + "[" + std::to_string(i) + "]";
                const json& a = v[i];
                // The contains() checks come before a["name"] and a["ready"], because a const JSON
                // object must not be indexed with an absent key. With both keys present, a size of
                // 2 rules out extra ones.
                if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
                    !a.contains("ready") || !a["ready"].is_boolean() || a.size() != 2) {
                    fail(source, entry, "must be {\"name\": text, \"ready\": true or false}");
                }
                c.adapters.push_back({a["name"].get<std::string>(), a["ready"].get<bool>()
                                                                        ? AdapterState::Ready
                                                                        : AdapterState::NotReady});
            }
        } else if (key == "viewer") {
            // "watch" is also the default, so the viewer value alone would not tell a caller
            // whether the text chose it.
            c.viewerGiven = true;
            if (v == "watch") {
                c.viewer = SimConfig::Viewer::Watch;
            } else if (v == "player") {
                c.viewer = SimConfig::Viewer::Player;
            } else if (v.is_object() && v.size() == 1 && v.contains("close_after")) {
                c.viewer = SimConfig::Viewer::Close;
                c.closeAfterSeconds =
                    number(v["close_after"], source, "viewer.close_after", 0, kMaxSeconds);
            } else {
                fail(source, key, "must be \"watch\", \"player\" or {\"close_after\": seconds}");
            }
        } else if (key == "interstitial_countdown") {
            c.interstitialCountdown = number(v, source, key, 0, 60);
        } else if (key == "video_seconds") {
            c.videoSeconds = number(v, source, key, 0, 600);
        } else if (key == "app_open_seconds") {
            c.appOpenSeconds = number(v, source, key, 0, 600);
        } else {
            fail(source, key, "unknown setting");
        }
    }
    return c;
}

SimConfig loadSimConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw SimConfigError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parseSimConfig(text.str(), file.string());
}

// rng_ reads config_, not the moved-from parameter, which works because config_ is declared before
// rng_ in the class.
SimulatedAds::SimulatedAds(SimConfig config)
    : config_(std::move(config)), rng_(config_.seed ^ 0x9e3779b97f4a7c15ull) {}

SimulatedAds::~SimulatedAds() = default;

// Empties an existing file. If the open fails, a trace opened earlier stays in use.
bool SimulatedAds::openTrace(const std::filesystem::path& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!*out)
        return false;
    trace_ = std::move(out);
    return true;
}

void SimulatedAds::setLifecycleListener(std::function<void(bool)> listener) {
    lifecycle_ = std::move(listener);
}

// Also affects an ad already on screen, because pump() reads the viewer settings anew each time.
void SimulatedAds::setViewer(SimConfig::Viewer viewer, double closeAfterSeconds) {
    config_.viewer = viewer;
    config_.closeAfterSeconds = closeAfterSeconds;
}

void SimulatedAds::trace(std::string_view event, const std::map<std::string, std::string>& text,
                         const std::map<std::string, double>& numbers) {
    if (!trace_)
        return;
    json line;
    // Rounded to microseconds, which keeps the residue of summed frame times, such as
    // 0.30000000000000004, out of the trace.
    line["t"] = std::round(now_ * 1e6) / 1e6;
    line["event"] = event;
    for (const auto& [k, v] : text)
        line[k] = v;
    for (const auto& [k, v] : numbers) {
        // Ids and counts arrive as doubles; whole values are written as integers, 3 and not 3.0.
        // The 9e15 limit lies just below 2^53, up to which a double holds every whole number
        // exactly.
        if (std::floor(v) == v && std::fabs(v) < 9e15)
            line[k] = static_cast<std::int64_t>(v);
        else
            line[k] = v;
    }
    *trace_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushed per line, so the events so far are in the file even if the program ends abruptly.
    trace_->flush();
}

// The order number settles ties between timers due at the same moment. A delay of 0 still waits
// for a pump.
void SimulatedAds::after(double seconds, std::function<void()> fire) {
    timers_.push_back({now_ + seconds, timerOrder_++, std::move(fire)});
}

// Answers keep the order they were posted in, so the background notice of an ad comes before its
// foreground notice.
void SimulatedAds::post(std::function<void()> answer) {
    answers_.push_back(std::move(answer));
}

// splitmix64: the same sequence on every platform, unlike the standard distributions.
double SimulatedAds::draw() {
    std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double's significand holds, and scales them by 2^-53.
    // The result is at least 0 and below 1, so a fill rate of 0 never fills.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Draws only when the outcome is open. A failing id or a rate of 1 leaves the generator untouched,
// so listing another failing id changes which draw the later loads get.
bool SimulatedAds::fills(const std::string& unitId) {
    if (std::find(config_.failingIds.begin(), config_.failingIds.end(), unitId) !=
        config_.failingIds.end()) {
        return false;
    }
    return config_.fillRate >= 1 || draw() < config_.fillRate;
}

void SimulatedAds::initialize(InitHandler onComplete) {
    trace("initialize");
    after(config_.initSeconds, [this, onComplete = std::move(onComplete)] {
        trace("initialized", {}, {{"adapters", static_cast<double>(config_.adapters.size())}});
        // The answer carries its own copy of the adapter list and of the handler, so it needs
        // nothing from the timer that made it.
        post([adapters = config_.adapters, onComplete] {
            if (onComplete)
                onComplete(adapters);
        });
    });
}

void SimulatedAds::setRequestConfiguration(const RequestConfiguration& configuration) {
    requestConfig_ = configuration;
    std::string ids;
    for (const std::string& id : configuration.testDeviceIds)
        ids += (ids.empty() ? "" : ",") + id;
    trace("set_request_configuration", {{"test_device_ids", ids}});
}

void SimulatedAds::setMediationConsent(bool granted) {
    consent_ = granted;
    trace("set_mediation_consent", {{"granted", granted ? "true" : "false"}});
}

// The request and the orientation have no influence here. Fill is decided when the timer fires,
// not at the call, and no handle exists before that.
void SimulatedAds::load(AdFormat format, const std::string& unitId, const AdRequest& /*request*/,
                        LoadHandler onLoaded, ScreenOrientation /*orientation*/) {
    ++loadsStarted_;
    trace("load", {{"format", formatName(format)}, {"id", unitId}});
    after(config_.loadSeconds, [this, format, unitId, onLoaded = std::move(onLoaded)] {
        if (fills(unitId)) {
            // Ads and banner views take their ids from one counter that starts at 1, so no id is
            // given out twice.
            const FullScreenAd ad{nextId_++, format};
            loadedAds_[ad.id] = {format, unitId};
            trace("loaded", {{"format", formatName(format)}, {"id", unitId}},
                  {{"ad", static_cast<double>(ad.id)}});
            post([onLoaded, ad] {
                if (onLoaded)
                    onLoaded(ad, AdError{});
            });
        } else {
            const AdError error{3, "No fill."};
            trace("load_failed",
                  {{"format", formatName(format)}, {"id", unitId}, {"error", error.message}});
            post([onLoaded, error] {
                if (onLoaded)
                    onLoaded(FullScreenAd{}, error);
            });
        }
    });
}

bool SimulatedAds::show(FullScreenAd ad, RewardHandler onReward) {
    auto it = loadedAds_.find(ad.id);
    if (it == loadedAds_.end() || session_) {
        trace("show_refused", {{"format", formatName(ad.format)}},
              {{"ad", static_cast<double>(ad.id)}});
        // When the refusal is due to another ad on screen, this one stays in loadedAds_ and its
        // handle can be shown later.
        return false;
    }
    // Copied before the erase destroys the entry. After the erase the handle is dead, so showing
    // it again is refused.
    const std::string unitId = it->second.unitId;
    loadedAds_.erase(it);
    Session s;
    s.ad = ad;
    s.unitId = unitId;
    // The format decides the limits: countdown holds back closing, duration sets when the reward
    // is earned. An app-open ad gets neither and is closable at once.
    if (ad.format == AdFormat::Interstitial)
        s.countdown = config_.interstitialCountdown;
    if (ad.format == AdFormat::Rewarded || ad.format == AdFormat::RewardedInterstitial)
        s.duration = config_.videoSeconds;
    session_ = s;
    sessionReward_ = std::move(onReward);
    trace("show", {{"format", formatName(ad.format)}}, {{"ad", static_cast<double>(ad.id)}});
    trace("background");
    // Queued, so the game hears of it after show() has returned. The listener is read at delivery,
    // so one set in the meantime gets the notice.
    post([this] {
        if (lifecycle_)
            lifecycle_(false);
    });
    return true;
}

// The only way an ad ends with Viewer::Player, since pump() closes ads for the scripted viewers
// alone.
bool SimulatedAds::closeFullScreen() {
    if (!session_ || !session_->closable())
        return false;
    endSession(true);
    return true;
}

void SimulatedAds::endSession(bool /*closedByViewer*/) {
    // Requires a running session. The copy is needed because the trace below still reads it after
    // the reset.
    const Session s = *session_;
    session_.reset();
    // This does not cancel a reward already earned: the answer posted by pump() holds its own copy
    // of the handler.
    sessionReward_ = {};
    trace("closed",
          {{"format", formatName(s.ad.format)}, {"rewarded", s.rewardEarned ? "true" : "false"}},
          {{"ad", static_cast<double>(s.ad.id)}, {"seconds", std::round(s.elapsed * 1e3) / 1e3}});
    trace("foreground");
    post([this] {
        if (lifecycle_)
            lifecycle_(true);
    });
}

BannerView SimulatedAds::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    const BannerView view{nextId_++};
    Banner b;
    b.state = {view, unitId, size, position, false};
    banners_[view.id] = std::move(b);
    trace("banner_create",
          {{"id", unitId}, {"size", sizeName(size)}, {"position", positionName(position)}},
          {{"view", static_cast<double>(view.id)}});
    return view;
}

void SimulatedAds::setBannerLoadedHandler(BannerView view, BannerLoadedHandler handler) {
    if (auto it = banners_.find(view.id); it != banners_.end())
        it->second.loaded = std::move(handler);
}

void SimulatedAds::setBannerFailedHandler(BannerView view, BannerFailedHandler handler) {
    if (auto it = banners_.find(view.id); it != banners_.end())
        it->second.failed = std::move(handler);
}

void SimulatedAds::loadBanner(BannerView view, const AdRequest& /*request*/) {
    auto it = banners_.find(view.id);
    if (it == banners_.end())
        return;
    ++loadsStarted_;
    // Marks earlier loads of this view as outdated. With a load time of 1 s and loads at 0 s and
    // 0.5 s, the timer at 1 s finds serial 2 instead of its own 1 and stops; only the one at 1.5 s
    // answers.
    const std::uint64_t serial = ++it->second.loadSerial;
    trace("banner_load", {{"id", it->second.state.unitId}},
          {{"view", static_cast<double>(view.id)}});
    after(config_.loadSeconds, [this, view, serial] {
        auto b = banners_.find(view.id);
        if (b == banners_.end() || b->second.loadSerial != serial)
            return;  // destroyed or loaded again meanwhile
        // A failed reload does not touch onScreen, so a banner that is already up stays up.
        const bool ok = fills(b->second.state.unitId);
        if (ok) {
            b->second.state.onScreen = true;
            trace("banner_loaded", {{"id", b->second.state.unitId}},
                  {{"view", static_cast<double>(view.id)}});
        } else {
            trace("banner_failed", {{"id", b->second.state.unitId}, {"error", "No fill."}},
                  {{"view", static_cast<double>(view.id)}});
        }
        // The handler is looked up at delivery, so one removed or a view destroyed in between
        // is not called.
        post([this, view, ok] {
            auto d = banners_.find(view.id);
            if (d == banners_.end())
                return;
            if (ok) {
                // Called through a copy, because the handler may replace itself or destroy the
                // view, which would destroy the stored function while it runs.
                if (BannerLoadedHandler h = d->second.loaded)
                    h();
            } else if (BannerFailedHandler h = d->second.failed) {
                h(AdError{3, "No fill."});
            }
        });
    });
}

void SimulatedAds::destroyBanner(BannerView view) {
    auto it = banners_.find(view.id);
    if (it == banners_.end())
        return;  // a second destroy is harmless
    trace("banner_destroy", {{"id", it->second.state.unitId}},
          {{"view", static_cast<double>(view.id)}});
    // Timers and answers still under way for this view find no entry and end without a call.
    banners_.erase(it);
}

bool SimulatedAds::bannerAlive(BannerView view) const {
    return banners_.count(view.id) != 0;
}

bool SimulatedAds::bannerOnScreen(BannerView view) const {
    auto it = banners_.find(view.id);
    return it != banners_.end() && it->second.state.onScreen;
}

// The map is sorted by id and ids only grow, so the banners come in the order they were created.
std::vector<SimulatedAds::BannerState> SimulatedAds::bannersOnScreen() const {
    std::vector<BannerState> out;
    for (const auto& [id, b] : banners_) {
        if (b.state.onScreen)
            out.push_back(b.state);
    }
    return out;
}

// The order is session, timers, answers, so whatever the first two steps post is delivered within
// the same pump. A negative time moves neither the clock nor the session.
void SimulatedAds::pump(double realSeconds) {
    if (realSeconds > 0)
        now_ += realSeconds;

    if (session_) {
        Session& s = *session_;
        s.elapsed += std::max(realSeconds, 0.0);
        // rewardEarned limits the reward to one per session, since elapsed stays past duration on
        // later pumps.
        if (s.duration > 0 && !s.rewardEarned && s.elapsed >= s.duration) {
            s.rewardEarned = true;
            trace("reward_earned", {{"format", formatName(s.ad.format)}},
                  {{"ad", static_cast<double>(s.ad.id)}});
            // The handler is copied because endSession() may clear sessionReward_ further down in
            // this same pump. Posting here also puts the reward ahead of the foreground notice.
            post([reward = sessionReward_] {
                if (reward)
                    reward();
            });
        }
        bool close = false;
        if (config_.viewer == SimConfig::Viewer::Watch) {
            // With the default settings a watching viewer leaves an interstitial after 5 s, a
            // rewarded ad after 15 s and an app-open ad after 3 s.
            const double end = s.ad.format == AdFormat::AppOpen ? config_.appOpenSeconds
                                                                : std::max(s.countdown, s.duration);
            close = s.elapsed >= end;
        } else if (config_.viewer == SimConfig::Viewer::Close) {
            // Both conditions must hold: with closeAfterSeconds 2 and a countdown of 5, an
            // interstitial closes at 5 s, while a 15 s rewarded video closes at 2 s without a
            // reward.
            close = s.elapsed >= config_.closeAfterSeconds && s.closable();
        }
        if (close)
            endSession(true);
    }

    // Timers in due order (ties in the order they were set); those set while firing wait.
    std::vector<Timer> due;
    // Timers not yet due move to the front and stay. The 1e-9 slack absorbs rounding: ten pumps of
    // 0.1 add up to 0.9999999999999999, and a timer due at 1.0 still fires on the tenth.
    auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                       [this](const Timer& t) { return t.due > now_ + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(timers_.end()));
    // Removed before any of them fires, so a timer set by a fired function joins a list that
    // nobody is iterating.
    timers_.erase(split, timers_.end());
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Timer& t : due)
        t.fire();

    // Answers, including those of calls made since the last pump; answers that lead to new
    // calls queue their own answers for a later pump.
    std::vector<std::function<void()>> batch;
    // Swapped out first, because a handler that calls show() appends to answers_, which could
    // invalidate a loop running over it.
    batch.swap(answers_);
    for (auto& answer : batch)
        answer();
}

}  // namespace ew::ads
